// The items' names: two text parts per item, which the game's data points at.
#pragma once

#include "runtime/common.h"

constexpr i32 item_name_parts = 2;
// The longest part read, in characters (what the font takes).
constexpr i32 item_name_chars = 64;

// Part p (0 or 1) of item i's name into out (out_size bytes, always NUL-terminated). A name
// lies in the global-data block: an item outside the table, or a part whose address is not
// in the block (0 until the data gives one), is an empty name, and a name is read no further
// than the block's end.
void inv_item_name(i32 item, i32 part, char* out, i32 out_size);
