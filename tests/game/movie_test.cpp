// Cutscenes, the stories and the intro through the game runner. The course of a movie is read
// from the writes the game makes (link-time wraps of the table writes and of the play's
// start): each frame's ring buffer on line 0 of lines_a0 or lines_a1, each story page on
// plane B, plane B's return to plain lines at the map's hand-over. Cutscenes: the ring on both
// tables and the composed pictures, a click, a disc that fails, no movie file, the light after
// cutscene 25. Stories: the pages at the record ends, the hand-over to the map, a skip with the
// still area put back, a movie file that ends inside the story. The intro: its parameters and
// its player on the runner's clock.
#include "game/load.h"
#include "game/main.h"
#include "game/main_loop.h"
#include "game/main_memory.h"
#include "game/movie.h"
#include "game/pad.h"
#include "game/screen.h"
#include "runtime/additions/bumper_player.h"
#include "runtime/disc/play.h"
#include "runtime/system/signals.h"
#include "runtime/video/frame.h"
#include "runtime/video/video_compose.h"
#include "runtime/video/video_tables.h"
#include "tests/game/game_runner.h"
#include "tests/test_support.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <string>

void main_game() { game_runner_body(); }

namespace {

// ---- What the game writes -----------------------------------------------------------------

struct Event {
    char kind; // 'S' a play of the movie file starts, 'L' line 0 column 0 of a line table,
               // 'B' plane B's display parameter word
    i32 table;
    u32 word;
};
std::vector<Event> events;

} // namespace

extern "C" {
void __real__Z26video_line_table_write_oneiiiij(i32 path, i32 table, i32 line, i32 column, u32 word);
void __real__Z27video_field_table_write_oneiiij(i32 path, i32 table, i32 index, u32 word);
void __real__Z7ss_playiPv(i32 path, void* block);
void __real__Z16room_light_applyv();

void __wrap__Z26video_line_table_write_oneiiiij(i32 path, i32 table, i32 line, i32 column, u32 word) {
    if (line == 0 && column == 0) events.push_back({'L', table, word});
    __real__Z26video_line_table_write_oneiiiij(path, table, line, column, word);
}
void __wrap__Z27video_field_table_write_oneiiij(i32 path, i32 table, i32 index, u32 word) {
    if (table == res(res_field_table_b) && index == 6) events.push_back({'B', table, word});
    __real__Z27video_field_table_write_oneiiij(path, table, index, word);
}
void __wrap__Z7ss_playiPv(i32 path, void* block) {
    if (path == g::movie_file_path.get()) events.push_back({'S', 0, 0});
    __real__Z7ss_playiPv(path, block);
}
// The light's showings, counted.
std::atomic<i32> light_applied;
void __wrap__Z16room_light_applyv() {
    light_applied++;
    __real__Z16room_light_applyv();
}
}

namespace {

constexpr u32 frame_bytes = 14336;

u32 address_of(i32 entry) { return static_cast<u32>(res(entry)) & 0xFFFFFF; }

// The ring buffer a line word shows, or -1.
i32 ring_index(u32 word) {
    for (i32 i = 0; i < 3; i++)
        if (word == (0x40000000u | (address_of(res_picture_a0) + frame_bytes * static_cast<u32>(i)))) return i;
    return -1;
}

// The story page a line word shows, or -1.
i32 page_index(u32 word) {
    for (i32 page = 0; page < 15; page++)
        if (word == (0x40000000u | (address_of(res_still_picture) + fixture::story_page_sector(page) * 2048)))
            return page;
    return -1;
}

// The events after the last start of a play of the movie file as tokens: "a0.1" (ring buffer
// 1 on lines_a0), "a1.0", "P3" (page 3), "M" (plane B's plain lines).
std::vector<std::string> tokens_after_play() {
    size_t from = 0;
    for (size_t i = 0; i < events.size(); i++)
        if (events[i].kind == 'S') from = i + 1;
    std::vector<std::string> tokens;
    for (size_t i = from; i < events.size(); i++) {
        const Event& e = events[i];
        if (e.kind == 'B' && e.word == 0x78000400) tokens.push_back("M");
        if (e.kind != 'L') continue;
        if ((e.table == res(res_lines_a0) || e.table == res(res_lines_a1)) && ring_index(e.word) >= 0)
            tokens.push_back((e.table == res(res_lines_a0) ? "a0." : "a1.") + std::to_string(ring_index(e.word)));
        if ((e.table == res(res_lines_b0) || e.table == res(res_lines_b1)) && page_index(e.word) >= 0)
            tokens.push_back("P" + std::to_string(page_index(e.word)));
    }
    return tokens;
}

std::string joined(const std::vector<std::string>& tokens) {
    std::string s;
    for (const std::string& t : tokens) s += (s.empty() ? "" : " ") + t;
    return s;
}

// ---- The game ------------------------------------------------------------------------------

// The game's start-up up to its base data, then the test's action, then fields for ever.
std::function<void()> action;
std::atomic<bool> action_done;

void movie_body() {
    game_runner_start_up();
    load_base_data();
    pad_pointer_setup();
    const u32* words = from_game_addr<const u32>(g::palette_words.get());
    video_field_table_write(res(res_video_path), res(res_field_table_a), 13, 64, words + 1);
    video_field_table_write(res(res_video_path), res(res_field_table_a), 78, 64, words + 66);
    action();
    action_done = true;
    for (;;) main_wait_field();
}

// Runs the action to its end (at most max_fields); until is checked after every field.
void run_action(fixture::GameData game, std::function<void()> body, i64 max_fields = 3000,
                const std::function<void()>& each_field = {}) {
    GameRunnerOptions options;
    options.game = std::move(game);
    options.body = movie_body;
    action = std::move(body);
    game_runner_start(options);
    RunResult r = game_runner_run(max_fields, [&] {
        if (each_field) each_field();
        return action_done.load();
    });
    ASSERT_EQ(r.end, RunEnd::condition) << "the action did not end within " << max_fields << " fields";
}

// Button 1 held from field press_from for 12 fields, longer than a movie's end takes, once set.
std::atomic<i64> press_from{-1};
void press_input() {
    game_runner_set_input([](i64 field) {
        FieldInput in;
        i64 first = press_from.load();
        if (first >= 0 && field >= first && field < first + 12) in.keys = {SDL_SCANCODE_RETURN};
        return in;
    });
}

i64 frames_seen() {
    std::vector<std::string> t = tokens_after_play();
    return std::count_if(t.begin(), t.end(), [](const std::string& s) { return s[0] == 'a'; });
}

// Whether the disc error notice came: its narration, clip 26 from the main data file.
bool notice_shown() {
    for (const PlayStart& p : game_runner_plays())
        if (p.file == "tivor0.rtr" && p.sector == static_cast<i32>(fixture::narration_sector("nl", 26))) return true;
    return false;
}

// ---- Cutscenes ------------------------------------------------------------------------------

fixture::GameData with_cutscene(i32 n, u32 frames) {
    fixture::GameData game = fixture::sample_game("nl");
    game.movies.push_back({n, {fixture::movie_record(static_cast<u32>(n) * 10, frames)}});
    return game;
}

// The frame on the screen: the seed of movie 7's frames whose colours the composed lines
// show, or -1.
i32 seed_on_screen() {
    static u32 frame[frame_width * frame_height];
    video_compose_frame(frame);
    auto rgb = [](i32 colour) { return g::movie_colour_words.get(colour) & 0xFFFFFF; };
    for (u32 seed = 70; seed < 74; seed++) {
        bool all = true;
        for (int y : {0, 100, 239})
            all = all && frame[y * frame_width + 200] == rgb(fixture::movie_frame_colour(seed, y));
        if (all) return static_cast<i32>(seed);
    }
    return -1;
}

// The four frames go through the ring on alternate tables (the first into lines_a1: the
// flip before the play showed lines_a0), and each is composed in its turn.
TEST(Cutscene, ItsFramesGoThroughTheRingOntoTheScreen) {
    static i32 result = -1;
    std::vector<i32> shown;
    run_action(
        with_cutscene(7, 4), [] { result = movie_play(7); }, 3000,
        [&] {
            i32 seed = seed_on_screen();
            if (seed >= 0 && (shown.empty() || shown.back() != seed)) shown.push_back(seed);
        });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(joined(tokens_after_play()), "a1.0 a0.1 a1.2 a0.0");
    EXPECT_EQ(shown, (std::vector<i32>{70, 71, 72, 73}));
    EXPECT_FALSE(notice_shown());
    EXPECT_FALSE(play_path_active(g::movie_file_path.get()));
}

struct CutsceneCase {
    const char* name;
    std::function<void(fixture::GameData&)> disc;
    bool click;
    i32 result;
    bool notice;
};

std::atomic<i32> read_after{-1};

class Cutscene : public testing::TestWithParam<CutsceneCase> {};

// A click stops the cutscene at once and is not seen again; a disc that fails, or a movie file
// that is not there, ends it with the notice.
TEST_P(Cutscene, EndsAsItsDiscAndThePlayerSay) {
    const CutsceneCase& c = GetParam();
    static i32 result = -1;
    fixture::GameData game = with_cutscene(7, 6);
    c.disc(game);
    press_input();
    run_action(
        game,
        [] {
            result = movie_play(7);
            read_after = pad_read_pointer();
        },
        3000,
        [&] {
            if (c.click && press_from < 0 && frames_seen() == 2) press_from = game_runner_fields();
        });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(notice_shown(), c.notice);
    EXPECT_EQ(read_after.load(), 0) << "the press is not seen after the cutscene";
    if (c.click) {
        EXPECT_EQ(frames_seen(), 2) << "it stops at the click";
        EXPECT_EQ(g::snd_volume_level.get(), 0);
    }
}

void no_change(fixture::GameData&) {}
void cut_image(fixture::GameData& game) {
    // The image ends inside the cutscene's second frame.
    i64 movie = fixture::file_first_sector(fixture::game_disc(game), game.movie_name);
    game.image_sectors = static_cast<u32>(movie) + fixture::still_sector(7) + 12;
}
void no_movie_file(fixture::GameData& game) { fixture::set_global_text(game, "movie_file_name", "missing.rtf"); }

INSTANTIATE_TEST_SUITE_P(Cases, Cutscene,
                         testing::Values(CutsceneCase{"played", no_change, false, 0, false},
                                         CutsceneCase{"skipped by a click", no_change, true, 1, false},
                                         CutsceneCase{"the image cut short", cut_image, false, 0, true},
                                         CutsceneCase{"no movie file", no_movie_file, false, 0, true}),
                         CaseName());

// Cutscene 25 in a room steps the light and applies it; in map mode, and any other cutscene,
// leave it.
TEST(Cutscene, TwentyFiveInARoomStepsTheLight) {
    struct Case {
        i32 n, room_mode;
        i32 timer, applied;
    };
    static const Case cases[] = {{25, 1, 99, 1}, {25, 0, 100, 0}, {1, 1, 100, 0}};
    static i32 timers[3], levels[3], applied[3];
    run_action(fixture::sample_game("nl"), [] {
        g::room_light_total.set(320);
        for (i32 k = 0; k < 3; k++) {
            g::room_mode.set(cases[k].room_mode);
            g::room_light_timer.set(100);
            g::room_light_level.set(0);
            i32 before = light_applied.load();
            movie_play(cases[k].n);
            timers[k] = g::room_light_timer.get();
            levels[k] = g::room_light_level.get();
            applied[k] = light_applied.load() - before;
        }
    });
    for (i32 k = 0; k < 3; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(timers[k], cases[k].timer);
        EXPECT_EQ(levels[k], cases[k].applied ? 63 : 0);
        EXPECT_EQ(applied[k], cases[k].applied);
    }
}

// ---- Stories --------------------------------------------------------------------------------

struct StoryCase {
    const char* name;
    i32 which;
    std::vector<u32> frames; // of each record; none: the sample game's story
    // The frames (counted from 0) after which pages 1, 2, ... show; the frame after which
    // the map takes over, or -1.
    std::vector<i32> page_after;
    i32 map_after;
};

std::vector<std::string> story_tokens(const StoryCase& c) {
    i32 total = 0;
    if (c.frames.empty())
        total = c.which == 0 ? 32 : 26;
    else
        for (u32 f : c.frames) total += static_cast<i32>(f);
    std::vector<std::string> t;
    i32 ring = 0;
    for (i32 f = 0; f < total; f++) {
        t.push_back((f % 2 == 0 ? "a1." : "a0.") + std::to_string(ring));
        ring = (ring + 1) % 3;
        for (size_t p = 0; p < c.page_after.size(); p++)
            if (c.page_after[p] == f) t.push_back("P" + std::to_string(p + 1));
        if (c.map_after == f) t.push_back("M");
    }
    // Plane B back to plain lines after the play, where the map did not take over.
    if (c.map_after < 0) t.push_back("M");
    return t;
}

class Story : public testing::TestWithParam<StoryCase> {};

// A record end, the next frame, the frame after it: the next page. No page beyond 14; in the
// opening the event after page 14 hands over to the map, once.
TEST_P(Story, TurnsItsPagesAtTheRecordEnds) {
    const StoryCase& c = GetParam();
    static i32 which;
    which = c.which;
    fixture::GameData game = fixture::sample_game("nl");
    if (!c.frames.empty()) {
        fixture::Movie story = {c.which == 0 ? 51 : 55, {}};
        for (size_t r = 0; r < c.frames.size(); r++)
            story.records.push_back(fixture::movie_record(static_cast<u32>(100 * r), c.frames[r]));
        std::erase_if(game.movies, [&](const fixture::Movie& m) { return m.number == story.number; });
        game.movies.push_back(story);
    }
    run_action(game, [] { movie_story_play(which); });
    EXPECT_EQ(joined(tokens_after_play()), joined(story_tokens(c)));
    EXPECT_EQ(g::map_shown.get(), c.which == 0 ? 1 : 0);
    EXPECT_EQ(g::idle_intro_end.get(), 0);
    EXPECT_FALSE(notice_shown());
    if (c.which == 0) {
        EXPECT_EQ(g::map_cursor_x.get(), 240);
        EXPECT_EQ(g::map_cursor_y.get(), 80);
        const i32 view[4] = {240, 80, 0, 0};
        for (i32 k = 0; k < 4; k++) EXPECT_EQ(g::map_saved_view.get(k), view[k]) << k;
        EXPECT_EQ(g::map_scroll_x.get(), 0);
        EXPECT_EQ(g::map_scroll_y.get(), 0);
    }
}

std::vector<i32> every_other(i32 first, i32 count) {
    std::vector<i32> v;
    for (i32 k = 0; k < count; k++) v.push_back(first + 2 * k);
    return v;
}

std::vector<i32> concat(std::vector<i32> a, const std::vector<i32>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Story,
    testing::Values(
        // 16 records of two frames: a page in each record after the first, page 14 in the
        // fifteenth, the map in the last.
        StoryCase{"the opening", 0, {}, every_other(3, 14), 31},
        StoryCase{"the ending", 1, {}, every_other(3, 12), -1},
        // Records of 3, 1, 0, 4, 2 and 5 frames, then ten of 2: a record end restarts the
        // count, frames beyond the second after it turn nothing.
        StoryCase{"records of other lengths",
                  0,
                  {3, 1, 0, 4, 2, 5, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
                  concat({5, 9, 11}, every_other(16, 10)),
                  -1}),
    CaseName());

// The French build leaves the map's cursor further right.
TEST(Story, TheMapCursorOfEachBuild) {
    const std::pair<const char*, i32> builds[] = {{"nl", 240}, {"de", 240}, {"fr", 256}};
    for (auto [build, x] : builds) EXPECT_EQ(game_places_of(build)->constants.story_map_cursor_x, x) << build;
}

// A click in the opening: the story-skipped flag, the map shown after the play, and the still
// area, which the opening's still overran into the terrain and frame banks, back as it was.
TEST(Story, ASkippedOpeningShowsTheMapAndPutsTheStillAreaBack) {
    static std::vector<u8> before;
    static bool kept;
    press_input();
    run_action(
        fixture::sample_game("nl"),
        [] {
            before = fixture::pattern(114688, 5);
            std::memcpy(res_ptr(res_still_picture), before.data(), before.size());
            movie_story_play(0);
            kept = std::memcmp(res_ptr(res_still_picture), before.data(), before.size()) == 0;
        },
        3000,
        [] {
            if (press_from < 0 && frames_seen() == 5) press_from = game_runner_fields();
        });
    EXPECT_EQ(g::idle_intro_end.get(), 1);
    EXPECT_EQ(frames_seen(), 5);
    EXPECT_EQ(joined(tokens_after_play()), "a1.0 a0.1 a1.2 a0.0 P1 a1.1 M");
    EXPECT_EQ(g::map_shown.get(), 1);
    EXPECT_EQ(g::map_cursor_x.get(), 240);
    EXPECT_TRUE(kept);
    EXPECT_FALSE(notice_shown());
    EXPECT_FALSE(play_path_active(g::movie_file_path.get()));
}

// A movie file that ends inside the opening's records: the play ends with records left, and
// the story with the notice instead of waiting for a click.
TEST(Story, AMovieFileEndingInsideTheStoryShowsTheNotice) {
    fixture::GameData game = fixture::sample_game("nl");
    game.movie_directory_bytes = (fixture::still_sector(51) + 40) * 2048;
    run_action(game, [] { movie_story_play(0); });
    EXPECT_TRUE(notice_shown());
    EXPECT_NE(read_file("tivor_port.log").find("story 0: the play ended with 14 records left\n"), std::string::npos);
    EXPECT_EQ(g::map_shown.get(), 1);
}

// ---- The intro ---------------------------------------------------------------------------------

// The parameters at the module's data offset; the player runs "bumper.rtf" at its own pace
// on the runner's clock, shown instead of the planes meanwhile.
TEST(Intro, ItsParametersAndItsPlayerOnTheRunnersClock) {
    static i32 result = -1;
    static i64 took_ns;
    static bool composed_the_picture;
    fixture::GameData game = fixture::sample_game("nl");
    game.bumper = fixture::bumper_movie();
    GameRunnerOptions options;
    options.game = game;
    options.body = [] {
        os_set_intercept(main_signal_intercept);
        screen_open_and_create();
        i64 start = game_runner_virtual_ns();
        result = movie_bumper_run();
        took_ns = game_runner_virtual_ns() - start;
        action_done = true;
        for (;;) main_wait_field();
    };
    game_runner_start(options);
    ASSERT_EQ(game_runner_run(200,
                              [] {
                                  if (bumper_playing.load() && bumper_fade.load() == 63) {
                                      static u32 frame[frame_width * frame_height];
                                      video_compose_frame(frame);
                                      composed_the_picture = composed_the_picture ||
                                                             frame[1000] == fixture::bumper_colour(
                                                                                fixture::bumper_frame_colour);
                                  }
                                  return action_done.load();
                              })
                  .end,
              RunEnd::condition);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(composed_the_picture);
    // Three sectors at 75 a second, 60 waits of 16 ms for a button after a pointer read of 1 ms
    // each, 16 fade steps of 16 ms.
    EXPECT_NEAR(took_ns / 1e6, 2 * 1000 / 75.0 + 60 * (1 + 16) + 16 * 16, 5);

    DataModuleRecord* module = bumper_player_module();
    BumperParams p;
    std::memcpy(&p, reinterpret_cast<u8*>(module) + data_module_data_offset, sizeof p);
    EXPECT_EQ(p.field_table_a, res(res_field_table_a));
    EXPECT_EQ(p.field_table_b, res(res_field_table_b));
    EXPECT_EQ(p.lines_a, res(res_lines_a0));
    EXPECT_EQ(p.lines_b, res(res_lines_b0));
    EXPECT_EQ(p.lines, 480);
    EXPECT_EQ(p.tall_display, 0);
    EXPECT_EQ(p.play_block, g::play_block.get());
    EXPECT_EQ(p.zero, 0);
    EXPECT_EQ(p.plane_a, static_cast<u32>(res(res_picture_a0)));
    EXPECT_EQ(p.plane_b, static_cast<u32>(res(res_background_picture)));
    EXPECT_STREQ(p.video_device, "/video");
}

} // namespace
