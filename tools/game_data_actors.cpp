/*
 * Turns a room's actors into the big-endian bytes of the game data. A maker sets the record's type
 * and start cell, then writes that type's parameters into params; the caller may still change
 * other fields of the returned struct. object_record_bytes lays the struct out at fixed offsets,
 * and object_records_bytes joins the records and pads them to a full room. Scripts go their own
 * way: script_word packs one step into 16 bits, and script_block places lists of such words behind
 * a table of their starts.
 */
#include "tools/game_data_actors.h"

#include <cstdlib>
#include <stdexcept>

namespace fixture {

namespace {

// Keeps the low 16 bits, so a signed cell and an unsigned value can share it: -2 is written as FF
// FE. The vector must already reach at + 1.
void put16(std::vector<uint8_t>& b, size_t at, int32_t v) {
    b[at] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; k++) b[at + k] = static_cast<uint8_t>(v >> (24 - 8 * k));
}
void put_box(std::vector<uint8_t>& b, size_t at, const std::array<int16_t, 4>& box) {
    for (size_t k = 0; k < 4; k++) put16(b, at + 2 * k, box[k]);
}
// Here at counts from the start of the whole record, not of params, so the makers can use record
// offsets: 16 goes to params[2] and params[3]. It has to lie in 14..30, since params end with
// record byte 31.
void param16(ObjectRecord& r, size_t at, int32_t v) {
    r.params[at - 14] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
    r.params[at - 13] = static_cast<uint8_t>(v);
}
void param8(ObjectRecord& r, size_t at, uint8_t v) { r.params[at - 14] = v; }

ObjectRecord typed(uint8_t type, int16_t x, int16_t y) {
    ObjectRecord r;
    r.type = type;
    r.x = x;
    r.y = y;
    return r;
}

// Fills bytes 14..21 for both types that walk, which is why attacker_record's own parameters begin
// at 22.
void walker_params(ObjectRecord& r, const WalkerParams& walk) {
    param16(r, 14, walk.facing);
    param16(r, 16, walk.left);
    param16(r, 18, walk.right);
    param16(r, 20, walk.range);
}

// Code starts at 16 + 200 = 216, after the header and 50 four-byte starts, which leaves (2048 -
// 216) / 2 = 916 words for all scripts together.
constexpr uint32_t script_block_size = 2048, script_code = 16 + 4 * 50;

} // namespace

std::vector<uint8_t> object_record_bytes(const ObjectRecord& r) {
    std::vector<uint8_t> b(object_record_size, 0);
    b[0] = r.type;
    put16(b, 2, r.bank_id);
    put16(b, 4, r.x);
    put16(b, 6, r.y);
    b[9] = r.layer;
    b[11] = r.timer_period;
    put16(b, 12, r.present);
    for (size_t k = 0; k < r.params.size(); k++) b[14 + k] = r.params[k];
    put16(b, 44, r.delay_a);
    b[46] = r.mode_a;
    b[47] = r.lives;
    put16(b, 48, r.delay_b);
    b[50] = r.mode_b;
    b[51] = r.kill_kind;
    b[52] = r.kill_flag;
    b[53] = r.trigger_type_a;
    b[54] = r.trigger_type_b;
    put_box(b, 56, r.trigger_a);
    put_box(b, 64, r.trigger_b);
    b[72] = r.drop_kind;
    b[73] = r.chance_a;
    b[74] = r.chance_b;
    b[80] = r.behaviour_kind;
    b[81] = r.sight_type;
    b[82] = r.attack_type;
    put_box(b, 84, r.sight_box);
    put_box(b, 92, r.attack_box);
    // The 34 words end at 108 + 68 = 176, exactly the record's size, so a longer array would write
    // past the buffer.
    for (size_t k = 0; k < r.words.size(); k++) put16(b, 108 + 2 * k, r.words[k]);
    return b;
}

std::vector<uint8_t> object_records_bytes(const std::vector<ObjectRecord>& records) {
    if (records.size() > 20) throw std::invalid_argument("a room holds 20 object records");
    std::vector<uint8_t> bytes;
    for (const ObjectRecord& r : records) {
        std::vector<uint8_t> one = object_record_bytes(r);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    // The padding is zero throughout, so present is 0 there, unlike the 1 of a default
    // ObjectRecord.
    bytes.resize(20 * object_record_size, 0);
    return bytes;
}

ObjectRecord walker_record(int16_t x, int16_t y, const WalkerParams& walk) {
    ObjectRecord r = typed(1, x, y);
    walker_params(r, walk);
    return r;
}

ObjectRecord attacker_record(int16_t x, int16_t y, const WalkerParams& walk, const AttackParams& attack) {
    ObjectRecord r = typed(3, x, y);
    walker_params(r, walk);
    param8(r, 22, attack.script);
    param8(r, 23, attack.passes);
    param8(r, 24, attack.chance);
    param8(r, 25, attack.direction);
    param8(r, 26, attack.speed);
    return r;
}

// The attack's bytes stand in another order than in attacker_record: speed comes right after the
// script here, but last there.
ObjectRecord scripted_record(int16_t x, int16_t y, uint8_t script, uint8_t passes, uint8_t marker,
                             const AttackParams& attack) {
    ObjectRecord r = typed(2, x, y);
    param8(r, 14, script);
    param8(r, 15, passes);
    param8(r, 16, marker);
    param8(r, 17, attack.script);
    param8(r, 18, attack.speed);
    param8(r, 19, attack.passes);
    param8(r, 20, attack.chance);
    param8(r, 21, attack.direction);
    return r;
}

ObjectRecord faller_record(int16_t x, int16_t y, uint16_t direction_bits) {
    ObjectRecord r = typed(4, x, y);
    param16(r, 14, direction_bits);
    return r;
}

ObjectRecord platform_record(int16_t x, int16_t y, const PlatformParams& p) {
    ObjectRecord r = typed(5, x, y);
    param16(r, 14, p.facing);
    param16(r, 16, p.left);
    param16(r, 18, p.right);
    param8(r, 22, p.base_script);
    param8(r, 23, p.alternate);
    param8(r, 24, p.alternate_speed);
    param8(r, 25, p.alternate_passes);
    param8(r, 26, p.alternate_chance);
    param8(r, 27, p.choice_period);
    param8(r, 28, p.script_93);
    param8(r, 29, p.byte_29);
    param8(r, 30, p.passes_93);
    return r;
}

ObjectRecord walls_record(int16_t x, int16_t y, uint8_t script) {
    ObjectRecord r = typed(7, x, y);
    param8(r, 14, script);
    return r;
}

ObjectRecord gate_record(int16_t x, int16_t y, uint8_t script) {
    ObjectRecord r = typed(8, x, y);
    param8(r, 14, script);
    return r;
}

// The frame takes bits 0..4, the signs of dx and dy bits 6 and 7, their sizes bits 8..11 and
// 12..15. script_word(3, -2, 1) is 3 + 0x200 + 0x1000 = 0x1203, and the sign of dx makes it
// 0x1243. Bit 5 stays clear, so no step can equal script_end_word.
uint16_t script_word(int frame, int dx, int dy) {
    if (frame < 0 || frame > 31 || std::abs(dx) > 15 || std::abs(dy) > 15)
        throw std::invalid_argument("script_word: frame 0..31, steps -15..15");
    uint16_t w = static_cast<uint16_t>(frame | std::abs(dx) << 8 | std::abs(dy) << 12);
    if (dx < 0) w |= 0x40;
    if (dy < 0) w |= 0x80;
    return w;
}

// Words are stored as given: a list that needs script_end_word must bring it along.
std::vector<uint8_t> script_block(const std::vector<std::vector<uint16_t>>& scripts) {
    if (scripts.size() > 50) throw std::invalid_argument("script_block: 50 scripts at most");
    std::vector<uint8_t> block(script_block_size, 0);
    put32(block, 8, script_code);
    put32(block, 12, static_cast<uint32_t>(scripts.size()));
    uint32_t word = 0;
    for (size_t n = 0; n < scripts.size(); n++) {
        // Starts count words from the code area, not bytes: scripts of 3 and 2 words start at 0
        // and 3.
        put32(block, 16 + 4 * n, word);
        for (uint16_t w : scripts[n]) {
            // Tested before the write, with word running on across scripts: word 915 fills bytes
            // 2046 and 2047, and the next one throws.
            if (script_code + 2 * word + 2 > script_block_size) throw std::invalid_argument("script_block: too long");
            put16(block, script_code + 2 * word++, w);
        }
    }
    return block;
}

} // namespace fixture
