// The room actors' data for the game-data builder: object records (176 big-endian bytes, one
// maker per type) and the script block with its word encoder. (Their sprite banks are
// sprite_bank's, in game_data.h.)
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace fixture {

// An object record by its fields; params are bytes 14..31, which the makers below fill by type.
struct ObjectRecord {
    uint8_t type = 0;
    int16_t bank_id = 1;
    int16_t x = 0, y = 0; // the map cell of its feet
    uint8_t layer = 1, timer_period = 1;
    int16_t present = 1;
    std::array<uint8_t, 18> params{};
    int16_t delay_a = 0;
    uint8_t mode_a = 3; // at once
    uint8_t lives = 0;
    int16_t delay_b = 0;
    uint8_t mode_b = 3;
    uint8_t kill_kind = 0, kill_flag = 0, trigger_type_a = 0, trigger_type_b = 0;
    std::array<int16_t, 4> trigger_a{}, trigger_b{};
    uint8_t drop_kind = 0, chance_a = 0, chance_b = 0;
    uint8_t behaviour_kind = 0, sight_type = 0, attack_type = 0;
    std::array<int16_t, 4> sight_box{}, attack_box{};
    std::array<int16_t, 34> words{}; // behaviour words from byte 108
};
constexpr uint32_t object_record_size = 176;
std::vector<uint8_t> object_record_bytes(const ObjectRecord& record);
// The 20 records of a room (missing ones not present).
std::vector<uint8_t> object_records_bytes(const std::vector<ObjectRecord>& records);

struct WalkerParams {
    int16_t facing = 2, left = 0, right = 0;
    uint16_t range = 0; // tens of percent
};
struct AttackParams {
    uint8_t script = 0, passes = 0, chance = 0, direction = 10, speed = 1;
};
ObjectRecord walker_record(int16_t x, int16_t y, const WalkerParams& walk);
ObjectRecord attacker_record(int16_t x, int16_t y, const WalkerParams& walk, const AttackParams& attack);
ObjectRecord scripted_record(int16_t x, int16_t y, uint8_t script, uint8_t passes, uint8_t marker,
                             const AttackParams& attack = {});
ObjectRecord faller_record(int16_t x, int16_t y, uint16_t direction_bits);
struct PlatformParams {
    int16_t facing = 2, left = 0, right = 0;
    uint8_t base_script = 0, alternate = 0, alternate_speed = 1, alternate_passes = 0, alternate_chance = 0;
    uint8_t choice_period = 0, script_93 = 0, byte_29 = 1, passes_93 = 0;
};
ObjectRecord platform_record(int16_t x, int16_t y, const PlatformParams& platform);
ObjectRecord walls_record(int16_t x, int16_t y, uint8_t script);
ObjectRecord gate_record(int16_t x, int16_t y, uint8_t script);

// A script word: frame offset 0..31, steps of -15..15 cells; and the end of a pass.
uint16_t script_word(int frame, int dx, int dy);
constexpr uint16_t script_end_word = 0xFFFF;
// The 2048-byte script block as the base data holds it (big-endian): script n (1..50) is
// scripts[n - 1], its words from the block's code area.
std::vector<uint8_t> script_block(const std::vector<std::vector<uint16_t>>& scripts);

} // namespace fixture
