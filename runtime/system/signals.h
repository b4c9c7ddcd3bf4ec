// Signals, as the CD-i system delivered them to a program: a queue between the runtime's
// clocks and the game's intercept routine, which the main thread runs while the game thread
// stands suspended outside the runtime.
#pragma once

#include "runtime/common.h"

#include <atomic>
#include <mutex>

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
// Hands queued signals, oldest first, to the intercept routine on the calling (main) thread
// while the game thread stands suspended outside the runtime and unmasked.
void signal_deliver_pending();
// The queue, its two indexes and the mask flag as quick-save regions.
void signal_register_save_regions();
