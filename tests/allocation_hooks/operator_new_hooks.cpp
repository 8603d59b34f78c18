// Replacements of operator new and delete that count every new in the allocation hooks' count,
// for programs whose own test code does not allocate while they measure.
#include <cstdlib>
#include <new>

#include "allocation_hooks.h"

extern "C" void* __real_malloc(size_t size);

// The replacements take their blocks from malloc and give them back with free, a pairing the
// compiler cannot see. They count but never fail.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  countAllocation();
  if (void* block = __real_malloc(size != 0 ? size : 1)) return block;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
// The module makes its chips with new (std::nothrow); those blocks come from here too, so that
// the delete below frees what malloc gave.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  countAllocation();
  return __real_malloc(size != 0 ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
#pragma GCC diagnostic pop
