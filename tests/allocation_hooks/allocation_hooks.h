// Allocation counting for tests that show a path allocates nothing, or that a failed
// allocation is handled: every malloc, calloc and realloc of the program (wrapped at link time)
// and, with the allocation_hooks_new library, every operator new is counted; chosen
// malloc-family calls can be made to fail.
#pragma once
#include <cstddef>

// Allocations counted since the program started.
long allocationCount();
void countAllocation();
// The allocation that brings the count to `count` + 1 fails; -1: none.
void failAllocationNumber(long count);
// Every malloc-family allocation of exactly `bytes` bytes fails; 0: none.
void failAllocationsOfSize(size_t bytes);
