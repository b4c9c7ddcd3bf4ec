#include "platform/platform.h"

#include <sys/mman.h>

void* platform_map_fixed(uintptr_t address, size_t size) {
    void* p = mmap(reinterpret_cast<void*>(address), size, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    // Kernels before 4.17 take the flag as a mere hint.
    if (reinterpret_cast<uintptr_t>(p) != address) {
        munmap(p, size);
        return nullptr;
    }
    return p;
}

void* platform_reserve(size_t size) {
    // MAP_32BIT keeps the range within the first 2 GB, where game addresses must lie.
    void* p = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_32BIT, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void platform_release(void* start, size_t size) { munmap(start, size); }

bool platform_protect(void* start, size_t size, bool accessible) {
    return mprotect(start, size, accessible ? PROT_READ | PROT_WRITE : PROT_NONE) == 0;
}
