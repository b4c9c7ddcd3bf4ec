// Message boxes, texts and digits. Declared here for the component to come; not_built.cpp
// holds its stand-ins until it is built.
#pragma once

#include "runtime/common.h"

void ui_draw_framed_box(u8* picture, i32 x0, i32 y0, i32 x1, i32 y1, i32 fill, i32 border);
void ui_draw_text(i32 x, i32 y, const char* text, u8* picture);
