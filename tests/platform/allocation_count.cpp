// The test binary's operator new: plain malloc, counted while a test asks for it.
#include <cstdlib>
#include <new>

#include "support/allocation_count.hpp"

namespace {
thread_local bool gCounting = false;
thread_local long gAllocations = 0;
}  // namespace

// Not inlined, so that the compiler does not pair new expressions with free() and warn.
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (gCounting) ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) { return operator new(size); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The nothrow forms too, so that no memory of another allocator reaches the free() above (the
// sanitizers supply their own, which a temporary buffer of std::stable_sort uses).
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (gCounting) ++gAllocations;
    return std::malloc(size ? size : 1);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace ht::testing {

void startCountingAllocations() {
    gAllocations = 0;
    gCounting = true;
}

long stopCountingAllocations() {
    gCounting = false;
    return gAllocations;
}

}  // namespace ht::testing
