// The game thread, the in-runtime counter that holds signal delivery back, and the signal
// queue between the runtime's clocks and the game's intercept routine.
#pragma once

#include "runtime/common.h"

#include <atomic>
#include <mutex>

// True on the game thread.
bool on_game_thread();
// Marks the calling thread as the game thread (the thread itself, once, at its start).
void game_thread_mark_current();

// Runtime sections of the game thread that take a lock, write the log or call a library
// that locks are bracketed by these; on other threads they do nothing.
extern std::atomic<i32> host_call_depth;
void host_call_enter();
void host_call_leave();

// Signals, as the CD-i system delivered them to a program.
typedef void (*SignalIntercept)(i32 signal);
constexpr int signal_queue_size = 64;
extern std::mutex signal_queue_lock;
extern i32 signal_queue[signal_queue_size];
extern std::atomic<i32> signal_queue_read_index, signal_queue_write_index;
extern std::atomic<i32> signal_mask_flag;
extern std::atomic<SignalIntercept> intercept_routine;

void signal_queue_push(i32 signal);
void os_signal_mask(i32 level);
void os_set_intercept(SignalIntercept routine);
