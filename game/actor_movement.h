// The room actors' movement, animation and spawning. Built so far: the on-screen tests that
// the room loop's drawing and erasing use.
#pragma once

#include "runtime/common.h"

// Whether actor i (1..20) lies on the screen: its box within the view (18 x 14 cells, up to 8
// left of it); never the behaviour-4 actors of rooms 67..75 without item 2.
bool actor_on_screen(i32 i);
// Whether the cell actor i was last drawn at put its box on the screen.
bool actor_was_on_screen(i32 i);
