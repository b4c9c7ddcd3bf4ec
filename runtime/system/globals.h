// Unpacks the game's initialised global data from its program module into game_globals.
#pragma once

#include "runtime/common.h"

// Fills game_globals from the module image (size bytes); a fatal error when the module
// does not fit this build.
void globals_unpack(const u8* module, u32 size);
