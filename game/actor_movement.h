// The room actors' movement over the terrain. Built so far: the sideways step that the hero
// shares with them.
#pragma once

#include "runtime/common.h"

// One sideways cell of actor i (0 the hero) by dx, through the actor's own probe: climbs a
// stack of solid cells or a ledge, steps down a row, stops at walls and, when careful, at a
// drop; stepped says whether it moved.
void actor_step_x(i32 i, i32 dx, i32 careful);
