// The room's effects through the game: the room's list spawns them at its entry (a kind
// outside the table spawns nothing), they move, end and repeat tick by tick and show in the
// picture shown at their cells in their list's frame; a quick load takes them back to where
// they were.
#include "game/effect.h"
#include "game/main_memory.h"
#include "game/places.h"
#include "game/room_view.h"
#include "tests/game/game_runner.h"
#include "tests/game/player_fixture.h"
#include "tests/game/room_fixture.h"
#include "tools/game_data_effect.h"

#include <gtest/gtest.h>
#include <set>

namespace {

constexpr i32 frame_9 = 3, frame_12 = 5;
constexpr u8 colour_9 = 30 + frame_9, colour_12 = 30 + frame_12;

// The hero's room (map location 0 leads there) with effect frame k drawn in colour 30 + k,
// and its list: kind 9 along row 20 from cell 40, four ticks a round for ever; kind 31, no
// kind of the table; kind 12 after a delay, twice.
fixture::GameData effect_game() {
    fixture::GameData game = fixture::sample_game("nl");
    game.base_data[2] = {2, fixture::Kind::data, fixture::interface_data_with_pictures(7 * 2048, 6)};
    game.base_data[4] = {4, fixture::Kind::data, fixture::hero_box_bank(120)};
    fixture::set_hero_globals(game);
    fixture::RoomShape room;
    room.terrain = fixture::hero_room_rows();
    std::vector<std::vector<u8>> pictures;
    for (u8 k = 0; k < 8; k++) pictures.push_back(recording_routine(static_cast<u8>(30 + k)));
    room.effect_sprites = fixture::sprite_bank(0, pictures);
    game.rooms = {fixture::room_of(room)};
    fixture::set_room_effects(game.rooms[0], {{9, 40, 20, 8, 0, 0, 0, 0, 0, 3, 1},
                                              {31, 50, 20, 0, 0, 0, 1, 0, 0, 0, 1},
                                              {12, 60, 30, 0, 8, 0, 2, 6, 0, 2, 1}});
    fixture::set_effect_frames(game, 9, {frame_9});
    fixture::set_effect_frames(game, 12, {frame_12});
    fixture::set_global_values(game, "map_entries", {0, 40, 49, 0, 0});
    return game;
}

void start() { play_into_location_0(effect_game()); }

const u8* picture_shown() {
    return res(res_plane_a_shown) == 0 ? res_ptr(res_picture_a0) + picture_a0_offset : res_ptr(res_picture_a1);
}

// The pixels of colour in the picture shown, and whether all lie in the 4 x 4 box of cell
// (x, y).
struct Shown {
    i32 pixels = 0;
    bool in_box = true;
};
Shown shown(u8 colour, i32 x, i32 y) {
    const u8* picture = picture_shown();
    Shown s;
    for (i32 py = 0; py < plane_lines; py++)
        for (i32 px = 0; px < 384; px++)
            if (picture[py * plane_line_bytes + px] == colour) {
                s.pixels++;
                s.in_box = s.in_box && px / 4 == x && py / 4 == y;
            }
    return s;
}

std::vector<u8> slots_bytes() {
    const u8* p = reinterpret_cast<const u8*>(effect_slots());
    return std::vector<u8>(p, p + effect_slot_count * sizeof(EffectSlot));
}

TEST(RoomEffects, TheRoomsListSpawnsItsEffectsWhichRepeatAndShowAtTheirCells) {
    start();
    const EffectSlot* slots = effect_slots();
    EXPECT_EQ(slots[20].kind, 9);
    EXPECT_EQ(slots[21].kind, 12);
    EXPECT_EQ(slots[22].state, effect_free);
    std::set<i32> cells;
    std::string states_12;
    i32 last_tick = -1;
    for (i32 field = 0; field < 400; field++) {
        game_runner_run(1);
        i32 tick = g::tick_count.get();
        if (tick == last_tick) continue;
        last_tick = tick;
        const EffectSlot& a = slots[20];
        ASSERT_TRUE(a.state == effect_active || a.state == effect_ending) << +a.state;
        EXPECT_EQ(a.screen_y, 20 - g::view_y.get());
        cells.insert(a.screen_x + g::view_x.get());
        if (a.state == effect_active) {
            Shown s = shown(colour_9, a.screen_x, a.screen_y);
            EXPECT_EQ(s.pixels, 16) << "tick " << tick;
            EXPECT_TRUE(s.in_box) << "tick " << tick;
        }
        const EffectSlot& b = slots[21];
        char c = static_cast<char>('0' + b.state);
        if (states_12.empty() || states_12.back() != c) states_12 += c;
        if (b.state == effect_active) {
            EXPECT_EQ(shown(colour_12, b.screen_x, b.screen_y).pixels, 16) << "tick " << tick;
        }
        EXPECT_EQ(slots[22].state, effect_free);
    }
    EXPECT_EQ(cells, (std::set<i32>{40, 41, 42, 43}));
    // Kind 12 waits, shows twice and is gone.
    EXPECT_EQ(states_12, "015154");
}

TEST(RoomEffects, AQuickLoadTakesTheEffectsBackToWhereTheyWere) {
    start();
    game_runner_run(37);
    game_runner_quick_save(1);
    std::vector<std::vector<u8>> first;
    for (i32 field = 0; field < 60; field++) {
        game_runner_run(1);
        first.push_back(slots_bytes());
    }
    game_runner_quick_load(1);
    for (i32 field = 0; field < 60; field++) {
        game_runner_run(1);
        ASSERT_EQ(slots_bytes(), first[static_cast<size_t>(field)]) << "field " << field;
    }
}

} // namespace
