#pragma once

// The stack machinery of a game scene, driven through the event hub the way the contact
// rules drive it: a pool of template cubes, the stack manager, display cubes for the slots
// that contacts pass, and a record of everything the manager announces.
#include "core/EventManager.h"
#include "level/ObjectPooler.h"
#include "platform/runtime/World.h"
#include "platform/services/Haptics.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "scenes/templates/CubeTemplate.h"
#include "stack/StackManager.h"
#include "stack/StackObject.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace stacktest {

using qv::tarn::globalDefines::CubeValue;
using qv::tarn::globalDefines::ObjHierarcy;
using qv::tarn::globalDefines::RankOf;
using qv::tarn::globalDefines::StackObject;

// Frames of 0.01 s, so that every wait of the stack rules ends on an exact frame.
inline constexpr cw::Ticks kStep = cw::kTicksPerSecond / 100;

// The rank that shows a value (2 -> OBJ_0 ... 2048 -> OBJ_10).
inline ObjHierarcy RankOfValue(int value) {
    return RankOf(std::countr_zero(static_cast<unsigned>(value)) - 1);
}

// The values of a list's entries, 0 for an entry whose cube is gone.
inline std::vector<int> Values(const StackList& list) {
    std::vector<int> values;
    for (const auto& entry : list) {
        values.push_back(entry ? CubeValue(entry->ObjectHierarcy()) : 0);
    }
    return values;
}

// What the stack manager announced, each notice with the game time it came at.
class Announcements {
public:
    struct Notice {
        double time;
        std::vector<int> values;
    };
    std::vector<Notice> sortCompleted;
    std::vector<Notice> mergeCompleted;
    std::vector<std::int32_t> mergeFound;
    std::vector<ObjHierarcy> deposits;

    explicit Announcements(cw::World& world) : world_(world) {
        EventManager::onStackSortCompleted.Subscribe(this, &Announcements::OnSortCompleted);
        EventManager::onStackMergeCompleted.Subscribe(this, &Announcements::OnMergeCompleted);
        EventManager::onMergeFound.Subscribe(this, &Announcements::OnMergeFound);
        EventManager::onDepositCalculation.Subscribe(this, &Announcements::OnDeposit);
    }
    ~Announcements() {
        EventManager::onStackSortCompleted.Unsubscribe(this, &Announcements::OnSortCompleted);
        EventManager::onStackMergeCompleted.Unsubscribe(this, &Announcements::OnMergeCompleted);
        EventManager::onMergeFound.Unsubscribe(this, &Announcements::OnMergeFound);
        EventManager::onDepositCalculation.Unsubscribe(this, &Announcements::OnDeposit);
    }
    Announcements(const Announcements&) = delete;
    Announcements& operator=(const Announcements&) = delete;

    void OnSortCompleted(StackList& list) { sortCompleted.push_back({Now(), Values(list)}); }
    void OnMergeCompleted(StackList& list) { mergeCompleted.push_back({Now(), Values(list)}); }
    void OnMergeFound(std::int32_t index) { mergeFound.push_back(index); }
    void OnDeposit(ObjHierarcy rank) { deposits.push_back(rank); }

private:
    double Now() const { return world_.GetTime().GameTime(); }
    cw::World& world_;
};

struct StackTest : testing::Test {
    // Six cubes of every rank.
    static constexpr std::int32_t kPooled = 66;

    cw::Haptics haptics;
    cw::Random random{1};
    cw::World world{random};
    cw::Node& poolNode = world.CreateNode("pool");
    ObjectPooler& pool = poolNode.AddComponent<ObjectPooler>();
    cw::Node& managerNode = world.CreateNode("stack manager");
    StackManager& manager = managerNode.AddComponent<StackManager>();
    Announcements heard{world};

    StackTest() {
        cw::Services services;
        services.haptics = &haptics;
        world.SetServices(services);
        haptics.SetClock([this] {
            return cw::HapticStamp{world.GetTime().FrameCount(), world.GetTime().GameTime()};
        });
        pool.itemsToPool.push_back(
            {kPooled, cubeway::scenes::templates::CubeTemplate::Make(), false});
        world.Frame(kStep); // the pool fills itself before the first frame
    }

    double Now() const { return world.GetTime().GameTime(); }
    void Run(double seconds) {
        for (cw::Ticks t = 0; t < cw::SecondsToTicks(seconds); t += kStep) {
            world.Frame(kStep);
        }
    }

    // A loose cube of the value. It is made from the template rather than taken from the
    // pool: a stacked cube's node is free in the pool at once, and taking loose cubes
    // from the pool one by one (unlike the level, which lays them all out first) would
    // hand the same cube out twice.
    StackObject& Loose(int value) {
        cw::Node& node = world.Instantiate(cubeway::scenes::templates::CubeTemplate::Make());
        auto& cube = *node.GetComponent<StackObject>();
        cube.ObjectHierarcy(RankOfValue(value));
        return cube;
    }
    // Cubes of these values join the stack in order, each as a contact takes it.
    void Stack(const std::vector<int>& values) {
        for (int value : values) {
            StackObject& cube = Loose(value);
            cube.isStacked = true;
            EventManager::ObjectStacked(cube);
        }
    }
    // A display cube of the visible stack in this slot, showing the entry there (if any).
    StackObject& Display(int slot) {
        cw::Node& node = world.Instantiate(cubeway::scenes::templates::CubeTemplate::Make());
        auto& cube = *node.GetComponent<StackObject>();
        cube.SetObjIndex(slot);
        cube.isStacked = true;
        const auto& list = manager.objectSpecsCollected;
        const auto at = static_cast<std::size_t>(slot);
        StackObject* entry = at < list.size() ? list[at].Get() : nullptr;
        cube.ObjectHierarcy(entry ? entry->ObjectHierarcy() : ObjHierarcy::LENGTH);
        cube.shownEntry = entry;
        return cube;
    }

    std::vector<int> StackValues() const { return Values(manager.objectSpecsCollected); }
    // The haptic patterns played, each stamped with the frame and game time.
    const std::vector<cw::HapticEvent>& Recorded() const {
        return static_cast<const cw::RecordingHaptics&>(haptics.Backend()).Played();
    }
    std::vector<cw::HapticPattern> Played() const {
        std::vector<cw::HapticPattern> patterns;
        for (const auto& event : Recorded()) {
            patterns.push_back(event.pattern);
        }
        return patterns;
    }
    // Forgets what was announced and played while setting a case up.
    void ForgetSetUp() {
        heard.sortCompleted.clear();
        heard.mergeCompleted.clear();
        heard.mergeFound.clear();
        heard.deposits.clear();
        static_cast<cw::RecordingHaptics&>(haptics.Backend()).Clear();
    }
};

} // namespace stacktest
