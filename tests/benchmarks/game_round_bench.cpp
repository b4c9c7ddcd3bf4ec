// The game runner's pace with the game's main routine going round map and room (the loads of
// the sample game's map screen and room, the rest stand-ins).
#include "tests/game/game_runner.h"

#include <benchmark/benchmark.h>

namespace {

void BM_RunnerMapRoomRound(benchmark::State& state) {
    if (game_runner_fields() == 0) game_runner_start();
    i64 before = game_runner_fields();
    size_t plays = game_runner_plays().size();
    for (auto _ : state) game_runner_run(100);
    state.counters["fields/s"] =
        benchmark::Counter(static_cast<double>(game_runner_fields() - before), benchmark::Counter::kIsRate);
    state.counters["loads/s"] =
        benchmark::Counter(static_cast<double>(game_runner_plays().size() - plays), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunnerMapRoomRound)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
