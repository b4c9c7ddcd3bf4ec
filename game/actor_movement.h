// The room actors' movement over the terrain. Built so far: the sideways step that the hero
// shares with them, and the on-screen tests that the room loop's drawing and erasing use.
#pragma once

#include "runtime/common.h"

// One sideways cell of actor i (0 the hero) by dx, through the actor's own probe: climbs a
// stack of solid cells or a ledge, steps down a row, stops at walls and, when careful, at a
// drop; stepped says whether it moved.
void actor_step_x(i32 i, i32 dx, i32 careful);

// Whether actor i (1..20) lies on the screen: its box within the view (18 x 14 cells, up to 8
// left of it); never the behaviour-4 actors of rooms 67..75 without item 2.
bool actor_on_screen(i32 i);
// Whether the cell actor i was last drawn at put its box on the screen.
bool actor_was_on_screen(i32 i);
