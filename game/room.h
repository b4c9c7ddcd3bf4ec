// The room loop and the room view. Declared here for the component to come; not_built.cpp
// holds its stand-ins until it is built.
#pragma once

#include "runtime/common.h"

void room_light_update();
// The room's light level into both plane-B line tables.
void room_light_apply();
// The exit code; the stand-in's is -1, the player leaving for the map.
i32 room_run(i32 room, i32 music, i32 a, i32 b, i32 entry_x, i32 entry_y, i32 scroll_x, i32 scroll_y, i32 reenter,
             i32 previous_room);
