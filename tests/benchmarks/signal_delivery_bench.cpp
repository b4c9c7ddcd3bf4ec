// The cost of one delivery on the main thread: suspending the game thread, running the
// intercept and resuming it, with the game thread asleep in its waits (the usual case) or
// busy computing.
#include "runtime/system/game_memory.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/signals.h"

#include <atomic>
#include <benchmark/benchmark.h>

namespace {
std::atomic<void (*)()> game_body;
std::atomic<bool> game_ready;
std::atomic<u64> delivered, busy_work;

void count_signal(i32) { delivered++; }

void sleeping_game() {
    os_set_intercept(count_signal);
    game_ready = true;
    for (;;) os_sleep_tick();
}

void busy_game() {
    os_set_intercept(count_signal);
    game_ready = true;
    for (;;) busy_work.fetch_add(1, std::memory_order_relaxed);
}

void start_game(void (*body)()) {
    game_memory_create();
    game_stack_create();
    game_body = body;
    game_thread_start();
    while (!game_ready) {
    }
}

void deliver(benchmark::State& state) {
    for (auto _ : state) {
        signal_queue_push(500);
        signal_deliver_pending();
    }
    state.counters["delivered"] = static_cast<double>(delivered.load());
}

void BM_DeliveryToSleepingGame(benchmark::State& state) {
    if (!game_stack_block) start_game(sleeping_game);
    deliver(state);
}
BENCHMARK(BM_DeliveryToSleepingGame)->UseRealTime();

void BM_DeliveryToBusyGame(benchmark::State& state) {
    if (!game_stack_block) start_game(busy_game);
    deliver(state);
}
BENCHMARK(BM_DeliveryToBusyGame)->UseRealTime();

} // namespace

void main_game() { game_body.load()(); }
