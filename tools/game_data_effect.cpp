/*
 * Puts effects into the game data: a room's starting list as stream bytes, and the kinds' frame
 * lists as named globals. Kinds with lists of their own get them set whole, while the room kinds
 * share one block, which is read back, changed in one pair and set again so that the other kinds
 * keep theirs.
 */
#include "tools/game_data_effect.h"

#include "runtime/common.h"

#include <algorithm>
#include <string>

namespace fixture {

namespace {

constexpr size_t effect_records = 30, record_words = 14;
constexpr int32_t room_kind_first = 9, room_kind_last = 24;

// Gives exactly size bytes: a shorter fill is padded with zeros, a longer one cut. Where several
// fills bear the name, later ones overwrite earlier ones.
std::vector<uint8_t> global_bytes(const GameData& game, const std::string& name, size_t size) {
    std::vector<uint8_t> bytes(size, 0);
    for (const GlobalFill& f : game.globals)
        if (f.name == name) std::copy_n(f.bytes.begin(), std::min(size, f.bytes.size()), bytes.begin());
    return bytes;
}

} // namespace

std::vector<uint8_t> effect_list(const std::vector<EffectRecord>& records) {
    std::vector<uint8_t> bytes(data_bytes, 0);
    // Records after the 30th are dropped without an error.
    for (size_t r = 0; r < records.size() && r < effect_records; r++) {
        const EffectRecord& e = records[r];
        // These are 11 of the record's 14 words; the last three stay zero.
        const int32_t words[] = {e.kind,    e.x,           e.y,           e.vx,         e.vy,         e.gravity,
                                 e.repeats, e.start_delay, e.delay_reload, e.lifetime, e.damage - 1};
        for (size_t w = 0; w < std::size(words); w++)
            store_be32(bytes.data() + 4 * (r * record_words + w), static_cast<uint32_t>(words[w]));
    }
    return bytes;
}

void set_room_effects(RoomData& room, const std::vector<EffectRecord>& records) {
    for (Stream& s : room.first)
        if (s.channel == 1 && s.kind == Kind::data) s.bytes = effect_list(records);
}

void set_effect_frames(GameData& game, int32_t kind, const std::vector<uint8_t>& frames) {
    if (kind >= room_kind_first && kind <= room_kind_last) {
        std::vector<uint8_t> block = global_bytes(game, "effect_frames_room", 32);
        // Pairs run backwards: kind 24 is at byte 0, kind 9 at byte 30.
        size_t at = 2 * static_cast<size_t>(room_kind_last - kind);
        block[at] = frames.empty() ? 255 : frames[0];
        block[at + 1] = 255;
        set_global(game, "effect_frames_room", block);
        return;
    }
    std::vector<uint8_t> list = frames;
    list.push_back(255);
    std::string name = "effect_frames_" + std::to_string(kind);
    if (kind == 0 || (kind >= 2 && kind <= 5)) {
        set_global(game, name + "_left", list);
        set_global(game, name + "_right", list);
    } else {
        set_global(game, name, list);
    }
}

} // namespace fixture
