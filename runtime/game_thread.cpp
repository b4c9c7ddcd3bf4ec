/*
 * Keeps the game thread's mark and its host-call depth, and queues signals for the intercept
 * routine in a ring guarded by signal_queue_lock.
 */
#include "runtime/game_thread.h"

#include "runtime/log.h"

namespace {
thread_local bool is_game_thread;
}

std::atomic<i32> host_call_depth;
std::mutex signal_queue_lock;
i32 signal_queue[signal_queue_size];
std::atomic<i32> signal_queue_read_index, signal_queue_write_index;
std::atomic<i32> signal_mask_flag;
std::atomic<SignalIntercept> intercept_routine;

bool on_game_thread() { return is_game_thread; }
void game_thread_mark_current() { is_game_thread = true; }

void host_call_enter() {
    if (is_game_thread) host_call_depth.fetch_add(1);
}

void host_call_leave() {
    if (is_game_thread) host_call_depth.fetch_sub(1);
}

void signal_queue_push(i32 signal) {
    std::lock_guard<std::mutex> hold(signal_queue_lock);
    i32 write = signal_queue_write_index.load();
    // One place stays empty to tell a full ring from an empty one, so at most 63 signals wait.
    // With write at 63 and read at 0, next wraps to 0 and the new signal is dropped.
    i32 next = (write + 1) % signal_queue_size;
    if (next == signal_queue_read_index.load()) {
        log_printf("signal queue full, lost signal $%x\n", static_cast<u32>(signal));
        return;
    }
    // Stored before the index moves, so a reader that sees the new index finds the signal in
    // place.
    signal_queue[write] = signal;
    signal_queue_write_index = next;
}

void os_signal_mask(i32 level) {
    if (level > 0)
        signal_mask_flag = 1;
    else if (level < 0)
        signal_mask_flag = 0;
}

void os_set_intercept(SignalIntercept routine) { intercept_routine = routine; }
