// The quick-save reader on a fuzzed slot file, with the game not started: the header's
// checks, the blocks' records, the checksum and the context, and the snapshot into the game
// when all pass. A refused file must leave the globals, the regions and the game memory as
// they were.
//
// The input is one mode byte and the file. Mode bit 0 puts this build's id into the header
// and bit 1 makes the checksum fit the bytes before it, so that the fuzzer reaches past those
// checks and a committed input stays good for a later build.
#include "runtime/additions/quicksave.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/safe_point.h"
#include "runtime/system/save_regions.h"
#include "tests/fuzz/fuzz_support.h"
#include "versions/globals_layout.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr size_t header_size = 16, checksum_size = 8;
constexpr u32 mode_build_id = 1, mode_checksum = 2;

void set_up() {
    if (save_region_count > 0) return;
    fuzz_game_memory();
    quicksave_register_runtime_regions();
}

u8* stack_low() { return game_stack_guard + game_stack_guard_size; }
u8* stack_end() { return game_stack_block + game_stack_size; }
size_t globals_block_size() { return globals_layout.size + globals_spare_bytes; }

// What a refused file must not change: the globals and the regions whole, and one byte of
// every page of the game memory (the guard page left out).
u64 game_state_sum() {
    QuicksaveChecksum sum = quicksave_checksum_start;
    quicksave_checksum_add(&sum, game_globals, globals_block_size());
    for (i32 i = 0; i < save_region_count; i++)
        quicksave_checksum_add(&sum, save_regions[i].start, static_cast<size_t>(save_regions[i].size));
    for (u32 at = 123; at < game_memory_size; at += 4096)
        if (game_memory_base + at < game_stack_guard || game_memory_base + at >= stack_low())
            quicksave_checksum_add(&sum, game_memory_base + at, 1);
    return quicksave_checksum_end(sum);
}

// A slot file of the running state as the writer codes it, resuming at rsp.
FuzzInput snapshot_file(uintptr_t rsp) {
    char* bytes = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&bytes, &size);
    u8 header[header_size];
    std::memcpy(header, "PORT", 4);
    store_u32(header + 4, quicksave_build_id());
    store_u32(header + 8, to_game_addr(game_memory_base));
    store_u32(header + 12, static_cast<u32>(save_region_count));
    PlatformContext context = parked_context;
    context.rsp = rsp;
    QuicksaveChecksum sum = quicksave_checksum_start;
    quicksave_checksum_add(&sum, header, sizeof header);
    quicksave_checksum_add(&sum, &context, sizeof context);
    fwrite(header, sizeof header, 1, out);
    fwrite(&context, sizeof context, 1, out);
    bool written = quicksave_write_block(out, game_globals, globals_block_size(), &sum);
    for (i32 i = 0; i < save_region_count; i++)
        written = written && quicksave_write_block(out, static_cast<const u8*>(save_regions[i].start),
                                                   static_cast<size_t>(save_regions[i].size), &sum);
    QuicksaveHole guard = {static_cast<size_t>(game_stack_guard - game_memory_base), game_stack_guard_size};
    written = written && quicksave_write_block(out, game_memory_base, game_memory_size, &sum, guard);
    u64 checksum = quicksave_checksum_end(sum);
    fwrite(&checksum, sizeof checksum, 1, out);
    if (!written || fclose(out) != 0) fuzz_fail("writing a seed");
    FuzzInput file = {mode_build_id | mode_checksum};
    file.insert(file.end(), bytes, bytes + size);
    free(bytes);
    return file;
}

} // namespace

std::vector<FuzzInput> fuzz_seeds() {
    set_up();
    std::vector<FuzzInput> seeds = {snapshot_file(reinterpret_cast<uintptr_t>(stack_end()) - 512)};
    // Some of everything in use: globals, a heap block, the stack's top.
    for (u32 i = 0; i < globals_layout.size; i += 7) game_globals[i] = static_cast<u8>(i);
    u8* block = static_cast<u8*>(mem_alloc(600));
    for (int i = 0; i < 600; i++) block[i] = static_cast<u8>(i % 3 ? i : 0);
    std::memset(stack_end() - 300, 0x5C, 200);
    seeds.push_back(snapshot_file(reinterpret_cast<uintptr_t>(stack_low()) + 64));
    FuzzInput raw = seeds.back();
    raw[0] = 0;
    seeds.push_back(raw);
    seeds.push_back(FuzzInput(seeds[0].begin(), seeds[0].begin() + 1 + header_size + 40));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    set_up();
    if (size < 1) return 0;
    FuzzInput file(data + 1, data + size);
    if ((data[0] & mode_build_id) && file.size() >= 8) store_u32(file.data() + 4, quicksave_build_id());
    if ((data[0] & mode_checksum) && file.size() >= header_size + checksum_size) {
        u64 sum = quicksave_checksum(file.data(), file.size() - checksum_size);
        std::memcpy(file.data() + file.size() - checksum_size, &sum, checksum_size);
    }
    const PlatformContext resume = parked_context;
    u64 before = game_state_sum();
    if (quicksave_read_file(file.data(), file.size())) {
        FUZZ_CHECK(parked_context.rip == resume.rip);
        FUZZ_CHECK(parked_context.rsp >= reinterpret_cast<uintptr_t>(stack_low()) &&
                   parked_context.rsp < reinterpret_cast<uintptr_t>(stack_end()));
        // The next file must meet the same checks: they compare with the resume address.
        parked_context = resume;
    } else {
        FUZZ_CHECK(game_state_sum() == before);
        FUZZ_CHECK(std::memcmp(&parked_context, &resume, sizeof resume) == 0);
    }
    return 0;
}
