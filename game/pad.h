// The game's pointer input. Declared here for the component to come; not_built.cpp holds its
// stand-ins until it is built.
#pragma once

#include "runtime/common.h"
#include "versions/game_records.h"

void pad_pointer_setup();
// The hero's facing latch, once a tick after the read.
void pad_direction_latch(InputRecord* input);
