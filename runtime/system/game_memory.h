// The 16 MB game memory that stands in for the CD-i machine's memory, and its heap.
#pragma once

#include "runtime/common.h"

#include <cstddef>
#include <cstdint>

constexpr u32 game_memory_size = 0x1000000;
constexpr uintptr_t game_memory_preferred_base = 0x20000000;
// The first 64 KB lie outside the heap; the runtime keeps fixed tables there.
constexpr u32 game_memory_heap_offset = 0x10000;
// The sprite interpreter's line table (1024 words) and its 4 KB stack right after it:
// routines reach both through 32-bit addresses, so they live in game memory.
constexpr u32 m68k_line_table_offset = 0xE000;
constexpr u32 m68k_stack_offset = 0xF000;
constexpr u32 m68k_stack_size = 0x1000;

extern u8* game_memory_base;

// Creates the block and its heap; a fatal error when no 16 MB-aligned block can be had.
void game_memory_create();

// A zero-filled payload of at least size bytes from the game heap, or null (logged).
void* mem_alloc(u32 size);
// Frees a payload of mem_alloc; null and pointers outside game memory are ignored.
void mem_free(void* payload);

// Game records hold addresses as 32-bit values: game memory and the program's static data
// lie below 4 GB, so a game address is the host address itself. These two convert.
inline u32 to_game_addr(const void* p) { return static_cast<u32>(reinterpret_cast<uintptr_t>(p)); }
template <class T = void>
inline T* from_game_addr(u32 address) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(address));
}

// True when the size bytes at p lie wholly inside game memory.
inline bool game_memory_contains(const void* p, size_t size) {
    uintptr_t start = reinterpret_cast<uintptr_t>(p), base = reinterpret_cast<uintptr_t>(game_memory_base);
    return game_memory_base && start >= base && size <= game_memory_size && start - base <= game_memory_size - size;
}
