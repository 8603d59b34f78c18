// The wrappers and replacements behind allocation_hooks.h.
#include "allocation_hooks.h"

#include <atomic>
#include <cstdlib>

namespace {
// The wrappers send malloc, calloc and realloc through granted, which counts the call and decides
// whether it reaches the real allocator or returns null. The setters choose the failing calls
// through shared atomics.
std::atomic<long> allocations{0};
std::atomic<long> failingNumber{-1};
std::atomic<size_t> failingSize{0};

// Counts a malloc-family allocation; false when it is one chosen to fail.
bool granted(size_t size) {
  // Takes the count before this call, so numbering starts at 0 and -1 matches nothing; a refused
  // call is counted too.
  const long number = allocations++;
  return number != failingNumber.load() && (failingSize.load() == 0 || size != failingSize.load());
}
}  // namespace

long allocationCount() { return allocations.load(); }
void countAllocation() { ++allocations; }
void failAllocationNumber(long count) { failingNumber = count; }
void failAllocationsOfSize(size_t bytes) { failingSize = bytes; }

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
void* __wrap_malloc(size_t size) { return granted(size) ? __real_malloc(size) : nullptr; }
void* __wrap_calloc(size_t count, size_t size) {
  return granted(count * size) ? __real_calloc(count, size) : nullptr;
}
void* __wrap_realloc(void* block, size_t size) {
  return granted(size) ? __real_realloc(block, size) : nullptr;
}
}
