// Items and the inventory screen. Declared here for the component to come; not_built.cpp
// holds its stand-ins until it is built.
#pragma once

#include "runtime/common.h"

// The inventory screen over the picture, until a button or the room's leaving.
void inv_screen_run(u8* picture, i32 line_table);
