// The room's actors through main_game and the game runner: a room entered from the map with a
// walker, an actor waiting for its trigger box, a platform, a gate and an actor whose bank the
// room lacks. Its first picture holds each active actor's frame at its box, pixel by pixel,
// and nothing of the waiting one; the terrain shows the gate's exit shut and the platform's
// row; the log names the missing bank once.
#include "game/actor_setup.h"
#include "game/main_memory.h"
#include "game/places.h"
#include "game/room_view.h"
#include "game/terrain.h"
#include "runtime/video/draw.h"
#include "tests/game/game_runner.h"
#include "tests/game/player_fixture.h"
#include "tests/m68k_assembler.h"
#include "tests/test_support.h"
#include "tools/game_data_actors.h"

#include <gtest/gtest.h>

namespace {

using namespace fixture;

constexpr i32 room = 0, ground = 50;

// A 68000 routine that fills a 4 x 4 box of its colour at the column and line it is given.
std::vector<u8> box_routine(u8 colour) {
    std::string c = std::to_string(colour);
    std::string row = "    move.b #" + c + ",(a3)+\n";
    return m68k_assemble("    move.l 4(a7),d0\n    move.l 8(a7),d1\n    move.l 12(a7),a1\n    move.l 16(a7),a2\n"
                         "    lsl.l #2,d1\n    adda.l 0(a2,d1.l),a1\n    adda.l d0,a1\n    moveq #3,d7\n"
                         "row: movea.l a1,a3\n" + row + row + row + row +
                         "    lea 416(a1),a1\n    dbf d7,row\n    rts\n");
}

// Bank id's frame k in colour first + k.
std::vector<u8> box_bank(i32 id, u8 first) {
    std::vector<std::vector<u8>> pictures;
    std::vector<std::pair<u8, u8>> lines;
    for (u8 k = 0; k < 24; k++) {
        pictures.push_back(box_routine(static_cast<u8>(first + k)));
        lines.push_back({0, 4});
    }
    return sprite_bank(id, pictures, lines);
}
constexpr u8 bank_1_colour = 10, bank_2_colour = 34;

struct Expected {
    i32 actor, x, y; // the box's map cell
    u8 colour;
};

GameData actor_game() {
    GameData game = sample_game("nl");
    for (Stream& s : game.base_data) {
        if (s.channel == 3 && s.kind == Kind::data) s.bytes = script_block({{script_word(2, 0, 0), script_end_word}});
        // The hero a box of a colour no actor frame has.
        if (s.channel == 4 && s.kind == Kind::data) s.bytes = hero_box_bank(120);
    }
    RoomShape shape;
    shape.number = room;
    shape.terrain.assign(60, std::string(96, '.'));
    shape.terrain[ground] = std::string(96, '#');
    shape.terrain[45].replace(35, 16, std::string(16, 'E')); // the platform's track
    shape.terrain[ground - 1][80] = 'O';                        // the exit the gate shuts
    shape.terrain[ground - 1][84] = 'W';
    shape.bank_ids = {1, 2};
    std::vector<u8> first = box_bank(1, bank_1_colour), second = box_bank(2, bank_2_colour);
    shape.sprite_banks = first;
    shape.sprite_banks.insert(shape.sprite_banks.end(), second.begin(), second.end());
    ObjectRecord walker = walker_record(20, ground, {2, 10, 30, 0});
    ObjectRecord waiting = walker_record(60, ground, {6, 50, 70, 0});
    waiting.mode_a = 1;
    waiting.trigger_a = {0, 0, 5, 5};
    ObjectRecord platform = platform_record(40, 45, {2, 35, 50, 1});
    platform.layer = 2;
    ObjectRecord gate = gate_record(80, ground, 1);
    gate.bank_id = 2;
    gate.layer = 5;
    ObjectRecord missing = walker;
    missing.bank_id = 9;
    shape.object_records = object_records_bytes({walker, waiting, platform, gate, missing});
    game.rooms = {room_of(shape)};
    set_global_values(game, "map_entries", {room, 48, ground - 1, 0, 0});
    set_global_values(game, "walker_frames_left", {0, 1, 999});
    set_global_values(game, "walker_frames_right", {5, 6, 999});
    return game;
}

TEST(ActorGame, TheFirstPictureShowsTheActiveActorsAtTheirBoxes) {
    GameRunnerOptions options;
    options.game = actor_game();
    start_playing(options);
    new_game_to_the_map();
    choose_location_0();
    ASSERT_TRUE(until(3000, [] {
        return g::room_mode.get() && res(res_current_room) == room && g::room_alarm_id.get() > 0 &&
               g::tick_count.get() == 0;
    }));

    const Expected shown[] = {{1, 20 - 8, ground - 14, bank_1_colour + 5},
                              {3, 40 - 8, 45 - 14, bank_1_colour + 2},
                              {4, 80 - 8, ground - 14, bank_2_colour + 2}};
    const u8* picture = res_ptr(res_picture_a0) + picture_a0_offset;
    i32 vx = g::view_x.get(), vy = g::view_y.get();
    for (i32 y = 0; y < plane_lines; y++)
        for (i32 x = 0; x < 384; x++) {
            u8 expected = 0;
            for (const Expected& e : shown) {
                i32 left = 4 * (e.x - vx), top = 4 * (e.y - vy);
                if (x >= left && x < left + 4 && y >= top && y < top + 4) expected = e.colour;
            }
            u8 p = picture[y * plane_line_bytes + x];
            bool actor_colour = p >= bank_1_colour && p < bank_2_colour + 24;
            if (expected || actor_colour) {
                ASSERT_EQ(p, expected) << "pixel (" << x << ", " << y << ")";
            }
        }
    EXPECT_FALSE(g::actor_active.get(2));
    EXPECT_TRUE(g::actor_spawn_pending.get(2));
    EXPECT_FALSE(g::actor_drawn.get(2));
    EXPECT_FALSE(g::actor_active.get(5));

    EXPECT_EQ(terrain_cell_at(80, ground - 1), 0) << "the exit shut";
    EXPECT_EQ(terrain_cell_at(84, ground - 1), 57) << "a wall stays";
    for (i32 x = 32; x < 44; x++) EXPECT_EQ(terrain_cell_at(x, 44), 3) << x;
    EXPECT_EQ(terrain_cell_at(31, 44), 0);
    EXPECT_EQ(terrain_cell_at(44, 44), 0);

    std::string log = read_file("tivor_port.log");
    const std::string line = "room 0: actor 5's sprite bank 9 is not the room's\n";
    size_t first = log.find(line);
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(log.find("is not the room's", first + line.size()), std::string::npos) << "one line";
}

} // namespace
