#pragma once

// A level seen from above, for whoever edits the level table (--render-level N --out FILE).
// The level is placed exactly as a run would place it (a new save at level N, the run's
// seed), and once it stands and its materials are loaded the map hides the screens and
// draws it with the game's renderer through an orthographic camera looking straight down,
// the run going up the picture. A level longer than one picture is drawn in strips of
// equal length, set side by side from left to right; a legend at the top names the level,
// the seed, the length, the gate count and the level's collectable total. The picture is
// written as a PNG and the game quits (exit status 1 when it cannot be written).
//
// Each strip is one drawn frame read back from the window (Application::CaptureNextFrame).
#include "platform/runtime/Component.h"
#include "platform/runtime/WeakRef.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace cw {
class Node;
class Scene;
class VirtualCamera;
struct FramePicture;
} // namespace cw
namespace qv::tarn::globalDefines {
class StackObject;
} // namespace qv::tarn::globalDefines
class LevelGenerator;

class LevelMap final : public cw::Component {
public:
    // Pixels per world unit of the map.
    static constexpr int kPixelsPerUnit = 10;
    // Height of the legend band at the top, in pixels.
    static constexpr int kLegendPixels = 160;
    // World units across a strip: the 17-wide platform, the hammers' reach and a margin.
    // A strip is as tall as the window below the legend (the window is at least this wide).
    static constexpr int kStripWidthUnits = 24;

    LevelMap(std::int32_t level, std::uint64_t seed, std::filesystem::path out);

    void OnFrame() override;

    // How many loose cubes the map shows, and how many the generator placed (equal unless
    // a cube lies outside the strips).
    int CollectiblesDrawn() const { return drawn_; }
    int CollectiblesPlaced() const { return placed_; }

private:
    void Prepare();
    void MeasureLevel(cw::Scene& scene);
    void CountCubes(cw::Scene& scene, const LevelGenerator& generator,
                    const qv::tarn::globalDefines::StackObject* first);
    void AddCamera(cw::Scene& scene);
    void AddLegend(cw::Scene& scene, const LevelGenerator& generator);
    // World units along the run that one strip shows.
    float StripUnits() const;
    void AimAtStrip(int strip);
    void Keep(const cw::FramePicture& picture);
    void Finish();
    // The window's size in pixels (the input's screen size).
    int WindowWidth() const;
    int WindowHeight() const;

    std::int32_t level_;
    std::uint64_t seed_;
    std::filesystem::path out_;
    enum class Phase { WaitPlacement, Settle, Legend, Strips, Done } phase_ = Phase::WaitPlacement;
    double settleUntil_ = 0.0;
    // The run's extent along z that the strips cover, and how many strips it takes.
    float zStart_ = 0.0f;
    int strips_ = 0;
    // The next picture wanted (-1: the legend), and whether it has been asked for.
    int next_ = -1;
    bool asked_ = false;
    cw::WeakRef<cw::VirtualCamera> camera_;
    cw::WeakRef<cw::Node> legend_;
    // The composed map, rows bottom-first, and its size.
    std::vector<std::uint8_t> map_;
    int width_ = 0;
    int height_ = 0;
    int drawn_ = 0;
    int placed_ = 0;
};
