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
// The payload bytes of the heap's free blocks: what a check that nothing leaked compares.
u32 mem_free_bytes();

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

// The game thread's stack block, its guard page included, as an offset from game memory's
// base and a length; both 0 until the block exists. It holds the host's own return
// addresses, so nothing reached through an address from the game's data or records may
// touch it.
extern u32 game_stack_block_offset, game_stack_block_length;
void game_memory_set_stack_block(const u8* block, u32 size);

// True when any of size bytes (1 or more) at offset from game memory's base lies in the
// stack block: the distance of the last byte from the block's start, wrapped, is below
// length + size - 1. While there is no block, offsets just below 0 pass too. Offset is u64
// for host pointers, u32 for the sprite interpreter's 32-bit addresses (wrapped the same).
template <class Offset>
inline bool game_stack_block_meets_offset(Offset offset, Offset size) {
    return offset + size - 1 - game_stack_block_offset < Offset{game_stack_block_length} + size - 1;
}

// The rule for memory reached through an address from the game's data or records, and for
// every access of a sprite routine: size bytes (1 or more) at offset from game memory's base
// may be used only when they lie inside game memory and clear of the game stack's block.
// Two unsigned compares, cheap enough for every access the interpreter makes.
template <class Offset>
inline bool game_memory_offset_usable(Offset offset, Offset size) {
    return size <= game_memory_size && offset <= game_memory_size - size &&
           !game_stack_block_meets_offset(offset, size);
}

inline u64 game_memory_offset_of(const void* p) {
    return reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(game_memory_base);
}

// The rule for the size bytes at p.
inline bool game_memory_usable(const void* p, size_t size) {
    return game_memory_base && size && game_memory_offset_usable<u64>(game_memory_offset_of(p), size);
}

// True when any of the size bytes at p, inside game memory or not, lies in the stack block.
inline bool game_stack_block_meets(const void* p, size_t size) {
    return game_stack_block_length && size && game_stack_block_meets_offset<u64>(game_memory_offset_of(p), size);
}

// The bytes from p on that may be used: up to the start of the stack block or the end of
// game memory; 0 when p itself may not be used.
inline size_t game_memory_usable_bytes(const void* p) {
    if (!game_memory_usable(p, 1)) return 0;
    u64 offset = game_memory_offset_of(p);
    return (offset < game_stack_block_offset ? game_stack_block_offset : game_memory_size) - offset;
}
