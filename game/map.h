// The world map: a 704 x 440 picture on plane B (resource entry 99), 384 x 240 of it shown
// from the scroll, with the display's cursor steered by the pointer (or the demo script) and
// the 15 locations of the game's data, whose markers light up under the cursor once the
// story has revealed them. The map's loop, which opens the menu, is in map_loop.h.
#pragma once

#include "runtime/common.h"

constexpr i32 map_location_count = 15;
constexpr i32 map_width = 704, map_height = 440;
constexpr i32 map_scroll_x_max = 320, map_scroll_y_max = 200;
// The map's buttons: bit 0 chooses, bit 1 opens the menu.
constexpr i32 map_button_choose = 1, map_button_menu = 2;

// Marks the location of event 18..29 revealed, first centring the map on it when centre is
// not 0 and it was hidden; other events do nothing.
void map_location_reveal(i32 event, i32 centre);
// Cursor and scroll centred on the rectangle (all four even), kept in map_saved_view.
void map_centre_on(i32 x, i32 y, i32 w, i32 h);
// The cursor and the scroll into map_saved_view, for the next visit.
void map_keep_view();

// The record under the screen point becomes the lit one (revealed ones only, unless the
// debug switch is set); nothing changes while the lit one has the same location index.
void map_hotspot_track();
// Pastes record i's marker picture over the map, keeping the bytes under it, and puts them
// back. A record outside 0..14, or a marker whose picture or rectangle does not fit, pastes
// nothing.
void map_marker_highlight(i32 i);
void map_marker_unhighlight(i32 i);
void map_unhighlight_current();

// Plane B's 240 line words from the scroll, built in the background line words (entry 75),
// and written into both plane-B line tables after the next field.
void map_lines_build();
void map_lines_upload();
void map_show_lines();
// Both planes faded in, the lines uploaded between two fields.
void map_redisplay();
// One pass of the cursor: each velocity follows the pointer reading's change since the last
// reading (and glides on for 5 passes), then the cursor moves, or the scroll once the cursor
// is at its band's edge.
void map_cursor_move();
