#pragma once

// The real game booted headless on a fresh (or pre-seeded) data directory, driven frame by
// frame, with the screens reached by node name and clicked through the normal pointer
// path: the mouse pressed and released at the element's centre.
#include "core/GameManager.h"
#include "core/Model.h"
#include "platform/app/Application.h"
#include "platform/input/Input.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/World.h"
#include "platform/store/Store.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEventSystem.h"
#include "scenes/GameScenes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace cwtest {

class GameUi {
public:
    // Keys written into the save before the game starts (a returning player).
    using Seed = std::map<std::string, std::int32_t>;

    // effects: whether the run's visual feedback is made (by default not, as headless).
    explicit GameUi(const Seed& stored = {}, std::uint64_t seed = 7,
                    std::filesystem::path dataDir = {}, bool effects = false) {
        dataDir_ = dataDir.empty() ? dir_.Path() : dataDir;
        if (!stored.empty()) {
            cw::Store store(cw::Store::FileIn(dataDir_));
            for (const auto& [key, value] : stored) {
                store.SetInt(key, value);
            }
            store.Save();
        }
        cw::AppOptions options;
        options.headless = true;
        options.fast = true;
        options.dataDir = dataDir_;
        options.seed = seed;
        options.analytics = false;
        app_ = std::make_unique<cw::Application>(options);
        EXPECT_FALSE(app_->Initialize(cubeway::scenes::CubewayGame(effects)).has_value());
        // Boot, load the game scene and place the level (the main screen then shows it).
        StepUntil(
            [this] {
                const GameManager* manager = GameManager::instance.Get();
                return manager != nullptr && manager->hasGameStarted && Shown("mainUI");
            },
            10.0);
    }

    cw::Application& App() { return *app_; }
    cw::World& World() { return app_->GetWorld(); }
    const std::filesystem::path& DataDir() const { return dataDir_; }
    Model& GetModel() { return *GameManager::instance->model; }

    void Step() { app_->StepFrame(); }
    void StepSeconds(double seconds) {
        const double end = World().GetTime().GameTime() + seconds;
        while (World().GetTime().GameTime() < end) {
            Step();
        }
    }
    // Steps until done() holds or the game time runs out; returns whether it held.
    template <typename Done> bool StepUntil(Done done, double seconds) {
        const double end = World().GetTime().GameTime() + seconds;
        while (!done()) {
            if (World().GetTime().GameTime() >= end) {
                return false;
            }
            Step();
        }
        return true;
    }

    // The node of that name in the game scene (the first active one), or nullptr.
    cw::Node* Find(const std::string& name) {
        cw::Node* found = nullptr;
        if (cw::Scene* scene = World().ActiveScene()) {
            scene->ForEachNode([&](cw::Node& node) {
                if (node.Name() == name && (found == nullptr || !found->ActiveInHierarchy())) {
                    found = &node;
                }
            });
        }
        return found;
    }
    bool Shown(const std::string& name) {
        const cw::Node* node = Find(name);
        return node != nullptr && node->ActiveInHierarchy();
    }
    std::string Text(const std::string& name) {
        const cw::Node* node = Find(name);
        const cw::Text* text = node ? node->GetComponentInChildren<cw::Text>() : nullptr;
        return text ? text->GetText() : "<no text>";
    }
    bool Interactable(const std::string& name) {
        const cw::Node* node = Find(name);
        const cw::Button* button = node ? node->GetComponentInChildren<cw::Button>() : nullptr;
        return button != nullptr && button->Interactable();
    }
    // Presses and releases the mouse at the centre of the element (or of its button).
    void Click(const std::string& name) {
        cw::Node* node = Find(name);
        ASSERT_NE(node, nullptr) << name;
        if (node->GetComponent<cw::Button>() == nullptr) {
            if (auto* button = node->GetComponentInChildren<cw::Button>()) {
                node = &button->GetNode();
            }
        }
        const auto* rect = node->GetComponent<cw::RectTransform>();
        const auto* canvas = node->GetComponentInParent<cw::Canvas>();
        ASSERT_TRUE(rect != nullptr && canvas != nullptr) << name;
        Settle(*canvas);
        const cw::Vec2 at = canvas->CanvasToScreen(rect->WorldRect().Center());
        cw::InputSource& source = app_->GetInput().Source();
        source.MouseMove(at);
        source.MouseDown(cw::MouseButton::Primary, at);
        Step();
        source.MouseUp(cw::MouseButton::Primary, at);
        Step();
    }

    // Steps until the canvas takes presses: a new one waits to have been on screen for
    // UiEventSystem::kSettleSeconds, as a person waits to see it.
    void Settle(const cw::Canvas& canvas) {
        const auto* events = canvas.GetNode().GetComponent<cw::UiEventSystem>();
        ASSERT_NE(events, nullptr);
        ASSERT_TRUE(StepUntil([events] { return events->TakesPresses(); }, 2.0));
    }

private:
    TempDir dir_;
    std::filesystem::path dataDir_;
    std::unique_ptr<cw::Application> app_;
};

} // namespace cwtest
