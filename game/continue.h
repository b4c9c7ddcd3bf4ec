// The continue screen after the hero's first or second death in a visit: a framed box in plane
// A with the hero, the prompt and a countdown of 88 ticks. One button starts his get-up; once
// it has run to its end the player goes on. Paced by the tick flag.
#pragma once

#include "runtime/common.h"

// 23 when the player goes on, 22 for game over.
i32 continue_screen_run();
// The loop a tick: 22 when the count runs out before a press, 23 at the get-up's end.
i32 continue_countdown_loop();
// The whole screen, and its countdown alone, into the plane-A picture at that offset in plane
// A's block.
void continue_draw_box(i32 offset);
void continue_draw_countdown(i32 offset);
// The hero's area of the picture drawn next cleared, his drawn cell where he is.
void continue_erase_picture();
