// A quick save and a quick load of a running game, with the given number of megabytes of the
// game memory in use (random bytes with a zero now and then, as pictures and tables have)
// and the rest of it zero. The game thread waits in its 1 ms sleeps, as it usually does.
#include "runtime/additions/quicksave.h"
#include "runtime/input/controls.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/game_thread.h"
#include "runtime/video/present.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <random>

namespace {

u8* in_use;
u32 in_use_size;

void start_game() {
    game_memory_create();
    game_stack_create();
    quicksave_register_runtime_regions();
    game_thread_start();
}

void use_memory(u32 megabytes) {
    if (!game_stack_block) start_game();
    if (in_use) std::memset(in_use, 0, in_use_size);
    mem_free(in_use);
    in_use_size = megabytes << 20;
    in_use = static_cast<u8*>(mem_alloc(in_use_size));
    std::mt19937 random(megabytes);
    for (u32 i = 0; i < in_use_size; i++) {
        u32 r = static_cast<u32>(random());
        in_use[i] = r % 8 == 0 ? 0 : static_cast<u8>(r >> 8);
    }
}

void expect_message(benchmark::State& state, const char* message) {
    const char* line = present_overlay_line(nullptr, SDL_GetTicks());
    if (!line || std::strcmp(line, message) != 0) state.SkipWithError(line ? line : "no message");
}

void BM_QuickSave(benchmark::State& state) {
    use_memory(static_cast<u32>(state.range(0)));
    for (auto _ : state) {
        quicksave_save(game_thread, 1);
        expect_message(state, "Saved to slot 1");
    }
}
BENCHMARK(BM_QuickSave)->Arg(1)->Arg(4)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QuickLoad(benchmark::State& state) {
    use_memory(static_cast<u32>(state.range(0)));
    quicksave_save(game_thread, 1);
    for (auto _ : state) {
        quicksave_load(game_thread, 1);
        expect_message(state, "Loaded slot 1");
    }
}
BENCHMARK(BM_QuickLoad)->Arg(1)->Arg(4)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
