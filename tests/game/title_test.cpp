// The title, the options menu, the world map and the attract demo as the game runs them on
// the sample disc, driven by the keys a player would press: the title sequence and its early
// end, a new game through the map into a room, the menu from the map, the idle intro after
// 1400 idle fields, the demo and the ways it ends, quitting with the scroll.
#include "game/load_play.h"
#include "game/main_memory.h"
#include "game/places.h"
#include "game/title.h"
#include "game/title_menu.h"
#include "runtime/disc/play.h"
#include "runtime/video/frame.h"
#include "runtime/video/video_compose.h"
#include "runtime/video/video_tables.h"
#include "tests/game/game_runner.h"
#include "tests/game/player_fixture.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <set>

namespace {

u32 line_word(i32 table_entry, i32 line, i32 column) {
    return table_word(line_table_view(line_tables[res(table_entry)]).words, line * line_table_columns + column);
}

// ---- The title sequence -----------------------------------------------------------------

// Record 59 plays before the base data: the picture on plane B, which fades in to 53, then
// the title movie's picture on plane A through a ring buffer, faded across; then the menu.
TEST(Title, StartUpPlaysTheTitleSequenceAndReachesTheMenu) {
    start_playing();
    std::set<i32> levels_a, levels_b;
    bool ring_shown = false;
    ASSERT_TRUE(until(1000, [&] {
        // From the picture's arrival to the base data's load.
        if (g::play_trigger.get() && play_field(176, "tivor0.rtr") < 0) {
            levels_a.insert(static_cast<i32>(line_word(res_lines_a1, 0, 1) & 63));
            levels_b.insert(static_cast<i32>(line_word(res_lines_b0, 0, 1) & 63));
            ring_shown |= line_word(res_lines_a1, 0, 0) == display_line_word(static_cast<u32>(res(res_picture_a0)));
        }
        return menu_up();
    }));
    i64 title = play_field(87000, "tivor.rtf"), base = play_field(176, "tivor0.rtr");
    ASSERT_GE(title, 0);
    EXPECT_GT(base, title);
    EXPECT_EQ(*levels_b.rbegin(), 53);
    EXPECT_EQ(levels_b.size(), 54u) << "0 to 53";
    EXPECT_TRUE(levels_a.count(53) && levels_a.count(0));
    EXPECT_EQ(line_word(res_lines_a1, 0, 1) & 63, 63u) << "plane A restored";
    EXPECT_TRUE(ring_shown);
    // A fade in of 54 fields, and across, a hold and back of 228 for the one picture.
    EXPECT_GE(base - title, 54 + 228);
    EXPECT_EQ(g::menu_page.get(), menu_page_main);
    EXPECT_EQ(g::menu_selection.get(), 0);
    EXPECT_EQ(table_word(field_table_view(field_tables[res(res_field_table_b)]).words, 6), 0x78000400u)
        << "plane B back to plain lines for the map";
}

TEST(Title, AClickEndsTheTitleSequenceEarly) {
    start_playing();
    game_runner_run(60);
    click();
    ASSERT_TRUE(until(200, [] { return play_field(176, "tivor0.rtr") >= 0; }));
    EXPECT_LT(play_field(176, "tivor0.rtr"), 70);
}

// ---- A game through the menu and the map -----------------------------------------------------

// Start, the map from (128, 60), left onto location 0's hotspot, the click: its room.
TEST(Title, ANewGameGoesThroughTheMapIntoARevealedLocationsRoom) {
    start_playing();
    new_game_to_the_map();
    EXPECT_EQ(movie_plays(opening_story), 1);
    EXPECT_EQ(g::map_cursor_x.get(), 128);
    EXPECT_EQ(g::map_cursor_y.get(), 60);
    game_runner_run(2);
    EXPECT_EQ(cursor_state.shown.load(), 1) << "the display's cursor";
    EXPECT_EQ(cursor_state.x.load(), 256);
    EXPECT_EQ(cursor_state.y.load(), 120);
    click();
    game_runner_run(20);
    EXPECT_EQ(play_field(203, "tivor0.rtr"), -1) << "button 1 over no hotspot does nothing";
    choose_location_0();
    ASSERT_TRUE(until(200, [] { return rooms_entered() == 1; }));
    const std::vector<PlayStart>& plays = game_runner_plays();
    ASSERT_FALSE(plays.empty());
    i64 room = play_field(203, "tivor0.rtr");
    ASSERT_GE(room, 0);
    for (const PlayStart& p : plays)
        if (p.sector == 203) EXPECT_EQ(p.records, 2) << "entered from the map";
    // The room left for the map: the map is shown again, where it was.
    ASSERT_TRUE(until(300, [] {
        leave_a_ticking_room();
        return g::map_shown.get() && !g::room_mode.get() && rooms_entered() == 1;
    }));
    EXPECT_EQ(g::map_saved_view.get(0), g::map_cursor_x.get());
    EXPECT_EQ(cursor_state.shown.load(), 0) << "hidden once the place was chosen";
}

// Button 2 on the map opens the menu on "Continue", whose choice goes back to the map.
TEST(Title, Button2OnTheMapOpensTheMenuAndReturns) {
    start_playing();
    new_game_to_the_map();
    hold(SDL_SCANCODE_X, 2);
    wait_for_menu();
    EXPECT_EQ(g::menu_page.get(), menu_page_main);
    char text[33];
    title_menu_text(menu_text_resume, text);
    EXPECT_STREQ(text, "Continue");
    // A running game counts no idle passes.
    game_runner_run(1500);
    EXPECT_EQ(g::menu_idle_count.get(), 0);
    EXPECT_EQ(g::idle_intro_mode.get(), 0);
    click();
    ASSERT_TRUE(until(200, on_the_map));
    hold(SDL_SCANCODE_LEFT, 33);
    EXPECT_TRUE(until(20, [] { return g::map_hotspot_current.get() == 0; })) << "the map runs on";
    EXPECT_EQ(movie_plays(opening_story), 1);
}

// The map steps colour-cycle set A each pass and writes its 16 words into plane A's field
// table from entry 126, as the game does: that is plane A's second bank, colours 112..127,
// while the words are plane B's (a room's colours 48..63 of its second bank). On the map the
// map's own colours stay still, and plane A's colours 112..127 take the room's cycle.
TEST(Title, TheMapsColourCycleLoadsPlaneAsSecondBank) {
    GameRunnerOptions options;
    std::vector<int64_t> words;
    for (int j = 0; j < 16; j++) words.push_back(fixture::colour_load_word(48 + j, 0x101010u * (j + 1)));
    fixture::set_global_values(options.game, "cycle_a_words", words);
    fixture::set_global_values(options.game, "cycle_a_starts", {1});
    fixture::set_global_values(options.game, "cycle_a_periods", {1});
    fixture::set_global_values(options.game, "cycle_a_lengths", {16});
    start_playing(options);
    new_game_to_the_map();
    std::vector<u32> frame(frame_width * frame_height), colours_a[2], colours_b[2];
    game_runner_run(2);
    for (i32 pass = 0; pass < 2; pass++) {
        game_runner_run(1);
        video_compose_frame(frame.data());
        colours_a[pass].assign(display_registers.colours + 112, display_registers.colours + 128);
        colours_b[pass].assign(display_registers.colours + 176, display_registers.colours + 192);
    }
    const u8* field_a = field_table_view(field_tables[res(res_field_table_a)]).words;
    EXPECT_EQ(table_word(field_a, 126) >> 24, 0xB0u) << "colour 48's load";
    EXPECT_NE(colours_a[0], colours_a[1]) << "plane A's colours 112..127 cycle";
    std::vector<u32> turned(colours_a[0].begin() + 15, colours_a[0].end());
    turned.insert(turned.end(), colours_a[0].begin(), colours_a[0].begin() + 15);
    EXPECT_EQ(colours_a[1], turned) << "one place a pass";
    EXPECT_EQ(colours_b[0], colours_b[1]) << "the map's own colours stay";
}

// With no room visited the words are zeros: a stop in plane A's field table at entry 126,
// so its last colour loads and the trailer are not run.
TEST(Title, BeforeAnyRoomTheCycleWordsStopPlaneAsFieldTable) {
    start_playing();
    new_game_to_the_map();
    game_runner_run(2);
    const u8* field_a = field_table_view(field_tables[res(res_field_table_a)]).words;
    for (i32 k = 126; k < 142; k++) EXPECT_EQ(table_word(field_a, k), 0u) << k;
}

// The menu's music: track 90000 of the music file through the shared play block (channel 0's
// mask for both masks), started again each time its end is reported.
TEST(Title, TheMenuMusicLoopsThroughTheSharedBlock) {
    start_playing();
    wait_for_menu();
    game_runner_run(400);
    std::vector<i64> starts;
    for (const PlayStart& p : game_runner_plays())
        if (p.file == "music.rtf" && p.sector == 90000) {
            EXPECT_EQ(p.channel_mask, 1u);
            EXPECT_EQ(p.records, 1);
            starts.push_back(p.field);
        }
    ASSERT_GE(starts.size(), 3u);
    for (size_t i = 1; i < starts.size(); i++) EXPECT_GT(starts[i] - starts[i - 1], 100) << "once it has ended";
    const u8* block = from_game_addr<u8>(g::play_block.get());
    EXPECT_EQ(load_u16(block + play_block_audio_output), 1u);
    EXPECT_EQ(load_u32(g::snd_music_block.bytes() + play_block_records_left), 0u) << "the engine's block unused";
}

// ---- The idle intro -------------------------------------------------------------------------

// The 1400th idle pass starts it: the opening story, then the menu driven by the idle script.
TEST(Title, TheIdleIntroStartsOnThe1400thIdleField) {
    GameRunnerOptions options;
    fixture::set_global(options.game, "idle_script", fixture::idle_script({{10, 0, 0}, {1, 4, 0}, {40, 0, 0}}));
    start_playing(options);
    ASSERT_TRUE(until(2000, [] { return g::menu_idle_count.get() == 1; }));
    i64 first = game_runner_fields();
    // Seen after the field of the 1400th pass's start.
    ASSERT_TRUE(until(2000, [] { return g::idle_intro_mode.get() == 1; }));
    EXPECT_EQ(game_runner_fields() - first, 1400);
    EXPECT_EQ(g::title_repeat.get(), 1);
    ASSERT_TRUE(until(900, menu_up));
    EXPECT_EQ(movie_plays(opening_story), 1);
    EXPECT_EQ(g::idle_intro_mode.get(), 1);
    ASSERT_TRUE(until(100, [] { return g::menu_selection.get() == 1; })) << "the script's move down";
    EXPECT_EQ(g::idle_script_pos.get(), 11);
    // A click, once the menu reads again, ends it: the menu is the player's, and counts anew.
    game_runner_run(30);
    click();
    game_runner_run(5);
    EXPECT_EQ(g::idle_intro_mode.get(), 0);
    EXPECT_LT(g::menu_idle_count.get(), 10);
    EXPECT_EQ(g::menu_selection.get(), 1);
}

// ---- The attract demo -------------------------------------------------------------------------

void choose_the_demo() {
    wait_for_menu();
    menu_down(5);
    ASSERT_EQ(g::menu_selection.get(), menu_demo_entry);
    click();
}

bool walked() { return g::map_scroll_x.get() + g::map_cursor_x.get() == 100 && g::demo_script_pos.get() == 1; }

// The sample's script: the walk to (100, 80), onto location 0, its room; the room's bytes
// then read on the map, and its end brings the menu back on the demo entry.
TEST(Title, TheDemoPlaysItsScriptAndItsEndBringsTheMenuBack) {
    start_playing();
    choose_the_demo();
    ASSERT_TRUE(until(300, [] { return g::attract_mode.get() == 1; }));
    ASSERT_TRUE(until(300, walked));
    EXPECT_EQ(movie_plays(demo_cutscene_movie), 1);
    EXPECT_EQ(g::map_scroll_y.get() + g::map_cursor_y.get(), 80);
    ASSERT_TRUE(until(300, [] { return rooms_entered() == 1; }));
    EXPECT_GE(play_field(203, "tivor0.rtr"), 0);
    // The room left once it ticks: the script goes on on the map to its end.
    ASSERT_TRUE(until(1000, [] {
        leave_a_ticking_room();
        return menu_up();
    }));
    EXPECT_EQ(g::attract_mode.get(), 0);
    EXPECT_EQ(g::menu_selection.get(), menu_demo_entry);
    EXPECT_EQ(g::item_counts.get(21), 0) << "the inventory before the demo";
}

TEST(Title, AClickEndsTheDemoOnTheMap) {
    start_playing();
    choose_the_demo();
    ASSERT_TRUE(until(300, [] { return g::attract_mode.get() == 1; }));
    game_runner_run(20);
    click();
    ASSERT_TRUE(until(300, menu_up));
    EXPECT_EQ(g::attract_mode.get(), 0);
    EXPECT_EQ(g::menu_selection.get(), menu_demo_entry);
    EXPECT_EQ(g::room_alarm_id.get(), 0) << "no room ran";
}

// A click right after the demo's cutscene (its end's field waits, then the five fields a
// click is waited for): the menu again, on the demo entry.
TEST(Title, AClickAfterTheCutsceneGoesBackToTheMenu) {
    start_playing();
    choose_the_demo();
    ASSERT_TRUE(until(300, [] {
        return movie_plays(demo_cutscene_movie) == 1 && !play_path_active(g::movie_file_path.get());
    }));
    game_runner_run(2);
    hold(SDL_SCANCODE_RETURN, 6);
    ASSERT_TRUE(until(300, menu_up));
    EXPECT_EQ(g::attract_mode.get(), 0);
    EXPECT_EQ(g::menu_selection.get(), menu_demo_entry);
    EXPECT_EQ(g::demo_script_pos.get(), 0) << "the map never ran";
}

// ---- Quitting ------------------------------------------------------------------------------

// Quit, its question, the scroll's 18 records from sector 90041, and the exit code 0.
TEST(Title, QuitPlaysTheScrollAndTheProgramEndsWith0) {
    i32 code = game_runner_in_child([] {
        GameRunnerOptions options;
        options.exit_allowed = true;
        start_playing(options);
        wait_for_menu();
        menu_down(4);
        click();
        wait_for_page(menu_page_quit);
        game_runner_set_input([](i64) {
            // The pictures' list holds no more sectors than the plane-B block from the map's
            // picture on: 136, not the 1000 asked for.
            for (const PlayStart& p : game_runner_plays())
                if (p.sector == title_scroll_sector && p.records == title_scroll_records && !file_exists("scroll"))
                    write_file("scroll", std::to_string(load_i32(load_list(0) + play_list_capacity)));
            FieldInput in;
            in.keys = keys_held;
            return in;
        });
        hold(SDL_SCANCODE_RETURN, 2);
        game_runner_run(2000);
        ADD_FAILURE() << "the program did not end";
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(read_file("scroll"), "136");
}

} // namespace
