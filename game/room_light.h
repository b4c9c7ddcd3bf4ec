// The dark room's light shown: above the display, which steps the light in its fades, and below
// the room loop and the movies, which show it after each change.
#pragma once

#include "runtime/common.h"

// The dark room's light as plane B's weight (full while the palette flash shows).
void room_light_apply();
