// The hero through the game runner: his pictures from the disc's base data as his 24 frames,
// a bad offset among them; the life refill, a heart a slot into both plane-A pictures with
// its sound, 20 fields apart, and its end 20 fields after the last.
#include "game/load.h"
#include "game/main.h"
#include "game/main_memory.h"
#include "game/main_loop.h"
#include "game/player_actions.h"
#include "game/screen.h"
#include "game/snd.h"
#include "runtime/video/draw.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/signals.h"
#include "tests/game/game_runner.h"
#include "tests/test_support.h"

#include <array>
#include <atomic>
#include <gtest/gtest.h>
#include <vector>

void main_game() { game_runner_body(); }

// What the refill drew and played, in place of the room view's heart and the sound engine.
// The game thread and the test's never run at once.
std::vector<std::array<i32, 3>> hearts;
std::vector<i32> sounds;
extern "C" void __wrap__Z15room_draw_heartiij(i32 kind, i32 slot, u32 o) {
    hearts.push_back({kind, slot, static_cast<i32>(o)});
}
extern "C" void __wrap__Z15snd_effect_playi(i32 n) { sounds.push_back(n); }

namespace {

std::atomic<i32> refilled, placed;

void place_from_the_disc() {
    os_set_intercept(main_signal_intercept);
    screen_open_and_create();
    screen_setup_chains();
    snd_maps_create();
    load_open_files();
    load_base_data();
    player_place_at_entry(40, 30);
    player_place_at_entry(40, 30);
    placed = 1;
    for (;;) os_sleep_tick();
}

void start_with_pictures(int bad_frame) {
    GameRunnerOptions options;
    options.game.base_data[4] = {4, fixture::Kind::data, fixture::hero_pictures(bad_frame)};
    fixture::set_hero_globals(options.game);
    options.body = place_from_the_disc;
    game_runner_start(options);
    ASSERT_EQ(game_runner_run(3000, [] { return placed.load(); }).end, RunEnd::condition);
}

// The frame shown in picture A0, drawn at the hero's box (cell (32, 16) at the view's origin
// 0): whether it is frame k alone.
bool shows_frame(i32 k) {
    u8* picture = res_ptr(res_picture_a0) + 32;
    picture_clear_416x240(picture);
    sprite_draw_actor(picture, 0, 416);
    for (i32 row = 0; row < 56; row++)
        for (i32 column = 0; column < 72; column++) {
            bool lit = row == fixture::hero_frame_row(k) && column >= fixture::hero_frame_column(k) &&
                       column < fixture::hero_frame_column(k) + 4;
            if (picture[(64 + row) * 416 + 128 + column] != (lit ? fixture::hero_frame_colour(k) : 0)) return false;
        }
    return true;
}

std::atomic<i32> room_loaded;

// The room the hero plays through reaches the room's terrain map as painted.
TEST(HeroGame, TheHerosRoomLoadsItsTerrain) {
    GameRunnerOptions options;
    options.game.rooms.push_back(fixture::hero_room(5));
    options.body = [] {
        os_set_intercept(main_signal_intercept);
        screen_open_and_create();
        screen_setup_chains();
        snd_maps_create();
        load_open_files();
        load_room(5, 1);
        room_loaded = 1;
        for (;;) os_sleep_tick();
    };
    game_runner_start(options);
    ASSERT_EQ(game_runner_run(3000, [] { return room_loaded.load(); }).end, RunEnd::condition);
    std::vector<u8> painted(96 * 60, 0);
    fixture::paint_terrain(painted, 96, 0, 0, fixture::hero_room_rows());
    EXPECT_EQ(std::memcmp(res_ptr(res_terrain_map), painted.data(), painted.size()), 0);
    const u8* map = res_ptr(res_terrain_map);
    const std::pair<std::pair<i32, i32>, u8> cells[] = {
        {{40, 40}, 48}, {{39, 30}, 8}, {{41, 30}, 5}, {{39, 50}, 14}, {{41, 50}, 31}, {{62, 30}, 12},
        {{62, 29}, 79}, {{56, 40}, 25}, {{70, 20}, 28}, {{76, 49}, 37}, {{87, 49}, 86}, {{92, 50}, 82},
        {{25, 42}, 1},
    };
    for (const auto& [at, code] : cells)
        EXPECT_EQ(map[at.first + 96 * at.second], code) << at.first << ", " << at.second;
}

TEST(HeroGame, TheDiscsPicturesAreTheHerosFrames) {
    start_with_pictures(-1);
    // The module's record at the build's place.
    for (i32 k = 0; k < 4; k++) EXPECT_EQ(g::jump_heights.get(k), std::vector<i32>({5, 3, 2, 1})[k]);
    const u8* pictures = from_game_addr<u8>(g::frame_picture_table.get());
    for (i32 k = 0; k < 24; k++) {
        g::actor_frame_picture.set(0, load_u32(pictures + 4 * k));
        EXPECT_TRUE(shows_frame(k)) << "frame " << k;
    }
}

TEST(HeroGame, AFrameOffsetPastThePicturesShowsFrameZeroLoggedOnce) {
    start_with_pictures(5);
    const u8* pictures = from_game_addr<u8>(g::frame_picture_table.get());
    g::actor_frame_picture.set(0, load_u32(pictures + 4 * 5));
    EXPECT_TRUE(shows_frame(0));
    g::actor_frame_picture.set(0, load_u32(pictures + 4 * 6));
    EXPECT_TRUE(shows_frame(6));
    std::string log = read_file("tivor_port.log");
    size_t first = log.find("hero: frame 5's picture offset 24468 lies past the picture data");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("hero: frame", first + 1), std::string::npos);
}

TEST(HeroLife, ARefillShowsAHeartEveryTwentyFields) {
    GameRunnerOptions options;
    options.body = [] {
        os_set_intercept(main_signal_intercept);
        screen_open_and_create();
        screen_setup_chains();
        g::life_containers.set(3);
        g::actor_damage.set(0, 5);
        player_life_refill();
        refilled = 1;
        for (;;) os_sleep_tick();
    };
    game_runner_start(options);
    // The field each heart's pair and the end came in.
    game_runner_run(50, [] { return !hearts.empty(); });
    ASSERT_EQ(hearts.size(), 2u);
    EXPECT_EQ(g::actor_damage.get(0), 0);
    std::vector<i64> heart_fields = {game_runner_fields()};
    i64 end_field = -1;
    while (game_runner_fields() < 200 && end_field < 0) {
        game_runner_run(1);
        if (hearts.size() > 2 * heart_fields.size()) heart_fields.push_back(game_runner_fields());
        if (refilled && end_field < 0) end_field = game_runner_fields();
    }
    ASSERT_EQ(heart_fields.size(), 3u);
    EXPECT_EQ(heart_fields[1] - heart_fields[0], 20);
    EXPECT_EQ(heart_fields[2] - heart_fields[1], 20);
    EXPECT_EQ(end_field - heart_fields[2], 20);
    const std::vector<std::array<i32, 3>> drawn = {{0, 0, 32}, {0, 0, 99872}, {0, 1, 32},
                                                   {0, 1, 99872}, {0, 2, 32}, {0, 2, 99872}};
    EXPECT_EQ(hearts, drawn);
    EXPECT_EQ(sounds, (std::vector<i32>{3, 3, 3}));
}

} // namespace
