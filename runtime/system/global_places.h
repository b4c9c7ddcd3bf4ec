// Where the running build keeps the game's globals and tables that the runtime reads and
// writes: host pointers into the global-data block or game memory. The places belong to the
// game logic, which fills this record once it knows them (its tables in game memory once
// it has laid the memory out).
#pragma once

#include "runtime/common.h"

struct GlobalPlaces {
    u8* resource_table;      // 105 i32 (see the entries below)
    u8* actor_frame_picture; // 21 u32: address of each actor's current RunLengthImage
    u8* actor_box_x;         // 21 i32: drawn box position in 4-pixel cells
    u8* actor_box_y;
    u8* flash_colour;        // u8: first colour of the hit flash
    u8* draw_target;         // u32: address of the picture that lines and texts go to
    u8* font_descriptor;     // the FontDescriptor (runtime/video/font.h)
    u8* frame_bank_table;    // 6 u32: addresses of the 1392-byte frame-descriptor banks, 0 the hero's
    u8* frame_picture_table; // 21 x 24 u32: each actor's frame pictures, actor * 24 + frame
};
inline GlobalPlaces global_places;

// The game logic's binding of its globals to their places in the running build (the global
// data block or the port area of game memory); start-up calls it right after unpacking the
// global data.
void game_places_bind();

constexpr int resource_hero_sprite_bank = 60; // the hero's 24576-byte sprite bank
constexpr int resource_line_offsets = 69;     // the PlaneLineOffsets
