// The game's main routine's own services that every component may use: the field wait that
// paces every screen, the random generator and the new-game defaults. (main_game itself is
// in main_game.cpp, its main loop in main_loop.h, the memory layout in main_memory.h, the end
// of the program in main_end.h, the new game after the ending in main_restart.h.)
#pragma once

#include "runtime/common.h"

// Returns after the next video field.
void main_wait_field();
// 0..65535.
i32 main_random_next();
void main_seed_random();
void main_new_game_items();
void main_new_game_locations();
