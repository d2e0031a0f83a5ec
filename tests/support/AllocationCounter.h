#pragma once

// Counts heap allocations made through the global operator new while counting is on.
// Linking AllocationCounter.cpp into an executable replaces its global new and delete.
namespace cwtest {

// Resets the count to zero and starts counting.
void StartCountingAllocations();
// Stops counting and returns the allocations seen since the start.
long StopCountingAllocations();

} // namespace cwtest
