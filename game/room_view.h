// The room view: the room's size and scroll, its background line words, the scroll that follows
// the hero a cell at a time, the drawing and erasing of what moves (pickups, effects, the
// grappling line, the life meter) in a plane-A picture, and the dark rooms' light. It lies
// below the display set-up (game/screen.h), which calls it, and so calls no display service of
// its own; the light's weights on plane B are set by the room loop (game/room.h).
//
// A picture is given by its offset o inside plane A's block: 32 (picture A0 behind its head)
// or 99872 (picture A1). Positions are cells of 4 x 4 pixels; the screen is 96 x 60 cells,
// map cell = screen cell + (view_x, view_y).
#pragma once

#include "runtime/common.h"

// Background line words at resource entry 75: one per line of the room picture.
constexpr i32 background_line_words = 720;
constexpr i32 screen_width_pixels = 384, screen_height_lines = 240;
constexpr u32 picture_a0_offset = 32, picture_a1_offset = 99872;

// The room's size from its screen counts (1 to 3 screens, across before down): the width and
// height, the view's maximum scroll, the terrain's row width and rows.
void room_size_setup(i32 room);
// The background line words of every line of the room (at most 720): line i shows the
// background picture from the view's horizontal scroll, one room width further each line.
void room_lines_build();
// The line words built, 240 of them from the vertical scroll into lines_b0.
void room_lines_upload();
// The 240 words from the vertical scroll into the plane-B table not shown, which is then shown.
void room_lines_flip();

// One cell of scroll: left and right shift the first 240 line words, up and down move only
// the window into them.
void room_scroll_left();
void room_scroll_right();
void room_scroll_up();
void room_scroll_down();
// Once per cell the hero moved on the screen since the last tick, vertically first: the view
// scrolls after him near the edges, or he is held inside the screen. 1 when anything moved.
void room_scroll_follow_hero_reset(); // the hero's last screen cell = his screen cell
i32 room_scroll_follow_hero();

// The pickups at their screen cells (interface pictures 24 + kind), and their erase at the
// cells they were drawn at.
void room_draw_pickups(u32 o);
void room_erase_pickups(u32 o);
// The active, visible effects with the frame their list gives (effect frame pictures), and
// the erase of every effect drawn before.
void room_draw_effects(u32 o);
void room_erase_effects(u32 o);
// The grappling line while it is out, a piece a row from its lower end to its tip.
void room_draw_hook_line(u32 o);
void room_erase_hook_line(u32 o);
// The life meter: a full heart for every two half hearts of life left, a half heart for one.
void room_draw_life_meter(u32 o);
// Heart kind (0 full, 1 half: interface pictures 22 and 23) into slot of the picture at o.
void room_draw_heart(i32 kind, i32 slot, u32 o);
void room_erase_hearts(u32 o);

// The picture at offset o of plane A's block.
u8* room_picture(u32 o);
// A 68000 routine of the game's data (a sprite; 0 draws nothing) at cell (x, y) of a picture.
void room_draw_sprite(u32 routine, i32 x, i32 y, u8* picture);
// Effect frame picture frame at cell (x, y): nothing for a frame outside the table of 72.
void room_draw_effect_frame(i32 frame, i32 x, i32 y, u8* picture);

// Before each room: whether it is dark, and the light that a light item left.
void room_light_update();
// Once a tick in a dark room: the light timer runs down and gives the light level (63 while
// the light lasts, rising over its first 32 ticks and falling over its last 32).
void room_light_level_step();
// A light item used in a dark room: the light's total and timer restarted from the best
// light item owned.
void room_light_range_from_items();
void room_light_timer_reset();
