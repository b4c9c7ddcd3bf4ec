/*
 * Maps the aligned game memory block and runs a first-fit heap in it. Heap blocks lie end to end
 * up to heap_end, each a 16-byte header and its payload, so a header's size is also the link to
 * the next one. game_memory_create must run before anything else here. The heap takes no lock, so
 * calls must not overlap.
 */
#include "runtime/system/game_memory.h"

#include "platform/platform.h"
#include "runtime/system/log.h"

u8* game_memory_base;
u32 game_stack_block_offset, game_stack_block_length;

namespace {

struct HeapBlockHeader {
    u32 size; // payload bytes, a multiple of 16
    u32 used;
    u8 unused[8];
};
static_assert(sizeof(HeapBlockHeader) == 16);

u8* heap_end() { return game_memory_base + game_memory_size; }
HeapBlockHeader* header_at(u8* p) { return reinterpret_cast<HeapBlockHeader*>(p); }
HeapBlockHeader* next_header(HeapBlockHeader* h) { return header_at(reinterpret_cast<u8*>(h) + 16 + h->size); }

u8* reserve_block() {
    if (void* p = platform_map_fixed(game_memory_preferred_base, game_memory_size)) return static_cast<u8*>(p);
    for (int attempt = 0; attempt < 16; attempt++) {
        void* probe = platform_reserve(2 * game_memory_size);
        if (!probe) break;
        // Twice the size always contains an aligned block: a probe at 0x21234000 rounds up to
        // 0x22000000.
        uintptr_t aligned = (reinterpret_cast<uintptr_t>(probe) + game_memory_size - 1) & ~uintptr_t{game_memory_size - 1};
        // The range must be free again before the fixed mapping. Something else may take it in
        // between, hence the repeated attempts.
        platform_release(probe, 2 * game_memory_size);
        // Game addresses are 32-bit, so the block must end at or below 4 GB.
        if (aligned + game_memory_size > (uintptr_t{1} << 32)) continue;
        if (void* p = platform_map_fixed(aligned, game_memory_size)) return static_cast<u8*>(p);
    }
    return nullptr;
}

} // namespace

void game_memory_create() {
    game_memory_base = reserve_block();
    if (!game_memory_base) fatal_error("Couldn't get 16 MB of memory on a 16 MB boundary.");
    HeapBlockHeader* first = header_at(game_memory_base + game_memory_heap_offset);
    first->size = game_memory_size - game_memory_heap_offset - 16;
    first->used = 0;
}

void game_memory_set_stack_block(const u8* block, u32 size) {
    game_stack_block_offset = static_cast<u32>(block - game_memory_base);
    game_stack_block_length = size;
}

void* mem_alloc(u32 size) {
    // Rounds up to 16, so 20 becomes 32. In 64 bits a size near 4 GB can't wrap to a small one.
    u64 n = (u64{size} + 15) & ~u64{15};
    for (HeapBlockHeader* h = header_at(game_memory_base + game_memory_heap_offset);
         reinterpret_cast<u8*>(h) < heap_end(); h = next_header(h)) {
        if (h->used || h->size < n) continue;
        // Splits only when the rest can hold a header and 48 payload bytes. With n = 32, a block
        // of 112 leaves 64, while one of 80 is handed out whole.
        if (h->size >= n + 64) {
            HeapBlockHeader* rest = header_at(reinterpret_cast<u8*>(h) + 16 + n);
            rest->size = static_cast<u32>(h->size - n - 16);
            rest->used = 0;
            h->size = static_cast<u32>(n);
        }
        h->used = 1;
        u8* payload = reinterpret_cast<u8*>(h) + 16;
        std::memset(payload, 0, n);
        return payload;
    }
    log_printf("mem_alloc: out of memory (%u bytes)\n", static_cast<u32>(n));
    return nullptr;
}

void mem_free(void* payload) {
    u8* p = static_cast<u8*>(payload);
    // Only the heap holds payloads; the fixed tables below it are never freed.
    if (!p || p < game_memory_base + game_memory_heap_offset + 16 || p >= heap_end()) return;
    HeapBlockHeader* h = header_at(p - 16);
    h->used = 0;
    // Absorbs the free blocks that follow, headers included: 32 next to a free 64 becomes 112. A
    // free block in front of h stays separate.
    for (HeapBlockHeader* next = next_header(h); reinterpret_cast<u8*>(next) < heap_end() && !next->used;
         next = next_header(h))
        h->size += next->size + 16;
}

// Headers aren't counted, so the total also depends on how far free blocks have merged.
u32 mem_free_bytes() {
    u32 total = 0;
    for (HeapBlockHeader* h = header_at(game_memory_base + game_memory_heap_offset);
         reinterpret_cast<u8*>(h) < heap_end(); h = next_header(h))
        if (!h->used) total += h->size;
    return total;
}
