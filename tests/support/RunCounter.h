#pragma once

// Counts the runs started: the onLevelStarted events raised while it lives (the game
// manager's OnTapToPlay raises one per start).
#include "core/EventManager.h"

#include <cstdint>

namespace cwtest {

struct RunCounter {
    RunCounter() { EventManager::onLevelStarted.Subscribe(this, &RunCounter::On); }
    ~RunCounter() { EventManager::onLevelStarted.Unsubscribe(this, &RunCounter::On); }
    RunCounter(const RunCounter&) = delete;
    RunCounter& operator=(const RunCounter&) = delete;
    void On(std::int32_t /*level*/) { ++runs; }
    int runs = 0;
};

} // namespace cwtest
