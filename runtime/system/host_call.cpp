/*
 * Keeps a per-thread flag for the game thread and an atomic depth, so that brackets may nest.
 */
#include "runtime/system/host_call.h"

namespace {
thread_local bool is_game_thread;
}

std::atomic<i32> host_call_depth;

bool on_game_thread() { return is_game_thread; }
void game_thread_mark_current() { is_game_thread = true; }

void host_call_enter() {
    if (is_game_thread) host_call_depth.fetch_add(1);
}

void host_call_leave() {
    if (is_game_thread) host_call_depth.fetch_sub(1);
}
