// The game's main routine's own services: the field wait that paces every screen, the
// random generator, the new-game defaults, the end of the program and the restart after the
// ending. (main_game itself is in main_game.cpp, its main loop in main_loop.h, the memory
// layout in main_memory.h.)
#pragma once

#include "runtime/common.h"

// Returns after the next video field.
void main_wait_field();
// 0..65535.
i32 main_random_next();
void main_seed_random();
void main_new_game_items();
void main_new_game_locations();
[[noreturn]] void main_exit(i32 code);
void main_restart_after_ending();
