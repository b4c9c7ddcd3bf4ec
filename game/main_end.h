// The end of the program: above the display and the sound, which it uses, and below the loads,
// which end the program when the data file fails for good.
#pragma once

#include "runtime/common.h"

[[noreturn]] void main_exit(i32 code);
