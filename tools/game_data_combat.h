// The combat's test data: frames' collision records drawn as text, their banks, and a set of
// the mask tables the game's data holds at no known place, in which bit i stands for box
// column 16 - i (so a frame's text reads like its picture).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

// The bit table, bit [i] = 1 << i, and the strip tables: from a first column, (2 << k) - 1;
// to a last column, 0xFFFF << k.
std::vector<int64_t> combat_mask_bits();
std::vector<int64_t> combat_strip_first();
std::vector<int64_t> combat_strip_last();

// The 16-bit mask of a text row of box columns from 0: '#' marks the column in the body mask,
// 'S' in the shield mask (of = '#' or 'S'); columns 1..16 only (0 and 17 have no bit).
uint16_t combat_row_mask(const std::string& row, char of);

// A 58-byte collision record (big-endian): up to 14 text rows, then the hit strip from box
// row / column over length cells.
std::vector<uint8_t> frame_collision(const std::vector<std::string>& rows, int strip_row = 0, int strip_column = 0,
                                     int strip_length = 0);
// A bank of 24 collision records: frames[k] for frame k, empty records after them.
std::vector<uint8_t> frame_collision_bank(const std::vector<std::vector<uint8_t>>& frames);

} // namespace fixture
