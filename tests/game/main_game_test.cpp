// The game's main routine with the stand-ins of the components not built yet: its loads in
// order, round after round of map and room chosen by a player (who leaves each room for the
// map once it ticks), its log, and the same run twice over.
#include "game/not_built.h"
#include "game/main_memory.h"
#include "game/places.h"
#include "runtime/input/settings.h"
#include "runtime/video/frame.h"
#include "runtime/video/video_compose.h"
#include "runtime/additions/quicksave.h"
#include "tests/game/game_runner.h"
#include "tests/game/player_fixture.h"
#include "tests/test_support.h"

#include <chrono>
#include <gtest/gtest.h>

namespace {

struct Load {
    const char* what;
    i32 sector;
    u32 channel_mask;
    i32 records;
};

void expect_loads(const std::vector<PlayStart>& plays, const std::vector<Load>& loads, const std::string& file) {
    ASSERT_GE(plays.size(), loads.size());
    for (size_t i = 0; i < loads.size(); i++) {
        SCOPED_TRACE(loads[i].what);
        EXPECT_EQ(plays[i].file, file);
        EXPECT_EQ(plays[i].sector, loads[i].sector);
        EXPECT_EQ(plays[i].channel_mask, loads[i].channel_mask);
        EXPECT_EQ(plays[i].records, loads[i].records);
    }
}

// A new game from the menu, then map and room in turn, each room chosen on the map.
TEST(MainGame, GoesRoundMapAndRoomInTheOrderOfItsLoads) {
    start_playing();
    new_game_to_the_map();
    choose_location_0();
    for (i32 room = 1; room <= 2; room++) {
        ASSERT_TRUE(until(300, [room] {
            leave_a_ticking_room();
            return rooms_entered() == room && !g::room_mode.get();
        }));
        // Back on the map, the cursor where it was: location 0 is lit again.
        game_runner_run(150);
        EXPECT_EQ(g::map_hotspot_current.get(), 0);
        if (room == 1) click();
    }
    std::vector<PlayStart> loads;
    for (const PlayStart& p : game_runner_plays())
        if (p.file == "tivor0.rtr") loads.push_back(p);
    // The sound-effect bank comes with the sound engine's start, before the base data.
    expect_loads(loads,
                 {{"sound effects", 15559, 63, 1},
                  {"base data", 176, 127, 1},
                  {"map screen", 0, 3, 1},
                  {"room 0 from the map", 203, 31, 2},
                  {"map screen again", 0, 3, 1},
                  {"room 0 again", 203, 31, 2},
                  {"and the map", 0, 3, 1}},
                 "tivor0.rtr");
    EXPECT_EQ(loads.size(), 7u);
    EXPECT_EQ(g::load_failures.get(), 0);
}

TEST(MainGame, LogsItsPlacesAndTheStandIns) {
    game_runner_start();
    game_runner_run(10);
    std::string log = read_file("tivor_port.log");
    size_t places = log.find("places: 6 given, ");
    EXPECT_NE(places, std::string::npos) << log;
    for (const char* name : {"actor_timers_all", "continue_screen_run"}) {
        size_t line = log.find(std::string("not built yet: ") + name + "\n");
        EXPECT_NE(line, std::string::npos) << name;
        EXPECT_GT(line, places) << name;
    }
    // The display, its pointer set-up and the boxes stand, and the map, the title, the menu,
    // the demo, the hero, the rooms, the movies and the story.
    for (const char* name : {"screen_open_and_create", "screen_setup_chains", "pad_pointer_setup", "ui_draw_text",
                             "title_sequence_play", "title_loop", "title_music_start", "map_show_lines",
                             "map_redisplay", "map_select_location", "map_unhighlight_current", "map_location_reveal",
                             "demo_next_input", "demo_idle_next_input", "demo_narration_next", "player_tick",
                             "room_run", "room_light_update", "room_draw_heart", "room_light_range_from_items",
                             "movie_play", "movie_story_play", "movie_bumper_run", "story_clear_room_flags",
                             "story_event_alt", "story_exit_try", "story_event_for_actor"})
        EXPECT_EQ(log.find(std::string("not built yet: ") + name + "\n"), std::string::npos) << name;
}

// Start-up sets both planes up: the frame composed at its end shows picture A0 in the base
// palette, its black transparent over an empty plane B, a line of it every 416 bytes from its
// head on (the lines the title sequence's end uploads); from the frame's first line, as the
// top lines are filled by default (else from line 2). The test puts a picture into picture
// A0 once the display's set-up has cleared it.
TEST(MainGame, AfterStartUpThePictureShowsInTheBasePalette) {
    game_runner_set_compose(true);
    // A title sequence with a black picture and no movie, which leaves the planes as they are.
    GameRunnerOptions options;
    options.game.title_sequence = fixture::title_sequence_record(std::vector<uint8_t>(92160, 0),
                                                                 fixture::title_palette_record({}, {}), {}, 0);
    game_runner_start(options);
    ASSERT_EQ(game_runner_run(600, [] { return res(res_work_block) != 0; }).end, RunEnd::condition);
    u8* a0 = res_ptr(res_picture_a0);
    std::vector<u8> picture = fixture::pattern(99840, 5);
    std::memcpy(a0 + 32, picture.data(), picture.size());
    ASSERT_EQ(game_runner_run(600, [] { return not_built_calls("effect_kinds_init") > 0; }).end, RunEnd::condition);

    const u8* palette = from_game_addr<u8>(g::palette_words.get());
    const fixture::GameData game = fixture::sample_game("nl");
    const std::vector<uint8_t>& base_palette = game.base_data[1].bytes;
    for (int w = 0; w < 130; w++) ASSERT_EQ(load_u32(palette + 4 * w), load_be32(base_palette.data() + 4 * w)) << w;
    // The frame the runner composed at this tick, composed again.
    std::vector<u32> frame(frame_width * frame_height);
    video_compose_frame(frame.data());
    ASSERT_EQ(settings.fill_top_lines, 1);
    for (int k = 0; k < frame_height; k++)
        for (int i = 0; i < frame_width; i++) {
            u8 index = a0[32 + k * 416 + i] & 0x7F;
            u32 expected = load_u32(palette + 4 * (index < 64 ? 1 + index : 2 + index)) & 0xFFFFFF;
            if ((expected & 0xFCFCFC) == 0) expected = 0;
            ASSERT_EQ(frame[static_cast<size_t>(k * frame_width + i)], expected) << i << ", " << k;
        }
    EXPECT_EQ(quicksave_checksum(frame.data(), frame.size() * 4), game_runner_frame_checksums().back());
    EXPECT_EQ(game_runner_frame_checksums().back(), 0xf74281cf742894a8ull);
}

// A minute of rounds: button 1 held on the map chooses location 0 whenever it is lit.
TEST(MainGame, RunsAMinuteOfFieldsWithoutAHang) {
    start_playing();
    new_game_to_the_map();
    choose_location_0();
    keys_held = {SDL_SCANCODE_RETURN};
    EXPECT_EQ(game_runner_run(3600, [] {
        leave_a_ticking_room();
        return false;
    }).end,
              RunEnd::field_limit);
    EXPECT_GT(game_runner_plays().size(), 20u);
    EXPECT_GT(rooms_entered(), 10);
    EXPECT_EQ(g::load_failures.get(), 0);
}

TEST(MainGame, AMapEntryToNoRoomGoesBackToTheMap) {
    GameRunnerOptions options;
    fixture::set_global_values(options.game, "map_entries", {76, 0, 0, 0, 0});
    start_playing(options);
    new_game_to_the_map();
    choose_location_0();
    game_runner_run(150);
    EXPECT_EQ(g::map_hotspot_current.get(), 0) << "the map again";
    for (const PlayStart& play : game_runner_plays()) EXPECT_NE(play.channel_mask, 31u) << "a room was loaded";
    EXPECT_EQ(g::room_alarm_id.get(), 0) << "no room ran";
    EXPECT_NE(read_file("tivor_port.log").find("main: no room 76, to the map\n"), std::string::npos);
}

TEST(MainGame, RunsTheSameTwice) {
    std::string logs[2];
    for (int run = 0; run < 2; run++) {
        int code = game_runner_in_child([run] {
            game_runner_start();
            game_runner_set_compose(true);
            game_runner_run(900);
            char line[64];
            snprintf(line, sizeof line, "%016llx %016llx\n",
                     static_cast<unsigned long long>(game_runner_state_checksum()),
                     static_cast<unsigned long long>(game_runner_frame_checksums().back()));
            write_file("state" + std::to_string(run), line);
        });
        ASSERT_EQ(code, 0);
        logs[run] = read_file("tivor_port.log");
    }
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_EQ(read_file("state0"), read_file("state1"));
    EXPECT_EQ(read_file("state0").size(), 34u);
}

// The shipped program on make_disc's game disc: the game's file names come with its data at
// no known place, so it takes the empty name for each, under which that disc holds the
// game's files. It goes round map and room until its window is closed.
TEST(MainGame, TheProgramRunsOnAGameDiscUntilItsWindowIsClosed) {
    ASSERT_EQ(run_program(program_dir() + "/make_disc", {"game.bin", "nl", "--game"}).exit_code, 0);
    auto start = std::chrono::steady_clock::now();
    ProgramRun run = run_program(program_dir() + "/tivor_nl", {"game.bin"}, {}, "timing:");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.log.find("places: 6 given, "), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("not built yet: actor_timers_all\n"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("open: no"), std::string::npos) << run.log;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// Without its data file (a disc with the module alone) it opens none of its files, shows the
// disc error notice and ends with code 0 by itself, as it does on a real disc.
TEST(MainGame, TheProgramWithoutItsDataFileShowsTheNoticeAndEnds) {
    ASSERT_EQ(run_program(program_dir() + "/make_disc", {"game.bin", "nl"}).exit_code, 0);
    auto start = std::chrono::steady_clock::now();
    ProgramRun run = run_program(program_dir() + "/tivor_nl", {"game.bin"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // The device that the display's set-up opens and closes, the main data file's three
    // copies, the movie file and the music file, each under the empty name.
    size_t opens = 0;
    for (size_t at = run.log.find("open: no \n"); at != std::string::npos; at = run.log.find("open: no \n", at + 1))
        opens++;
    EXPECT_EQ(opens, 6u) << run.log;
}

} // namespace
