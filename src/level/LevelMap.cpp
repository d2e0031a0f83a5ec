#include "level/LevelMap.h"

#include "core/GameManager.h"
#include "defines/Tags.h"
#include "level/LevelGenerator.h"
#include "platform/app/Application.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/input/Input.h"
#include "platform/render/MeshRenderer.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/window/Screenshot.h"
#include "stack/StackObject.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <string>

namespace {

const cw::Logger& Log() {
    return cw::GetLogger("map");
}

// Game seconds the placed level is left to settle before the first picture: the selected
// cube material is loaded a second after the start.
constexpr double kSettleSeconds = 1.5;
// Height of the camera above the platform: over the top of the highest ladder step, and
// close enough that no fog greys the picture.
constexpr float kCameraHeight = 60.0f;
// World units of margin before the first and after the last drawn piece.
constexpr float kMargin = 4.0f;
constexpr cw::Vec4 kLegendBackground{0.09f, 0.11f, 0.16f, 1.0f};

// Every node of the active scene shown with a mesh.
template <typename Fn> void ForEachShownMesh(cw::Scene& scene, Fn fn) {
    scene.ForEachNode([&fn](cw::Node& node) {
        if (node.ActiveInHierarchy() && node.GetComponent<cw::MeshRenderer>() != nullptr) {
            fn(node);
        }
    });
}

cw::Node& AddTextLine(cw::Node& parent, const std::string& text, int line, float size) {
    cw::Node& node = parent.CreateChild(fmt::format("Line{}", line));
    auto& rect = node.AddComponent<cw::RectTransform>();
    rect.anchorMin = {0.0f, 1.0f};
    rect.anchorMax = {1.0f, 1.0f};
    rect.pivot = {0.0f, 1.0f};
    rect.sizeDelta = {-60.0f, size * 1.2f};
    rect.anchoredPosition = {30.0f, -30.0f - static_cast<float>(line) * size * 1.25f};
    auto& label = node.AddComponent<cw::Text>(text, size, cw::Vec4{1.0f});
    label.alignment = cw::Text::Alignment::Left;
    label.bold = line == 0;
    return node;
}

} // namespace

LevelMap::LevelMap(std::int32_t level, std::uint64_t seed, std::filesystem::path out)
    : level_(level), seed_(seed), out_(std::move(out)) {}

int LevelMap::WindowWidth() const {
    const cw::Input* input = GetWorld().GetServices().input;
    return input != nullptr ? input->ScreenWidth() : 0;
}

int LevelMap::WindowHeight() const {
    const cw::Input* input = GetWorld().GetServices().input;
    return input != nullptr ? input->ScreenHeight() : 0;
}

void LevelMap::OnFrame() {
    GameManager* gm = GameManager::instance.Get();
    cw::World& world = GetWorld();
    switch (phase_) {
    case Phase::WaitPlacement:
        if (gm != nullptr && gm->hasGameStarted && gm->levelGenerator &&
            !world.IsSceneLoadPending()) {
            settleUntil_ = world.GetTime().GameTime() + kSettleSeconds;
            phase_ = Phase::Settle;
        }
        break;
    case Phase::Settle:
        if (world.GetTime().GameTime() >= settleUntil_) {
            Prepare();
        }
        break;
    case Phase::Legend:
    case Phase::Strips:
        if (!asked_) {
            asked_ = true;
            if (phase_ == Phase::Strips) {
                AimAtStrip(next_);
            }
            world.GetServices().application->CaptureNextFrame(
                [self = cw::WeakRef<LevelMap>(this)](const cw::FramePicture& picture) {
                    if (LevelMap* map = self.Get()) {
                        map->Keep(picture);
                    }
                });
        }
        break;
    case Phase::Done:
        break;
    }
}

// Hides the screens, measures the level, counts its loose cubes, and sets up the camera
// and the legend.
void LevelMap::Prepare() {
    cw::World& world = GetWorld();
    cw::Scene* scene = world.ActiveScene();
    GameManager* gm = GameManager::instance.Get();
    LevelGenerator* generator = gm != nullptr ? gm->levelGenerator.Get() : nullptr;
    if (scene == nullptr || generator == nullptr ||
        WindowWidth() < kStripWidthUnits * kPixelsPerUnit || WindowHeight() <= kLegendPixels) {
        Log().Error("level map: no placed level or a window too small to draw it in ({}x{}; at "
                    "least {} wide and {} tall)",
                    WindowWidth(), WindowHeight(), kStripWidthUnits * kPixelsPerUnit,
                    kLegendPixels + 1);
        phase_ = Phase::Done;
        world.GetServices().application->RequestQuit(1);
        return;
    }
    scene->ForEachNode([](cw::Node& node) {
        if (node.GetComponent<cw::Canvas>() != nullptr) {
            node.SetActive(false);
        }
        if (auto* brain = node.GetComponent<cw::CameraBrain>()) {
            brain->defaultBlend.seconds = 0.0f; // every strip is a cut, not a blend
        }
    });
    MeasureLevel(*scene);
    CountCubes(*scene, *generator, gm->firstCube.Get());
    AddCamera(*scene);
    AddLegend(*scene, *generator);

    width_ = std::max(WindowWidth(), strips_ * kStripWidthUnits * kPixelsPerUnit);
    height_ = WindowHeight();
    map_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3, 0);
    next_ = -1;
    asked_ = false;
    phase_ = Phase::Legend;
}

float LevelMap::StripUnits() const {
    return static_cast<float>(WindowHeight() - kLegendPixels) / kPixelsPerUnit;
}

// The run's extent along z, from the first drawn piece to the last, and the strips it takes.
void LevelMap::MeasureLevel(cw::Scene& scene) {
    float zMin = std::numeric_limits<float>::max();
    float zMax = std::numeric_limits<float>::lowest();
    ForEachShownMesh(scene, [&](cw::Node& node) {
        // Parked pool cubes wait far off the level, out of the picture.
        if (std::abs(node.Position().x) <= 2.0f * kStripWidthUnits) {
            zMin = std::min(zMin, node.Position().z);
            zMax = std::max(zMax, node.Position().z);
        }
    });
    zStart_ = zMin - kMargin;
    strips_ = std::max(1, static_cast<int>(std::ceil((zMax + kMargin - zStart_) / StripUnits())));
}

// What the generator placed (the first cube is listed once per gate; it is not one of the
// level's loose cubes) and what lies within the strips.
void LevelMap::CountCubes(cw::Scene& scene, const LevelGenerator& generator,
                          const qv::tarn::globalDefines::StackObject* first) {
    std::set<const void*> placed;
    for (const auto& cube : generator.allCollectibles) {
        if (cube && cube.Get() != first) {
            placed.insert(cube.Get());
        }
    }
    placed_ = static_cast<int>(placed.size());
    const float zEnd = zStart_ + StripUnits() * static_cast<float>(strips_);
    scene.ForEachNode([&](cw::Node& node) {
        const auto* cube = node.GetComponent<qv::tarn::globalDefines::StackObject>();
        if (cube != nullptr && cube != first && node.ActiveInHierarchy() &&
            node.CompareTag(cubeway::tags::kPick) && node.Position().z >= zStart_ &&
            node.Position().z < zEnd &&
            std::abs(node.Position().x) * 2.0f <= static_cast<float>(kStripWidthUnits)) {
            ++drawn_;
        }
    });
}

// An orthographic camera looking straight down, the run going up the picture.
void LevelMap::AddCamera(cw::Scene& scene) {
    cw::Node& cameraNode = scene.CreateNode("LevelMapCamera");
    cameraNode.SetRotation(cw::EulerDegrees({90.0f, 0.0f, 0.0f}));
    auto& camera = cameraNode.AddComponent<cw::VirtualCamera>();
    camera.priority = std::numeric_limits<int>::max();
    camera.orthographicHeight = static_cast<float>(WindowHeight()) / kPixelsPerUnit;
    camera_ = cw::WeakRef<cw::VirtualCamera>(&camera);
    AimAtStrip(0);
}

// The legend: a dark band across the top of a canvas of its own, four lines of text.
void LevelMap::AddLegend(cw::Scene& scene, const LevelGenerator& generator) {
    cw::Node& legend = scene.CreateNode("LevelMapLegend");
    legend.AddComponent<cw::Canvas>();
    cw::Node& band = legend.CreateChild("Band");
    auto& rect = band.AddComponent<cw::RectTransform>();
    rect.anchorMin = {0.0f, 1.0f};
    rect.anchorMax = {1.0f, 1.0f};
    rect.pivot = {0.5f, 1.0f};
    // The band's height in canvas units: the legend's pixels at the canvas's scale, which
    // fits the reference width to the window's.
    const float unitsPerPixel = cw::Canvas::kReferenceSize.x / static_cast<float>(WindowWidth());
    rect.sizeDelta = {0.0f, kLegendPixels * unitsPerPixel};
    band.AddComponent<cw::Image>().color = kLegendBackground;
    const float lineSize = 30.0f * unitsPerPixel;
    AddTextLine(band, fmt::format("Level {}   seed {}", level_, seed_), 0, lineSize);
    AddTextLine(band,
                fmt::format("length {}   {} gates", generator.PlatformLength, generator.GateCount),
                1, lineSize);
    AddTextLine(band, fmt::format("collectable total {}", generator.totalCollectablePoint), 2,
                lineSize);
    AddTextLine(band, fmt::format("{} cubes   {} px per unit", placed_, kPixelsPerUnit), 3,
                lineSize);
    legend_ = cw::WeakRef<cw::Node>(&legend);
}

// Puts the camera over a strip: the strip's rows are the picture's rows below the legend.
void LevelMap::AimAtStrip(int strip) {
    cw::VirtualCamera* camera = camera_.Get();
    if (camera == nullptr) {
        return;
    }
    const float stripUnits = StripUnits();
    const float halfPicture = static_cast<float>(WindowHeight()) / kPixelsPerUnit * 0.5f;
    const float bottom = zStart_ + stripUnits * static_cast<float>(std::max(strip, 0));
    camera->GetNode().SetPosition({0.0f, kCameraHeight, bottom + halfPicture});
}

// Copies a drawn frame into the map: the legend band from the legend's frame (its
// background carried across the map's width), or one strip's middle columns below it.
void LevelMap::Keep(const cw::FramePicture& picture) {
    if (picture.width != WindowWidth() || picture.height != height_) {
        Log().Warning("level map: a {}x{} frame in a {}x{} window; taken again", picture.width,
                      picture.height, WindowWidth(), height_);
        asked_ = false;
        return;
    }
    const auto at = [](int width, int x, int y) {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x)) *
               3;
    };
    const int stripPixels = height_ - kLegendPixels;
    if (next_ < 0) {
        for (int y = stripPixels; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const int from = std::min(x, picture.width - 1);
                std::copy_n(&picture.rgb[at(picture.width, from, y)], 3, &map_[at(width_, x, y)]);
            }
        }
        if (cw::Node* legend = legend_.Get()) {
            legend->SetActive(false);
        }
        phase_ = Phase::Strips;
    } else {
        const int columns = kStripWidthUnits * kPixelsPerUnit;
        const int left = (picture.width - columns) / 2;
        for (int y = 0; y < stripPixels; ++y) {
            std::copy_n(&picture.rgb[at(picture.width, left, y)], columns * 3,
                        &map_[at(width_, next_ * columns, y)]);
        }
    }
    ++next_;
    asked_ = false;
    if (next_ >= strips_) {
        Finish();
    }
}

void LevelMap::Finish() {
    phase_ = Phase::Done;
    cw::Application& app = *GetWorld().GetServices().application;
    if (auto failed = cw::WriteBottomUpPng(out_, width_, height_, map_)) {
        Log().Error("level map: {}", *failed);
        app.RequestQuit(1);
        return;
    }
    std::printf("level map: level %d, seed %llu, %d strips, %dx%d px, %d collectibles drawn of %d "
                "placed, written to %s\n",
                level_, static_cast<unsigned long long>(seed_), strips_, width_, height_, drawn_,
                placed_, out_.string().c_str());
    std::fflush(stdout);
    app.RequestQuit(0);
}
