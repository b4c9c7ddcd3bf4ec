// The display set-up, palettes and fades. Declared here for the component to come;
// not_built.cpp holds its stand-ins until it is built.
#pragma once

#include "runtime/common.h"

// Opens "/video", allocates the plane blocks, sets resource entries 96-99 and 101-103 and
// 94 = 101, and lays the play records out.
void screen_open_and_create();
// Allocates the work block, lays the memory out and arms the frame signal.
void screen_setup_chains();
void screen_order_a_front();
void screen_order_b_front();
void screen_fade_in_a();
void screen_fade_in_b();
void screen_fade_out_a();
void screen_fade_out_all();
void screen_lines_a_upload();
// The previous plane_a_shown.
i32 screen_flip_buffers();
void screen_palette_load_room();
