// The game thread on its stack in game memory, signal delivery to it, and parking it.
#include "platform/platform.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/host_call.h"
#include "runtime/system/log.h"
#include "runtime/system/signals.h"
#include "tests/test_support.h"

#include <atomic>
#include <chrono>
#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <immintrin.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {
// What the game thread runs in this test.
std::atomic<void (*)()> game_body;
} // namespace

// The entry point that the game thread calls. It stands outside the unnamed namespace so that the
// runtime can link to it, and runs whatever body the test has stored.
void main_game() { game_body.load()(); }

namespace {

// The order matters: the stack lies in game memory, so the memory has to exist first.
void prepare_game() {
    log_open();
    game_memory_create();
    game_stack_create();
}

void start_game(void (*body)()) {
    // A test that needs the stack's addresses before the thread runs calls prepare_game itself; it
    // isn't repeated then.
    if (!game_stack_block) prepare_game();
    // Stored before the thread starts, as main_game calls it without a check.
    game_body = body;
    game_thread_start();
}

// Equal indexes mean empty. A ring that works this way has to leave one slot unused, or full would
// look like empty.
bool queue_empty() { return signal_queue_read_index.load() == signal_queue_write_index.load(); }

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
}

// Delivered signals, in order; the intercept runs on the test's main thread.
std::vector<i32> delivered;
void record(i32 signal) { delivered.push_back(signal); }

std::atomic<u64> game_counter;
std::atomic<bool> game_ready;

// Raises game_ready after the intercept is in place, so a test that sees the flag can count on
// delivery. The loop has no end because a return from main_game would end the process.
void set_intercept_then_wait(void (*intercept)(i32)) {
    os_set_intercept(intercept);
    game_ready = true;
    for (;;) os_sleep_tick();
}

// ---- Delivery --------------------------------------------------------------------------

std::atomic<bool> install_intercept;

void record_while_counter_frozen(i32 signal) {
    // The game thread counts without pause, so an unchanged count after 3 ms means it stood still
    // throughout.
    u64 before = game_counter.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    EXPECT_EQ(game_counter.load(), before) << "the game thread ran during the intercept";
    delivered.push_back(signal);
}

void count_until_told_to_install() {
    for (;;) {
        // game_ready also serves as the mark that the intercept has been installed, so this part
        // runs once.
        if (install_intercept && !game_ready) {
            os_set_intercept(record_while_counter_frozen);
            // Slow to stop for a while: the first delivery must wait until it really has.
            sigset_t all, previous;
            sigfillset(&all);
            // Suspension reaches the thread as a signal. With signals blocked it stays pending for
            // 20 ms while the counter goes on, and an intercept called too early would see the
            // counter move.
            pthread_sigmask(SIG_BLOCK, &all, &previous);
            // Set while signals are still blocked, so that the test's delivery falls into the slow
            // stretch.
            game_ready = true;
            auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
            while (std::chrono::steady_clock::now() < until) game_counter++;
            // Here the pending suspension can land at last.
            pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        }
        game_counter++;
    }
}

TEST(SignalDelivery, OldestFirstOnlyOnceTheInterceptIsSetWithTheGameFrozen) {
    start_game(count_until_told_to_install);
    ASSERT_TRUE(eventually([] { return game_counter.load() > 1000; }));
    // Not in numerical order, so that delivery by age can be told from delivery by number.
    for (i32 s : {501, 505, 500}) signal_queue_push(s);
    signal_deliver_pending();
    EXPECT_TRUE(delivered.empty());
    // Without an intercept nothing is taken from the queue; the signals wait and are not lost.
    EXPECT_EQ(signal_queue_read_index.load(), 0);

    install_intercept = true;
    ASSERT_TRUE(eventually([] { return game_ready.load(); }));
    signal_deliver_pending();
    EXPECT_EQ(delivered, (std::vector<i32>{501, 505, 500}));
    EXPECT_TRUE(queue_empty());
    // The game thread runs on after each delivery.
    u64 after = game_counter.load();
    EXPECT_TRUE(eventually([&] { return game_counter.load() > after; }));
}

// Masking from inside the intercept stops signal_deliver_pending after this one signal, although
// more are queued.
void record_then_mask(i32 signal) {
    delivered.push_back(signal);
    os_signal_mask(1);
}

TEST(SignalDelivery, QueueHolds63AndLogsTheLostOne) {
    start_game([] { set_intercept_then_wait(record_then_mask); });
    ASSERT_TRUE(eventually([] { return game_ready.load(); }));
    // 63 signals fit, and the 64th, $40 in the log, is dropped. What is already queued stays.
    for (i32 s = 1; s <= 64; s++) signal_queue_push(s);
    std::string log = read_file("tivor_port.log");
    EXPECT_EQ(count_of(log, "signal queue full"), 1u);
    EXPECT_NE(log.find("signal queue full, lost signal $40\n"), std::string::npos);

    // The intercept masks signals, so one delivery makes room for exactly one more.
    signal_deliver_pending();
    EXPECT_EQ(delivered, std::vector<i32>{1});
    // Signal 1 has left one free place: 65 takes it and 66, $42 in the log, is lost.
    signal_queue_push(65);
    signal_queue_push(66);
    log = read_file("tivor_port.log");
    EXPECT_EQ(count_of(log, "signal queue full"), 2u);
    EXPECT_NE(log.find("signal queue full, lost signal $42\n"), std::string::npos);

    // Lifts the mask the intercept set. The next delivery sets it again, so signal 2 arrives
    // alone.
    os_signal_mask(-1);
    signal_deliver_pending();
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[1], 2);
}

// INT_MIN stands for "no request"; the levels used by the test are far from it.
std::atomic<i32> mask_request{INT_MIN};

void mask_on_request() {
    os_set_intercept(record);
    game_ready = true;
    for (;;) {
        i32 level = mask_request.load();
        if (level != INT_MIN) {
            os_signal_mask(level);
            // Cleared after the mask has been applied, so the test can take the cleared value as
            // the answer that the new level is in force.
            mask_request = INT_MIN;
        }
        os_sleep_tick();
    }
}

TEST(SignalDelivery, MaskHoldsSignalsWithoutNesting) {
    start_game(mask_on_request);
    ASSERT_TRUE(eventually([] { return game_ready.load(); }));
    signal_queue_push(7);
    struct Step {
        i32 level;
        bool delivered;
    };
    // Two holds, a level that changes nothing, then one release undoes both holds.
    for (Step step : {Step{5, false}, Step{5, false}, Step{0, false}, Step{-1, true}}) {
        mask_request = step.level;
        ASSERT_TRUE(eventually([] { return mask_request.load() == INT_MIN; }));
        signal_deliver_pending();
        EXPECT_EQ(delivered.size(), step.delivered ? 1u : 0u) << "after os_signal_mask(" << step.level << ")";
    }
}

std::atomic<bool> inside_runtime, leave_runtime, left_runtime, uninterruptible;

// Inside the runtime until told to leave; when uninterruptible, as in a file sync, in a call
// that no signal interrupts.
void stay_inside_the_runtime() {
    // Set before entering the runtime, so a missing intercept can't be what keeps the signals
    // back.
    os_set_intercept(record);
    host_call_enter();
    sigset_t all, previous;
    sigfillset(&all);
    if (uninterruptible) pthread_sigmask(SIG_BLOCK, &all, &previous);
    // Raised last, once the thread is inside and, if asked for, its signals are blocked.
    inside_runtime = true;
    while (!leave_runtime) _mm_pause();
    // Signals are let in again before the thread leaves the runtime, so a suspension can land as
    // soon as delivery is possible.
    if (uninterruptible) pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    host_call_leave();
    left_runtime = true;
    for (;;) os_sleep_tick();
}

TEST(SignalDelivery, GameInsideTheRuntimeHoldsDeliveryBack) {
    start_game(stay_inside_the_runtime);
    ASSERT_TRUE(eventually([] { return inside_runtime.load(); }));
    signal_queue_push(503);
    signal_queue_push(504);
    signal_deliver_pending();
    EXPECT_TRUE(delivered.empty());
    // The oldest signal still stands at the read position: a delivery held back must not use it
    // up.
    EXPECT_EQ(signal_queue[signal_queue_read_index.load()], 503);

    leave_runtime = true;
    ASSERT_TRUE(eventually([] { return left_runtime.load(); }));
    signal_deliver_pending();
    EXPECT_EQ(delivered, (std::vector<i32>{503, 504}));
}

TEST(SignalDelivery, AGameInAnUninterruptibleRuntimeCallDoesNotStallTheLoop) {
    uninterruptible = true;
    start_game(stay_inside_the_runtime);
    ASSERT_TRUE(eventually([] { return inside_runtime.load(); }));
    signal_queue_push(307);
    // Each try would wait out a suspension that cannot land (200 ms) if it made one.
    auto start = std::chrono::steady_clock::now();
    // Five suspensions that time out would take about a second. Staying below 200 ms in total
    // means that not even one was waited out, so delivery has to notice that the game is inside
    // the runtime before it tries to stop it.
    for (int repeat = 0; repeat < 5; repeat++) signal_deliver_pending();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_TRUE(delivered.empty());

    leave_runtime = true;
    ASSERT_TRUE(eventually([] { return left_runtime.load(); }));
    signal_deliver_pending();
    EXPECT_EQ(delivered, std::vector<i32>{307});
}

// Thousands of deliveries while the game loops through runtime sections that take a lock
// the intercept also takes, masks signals now and then, and sends signals of its own.
constexpr i32 main_signals = 5000;
// Far above the test's own numbers, 0 to 4999, so the intercept can tell from the number who sent
// a signal.
constexpr i32 game_signal_base = 100000;
// If the game were frozen while holding this lock, the intercept would wait for it for ever. The
// game takes it strictly between host_call_enter and host_call_leave, where delivery is held back.
std::mutex shared_lock;
// Atomic because the game thread reads both counts, while the intercept raises game_received on
// the main thread.
std::atomic<i32> game_sent, game_received;
std::atomic<bool> game_stop_sending;
i32 main_received;
bool in_order = true;

void stress_intercept(i32 signal) {
    std::lock_guard<std::mutex> hold(shared_lock);
    if (signal >= game_signal_base) {
        // Each sender numbers its signals without gaps, so one that is lost, doubled or out of
        // turn makes this false for good.
        in_order &= signal == game_signal_base + game_received;
        game_received++;
    } else {
        in_order &= signal == main_received;
        main_received++;
    }
}

void loop_through_the_runtime() {
    os_set_intercept(stress_intercept);
    for (u64 i = 0;; i++) {
        host_call_enter();
        {
            // The inner block ends before host_call_leave, so the lock is free again by the time
            // the game can be frozen.
            std::lock_guard<std::mutex> hold(shared_lock);
            game_counter++;
        }
        host_call_leave();
        // Every seventh round holds signals for a moment, so that deliveries also meet a masked
        // game.
        if (i % 7 == 0) {
            os_signal_mask(1);
            game_counter++;
            os_signal_mask(-1);
        }
        // One of its own signals at a time, so the queue cannot overflow.
        if (!game_stop_sending && game_sent == game_received) signal_queue_push(game_signal_base + game_sent++);
        if (i % 1000 == 0) os_sleep_tick();
    }
}

TEST(SignalDelivery, StressWithoutDeadlockOrLoss) {
    start_game(loop_through_the_runtime);
    ASSERT_TRUE(eventually([] { return intercept_routine.load() != nullptr; }));
    // Batches of 4 stay well below the queue's 63 places, even with the game's own signal added.
    for (i32 s = 0; s < main_signals; s += 4) {
        for (i32 k = s; k < s + 4 && k < main_signals; k++) signal_queue_push(k);
        i32 pushed = std::min(s + 4, main_signals);
        // One call may deliver nothing because the game is in the runtime or has signals masked,
        // so it is repeated until the batch is through.
        ASSERT_TRUE(eventually([&] {
            signal_deliver_pending();
            return main_received == pushed;
        }));
    }
    // Ends the game's own sending, so that the queue can run empty and the two counts can meet.
    game_stop_sending = true;
    ASSERT_TRUE(eventually([] {
        signal_deliver_pending();
        return queue_empty() && game_sent.load() == game_received.load();
    }));
    EXPECT_EQ(main_received, main_signals);
    EXPECT_GT(game_received.load(), 0);
    EXPECT_TRUE(in_order);
    EXPECT_EQ(read_file("tivor_port.log").find("lost signal"), std::string::npos);
}

// ---- Suspension ------------------------------------------------------------------------

// A stall of the game thread inside its suspension handler, as a loaded machine makes one:
// a signal of the test's own, taken while the handler waits, holds the thread there.
std::atomic<bool> hold_back, held_back;
// Lets the test aim SIGUSR1 at the game thread and not at the process as a whole.
std::atomic<pthread_t> game_pthread;

// Runs as a signal handler on top of the suspension handler, and spins so that the code beneath it
// can't go on. held_back tells the test that the thread has arrived here.
void wait_while_held_back(int) {
    held_back = true;
    while (hold_back) _mm_pause();
    held_back = false;
}

void count_taking_the_hold_back_signal() {
    struct sigaction action = {};
    action.sa_handler = wait_while_held_back;
    sigaction(SIGUSR1, &action, nullptr);
    sigset_t hold;
    sigemptyset(&hold);
    sigaddset(&hold, SIGUSR1);
    // If SIGUSR1 stayed blocked in this thread it would remain pending, and held_back would never
    // be set.
    pthread_sigmask(SIG_UNBLOCK, &hold, nullptr);
    // Stored before counting starts; the test waits for the counter and so finds the handle filled
    // in.
    game_pthread = pthread_self();
    for (;;) game_counter++;
}

TEST(Suspension, AThreadThatMissedItsReleaseGoesOnAfterALaterOneWasGivenUp) {
    start_game(count_taking_the_hold_back_signal);
    ASSERT_TRUE(eventually([] { return game_counter.load() > 1000; }));
    ASSERT_TRUE(platform_thread_suspend(game_thread));
    // Must be set before the signal is sent, or the handler would fall straight through.
    hold_back = true;
    pthread_kill(game_pthread.load(), SIGUSR1);
    ASSERT_TRUE(eventually([] { return held_back.load(); }));
    // Released while held back, it cannot see it; the next suspension times out meanwhile
    // and releases its own generation in turn.
    platform_thread_resume(game_thread);
    // The thread is stuck in the test's handler and can't confirm, so the suspension gives up and
    // returns false.
    EXPECT_FALSE(platform_thread_suspend(game_thread));
    hold_back = false;

    // Both releases came while the thread couldn't look. It has to recognise that they have passed
    // and run on, or the counter stands still.
    u64 now = game_counter.load();
    EXPECT_TRUE(eventually([&] { return game_counter.load() > now + 1000; })) << "the game thread stays stopped";
    // Ordinary rounds afterwards: the missed release must not leave later suspensions out of step.
    for (int round = 0; round < 3; round++) {
        ASSERT_TRUE(platform_thread_suspend(game_thread));
        u64 stopped_at = game_counter.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(game_counter.load(), stopped_at);
        platform_thread_resume(game_thread);
        EXPECT_TRUE(eventually([&] { return game_counter.load() > stopped_at; }));
    }
}

// ---- The thread's end ------------------------------------------------------------------

[[noreturn]] void wait_for_the_game_to_end() {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

TEST(GameThread, MainGameReturningEndsTheProcessWithZero) {
    EXPECT_EXIT(
        {
            start_game([] {});
            wait_for_the_game_to_end();
        },
        testing::ExitedWithCode(0), "");
}

// Each level takes at least 512 bytes, and the volatile array keeps them from being optimised
// away. The addition after the call means there is work left on return, so the call can't simply
// become a jump.
__attribute__((noinline)) int recurse(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    return depth == INT_MAX ? 0 : recurse(depth + 1) + frame[0];
}

TEST(GameThread, StackOverflowIsReportedAsACrashOfTheGameThread) {
    EXPECT_EXIT(
        {
            crash_handler_install();
            prepare_game();
            log_printf("guard %lx\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(game_stack_guard)));
            start_game([] { recurse(0); });
            wait_for_the_game_to_end();
        },
        testing::ExitedWithCode(3), "");
    // Written by the child process and read here after its end.
    std::string log = read_file("tivor_port.log");
    unsigned long guard = 0, code = 0, at = 0, address = 0;
    // %4s stores at most 4 characters and the terminating zero.
    char thread[8] = {};
    // The format begins with the guard line, so that line must be the first in the log; all 5
    // values have to be found.
    ASSERT_EQ(sscanf(log.c_str(), "guard %lx\ncrash: exception %lx at %lx (thread %4s), reading/writing %lx", &guard,
                     &code, &at, thread, &address),
              5)
        << log;
    // A hit on the guard has a code of its own, unlike the c0000005 of other bad addresses.
    EXPECT_EQ(code, 0xC00000FDu);
    EXPECT_STREQ(thread, "game");
    // The address must lie within the guard itself, its end excluded, which shows that the stack
    // ran into it.
    EXPECT_GE(address, guard);
    EXPECT_LT(address, guard + game_stack_guard_size);
    EXPECT_NE(log.find("callers:"), std::string::npos);
}

// ---- Parking at a safe point ------------------------------------------------------------

// What a quick save needs: the game parked at a safe point, on a stack outside game memory,
// its context and stack copied away and later put back, after which it goes on from the
// moment of the copy with the floating-point control state of that moment.
PlatformContext parked_context;
// Lies outside game memory, so the game's stack can be overwritten while the parked thread spins
// here.
alignas(16) u8 park_stack[64 * 1024];
std::atomic<bool> park_wanted, parked;
std::atomic<u64> published_count;
std::atomic<u32> published_mxcsr;
std::atomic<bool> change_rounding;

// Runs on park_stack. From the moment parked is set the game's own stack is at rest, and may be
// copied or replaced until park_wanted is cleared.
void wait_while_parked(void*) {
    parked = true;
    while (park_wanted) _mm_pause();
    parked = false;
}

// The position is saved in parked_context, and the thread goes on from whatever that holds when
// the wait ends. Replacing it meanwhile sends the game back to another moment.
void safe_point() {
    if (park_wanted) platform_run_on_stack(&parked_context, park_stack, sizeof park_stack, 0, wait_while_parked, nullptr);
}

void count_through_safe_points() {
    // A local, so the thread's progress belongs to the saved context and stack and goes back with
    // them, unlike the global published_count.
    u64 count = 0;
    for (;;) {
        // 0x6000 are the two rounding bits of MXCSR; both set means toward zero.
        if (change_rounding) _mm_setcsr((_mm_getcsr() & ~0x6000u) | 0x6000u); // toward zero
        published_count = ++count;
        published_mxcsr = _mm_getcsr();
        safe_point();
        os_sleep_tick();
    }
}

void park_game() {
    park_wanted = true;
    ASSERT_TRUE(eventually([] { return parked.load(); }));
}

void release_game() {
    park_wanted = false;
    // Waits until the thread has really left, or the next park_game could take the old flag for a
    // new stop.
    ASSERT_TRUE(eventually([] { return !parked.load(); }));
}

TEST(GameThread, ParkedContextAndStackPutBackResumeTheEarlierMoment) {
    start_game(count_through_safe_points);
    ASSERT_TRUE(eventually([] { return published_count.load() > 3; }));
    // Starts above the guard, which can't be read, and runs to the top of the stack.
    u8* stack_low = game_stack_guard + game_stack_guard_size;
    size_t stack_size = game_stack_block + game_stack_size - stack_low;

    park_game();
    u64 saved_count = published_count.load();
    u32 saved_mxcsr = published_mxcsr.load();
    // Context and stack belong together: the saved stack pointer is of use only with the bytes it
    // pointed at.
    PlatformContext saved_context = parked_context;
    EXPECT_GE(saved_context.rsp, reinterpret_cast<uintptr_t>(stack_low));
    EXPECT_LT(saved_context.rsp, reinterpret_cast<uintptr_t>(game_stack_block + game_stack_size));
    platform_unmark_stack(stack_low, stack_size);
    std::vector<u8> saved_stack(stack_low, stack_low + stack_size);
    // Changed after the copy, so the saved moment still has the earlier rounding.
    change_rounding = true;
    release_game();

    ASSERT_TRUE(eventually([&] { return published_count.load() > saved_count + 50; }));
    EXPECT_NE(published_mxcsr.load(), saved_mxcsr);
    park_game();
    // Switched off before the release; otherwise the loop would set the rounding again and hide
    // whether the old state came back.
    change_rounding = false;
    u64 parked_count = published_count.load();
    platform_unmark_stack(stack_low, stack_size);
    std::copy(saved_stack.begin(), saved_stack.end(), stack_low);
    // The last step before the release: the thread leaves its wait through this context and finds
    // the old stack beneath it.
    parked_context = saved_context;
    release_game();

    // Tests for a different count and not a higher one, because it is expected to fall.
    ASSERT_TRUE(eventually([&] { return published_count.load() != parked_count; }));
    EXPECT_GT(published_count.load(), saved_count);
    // Before the second stop the count had passed saved_count + 50. From a saved 10 it had gone
    // beyond 60, and now it continues at 11, so a value below 50 can only come from the restored
    // stack.
    EXPECT_LT(published_count.load(), saved_count + 40);
    EXPECT_EQ(published_mxcsr.load(), saved_mxcsr);
}

} // namespace
