// The room view: scrolling, the drawing of what moves, dark rooms. Declared here for the
// component to come; not_built.cpp holds its stand-ins until it is built.
#pragma once

#include "runtime/common.h"

// A light item used in a dark room: the light's total and timer restarted from the best
// light item owned.
void room_light_range_from_items();
// Heart kind (0 full, 1 half) into slot of the picture at offset o of plane A's block.
void room_draw_heart(i32 kind, i32 slot, i32 o);
