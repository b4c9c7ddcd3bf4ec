#include "runtime/system/safe_point.h"

#include "runtime/system/host_call.h"

#include <immintrin.h>

std::atomic<i32> quicksave_wanted, quicksave_parked;
PlatformContext parked_context;

namespace {

// quicksave_wanted: nothing asked, asked by the main thread, taken by the game thread. The
// main thread withdraws and the game thread takes by the same compare-and-swap, so exactly
// one of them wins: a game thread that took the request parks, and the main thread waits
// for it; one that comes too late finds nothing to take.
enum : i32 { wanted_none = 0, wanted_asked = 1, wanted_taken = 2 };
constexpr int park_wait_ms = 1000;

// The parked thread waits on this stack, so that the whole game stack may be rewritten.
alignas(16) u8 park_stack[64 * 1024];

void wait_while_parked(void*) {
    quicksave_parked.store(1);
    while (quicksave_parked.load() != 0) _mm_pause();
}

} // namespace

bool quicksave_park_game(PlatformThread* thread) {
    if (!thread) return false;
    quicksave_wanted.store(wanted_asked);
    for (int i = 0; i < park_wait_ms && quicksave_parked.load() == 0; i++) platform_sleep_ns(1'000'000);
    i32 expected = wanted_asked;
    if (quicksave_wanted.compare_exchange_strong(expected, wanted_none)) return false;
    // Taken: the game thread is on its way into the park.
    while (quicksave_parked.load() == 0) _mm_pause();
    quicksave_wanted.store(wanted_none);
    return true;
}

void quicksave_release_game() { quicksave_parked.store(0); }

void quicksave_safe_point() {
    if (quicksave_wanted.load(std::memory_order_relaxed) != wanted_asked || !on_game_thread()) return;
    i32 expected = wanted_asked;
    if (!quicksave_wanted.compare_exchange_strong(expected, wanted_taken)) return;
    platform_run_on_stack(&parked_context, park_stack, sizeof park_stack, 0, wait_while_parked, nullptr);
}
