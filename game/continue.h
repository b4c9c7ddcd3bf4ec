// The continue screen. Declared here for the component to come; not_built.cpp holds its
// stand-in until it is built.
#pragma once

#include "runtime/common.h"

// After the hero's first or second death in a visit: 23 when the player goes on, 22 for game
// over. The stand-in's is 22.
i32 continue_screen_run();
