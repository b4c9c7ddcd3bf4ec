// The game thread's safe point: the one place where the main thread may hold the game still
// (for a quick save or load, or to change the hero's pictures). Every game sleep and pointer
// read passes it; it never stands inside the runtime.
#pragma once

#include "platform/platform.h"
#include "runtime/common.h"

#include <atomic>

// The handshake that parks the game: wanted is the main thread's request (and, once the game
// thread has taken it, its answer), parked is set by the game thread while it waits and
// cleared by the main thread to let it go on.
extern std::atomic<i32> quicksave_wanted, quicksave_parked;

// The parked thread's context, as it called out of the game stack: what a snapshot holds
// and what a load replaces.
extern PlatformContext parked_context;

// On the main thread: parks the game at its safe point (false when it reaches none within
// about a second, or there is no game thread); the game stays there until released.
bool quicksave_park_game(PlatformThread* thread);
void quicksave_release_game();

// On the game thread: when the main thread wants the game, waits here (on a stack outside
// game memory) until it is released. A load lets the thread go on from the moment of the
// snapshot instead, returning from this call then.
void quicksave_safe_point();
