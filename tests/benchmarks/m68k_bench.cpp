// Speed of the sprite interpreter: a typical masked blit and a copy loop (instructions a
// second), the cost of a run that only returns (line-table refill included), and a runaway
// routine that spends its whole budget.
#include "runtime/system/game_memory.h"
#include "runtime/video/draw.h"
#include "runtime/video/m68k.h"
#include "tests/m68k_assembler.h"
#include "tests/m68k_routines.h"

#include <benchmark/benchmark.h>

namespace {

struct Fixture {
    u8* code;
    u8* offsets;
    u8* picture;
};

Fixture& fixture() {
    static Fixture f = [] {
        if (!game_memory_base) game_memory_create();
        Fixture made{static_cast<u8*>(mem_alloc(0x4000)), static_cast<u8*>(mem_alloc(4 * plane_lines)),
                     static_cast<u8*>(mem_alloc(plane_picture_bytes))};
        for (int i = 0; i < plane_lines; i++) store_u32(made.offsets + 4 * i, static_cast<u32>(i * plane_line_bytes));
        return made;
    }();
    return f;
}

// Loads the routine with its 72x56 image after it.
u32 load(const char* source, int* opaque_pixels = nullptr) {
    Fixture& f = fixture();
    std::vector<unsigned char> bytes = m68k_assemble(source);
    std::memcpy(f.code, bytes.data(), bytes.size());
    int opaque = 0;
    for (int i = 0; i < run_length_width * run_length_rows; i++) {
        u8 pixel = m68k_image_pixel(i);
        f.code[bytes.size() + i] = pixel;
        opaque += pixel != 0;
    }
    if (opaque_pixels) *opaque_pixels = opaque;
    return to_game_addr(f.code);
}

void run_and_count(benchmark::State& state, u32 routine, double instructions) {
    Fixture& f = fixture();
    for (auto _ : state) m68k_run_sprite(routine, 13, 17, to_game_addr(f.picture), f.offsets);
    state.counters["instructions"] = instructions;
    state.counters["instructions/s"] =
        benchmark::Counter(instructions * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MaskedBlit(benchmark::State& state) {
    int opaque;
    u32 routine = load(m68k_routine_source(m68k_routines[m68k_masked_blit]).c_str(), &opaque);
    // Per row 4 instructions, per pixel 4 and a store for each opaque one.
    run_and_count(state, routine, m68k_routine_head_instructions + 56 * 4 + 72 * 56 * 4 + opaque + 1);
}
BENCHMARK(BM_MaskedBlit);

void BM_CopyLongs(benchmark::State& state) {
    u32 routine = load(m68k_routine_source(m68k_routines[m68k_copy_longs]).c_str());
    run_and_count(state, routine, m68k_routine_head_instructions + 56 * 4 + 18 * 56 * 2 + 1);
}
BENCHMARK(BM_CopyLongs);

void BM_ReturnOnly(benchmark::State& state) { run_and_count(state, load("rts"), 1); }
BENCHMARK(BM_ReturnOnly);

void BM_Runaway(benchmark::State& state) { run_and_count(state, load("1: bra.s 1b"), m68k_budget - 1); }
BENCHMARK(BM_Runaway)->Unit(benchmark::kMillisecond);

} // namespace
