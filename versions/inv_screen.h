// The inventory screen's positions in each build, in pixels: one record per build.
#pragma once

#include "runtime/common.h"
#include "versions/game_places.h"

struct InvScreenLayout {
    i32 panel_left, panel_right;                // the slots' panel, edge pieces at its sides
    i32 boxes_left, boxes_right, counter_width; // the boxes on the right
    i32 slot_left, slot_right_column, slot_width;
    i32 amount_x;      // the amounts beside the left column's slots
    i32 pictures_x;    // the column of the description, counter and key pictures
    i32 digits_x;      // the counter rows' digits
    i32 key_spacing;   // key item i at (i * spacing - first * spacing) / 6 + pictures_x
    i32 status_x;      // the status pictures
    i32 name_x;        // the item's name
};

extern const InvScreenLayout inv_screen_nl, inv_screen_de, inv_screen_fr;

// The record of a build.
const InvScreenLayout& inv_screen_layout_of(const GamePlaces& build);
// The running build's.
inline const InvScreenLayout& inv_screen_layout() { return inv_screen_layout_of(game_places); }
