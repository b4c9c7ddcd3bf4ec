// The game thread: the game's main routine on a stack in game memory, and its step inside
// every wait loop.
#pragma once

#include "runtime/common.h"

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

// The game's step inside every wait loop: a quick save's safe point, then one sleep step.
void os_sleep_tick();
// One 1 ms step of a game-thread sleep (every wait loop's, the pointer read's and a fade's
// weight pause): a real sleep. A test that drives the game on a clock of its own puts its
// own step in place before the game thread starts.
extern void (*game_sleep_step)();
