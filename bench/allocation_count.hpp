#pragma once
// Heap allocations of the whole process so far (counted by the replaced operator new in
// rig_bench.cpp), for per-frame and per-call figures.
long long allocationCount();

/// Registers the game's component types once per process.
void registerGameOnce();
