#pragma once
// Heap allocations (operator new) made by the calling thread between start and stop; the
// test binary's operator new counts them (tests/platform/allocation_count.cpp).

namespace ht::testing {

void startCountingAllocations();
/// Allocations since startCountingAllocations; counting stops.
long stopCountingAllocations();

}  // namespace ht::testing
