// The effects' game data: a room's initial effect list and the kinds' frame lists.
#pragma once

#include "tools/game_data.h"

namespace fixture {

// A record of a room's initial effect list, its damage as dealt (the list holds one less).
struct EffectRecord {
    int32_t kind, x, y, vx, vy, gravity, repeats, start_delay, delay_reload, lifetime, damage;
};
// The list as the room's first part holds it (data channel 1): 30 records of 14 big-endian
// words, the ones not given empty (kind 0).
std::vector<uint8_t> effect_list(const std::vector<EffectRecord>& records);
// The room's list replaced by one of the records.
void set_room_effects(RoomData& room, const std::vector<EffectRecord>& records);

// Kind k's frame lists (its left and right ones, or its one) become the frames then the end
// marker 255. Kinds 9..24 share a block with two bytes a kind: the first frame only.
void set_effect_frames(GameData& game, int32_t kind, const std::vector<uint8_t>& frames);

} // namespace fixture
