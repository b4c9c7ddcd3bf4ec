// Disc loading: the main data and movie files and, through the shared play records
// (load_play.h), the loads of the base data, rooms, the map screen, full pictures and the
// sound-effect bank into the regions of the memory layout (the stills in load_still.h). A
// failed load is retried on the next of the main data file's three copies; the third failure
// shows the disc error notice.
#pragma once

#include "game/load_play.h"
#include "game/load_still.h"
#include "runtime/common.h"

constexpr i32 room_sectors = 192;

void load_open_files();
void load_base_data();
void load_room(i32 room, i32 from_map);
void load_map_screen(i32 unused);
void load_full_picture();
void load_sfx_bank();
void load_interface_graphics(u8* base);
void load_font_setup(u8* glyph_data);
void load_frame_pointers(u8* data);
// 1 to repeat the load, 0 when it succeeded.
i32 load_retry_next_copy();

// A room's switch at its trigger, prepared by load_room: the lists move to their second-part
// buffers and the colour-cycle values and the palette are kept before the second part can
// overwrite them. Stores only: the signal routine makes it, or load_room when no trigger
// came. Does nothing unless armed.
void load_room_switch();
