// How the main loop runs the game this tick, for the components that act on it: written by
// the loop each tick, read on both threads.
#pragma once

#include "runtime/common.h"

#include <atomic>

// The game gets no ticks (paused, menu open, in the background).
extern std::atomic<i32> game_stopped;
// Fast-forward runs.
extern std::atomic<i32> fast_forward_on;
