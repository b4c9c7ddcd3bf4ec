// The new game after the game's ending: above the ending story, which it plays (the end of the
// program, in main_end.h, lies below the loads the story uses).
#pragma once

#include "runtime/common.h"

// The ending story, then the state of a new game; the room loop then returns -2.
void main_restart_after_ending();
