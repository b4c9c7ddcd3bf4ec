// The hero. Declared here for the component to come; not_built.cpp holds its stand-ins until
// it is built.
#pragma once

#include "runtime/common.h"

void player_life_max_compute();
// Makes the first entry of the hero's animation table with that id current; 15 when none
// has it.
i32 player_anim_set(i32 id);
// The hero's frame picture from his current animation and frame position.
void player_show_frame();
