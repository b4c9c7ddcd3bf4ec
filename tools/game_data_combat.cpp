/*
 * Makes the combat's test data: tables of 16 masks, and collision records whose masks are drawn as
 * text. frame_collision reads each text row twice through combat_row_mask, once for the body and
 * once for the shield, then appends the hit strip; frame_collision_bank sets finished records side
 * by side at a fixed stride.
 */
#include "tools/game_data_combat.h"

#include <stdexcept>

namespace fixture {

namespace {

constexpr int rows_per_frame = 14, columns_per_row = 18, record_bytes = 58, frames_per_bank = 24;

void put_be16(std::vector<uint8_t>& bytes, size_t at, uint16_t v) {
    bytes[at] = static_cast<uint8_t>(v >> 8);
    bytes[at + 1] = static_cast<uint8_t>(v);
}

} // namespace

std::vector<int64_t> combat_mask_bits() {
    std::vector<int64_t> t;
    for (int i = 0; i < 16; i++) t.push_back(1 << i);
    return t;
}

// Entry k has bits 0..k set: entry 3 is 0x000F.
std::vector<int64_t> combat_strip_first() {
    std::vector<int64_t> t;
    for (int k = 0; k < 16; k++) t.push_back(((2 << k) - 1) & 0xFFFF);
    return t;
}

// Entry k has bits k..15 set: entry 3 is 0xFFF8, the outer mask cutting what the shift pushed past
// bit 15.
std::vector<int64_t> combat_strip_last() {
    std::vector<int64_t> t;
    for (int k = 0; k < 16; k++) t.push_back((0xFFFF << k) & 0xFFFF);
    return t;
}

// Column 1 is the top bit, so ".##" gives 0xC000 for '#'. Other characters may stand in any
// column; the asked one throws outside 1..16.
uint16_t combat_row_mask(const std::string& row, char of) {
    uint16_t mask = 0;
    for (size_t c = 0; c < row.size(); c++) {
        if (row[c] != of) continue;
        if (c < 1 || c > 16) throw std::invalid_argument("a mask column outside 1..16: " + row);
        mask = static_cast<uint16_t>(mask | 1 << (16 - c));
    }
    return mask;
}

std::vector<uint8_t> frame_collision(const std::vector<std::string>& rows, int strip_row, int strip_column,
                                     int strip_length) {
    if (rows.size() > rows_per_frame) throw std::invalid_argument("more than 14 mask rows");
    std::vector<uint8_t> bytes(record_bytes);
    for (size_t r = 0; r < rows.size(); r++) {
        put_be16(bytes, 2 * r, combat_row_mask(rows[r], '#'));
        put_be16(bytes, 2 * rows_per_frame + 2 * r, combat_row_mask(rows[r], 'S'));
    }
    // Row and column become one cell number, 18 to a row: row 2, column 5 is 41. The box's last
    // cell, 13 * 18 + 17 = 251, still fits the byte.
    bytes[56] = static_cast<uint8_t>(strip_row * columns_per_row + strip_column);
    bytes[57] = static_cast<uint8_t>(strip_length);
    return bytes;
}

std::vector<uint8_t> frame_collision_bank(const std::vector<std::vector<uint8_t>>& frames) {
    if (frames.size() > frames_per_bank) throw std::invalid_argument("more than 24 frames in a bank");
    std::vector<uint8_t> bank(record_bytes * frames_per_bank);
    for (size_t k = 0; k < frames.size(); k++) {
        if (frames[k].size() != record_bytes) throw std::invalid_argument("a collision record is 58 bytes");
        std::copy(frames[k].begin(), frames[k].end(), bank.begin() + static_cast<long>(record_bytes * k));
    }
    return bank;
}

} // namespace fixture
