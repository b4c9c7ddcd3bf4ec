// Which thread is the game thread, and the bracket around the runtime's sections on it: the
// main thread delivers no signal to the game thread while it stands inside one.
#pragma once

#include "runtime/common.h"

#include <atomic>

// True on the game thread.
bool on_game_thread();
// Marks the calling thread as the game thread (the thread itself, once, at its start).
void game_thread_mark_current();

// Runtime sections of the game thread that take a lock, write the log or call a library
// that locks are bracketed by these; on other threads they do nothing.
extern std::atomic<i32> host_call_depth;
void host_call_enter();
void host_call_leave();
