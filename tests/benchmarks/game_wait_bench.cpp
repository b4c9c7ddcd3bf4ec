// The game runner's pace with a game that only waits for each field: what every test that
// drives the game through the runner pays per field.
#include "game/main.h"
#include "game/main_loop.h"
#include "game/screen.h"
#include "runtime/system/signals.h"
#include "tests/game/game_runner.h"

#include <benchmark/benchmark.h>

void main_game() { game_runner_body(); }

namespace {

void BM_RunnerWaitLoop(benchmark::State& state) {
    if (game_runner_fields() == 0) {
        GameRunnerOptions options;
        options.body = [] {
            os_set_intercept(main_signal_intercept);
            screen_open_and_create();
            screen_setup_chains();
            for (;;) main_wait_field();
        };
        game_runner_start(options);
    }
    i64 before = game_runner_fields();
    for (auto _ : state) game_runner_run(100);
    state.counters["fields/s"] =
        benchmark::Counter(static_cast<double>(game_runner_fields() - before), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunnerWaitLoop)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
