// Disc loading through the runner: each load's channels in their regions, a room from the map
// against one from a room, the retries on the next copy and the notice, and the faults of
// the loads (a file that did not open, a play ending with records left, the trigger race of
// a late game, a play outliving its path, loads past a block, too many sprite banks).
#include "game/load.h"
#include "game/main_loop.h"
#include "game/main_memory.h"
#include "game/places.h"
#include "game/snd.h"
#include "runtime/disc/paths.h"
#include "runtime/disc/play.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/helpers.h"
#include "runtime/system/os_services.h"
#include "runtime/system/signals.h"
#include "runtime/video/video_tables.h"
#include "tests/game/game_runner.h"
#include "tests/test_support.h"

#include <atomic>
#include <gtest/gtest.h>

void main_game() { game_runner_body(); }

namespace {

using fixture::Kind;
using fixture::pattern;
using fixture::Stream;
using Bytes = std::vector<u8>;

constexpr u32 guard_bytes = 4096;
constexpr u32 block_sizes[3] = {plane_a_block_size, plane_b_block_size, work_block_size};
const Bytes guard = pattern(guard_bytes, 77);

void (*load_under_test)();
std::atomic<bool> loaded;

// The display set-up's blocks, each followed by a guard pattern that no load may reach.
void blocks_with_guards() {
    res_set(res_video_path, path_open("/video", 3));
    u8* blocks[3];
    for (int b = 0; b < 3; b++) {
        blocks[b] = static_cast<u8*>(lib_malloc(block_sizes[b] + guard_bytes, 0));
        std::memcpy(blocks[b] + block_sizes[b], guard.data(), guard_bytes);
    }
    res_set_ptr(res_plane_a_block, blocks[0]);
    res_set_ptr(res_plane_b_block, blocks[1]);
    res_set_ptr(res_work_block, blocks[2]);
    const std::pair<i32, u32> plane_b[] = {{res_background_picture, 0},
                                           {res_picture_b1, 92160},
                                           {res_still_picture, 184320},
                                           {res_terrain_region, 276480}};
    for (auto [entry, offset] : plane_b) res_set_ptr(entry, blocks[1] + offset);
    const std::pair<i32, u32> plane_a[] = {{res_picture_a0, 0}, {res_picture_a1, 99872}, {res_play_area, 199712}};
    for (auto [entry, offset] : plane_a) res_set_ptr(entry, blocks[0] + offset);
    res_set(res_play_records, res(res_play_area));
    load_play_block_setup();
    main_memory_layout();
    video_set_frame_signal(res(res_video_path), 500, 0);
}

void load_body() {
    os_set_intercept(main_signal_intercept);
    blocks_with_guards();
    snd_maps_create(); // the sound engine starts before the first load
    load_open_files();
    load_under_test();
    loaded = true;
    for (;;) os_sleep_tick();
}

fixture::GameData empty_game() {
    fixture::GameData game;
    return game;
}

void run_load(const fixture::GameData& game, void (*load)(), const std::function<void()>& after_start = {}) {
    GameRunnerOptions options;
    options.game = game;
    options.body = load_body;
    load_under_test = load;
    game_runner_start(options);
    if (after_start) after_start();
    EXPECT_EQ(game_runner_run(3000, [] { return loaded.load(); }).end, RunEnd::condition) << "the load never ended";
}

void expect_guards() {
    const i32 blocks[3] = {res_plane_a_block, res_plane_b_block, res_work_block};
    for (int b = 0; b < 3; b++)
        EXPECT_EQ(std::memcmp(res_ptr(blocks[b]) + block_sizes[b], guard.data(), guard_bytes), 0)
            << "past block " << b;
}

void expect_bytes(const u8* region, const Bytes& expected, size_t size, const char* what) {
    ASSERT_LE(size, expected.size()) << what;
    EXPECT_EQ(std::memcmp(region, expected.data(), size), 0) << what;
}

Bytes with_be32(Bytes bytes, const std::vector<std::pair<u32, u32>>& values) {
    for (auto [at, v] : values) store_be32(bytes.data() + at, v);
    return bytes;
}

Bytes host_words(Bytes bytes, u32 count) {
    byteorder_swap_longs(bytes.data(), static_cast<i32>(count));
    return bytes;
}

// ---- Base data --------------------------------------------------------------------------

struct BaseData {
    Bytes palette_a = pattern(520, 1), palette_b = pattern(520, 2), interface = pattern(25600, 3),
          scripts = with_be32(pattern(2048, 4), {{8, 40}, {12, 3}, {16, 0}, {20, 5}, {24, 9}}),
          hero = pattern(24576, 5), bank_0 = pattern(1392, 6);
    fixture::Part part() const {
        return {{0, Kind::data, palette_a}, {1, Kind::data, palette_b}, {2, Kind::data, interface},
                {3, Kind::data, scripts},   {4, Kind::data, hero},      {5, Kind::data, bank_0}};
    }
};

void expect_base_data(const BaseData& base) {
    Bytes first = base.palette_a;
    std::fill(first.begin() + 5, first.begin() + 8, 0);
    expect_bytes(g::startup_palette.bytes(), host_words(first, 130), 520, "start-up palette");
    expect_bytes(from_game_addr<u8>(g::palette_words.get()), host_words(base.palette_b, 130), 520, "palette words");
    expect_bytes(res_ptr(res_interface), base.interface, 25600, "interface data");
    Bytes scripts = base.scripts;
    byteorder_fix_macro_block(scripts.data());
    expect_bytes(res_ptr(res_script_block), scripts, 2048, "script block");
    expect_bytes(res_ptr(res_hero_pictures), base.hero, 24576, "hero pictures");
    expect_bytes(res_ptr(res_frame_bank_0), base.bank_0, 1392, "frame bank 0");
    expect_guards();
}

TEST(Loads, BaseData) {
    fixture::GameData game = empty_game();
    BaseData base;
    game.base_data = base.part();
    run_load(game, load_base_data);
    expect_base_data(base);
    EXPECT_EQ(game_runner_plays().back().sector, 176);
}

// ---- Rooms ------------------------------------------------------------------------------

struct Room {
    Bytes ids = with_be32(pattern(4096, 10), {{0, 7}, {4, 9}, {8, 0xFFFFFFFF}}), spawn = pattern(2048, 11),
          sprites = pattern(81920, 12), terrain = pattern(18432, 13), palette = pattern(2048, 14),
          background = pattern(40 * 2324, 15);
    // The sprite data that stays: two banks, the second 3000 bytes on.
    Bytes sprites_2 = with_be32(pattern(81920, 16), {{4, 1000}, {8, 2000}, {3004, 10}, {3008, 20}}),
          banks = pattern(4176, 17);
    // The frame-pointer data in whole sectors: a part sector's padding would reach the
    // palette record behind its region.
    Bytes palette_2 = pattern(2048, 18), room_sprites = pattern(20480, 19), frame_pointer_data = pattern(10240, 20);
    Room() {
        for (u32 j = 0; j < 24; j++) {
            store_be32(room_sprites.data() + 12 + 4 * j, 100 + 8 * j);
            store_be32(room_sprites.data() + 4096 + 12 + 4 * j, 200 + 4 * j);
            store_be32(frame_pointer_data.data() + 12 + 4 * j, 300 + 12 * j);
        }
        store_be32(room_sprites.data() + 4, 4000);
        store_be32(room_sprites.data() + 8, 96);
    }
    fixture::RoomData data(i32 number) const {
        return {number,
                {{0, Kind::data, ids},
                 {1, Kind::data, spawn},
                 {2, Kind::data, sprites},
                 {3, Kind::data, terrain},
                 {4, Kind::data, palette},
                 {4, Kind::video, background}},
                {{0, Kind::data, sprites_2}, {1, Kind::data, banks}},
                {{2, Kind::data, palette_2}, {3, Kind::data, room_sprites}, {4, Kind::data, frame_pointer_data}}};
    }
};

void expect_room(const Room& room, bool from_map) {
    const u8* ids = res_ptr(res_sprite_bank_ids);
    EXPECT_EQ(load_i32(ids), 7);
    EXPECT_EQ(load_i32(ids + 8), -1);
    expect_bytes(res_ptr(res_object_records), Bytes(room.ids.begin() + 32, room.ids.end()), 4064, "object records");
    expect_bytes(res_ptr(res_effect_spawn_list), host_words(room.spawn, 512), 2048, "effect spawn list");
    for (i32 i = 0; i < 6; i++) {
        EXPECT_EQ(g::cycle_a_starts.get(i), static_cast<i16>(load_be16(room.sprites.data() + 2 * i)));
        EXPECT_EQ(g::cycle_a_lengths.get(i), static_cast<i16>(load_be16(room.sprites.data() + 24 + 2 * i)));
    }
    expect_bytes(res_ptr(res_sprite_data), room.sprites_2, 81920, "sprite data");
    expect_bytes(res_ptr(res_terrain_map), room.terrain, 18432, "terrain");
    expect_bytes(g::room_colours.bytes(), Bytes(room.palette.begin() + 4, room.palette.end()), 384, "room colours");
    expect_bytes(res_ptr(res_background_picture), room.background, 92160, "background");
    expect_bytes(res_ptr(res_frame_banks_1_3), room.banks, 4176, "frame banks 1-3");
    u32 sprites = static_cast<u32>(res(res_sprite_data));
    EXPECT_EQ(g::room_sprite_banks.get(0).id, 7);
    EXPECT_EQ(g::room_sprite_banks.get(0).data, sprites);
    EXPECT_EQ(g::room_sprite_banks.get(1).id, 9);
    EXPECT_EQ(g::room_sprite_banks.get(1).data, sprites + 3000);
    EXPECT_EQ(g::room_sprite_banks.get(2).id, 0);
    if (from_map) {
        expect_bytes(res_ptr(res_palette_record), room.palette_2, 2048, "palette record, second");
        expect_bytes(res_ptr(res_room_sprites_2), room.room_sprites, 20480, "second sprite data");
        expect_bytes(res_ptr(res_frame_pointer_data), room.frame_pointer_data, 10240, "frame-pointer data");
        expect_bytes(res_ptr(res_frame_banks_4_5), room.palette_2, 1392, "frame bank 4");
        u32 second = static_cast<u32>(res(res_room_sprites_2)),
            pointers = static_cast<u32>(res(res_frame_pointer_data));
        u32 bank_4 = static_cast<u32>(res(res_frame_banks_4_5));
        for (u32 j = 0; j < 24; j++) {
            EXPECT_EQ(g::effect_frame_pictures.get(static_cast<i32>(j)), second + 156 + 100 + 8 * j);
            EXPECT_EQ(g::effect_frame_pictures.get(static_cast<i32>(24 + j)), second + 4096 + 156 + 200 + 4 * j);
            EXPECT_EQ(g::effect_frame_pictures.get(static_cast<i32>(48 + j)), pointers + 156 + 300 + 12 * j);
            for (i32 set = 0; set < 3; set++)
                EXPECT_EQ(g::effect_frame_collisions.get(set * 24 + static_cast<i32>(j)), bank_4 + 58 * j);
        }
    } else {
        expect_bytes(res_ptr(res_palette_record), room.palette, 2048, "palette record, new");
    }
    expect_guards();
}

TEST(Loads, RoomFromTheMap) {
    fixture::GameData game = empty_game();
    Room room;
    game.rooms = {room.data(3)};
    run_load(game, [] { load_room(3, 1); });
    expect_room(room, true);
    EXPECT_EQ(game_runner_plays().back().sector, 203 + 3 * 192);
    EXPECT_EQ(game_runner_plays().back().records, 2);
    EXPECT_EQ(g::load_failures.get(), 0);
}

// From another room one record plays: the second sprite data, the frame-pointer data and
// frame bank 4 stay as the map's entry left them; the palette record is the new room's.
TEST(Loads, RoomFromARoom) {
    fixture::GameData game = empty_game();
    Room first, second;
    second.palette = pattern(2048, 50);
    second.terrain = pattern(18432, 51);
    second.palette_2 = pattern(2048, 52);
    second.room_sprites = pattern(20480, 53);
    game.rooms = {first.data(3), second.data(4)};
    run_load(game, [] {
        load_room(3, 1);
        load_room(4, 0);
    });
    Room expected = second;
    expected.palette_2 = first.palette_2;
    expected.room_sprites = first.room_sprites;
    expected.frame_pointer_data = first.frame_pointer_data;
    expect_room(expected, false);
    expect_bytes(res_ptr(res_room_sprites_2), first.room_sprites, 20480, "second sprite data stays");
    expect_bytes(res_ptr(res_frame_pointer_data), first.frame_pointer_data, 10240, "frame-pointer data stays");
    expect_bytes(res_ptr(res_frame_banks_4_5), first.palette_2, 1392, "frame bank 4 stays");
    EXPECT_EQ(game_runner_plays().back().records, 1);
}

// A late game thread: the pump goes on with the second part while the game has not run since
// the trigger. The switch made at the trigger keeps every region as it belongs.
TEST(Loads, TheRoomStaysWholeWithTheGameHeldBackAfterTheTrigger) {
    fixture::GameData game = empty_game();
    Room room;
    game.rooms = {room.data(3)};
    run_load(
        game, [] { load_room(3, 1); }, [] { game_runner_hold_back([] { return g::play_trigger.get() != 0; }, 8); });
    expect_room(room, true);
    EXPECT_EQ(g::load_failures.get(), 0) << "loaded at the first go";
    EXPECT_EQ(game_runner_plays().size(), 1u);
}

TEST(Loads, TooManySpriteBanksTakeTheFirstFour) {
    fixture::GameData game = empty_game();
    Room room;
    room.ids = with_be32(room.ids, {{0, 1}, {4, 2}, {8, 3}, {12, 4}, {16, 5}, {20, 6}, {24, 0xFFFFFFFF}});
    // Each bank 16 bytes on from the one before.
    for (u32 b = 0; b < 6; b++) room.sprites_2 = with_be32(room.sprites_2, {{16 * b + 4, 8}, {16 * b + 8, 8}});
    game.rooms = {room.data(3)};
    run_load(game, [] { load_room(3, 1); });
    u32 sprites = static_cast<u32>(res(res_sprite_data));
    for (i32 i = 0; i < 4; i++) {
        EXPECT_EQ(g::room_sprite_banks.get(i).id, i + 1);
        EXPECT_EQ(g::room_sprite_banks.get(i).data, sprites + 16 * static_cast<u32>(i));
    }
    EXPECT_NE(read_file("tivor_port.log").find("room 3: 6 sprite banks, the first 4 taken\n"), std::string::npos);
}

TEST(Loads, ASpriteBankChainLeavingItsDataStops) {
    fixture::GameData game = empty_game();
    Room room;
    room.sprites_2 = with_be32(room.sprites_2, {{4, 0x7FFFFFF0}, {8, 0}});
    game.rooms = {room.data(3)};
    run_load(game, [] { load_room(3, 1); });
    EXPECT_EQ(g::room_sprite_banks.get(0).id, 7);
    EXPECT_EQ(g::room_sprite_banks.get(1).id, 0);
    EXPECT_NE(read_file("tivor_port.log").find("room 3: sprite bank 2 lies outside the sprite data\n"),
              std::string::npos);
}

// ---- Map screen, sound effects, pictures ---------------------------------------------------

TEST(Loads, MapScreen) {
    fixture::GameData game = empty_game();
    Bytes palette = pattern(2048, 30), map = pattern(134 * 2324, 31), markers = pattern(15 * 2324, 32);
    game.map_screen = {{0, Kind::data, palette}, {0, Kind::video, map}, {1, Kind::video, markers}};
    run_load(game, [] { load_map_screen(0); });
    expect_bytes(res_ptr(res_palette_record), palette, 2048, "palette record");
    expect_bytes(res_ptr(res_background_picture), map, 704 * 440, "map picture");
    expect_bytes(res_ptr(res_sprite_data), markers, 15 * 2324, "marker pictures");
    expect_bytes(g::room_colours.bytes(), Bytes(palette.begin() + 4, palette.end()), 384, "room colours");
    expect_guards();
}

// A bank of six sounds of these lengths in sectors, each as long as its node says.
void load_sfx_bank_of(const u8 (&sectors)[6], fixture::GameData* game) {
    *game = empty_game();
    for (u8 k = 0; k < 6; k++) game->sfx_bank.push_back({k, Kind::audio, pattern(sectors[k] * 2304u, 40 + k)});
    fixture::set_global(*game, "snd_sfx_node_sectors", Bytes(sectors, sectors + 6));
    run_load(*game, load_sfx_bank);
}

TEST(Loads, SoundEffectBank) {
    fixture::GameData game;
    const u8 sectors[6] = {2, 3, 1, 4, 2, 2};
    load_sfx_bank_of(sectors, &game);
    u32 shared = static_cast<u32>(res(res_sfx));
    const u32 starts[6] = {shared, shared + 2 * 2304, shared + 5 * 2304, shared + 6 * 2304,
                           static_cast<u32>(res(res_sfx_4)), shared + 10 * 2304};
    for (i32 k = 0; k < 6; k++) {
        SCOPED_TRACE(k);
        SoundNode node = g::snd_sfx_nodes.get(k);
        EXPECT_EQ(node.data, starts[k]);
        EXPECT_EQ(node.sectors, sectors[k]);
        EXPECT_EQ(node.next, 0u);
        EXPECT_EQ(node.flags, 0);
        expect_bytes(from_game_addr<u8>(node.data), game.sfx_bank[k].bytes, sectors[k] * 2304u, "sound");
    }
    EXPECT_EQ(game_runner_plays().back().sector, 15559);
    expect_guards();
}

TEST(Loads, SoundEffectsPastTheirBuffersAreCut) {
    fixture::GameData game;
    const u8 sectors[6] = {15, 0, 0, 0, 5, 5};
    load_sfx_bank_of(sectors, &game);
    EXPECT_EQ(g::snd_sfx_nodes.get(0).sectors, 14u);
    EXPECT_EQ(g::snd_sfx_nodes.get(4).sectors, 4u);
    EXPECT_EQ(g::snd_sfx_nodes.get(5).sectors, 0u);
    std::string log = read_file("tivor_port.log");
    for (const char* line : {"sound effect 0: 15 sectors cut to 14\n", "sound effect 5: 5 sectors cut to 0\n",
                             "sound effect 4: 5 sectors cut to 4\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    expect_guards();
}

struct StillCase {
    const char* name;
    i32 kind, record;
    Kind channel_kind;
    u32 sectors;
};

class Stills : public testing::TestWithParam<StillCase> {};

i32 still_kind;

TEST_P(Stills, LandInTheStillPicture) {
    const StillCase& c = GetParam();
    fixture::GameData game = empty_game();
    Bytes still = pattern(c.sectors * fixture::sector_bytes_of(c.channel_kind), 60);
    game.stills = {{c.record, {{1, c.channel_kind, still}}}};
    still_kind = c.kind;
    run_load(game, [] { load_still(still_kind); });
    expect_bytes(res_ptr(res_still_picture), still, still.size(), "still");
    EXPECT_EQ(game_runner_plays().back().sector, (c.record - 1) * 1500);
    EXPECT_EQ(game_runner_plays().back().file, "tivor.rtf");
    expect_guards();
}

INSTANTIATE_TEST_SUITE_P(Kinds, Stills,
                         testing::Values(StillCase{"kind 0", 0, 57, Kind::data, 56},
                                         StillCase{"kind 1", 1, 58, Kind::data, 49},
                                         StillCase{"kind 2", 2, 60, Kind::video, 50}),
                         CaseName());

// A still of 255 video sectors, as kind 2 may take as a rule, would run far past its block:
// its list takes what fits and the load fails as full.
TEST(Loads, AStillLongerThanItsBlockStopsAtTheBlock) {
    fixture::GameData game = empty_game();
    game.stills = {{60, {{1, Kind::video, pattern(255 * 2324, 61)}}}};
    run_load(game, [] { load_still(2); });
    EXPECT_EQ(g::play_abort.get(), 1);
    expect_guards();
}

// A movie file that did not open: the picture loads return at once (there is no retry).
TEST(Loads, PicturesFromAFileThatDidNotOpenReturnAtOnce) {
    fixture::GameData game = empty_game();
    fixture::set_global_text(game, "movie_file_name", "absent.rtf");
    run_load(game, [] {
        load_still(0);
        load_full_picture();
    });
    EXPECT_EQ(g::play_abort.get(), 1);
    EXPECT_TRUE(game_runner_plays().empty());
    EXPECT_LT(game_runner_fields(), 3);
}

TEST(Loads, FullPicture) {
    fixture::GameData game = empty_game();
    Bytes picture = pattern(40 * 2324, 70), palette = pattern(2048, 71);
    game.full_picture = {{1, Kind::video, picture}, {1, Kind::data, palette}};
    game.tall_full_picture = {{1, Kind::video, pattern(2324, 72)}};
    run_load(game, load_full_picture);
    expect_bytes(res_ptr(res_background_picture), picture, 92160, "picture");
    expect_bytes(g::room_colours.bytes(), Bytes(palette.begin() + 4, palette.end()), 384, "room colours");
    EXPECT_EQ(game_runner_plays().back().sector, 90000);
    expect_guards();
}

// ---- Retries ----------------------------------------------------------------------------

struct RetryCase {
    const char* name;
    std::vector<int> missing;
    i32 copy;
};

class Retries : public testing::TestWithParam<RetryCase> {};

TEST_P(Retries, OpenTheNextCopy) {
    fixture::GameData game = empty_game();
    BaseData base;
    game.base_data = base.part();
    game.missing_copies = GetParam().missing;
    run_load(game, load_base_data);
    expect_base_data(base);
    EXPECT_EQ(g::main_file_copy.get(), GetParam().copy);
    EXPECT_EQ(g::load_failures.get(), GetParam().copy);
    EXPECT_EQ(game_runner_plays().back().file, game.main_names[GetParam().copy]);
    std::string log = read_file("tivor_port.log");
    for (int k : GetParam().missing) EXPECT_NE(log.find("open: no " + game.main_names[k] + "\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Failures, Retries,
                         testing::Values(RetryCase{"one failure", {0}, 1}, RetryCase{"two failures", {0, 1}, 2}),
                         CaseName());

// The third failure shows the notice and, no game running, ends the program with code 0:
// within a field limit, in a child process. The child exits 1 should anything fail first.
int notice_and_exit(const fixture::GameData& game, void (*load)()) {
    return game_runner_in_child([&] {
        GameRunnerOptions options;
        options.game = game;
        options.body = load_body;
        options.exit_allowed = true;
        load_under_test = load;
        game_runner_start(options);
        // Until the notice's box stands in the picture it shows.
        RunResult run = game_runner_run(2000, [] {
            return res(res_plane_a_shown) == 1 && res_ptr(res_picture_a1)[85 * 416 + build_constants().error_box_left] == 3;
        });
        EXPECT_EQ(run.end, RunEnd::condition);
        EXPECT_EQ(g::load_failures.get(), 3);
        // Its box in the picture shown, border and fill.
        const u8* picture = res_ptr(res_picture_a1);
        i32 left = build_constants().error_box_left;
        EXPECT_EQ(picture[85 * 416 + left], 3);
        EXPECT_EQ(picture[87 * 416 + left + 2], 1);
        EXPECT_EQ(res(res_plane_a_shown), 1);
        if (testing::Test::HasFailure()) _exit(1);
        game_runner_run(100);
        ADD_FAILURE() << "still running";
    });
}

TEST(Loads, ThreeFailuresShowTheNoticeAndEnd) {
    fixture::GameData game = empty_game();
    game.base_data = BaseData().part();
    game.missing_copies = {0, 1, 2};
    EXPECT_EQ(notice_and_exit(game, load_base_data), 0);
    std::string log = read_file("tivor_port.log");
    for (const std::string& name : game.main_names) EXPECT_NE(log.find("open: no " + name + "\n"), std::string::npos);
    // The notice's narration, from the main data file that did not open.
    EXPECT_NE(log.find("ss_play: path -1 is not a disc file\n"), std::string::npos);
}

// A directory size that ends inside the room's second record: the play ends with a record
// left, and the load fails on every copy.
TEST(Loads, APlayEndingWithRecordsLeftFails) {
    fixture::GameData game = empty_game();
    Room room;
    game.rooms = {room.data(3)};
    fixture::Record first{{game.rooms[0].first, game.rooms[0].second}}, second{{game.rooms[0].map_only}};
    u32 end = fixture::room_sector("nl", 3) + fixture::record_length(first) + fixture::record_length(second) - 2;
    game.main_directory_bytes = end * 2048 + 100;
    EXPECT_EQ(notice_and_exit(game, [] { load_room(3, 1); }), 0);
    EXPECT_NE(read_file("tivor_port.log").find("room 3: the play ended with records left\n"), std::string::npos);
}

// An image that ends inside the base data: the sector that cannot be read aborts the play.
TEST(Loads, AnImageCutShortFailsItsLoads) {
    fixture::GameData game = empty_game();
    game.base_data = BaseData().part();
    // The files start at sector 24, copy 0 first.
    game.image_sectors = 24 + 176 + 20;
    EXPECT_EQ(notice_and_exit(game, load_base_data), 0);
}

// Copy 0's base data overflows a list while its play runs on; copy 1 is opened under a lower
// path number. The old play stops before its path closes, so copy 1 loads alone.
TEST(Loads, TheFailedPlayStopsBeforeItsPathCloses) {
    fixture::GameData game = empty_game();
    BaseData base;
    game.base_data = base.part();
    game.overflowing_copies = {0};
    run_load(game, [] {
        // A path below the main data file's that closes again: the next copy gets its number.
        i32 cd = path_open("/cd", 0);
        load_open_files();
        path_close(cd);
        load_base_data();
    });
    expect_base_data(base);
    EXPECT_EQ(g::main_file_copy.get(), 1);
    EXPECT_EQ(g::load_failures.get(), 1);
    for (const PlaySlot& slot : play_slots) EXPECT_FALSE(slot.active);
    EXPECT_EQ(game_runner_plays().size(), 2u);
}

} // namespace
