// The room loop through main_game and the game runner: the hero drawn once in every frame
// while the view follows him, a flip a tick, ticks 3 to 4 fields apart; two rooms chained by
// their exits both ways with one alarm held, the same frames on two runs; the use button under
// an exit, open and locked; deaths and their walk of frames; plane B's weight after the
// light; one action for a held button; the entry scroll kept within the room; a play
// through the hero's room by the pointer to its exit; and the shop's bombs bought by strikes.
#include "game/inv.h"
#include "game/main_memory.h"
#include "game/pickup.h"
#include "game/places.h"
#include "game/player.h"
#include "game/terrain.h"
#include "runtime/system/os_services.h"
#include "runtime/video/video_tables.h"
#include "tests/game/game_runner.h"
#include "tests/game/player_fixture.h"
#include "tests/game/room_fixture.h"
#include "tools/game_data_combat.h"
#include "tests/test_support.h"

#include <SDL3/SDL_scancode.h>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>

// The pickups' timer ticks, one a pass.
std::atomic<i32> timer_ticks;
extern "C" void __real__Z18pickup_timers_tickv();
extern "C" void __wrap__Z18pickup_timers_tickv() {
    timer_ticks++;
    __real__Z18pickup_timers_tickv();
}

// The room loop's calls of the combat, counted on the game thread.
std::atomic<i32> flash_damage_calls, weapon_hits_calls;
extern "C" {
void __real__Z19combat_flash_damagev();
void __real__Z18combat_weapon_hitsv();
void __wrap__Z19combat_flash_damagev() {
    flash_damage_calls++;
    __real__Z19combat_flash_damagev();
}
void __wrap__Z18combat_weapon_hitsv() {
    weapon_hits_calls++;
    __real__Z18combat_weapon_hitsv();
}
}

// The continue screens asked for, each answered with game over.
std::atomic<i32> continue_screens = 0;
extern "C" i32 __wrap__Z19continue_screen_runv() {
    continue_screens++;
    return 22;
}

// The exits the story was asked about.
std::atomic<i32> exits_tried;
extern "C" i32 __real__Z14story_exit_tryii(i32 tile, i32 room);
extern "C" i32 __wrap__Z14story_exit_tryii(i32 tile, i32 room) {
    exits_tried++;
    return __real__Z14story_exit_tryii(tile, room);
}

namespace {

using fixture::GameData;
using fixture::RoomShape;

constexpr u8 hero_colour = 120;
constexpr i32 wide_room = 1, small_room = 0;
constexpr i32 ground = 50;
// The cells of the exits of room 1 (room 0's are the hero's room's: the trigger at (62, 30)
// under exit 79, the lethal cell at (92, 50)).
constexpr i32 wide_trigger_x = 250, wide_locked_x = 120;

// A wide room of three screens: its floor on row 50 with an exit trigger at x 250 under exit
// 79 and exit 84 above the floor at x 120.
std::vector<std::string> wide_room_rows() {
    std::vector<std::string> rows(60, std::string(288, '.'));
    rows[ground] = std::string(288, '#');
    rows[ground][wide_trigger_x] = 'E';
    rows[ground - 1][wide_trigger_x] = 'O';
    rows[ground - 1][wide_locked_x] = 'T';
    return rows;
}

// The routines of room 0's effect frame pictures (frame k in colour 30 + k), which its deaths
// draw.
std::vector<u8> effect_sprites() {
    std::vector<std::vector<u8>> pictures;
    for (u8 k = 0; k < 8; k++) pictures.push_back(recording_routine(static_cast<u8>(30 + k)));
    return fixture::sprite_bank(0, pictures);
}

// The game: the interface's pictures, a hero whose every frame is a box of his colour, room 0
// (the hero's room, where map entry 0 leads, at its ground) and room 1 (three screens wide);
// each room's exit 1 leads to the other, exit 2 too; their music. Short frame lists, the
// hearts in the top row. The wide room may take another number.
GameData room_game(i32 wide_number = wide_room) {
    GameData game = fixture::sample_game("nl");
    game.base_data[2] = {2, fixture::Kind::data, fixture::interface_data_with_pictures(7 * 2048, 6)};
    game.base_data[4] = {4, fixture::Kind::data, fixture::hero_box_bank(hero_colour)};
    fixture::set_hero_globals(game);
    RoomShape small;
    small.number = small_room;
    small.terrain = fixture::hero_room_rows();
    small.effect_sprites = effect_sprites();
    RoomShape wide;
    wide.number = wide_number;
    wide.across = 3;
    wide.terrain = wide_room_rows();
    game.rooms = {fixture::room_of(small), fixture::room_of(wide)};
    game.music_tracks = {{small_room, 40}, {wide_number, 40}}; // each room plays its own
    fixture::set_room_screens(game, wide_number, 3, 1);
    fixture::set_global_values(game, "map_entries", {small_room, 40, ground - 1, 0, 0});
    std::vector<i8> bases(76, 0);
    bases[wide_number] = 6;
    fixture::set_global(game, "room_exit_base", std::vector<u8>(bases.begin(), bases.end()));
    std::vector<int64_t> exits(6 * 456, 0);
    auto exit_row = [&](i32 row, std::vector<int64_t> entry) {
        std::copy(entry.begin(), entry.end(), exits.begin() + 5 * row);
    };
    exit_row(1, {wide_number, 20, ground - 1, 0, 0});
    exit_row(2, {wide_number, 30, ground - 1, 0, 0});
    exit_row(7, {small_room, 60, 29, 0, 0});
    exit_row(8, {small_room, 10, ground - 1, 0, 0});
    exits.resize(5 * 456);
    fixture::set_global_values(game, "room_exits", exits);
    std::vector<int64_t> hearts;
    for (i32 k = 0; k < 10; k++) hearts.push_back(70 + 5 * k);
    fixture::set_global_values(game, "heart_slot_x", hearts);
    fixture::set_global_values(game, "heart_y", {1});
    for (const char* list : {"hero_frames_standing", "hero_frames_walking", "hero_frames_attack"})
        fixture::set_global_values(game, list, {0, 1, 999});
    return game;
}

// The game started, and from its menu a new game into the room of map location 0.
void start(GameData game = room_game(), bool compose = false) {
    GameRunnerOptions options;
    options.game = std::move(game);
    game_runner_set_compose(compose);
    start_playing(options);
    new_game_to_the_map();
    choose_location_0();
}

bool in_room(i32 room, i32 ticks = 1) {
    return g::room_mode.get() && res(res_current_room) == room && g::room_alarm_id.get() > 0 &&
           g::tick_count.get() >= ticks;
}

// The hero put at map cell (x, y), facing right; the view follows at the next tick.
void teleport(i32 x, i32 y) {
    ActorPosition& at = hero_at();
    at.map_x = x;
    at.map_y = y;
    at.screen_x = x - g::view_x.get();
    at.screen_y = y - g::view_y.get();
    g::actor_box_x.set(0, at.screen_x - 8);
    g::actor_box_y.set(0, at.screen_y - 14);
}

i32 alarms_running() {
    i32 n = 0;
    for (const AlarmSlot& slot : alarm_table) n += slot.active.load() != 0;
    return n;
}

u32 line_cell(i32 table, i32 line, i32 column) {
    return table_word(line_table_view(line_tables[table]).words, line * line_table_columns + column);
}

// The picture shown (picture A0 while plane_a_shown is 0): its bytes of the hero's colour.
struct HeroShown {
    i32 pixels = 0, left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
HeroShown hero_shown() {
    const u8* picture =
        res(res_plane_a_shown) == 0 ? res_ptr(res_picture_a0) + picture_a0_offset : res_ptr(res_picture_a1);
    HeroShown shown;
    for (i32 y = 0; y < plane_lines; y++)
        for (i32 x = 0; x < 384; x++)
            if (picture[y * plane_line_bytes + x] == hero_colour) {
                shown.pixels++;
                shown.left = std::min(shown.left, x);
                shown.right = std::max(shown.right, x);
                shown.top = std::min(shown.top, y);
                shown.bottom = std::max(shown.bottom, y);
            }
    return shown;
}

TEST(RoomLoop, TheHeroShowsOnceInEveryFrameWhileTheViewFollowsHim) {
    GameData game = room_game();
    fixture::set_global_values(game, "map_entries", {wide_room, 20, ground - 1, 0, 0});
    start(game);
    ASSERT_EQ(game_runner_run(3000, [] { return in_room(wide_room); }).end, RunEnd::condition);
    game_runner_run(1); // the first pass
    i32 ticks = g::tick_count.get(), shown = res(res_plane_a_shown), flips = 0;
    std::vector<i64> tick_fields;
    bool move = false;
    for (i32 field = 0; field < 300; field++) {
        game_runner_run(1);
        // A cell right after each pass, once its second half (after the field that shows it)
        // has erased the picture.
        if (move) teleport(hero_at().map_x + 1, ground);
        move = g::tick_count.get() != ticks;
        if (move) {
            ticks = g::tick_count.get();
            tick_fields.push_back(game_runner_fields());
        }
        flips += res(res_plane_a_shown) != shown;
        shown = res(res_plane_a_shown);
        HeroShown h = hero_shown();
        ASSERT_EQ(h.pixels, 72 * 56) << "field " << field;
        ASSERT_EQ(h.right - h.left, 71) << "field " << field;
        ASSERT_EQ(h.bottom - h.top, 55) << "field " << field;
    }
    EXPECT_EQ(flips, static_cast<i32>(tick_fields.size())) << "one flip a tick";
    for (size_t k = 1; k < tick_fields.size(); k++) {
        EXPECT_GE(tick_fields[k] - tick_fields[k - 1], 3) << k;
        EXPECT_LE(tick_fields[k] - tick_fields[k - 1], 4) << k;
    }
    EXPECT_GE(tick_fields.size(), 75u);
    EXPECT_GT(g::view_x_pixels.get(), 4 * 40) << "the view went along";
    EXPECT_GE(hero_at().screen_x, 52) << "held at 52 by the scroll, a cell further since the last pass";
    EXPECT_LE(hero_at().screen_x, 53);
    EXPECT_EQ(hero_at().map_x - g::view_x.get(), hero_at().screen_x);
}

// Runs fields; from each room once it ticks, the hero is put on its exit trigger. The rooms
// entered, in order, and the frames' checksums.
std::vector<i32> chain_rooms(i64 fields) {
    std::vector<i32> entered;
    i32 last_ticks = 0;
    bool sent = false;
    for (i64 done = 0; done < fields; done++) {
        game_runner_run(1);
        if (!g::room_mode.get() || g::room_alarm_id.get() <= 0) continue;
        i32 ticks = g::tick_count.get();
        if (ticks < last_ticks || entered.empty()) {
            entered.push_back(res(res_current_room));
            sent = false;
        }
        last_ticks = ticks;
        if (ticks >= 5 && !sent) {
            if (res(res_current_room) == small_room)
                teleport(62, 30);
            else
                teleport(wide_trigger_x, ground);
            sent = true;
        }
    }
    return entered;
}

TEST(RoomLoop, TwoRoomsChainByTheirExitsBothWaysWithOneAlarm) {
    start();
    std::vector<i32> entered = chain_rooms(2000);
    ASSERT_GE(entered.size(), 4u);
    for (size_t k = 0; k < entered.size(); k++) EXPECT_EQ(entered[k], k % 2 ? wide_room : small_room) << k;
    EXPECT_EQ(alarms_running(), 1);
    EXPECT_EQ(g::load_failures.get(), 0);
}

TEST(RoomLoop, TwoRunsOfTheChainGiveTheSameFrames) {
    std::string results[2];
    for (int run = 0; run < 2; run++) {
        int code = game_runner_in_child([run] {
            start(room_game(), true);
            std::vector<i32> entered = chain_rooms(2000);
            u64 hash = 1469598103934665603ull;
            for (u64 c : game_runner_frame_checksums()) hash = (hash ^ c) * 1099511628211ull;
            char line[64];
            snprintf(line, sizeof line, "%zu %016llx\n", entered.size(), static_cast<unsigned long long>(hash));
            write_file("frames" + std::to_string(run), line);
        });
        ASSERT_EQ(code, 0);
        results[run] = read_file("frames" + std::to_string(run));
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_GE(std::stoi(results[0]), 4) << results[0];
}

TEST(RoomLoop, TheUseButtonUnderAnExitLeavesByIt) {
    GameData game = room_game();
    fixture::set_global_values(game, "map_entries", {wide_room, 20, ground - 1, 0, 0});
    start(game);
    ASSERT_EQ(game_runner_run(3000, [] { return in_room(wide_room, 3); }).end, RunEnd::condition);
    teleport(wide_locked_x, ground);
    game_runner_run(8);
    EXPECT_TRUE(in_room(wide_room)) << "not without the button";
    game_runner_set_input([](i64) {
        FieldInput in;
        in.keys = {SDL_SCANCODE_X};
        return in;
    });
    ASSERT_EQ(game_runner_run(600, [] { return res(res_current_room) == small_room; }).end, RunEnd::condition);
    EXPECT_EQ(exits_tried.load(), 1);
    // Exit 84 is exit 2: room 1's row 8 puts him at x 10.
    EXPECT_EQ(game_runner_run(400, [] { return hero_at().map_x == 10; }).end, RunEnd::condition);
}

struct DeathCase {
    const char* name;
    i32 deaths_before;
    std::vector<int64_t> frames; // the death frame list, none: left unplaced (zeros)
    i32 frames_drawn, continues;
};
void PrintTo(const DeathCase& c, std::ostream* out) { *out << c.name; }

class RoomDeath : public testing::TestWithParam<DeathCase> {};

// On the lethal cell the hero's death is walked through its frames, drawn at his box with the
// effect frame pictures; then the continue screen after a first or second death, game over
// after a third. A list read without its end mark ends at the list's end.
TEST_P(RoomDeath, WalksItsFramesThenEndsTheRoom) {
    const DeathCase& c = GetParam();
    GameData game = room_game();
    if (!c.frames.empty()) fixture::set_global_values(game, "death_frames", c.frames);
    start(game);
    ASSERT_EQ(game_runner_run(3000, [] { return in_room(small_room, 3); }).end, RunEnd::condition);
    g::death_count.set(c.deaths_before);
    teleport(92, ground);
    // A death ends the room with 23 (room mode stays, the room is entered again) or 22.
    ASSERT_EQ(game_runner_run(600, [] { return !g::room_mode.get(); }).end, RunEnd::condition);
    i32 drawn = 0;
    for (i32 frame = 0; frame < 8; frame++) {
        std::vector<RecordedRun> runs = recorded_runs(g::effect_frame_pictures.get(frame));
        for (const RecordedRun& run : runs) {
            EXPECT_EQ(run.x, 4 * (92 - 8)) << frame;
            EXPECT_EQ(run.y, 4 * (ground - 14)) << frame;
        }
        drawn += static_cast<i32>(runs.size());
    }
    EXPECT_EQ(drawn, c.frames_drawn);
    EXPECT_EQ(continue_screens, c.continues);
    EXPECT_EQ(g::death_count.get(), c.deaths_before + 1);
    EXPECT_EQ(g::hero_dead.get(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Deaths, RoomDeath,
    testing::Values(DeathCase{"the_third_is_game_over", 2, {5, 6, 7, 999}, 3, 0},
                    DeathCase{"a_second_asks_to_continue", 1, {5, 999}, 1, 1},
                    DeathCase{"an_unplaced_list_ends_at_its_end", 2, {}, 32, 0}),
    [](const testing::TestParamInfo<DeathCase>& info) { return std::string(info.param.name); });

TEST(RoomLoop, PlaneBsWeightFollowsTheLightInADarkRoom) {
    GameData game = room_game();
    fixture::set_global_values(game, "dark_rooms", {small_room + 1});
    start(game);
    ASSERT_EQ(game_runner_run(3000, [] { return in_room(small_room, 2); }).end, RunEnd::condition);
    EXPECT_EQ(g::room_is_dark.get(), 1);
    game_runner_run(1); // the tick's pass
    g::room_light_total.set(320);
    g::room_light_timer.set(352);
    std::vector<i32> levels;
    std::vector<u32> weights;
    i32 ticks = g::tick_count.get();
    while (levels.size() < 40) {
        game_runner_run(1);
        if (g::tick_count.get() == ticks) continue;
        ticks = g::tick_count.get();
        u32 weight = line_cell(res(res_lines_b0), 0, 1);
        EXPECT_EQ(line_cell(res(res_lines_b1), 0, 1), weight) << ticks;
        weights.push_back(weight);
        levels.push_back(g::room_light_level.get());
        // Item 9's flash from the tenth tick: full light while its count is 4 and 2.
        if (levels.size() == 10) g::palette_flash_count.set(5);
    }
    for (size_t t = 0; t < 31; t++) EXPECT_EQ(levels[t], static_cast<i32>(1 + 2 * t)) << t;
    for (size_t t = 31; t < levels.size(); t++) EXPECT_EQ(levels[t], 63) << t;
    for (size_t t = 0; t < weights.size(); t++) {
        u32 level = t == 10 || t == 12 ? 63 : static_cast<u32>(levels[t]);
        EXPECT_EQ(weights[t], 0xDC000000u | level) << t;
    }
    EXPECT_EQ(flash_damage_calls.load(), 1);
}

// Button 1 held over many ticks starts one attack; a second press another.
TEST(RoomLoop, AHeldButtonGivesOneAction) {
    start();
    ASSERT_EQ(game_runner_run(3000, [] { return in_room(small_room, 2); }).end, RunEnd::condition);
    i64 first = game_runner_fields();
    game_runner_set_input([first](i64 field) {
        FieldInput in;
        if ((field >= first + 2 && field < first + 60) || (field >= first + 80 && field < first + 90))
            in.keys = {SDL_SCANCODE_RETURN};
        return in;
    });
    i32 attacks = 0;
    bool attacking = false;
    for (i32 field = 0; field < 120; field++) {
        game_runner_run(1);
        attacks += hero().attacking && !attacking;
        attacking = hero().attacking;
    }
    EXPECT_EQ(attacks, 2);
}

// An entry scroll before the room's start or past its end is taken at the nearest edge.
TEST(RoomLoop, TheEntryScrollStaysWithinTheRoom) {
    for (i32 scroll : {-10, 250}) {
        int code = game_runner_in_child([scroll] {
            GameData game = room_game();
            fixture::set_global_values(game, "map_entries", {wide_room, 200, ground - 1, scroll, 0});
            start(game);
            ASSERT_EQ(game_runner_run(3000, [] { return in_room(wide_room); }).end, RunEnd::condition);
            EXPECT_EQ(g::view_x_pixels.get(), scroll < 0 ? 0 : 768);
            EXPECT_EQ(g::view_x.get(), scroll < 0 ? 0 : 192);
            u32 first = load_u32(res_ptr(res_background_lines));
            EXPECT_EQ(first, display_line_word(static_cast<u32>(res(res_background_picture) + g::view_x_pixels.get())));
            if (testing::Test::HasFailure()) exit(1);
        });
        EXPECT_EQ(code, 0) << scroll;
    }
}

// A phase of the play: the keys held until its goal holds (checked after each field).
struct PlayPhase {
    const char* what;
    std::vector<int> keys;
    std::function<bool()> reached;
    i64 most_fields;
};

// Plays through the hero's room by the pointer, from the ground at x 10: onto the floor at row
// 42 with a jump, off its end, up the ladder at x 40 to the upper floor and right onto the exit
// trigger at x 62. The passes run when he stood on it (and its code then) and when room 0 was
// left; the frames' hash.
struct Play {
    i32 passes_on_trigger = -1, trigger = 0, passes_when_left = -1;
    u64 frames = 0;
};
// Each pass runs the combat once, after the hero's tick.
i32 passes() { return weapon_hits_calls.load(); }
Play play_through_the_hero_room() {
    GameData game = room_game();
    fixture::set_global_values(game, "map_entries", {small_room, 10, ground - 1, 0, 0});
    start(game, true);
    Play play;
    if (game_runner_run(3000, [] { return in_room(small_room, 2); }).end != RunEnd::condition) return play;
    const ActorState& h = hero();
    const ActorPosition& at = hero_at();
    auto standing = [&] { return !h.rising && !h.falling && !h.on_ladder; };
    const std::vector<PlayPhase> phases = {
        {"walk", {SDL_SCANCODE_RIGHT}, [&] { return at.map_x >= 15; }, 200},
        {"jump onto the floor", {SDL_SCANCODE_UP, SDL_SCANCODE_RIGHT}, [&] { return h.rising; }, 40},
        {"land on it", {SDL_SCANCODE_RIGHT}, [&] { return at.map_y == 42 && standing(); }, 200},
        {"walk off its end", {SDL_SCANCODE_RIGHT}, [&] { return at.map_y == ground && at.map_x >= 32 && standing(); },
         300},
        {"to the ladder", {SDL_SCANCODE_RIGHT}, [&] { return at.map_x == 40; }, 300},
        {"climb it", {SDL_SCANCODE_UP}, [&] { return at.map_y == 30 && standing(); }, 600},
        {"to the exit", {SDL_SCANCODE_RIGHT}, [&] { return res(res_current_room) != small_room; }, 600},
    };
    for (const PlayPhase& phase : phases) {
        std::vector<int> keys = phase.keys;
        game_runner_set_input([keys](i64) {
            FieldInput in;
            in.keys = keys;
            return in;
        });
        i64 fields = 0;
        for (; fields < phase.most_fields && !phase.reached(); fields++) {
            game_runner_run(1);
            if (res(res_current_room) == small_room && at.map_x == 62 && at.map_y == 30 && play.passes_on_trigger < 0) {
                play.passes_on_trigger = passes();
                play.trigger = terrain_hero_probe()->exit_trigger;
            }
            if (res(res_current_room) != small_room && play.passes_when_left < 0) play.passes_when_left = passes();
        }
        if (getenv("PLAY_DEBUG"))
            fprintf(stderr, "%s: %lld fields, at (%d, %d)\n", phase.what, static_cast<long long>(fields), at.map_x,
                    at.map_y);
        if (!phase.reached()) {
            ADD_FAILURE() << phase.what << ": not reached, the hero at (" << at.map_x << ", " << at.map_y << ")";
            return play;
        }
    }
    play.frames = 1469598103934665603ull;
    for (u64 c : game_runner_frame_checksums()) play.frames = (play.frames ^ c) * 1099511628211ull;
    return play;
}

// Room 47's exit 84 stays shut until flag 133: the button shows the locked box in the picture
// on screen, the hero stays until a click; with the flag the same button leaves by exit 2.
TEST(RoomLoop, TheUseButtonUnderALockedExitShowsTheBox) {
    constexpr i32 locked_room = 47;
    GameData game = room_game(locked_room);
    fixture::set_global_values(game, "map_entries", {locked_room, 20, ground - 1, 0, 0});
    start(game);
    ASSERT_EQ(game_runner_run(3000, [] { return in_room(locked_room, 3); }).end, RunEnd::condition);
    teleport(wide_locked_x, ground);
    game_runner_run(8);
    hold(SDL_SCANCODE_X, 4);
    ASSERT_TRUE(until(20, [] { return g::locked_box_erased.get() == 0; }));
    u8* shown = res_ptr(res_plane_a_block) + 32 + 99840 * res(res_plane_a_shown);
    EXPECT_EQ(shown[110 * 416 + 140], 1) << "the box's fill";
    i32 before = passes();
    game_runner_run(100);
    EXPECT_EQ(passes(), before) << "the room waits for the click";
    click();
    game_runner_run(30);
    EXPECT_GT(passes(), before);
    EXPECT_TRUE(in_room(locked_room));
    EXPECT_EQ(hero_at().map_x, wide_locked_x);
    EXPECT_EQ(g::locked_box_erased.get(), 1);
    EXPECT_EQ(exits_tried.load(), 1);
    g::progress_flags.set(133 / 8, 1 << 133 % 8);
    game_runner_set_input([](i64) {
        FieldInput in;
        in.keys = {SDL_SCANCODE_X};
        return in;
    });
    ASSERT_EQ(game_runner_run(600, [] { return res(res_current_room) == small_room; }).end, RunEnd::condition);
    EXPECT_EQ(exits_tried.load(), 2);
    EXPECT_EQ(game_runner_run(400, [] { return hero_at().map_x == 10; }).end, RunEnd::condition) << "by exit 2";
}

TEST(RoomLoop, APlayThroughTheHerosRoomLeavesByTheExitItReaches) {
    Play play = play_through_the_hero_room();
    ASSERT_GE(play.passes_on_trigger, 0);
    EXPECT_EQ(play.trigger, 79) << "the exit above the trigger, set by the pass that took him there";
    EXPECT_EQ(play.passes_when_left, play.passes_on_trigger) << "the next pass leaves at its start";
    EXPECT_EQ(res(res_current_room), wide_room) << "exit 79 is exit 1";
}

TEST(RoomLoop, APlayThroughTheHerosRoomGivesTheSameFramesTwice) {
    std::string results[2];
    for (int run = 0; run < 2; run++) {
        int code = game_runner_in_child([run] {
            Play play = play_through_the_hero_room();
            char line[64];
            snprintf(line, sizeof line, "%d %016llx\n", play.passes_on_trigger,
                     static_cast<unsigned long long>(play.frames));
            write_file("play" + std::to_string(run), line);
        });
        ASSERT_EQ(code, 0);
        results[run] = read_file("play" + std::to_string(run));
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_GT(std::stoi(results[0]), 0) << results[0];
}

// ---- The shop -------------------------------------------------------------------------------

// Room 18 with 40 money: two strikes on the bombs buy 3 each, the ware back 15 ticks after
// each; a third, with no money left, makes dialogue 3 pending and pays nothing. Every frame of
// the hero strikes from row 9 of his box, columns 12 to 15: standing at x 14 he reaches the
// ware at (22, 41) once his attack's lunge has moved him 4 cells on.
TEST(RoomLoop, TheShopSellsBombsByStrikes) {
    GameData game = room_game(pickup_shop_room);
    fixture::set_global_values(game, "map_entries", {pickup_shop_room, 20, ground - 1, 0, 0});
    game.base_data[5] = {5, fixture::Kind::data,
                         fixture::frame_collision_bank(std::vector(24, fixture::frame_collision({}, 9, 12, 4)))};
    start(game);
    ASSERT_TRUE(until(3000, [] { return in_room(pickup_shop_room, 3); }));
    g::item_counts.set(item_money, 40);
    g::item_counts.set(7, 0);
    teleport(14, ground);
    game_runner_run(8);
    auto ware_lies = [] {
        for (i32 i = 0; i < pickup_slot_count; i++) {
            PickupSlot s = g::pickup_slots.get(i);
            if (s.code == pickup_code_bomb && s.map_x == 22 && s.map_y == 41) return true;
        }
        return false;
    };
    for (i32 buy = 1; buy <= 2; buy++) {
        SCOPED_TRACE(buy);
        ASSERT_TRUE(ware_lies());
        keys_held = {SDL_SCANCODE_RETURN};
        ASSERT_TRUE(until(20, [&] { return !ware_lies(); }));
        keys_held.clear();
        i32 bought_at = timer_ticks.load();
        EXPECT_EQ(g::item_counts.get(7), 3 * buy);
        EXPECT_EQ(g::item_counts.get(item_money), 40 - 20 * buy);
        ASSERT_TRUE(until(100, ware_lies));
        EXPECT_EQ(timer_ticks.load() - bought_at, 15);
    }
    keys_held = {SDL_SCANCODE_RETURN};
    EXPECT_TRUE(until(20, [] { return g::pending_dialogue.get() == 3; }));
    keys_held.clear();
    EXPECT_TRUE(ware_lies());
    EXPECT_EQ(g::item_counts.get(7), 6);
    EXPECT_EQ(g::item_counts.get(item_money), 0);
    EXPECT_EQ(g::funds_box_requested.get(), 0) << "no short-of-money box";
}

} // namespace
