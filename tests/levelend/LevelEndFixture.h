#pragma once

// A level end as the generator places it (root 5.5 above the surface), with its Calculator
// and Stairs, a stand-in game manager registered as the instance, and the layer contacts
// of the game, so that cubes and the avatar meet the calculator the way they do in a run.
#include "core/EventManager.h"
#include "core/GameManager.h"
#include "defines/Tags.h"
#include "levelend/Calculator.h"
#include "levelend/Stairs.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/World.h"
#include "platform/services/Haptics.h"
#include "platform/services/Random.h"
#include "scenes/templates/LayerContacts.h"
#include "scenes/templates/LevelEndBehaviour.h"
#include "scenes/templates/LevelEndTemplate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace levelendtest {

using cubeway::scenes::templates::LevelEndTemplate;

// Frames of 0.01 s, so that the ladder's delays (0.03 s a step, 0.34 s a degree) end on
// exact frames.
inline constexpr cw::Ticks kStep = cw::kTicksPerSecond / 100;

// One row of the ladder table: what a success degree k gives.
struct LadderRow {
    std::int32_t k;
    int stepsShown;
    float topHeight;
    float avatarRise;
    float avatarAdvance;
    double climbSeconds;
    double danceAt;
};

// Shows a row in test names and failures by its degree.
inline void PrintTo(const LadderRow& row, std::ostream* os) {
    *os << "k = " << row.k;
}

// The rows for the lowest and the highest degree.
inline const LadderRow kLadderRows[] = {
    {1, 9, 3.4f, 4.0f, 8.0f, 0.5, 0.34},
    {11, 59, 23.4f, 24.0f, 48.0f, 5.5, 3.74},
};

// Names a case of a table over the rows by its degree ("k1", "k11").
inline std::string DegreeName(const testing::TestParamInfo<LadderRow>& param) {
    return "k" + std::to_string(param.param.k);
}

// Collects the payloads of an integer event, with the game time each came at.
class Heard {
public:
    Heard(Event<std::int32_t>& event, cw::World& world) : event_(event), world_(world) {
        event_.Subscribe(this, &Heard::On);
    }
    ~Heard() { event_.Unsubscribe(this, &Heard::On); }
    Heard(const Heard&) = delete;
    Heard& operator=(const Heard&) = delete;

    struct Notice {
        std::int32_t value;
        double time;
    };
    std::vector<Notice> notices;

private:
    void On(std::int32_t value) { notices.push_back({value, world_.GetTime().GameTime()}); }
    Event<std::int32_t>& event_;
    cw::World& world_;
};

struct LevelEndTest : testing::Test {
    cw::Haptics haptics;
    cw::Random random{1};
    cw::World world{random};
    // Not on a node: only its point and its avatar reference are used here.
    GameManager manager;
    cw::Node& levelEnd;
    Calculator& calculator;
    Stairs& stairs;

    LevelEndTest()
        : levelEnd(Place(world)), calculator(*levelEnd.GetComponentInChildren<Calculator>()),
          stairs(*levelEnd.GetComponentInChildren<Stairs>()) {
        cw::Services services;
        services.haptics = &haptics;
        world.SetServices(services);
        GameManager::instance = &manager;
    }
    ~LevelEndTest() override { GameManager::instance = nullptr; }

    static cw::Node& Place(cw::World& w) {
        cubeway::scenes::templates::ApplyLayerContacts(w.Physics());
        return w.Instantiate(
            LevelEndTemplate::Make(cubeway::scenes::templates::LevelEndBehaviour()),
            cw::Vec3{0.0f, LevelEndTemplate::kLift, 0.0f}, cw::IdentityQuat());
    }

    double Now() const { return world.GetTime().GameTime(); }
    void Run(double seconds) {
        const auto frames = std::lround(seconds * 100.0);
        for (long i = 0; i < frames; ++i) {
            world.Frame(kStep);
        }
    }
    // A world point inside the calculator's arch, at a display cube's height.
    cw::Vec3 InsideArch() const {
        return levelEnd.Position() +
               cw::Vec3{0.0f, 2.7f - LevelEndTemplate::kLift, LevelEndTemplate::kCalculatorZ};
    }
};

} // namespace levelendtest
