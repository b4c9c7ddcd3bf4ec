// The game thread, the in-runtime counter that holds signal delivery back, and the signal
// queue between the runtime's clocks and the game's intercept routine.
#pragma once

#include "runtime/common.h"

#include <atomic>
#include <mutex>

struct PlatformThread;

// The game's main routine (the game logic); the game thread runs it.
void main_game();

// The game thread's stack: a block of game memory, so that a snapshot of the game memory
// holds it. Its lowest whole page is a guard that turns an overflow into a reported crash;
// it cannot be read, and whatever reads all of the game memory takes it as zeros.
constexpr u32 game_stack_size = 0x80000;
constexpr u32 game_stack_guard_size = 4096;
extern u8* game_stack_block;
extern u8* game_stack_guard;
extern PlatformThread* game_thread; // null until the thread is started

// Allocates game_stack_block and its guard (a fatal error when the memory is not there).
void game_stack_create();
// Starts the game thread on game_stack_block: it runs game_thread_run.
void game_thread_start();
// On the game thread: marks it as such and runs main_game; should that return, the process
// ends with code 0.
[[noreturn]] void game_thread_run();

// True on the game thread.
bool on_game_thread();
// Marks the calling thread as the game thread (the thread itself, once, at its start).
void game_thread_mark_current();

// Runtime sections of the game thread that take a lock, write the log or call a library
// that locks are bracketed by these; on other threads they do nothing.
extern std::atomic<i32> host_call_depth;
void host_call_enter();
void host_call_leave();

// The game's step inside every wait loop: a quick save's safe point, then 1 ms of sleep.
void os_sleep_tick();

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
// Hands queued signals, oldest first, to the intercept routine on the calling (main) thread
// while the game thread stands suspended outside the runtime and unmasked.
void signal_deliver_pending();
// The queue, its two indexes and the mask flag as quick-save regions.
void signal_register_save_regions();
