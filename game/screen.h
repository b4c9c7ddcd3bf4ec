// The display set-up, palettes and fades: the two field tables and the line tables of both
// planes (their ids in resource entries 91..82), the colour-load palettes, the plane order,
// the flips and pages, the brightness fades, the idle dimmer, the wipes and the menu panel's
// slide. Every table call goes to the video path.
#pragma once

#include "game/places.h"
#include "runtime/common.h"

// Opens "/video", chooses the display mode, creates the tables and the plane blocks (resource
// entries 96-99 and 101-103, 94 = 101), clears the pictures, writes the start-up headers and
// chains, shows the tables and lays the play records out.
void screen_open_and_create();
// Allocates the work block, lays the memory out, loads the headers and palettes, chains the
// head tables to the pictures and arms the frame signal.
void screen_setup_chains();
// Clears both plane-A pictures (picture A0 with its head) and entries 101, 99, 98 and 97 as
// 384 x 240 pictures: entry 101 is the whole work area of plane A's block.
void screen_buffers_clear();
// Creates and removes two data modules: 0, or the game's error number.
i32 screen_modules_probe();
// A text of the game's data (up to 32 characters) as the services take it: NUL-terminated,
// in game memory, until the next call.
const char* screen_service_text(const g::Global<char>& text);

// The 384 bytes of colours (two banks of 64 RGB triples) as colour-load words into words
// 1..64 and 66..129 (host order, in game memory), and from there into entries 13..76 and
// 78..141 of the field table.
void screen_palette_to_clut(i32 table, const u8* colours, u8* words);
void screen_palette_load_room();
// Plane B in greys of the room's colours inverted.
void screen_negative_palette_b();
// The colour-cycle words: set A from colours 48..63 of the room's second bank, set B from
// colours 32..63 of plane A's second bank.
void screen_cycle_build_a();
void screen_cycle_build_b();

void screen_order_a_front();
void screen_order_b_front();
void screen_a_params_restore();
// Run-length lines: each picture from its table's line 0, lines 1..239 continuing.
void screen_a_tables_reset();
void screen_b_tables_reset();

void screen_lines_a_upload();
// The room's background line words (from the view's scroll and the room's width), 240 of
// them from the vertical scroll into both plane-B tables.
void screen_lines_b_upload();
// Shows the other plane-A picture; returns plane_a_shown as it was.
i32 screen_flip_buffers();
// The next plane-B page shows the still picture from offset / the 240 line words given.
void screen_b_show_address(i32 offset);
void screen_b_load_lines(const u8* words);

// Line 0's brightness in a line table: plane 0 = A, 1 = B; level 0..63.
void screen_plane_level_set(i32 table, i32 plane, i32 level);
void screen_fade_out_a();
void screen_fade_out_b();
// Both planes down, plane B only once the fade reaches its level.
void screen_fade_out_all();
void screen_fade_in_a();
void screen_fade_in_b();
void screen_fade_in_all();
// Both planes' lines uploaded and faded in; in a dark room plane B only to its light.
void screen_brightness_restore();
// Called once per tick or field of an input loop: after limit calls without input, dims the
// screen (plane B too in mode 1, and in mode 2 within the room's light; the sound too with
// with_volume, stereo or mono) until input brightens it again.
void screen_idle_dimmer(i32 input, i32 limit, i32 mode, i32 with_volume, i32 stereo);

// 30 fields: old (a 416 x 240 picture) moves up off the screen over new, and is cleared.
void screen_wipe_up(u8* old_picture, u8* new_picture);
// 30 fields: upper comes down over lower.
void screen_wipe_down(u8* upper, u8* lower);
// One field: the menu panel of picture A0 shown down to row height.
void screen_panel_slide(i32 height);
