// The room view's state and what the display uses of it: the dark rooms' light and the
// background line words. It lies below the display set-up (game/screen.h), which calls it,
// and so calls no display service of its own.
#pragma once

#include "runtime/common.h"

// Background line words at resource entry 75: one per line of the room picture.
constexpr i32 background_line_words = 720;

// Once a tick in a dark room: the light timer runs down and gives the light level (63 while
// the light lasts, rising over its first 32 ticks and falling over its last 32).
void room_light_level_step();
// The background line words of every line of the room (at most 720): line i shows the
// background picture from the view's horizontal scroll, one room width further each line.
void room_lines_build();

// Not built yet (not_built.cpp holds their stand-ins): a light item used in a dark room
// restarts the light's total and timer from the best light item owned; a heart of kind (0
// full, 1 half) into slot of the picture at offset o of plane A's block.
void room_light_range_from_items();
void room_draw_heart(i32 kind, i32 slot, i32 o);
