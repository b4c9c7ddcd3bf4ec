// The end of the program and the restart after the game's ending: above the display and the
// sound, which they use.
#pragma once

#include "runtime/common.h"

[[noreturn]] void main_exit(i32 code);
void main_restart_after_ending();
