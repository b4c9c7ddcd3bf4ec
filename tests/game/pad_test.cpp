// The game's pointer input: the direction codes and their thresholds, the recentring boxes
// at their edges, the facing latch over sequences of ticks, the demo sources and the cursor
// set-up on the game's own thread-free calls; the waits for a release or a press and the
// demo's reading through the game runner, where time passes at each pointer read.
#include "game/main.h"
#include "game/main_loop.h"
#include "game/main_memory.h"
#include "game/pad.h"
#include "game/places.h"
#include "game/screen.h"
#include "runtime/input/controls.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/log.h"
#include "runtime/system/os_services.h"
#include "runtime/system/run_state.h"
#include "runtime/system/signals.h"
#include "runtime/video/video_tables.h"
#include "tests/game/game_runner.h"
#include "tests/test_support.h"

#include <atomic>
#include <gtest/gtest.h>

void main_game() { game_runner_body(); }

// The music's restarts, counted in place of the engine's (which would start the track).
std::atomic<i32> music_restarts;
extern "C" void __wrap__Z17snd_music_restartv() {
    music_restarts++;
    g::play_done.set(0);
}

namespace {

// ---- On the test's thread ------------------------------------------------------------------

class Pad : public testing::Test {
protected:
    void SetUp() override {
        log_open();
        game_memory_create();
        game_places_bind();
        game_sleep_step = [] {};
        g::pad_last_x.set(192);
        g::pad_last_y.set(120);
    }
    static void point_at(i32 x, i32 y) {
        pointer_position.x = x;
        pointer_position.y = y;
    }
    InputRecord input = {};
};

struct DirectionCase {
    const char* name;
    i32 dx, dy; // frame pixels
    i32 code;
};

class Directions : public Pad, public testing::WithParamInterface<DirectionCase> {};

TEST_P(Directions, FromTheMoveSinceTheLastTick) {
    const DirectionCase& c = GetParam();
    point_at(2 * (192 + c.dx), 2 * (120 + c.dy));
    pad_read_direction(&input);
    EXPECT_EQ(input.direction, c.code);
    EXPECT_EQ(g::pad_x.get(), 192 + c.dx);
    EXPECT_EQ(g::pad_last_y.get(), 120 + c.dy);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, Directions,
    testing::Values(DirectionCase{"right and down 3", 4, 3, 3}, DirectionCase{"right and down 2", 4, 2, 2},
                    DirectionCase{"right and up 2", 4, -2, 1}, DirectionCase{"down 1", 0, 1, 4},
                    DirectionCase{"left 1", -1, 0, 6}, DirectionCase{"up 1", 0, -1, 8},
                    DirectionCase{"no move", 0, 0, 0}, DirectionCase{"right 1, down 3", 1, 3, 3},
                    DirectionCase{"right 1, down 2", 1, 2, 2}, DirectionCase{"right 1, up 1", 1, -1, 2},
                    DirectionCase{"right 1, up 2", 1, -2, 1}, DirectionCase{"left 1, down 3", -1, 3, 5},
                    DirectionCase{"left 1, down 2", -1, 2, 6}, DirectionCase{"left 1, up 1", -1, -1, 6},
                    DirectionCase{"left 1, up 2", -1, -2, 7}, DirectionCase{"down 30", 0, 30, 4}),
    CaseName());

TEST_F(Pad, AReadHalvesThePositionAndKeepsTwoButtons) {
    point_at(2 * 192 + 1, 2 * 120 - 1);
    pointer_position.buttons = 7;
    pad_read_direction(&input);
    EXPECT_EQ(input.direction, 8) << "239 halves to 119";
    EXPECT_EQ(g::pad_x.get(), 192);
    EXPECT_EQ(res(res_pad_buttons), 3);
}

struct BoxCase {
    const char* name;
    i32 x, y;
    bool recentred;
};

class RecentringWhileReading : public Pad, public testing::WithParamInterface<BoxCase> {};

// The box of a tick's read, in frame pixels; the tick keeps the direction measured before.
TEST_P(RecentringWhileReading, AtTheBoxsEdges) {
    const BoxCase& c = GetParam();
    point_at(2 * c.x, 2 * c.y);
    pad_read_direction(&input);
    EXPECT_NE(input.direction, 0);
    i32 x = c.recentred ? 192 : c.x, y = c.recentred ? 120 : c.y;
    EXPECT_EQ(g::pad_x.get(), x);
    EXPECT_EQ(g::pad_y.get(), y);
    EXPECT_EQ(g::pad_last_x.get(), x);
    EXPECT_EQ(g::pad_last_y.get(), y);
    EXPECT_EQ(pointer_position.x.load(), c.recentred ? 384 : 2 * c.x);
    EXPECT_EQ(pointer_position.y.load(), c.recentred ? 240 : 2 * c.y);
}

INSTANTIATE_TEST_SUITE_P(Edges, RecentringWhileReading,
                         testing::Values(BoxCase{"left inside", 20, 120, false}, BoxCase{"left out", 19, 120, true},
                                         BoxCase{"right inside", 364, 120, false},
                                         BoxCase{"right out", 365, 120, true}, BoxCase{"top inside", 192, 20, false},
                                         BoxCase{"top out", 192, 19, true}, BoxCase{"bottom inside", 192, 220, false},
                                         BoxCase{"bottom out", 192, 221, true}),
                         CaseName());

class Recentring : public Pad, public testing::WithParamInterface<BoxCase> {};

// The box of a recentring, in the pointer's own units.
TEST_P(Recentring, AtTheBoxsEdges) {
    const BoxCase& c = GetParam();
    point_at(c.x, c.y);
    g::hero_input.set({5, 8, 1, 2});
    pad_recentre();
    i32 x = c.recentred ? 192 : c.x >> 1, y = c.recentred ? 120 : c.y >> 1;
    EXPECT_EQ(g::pad_x.get(), x);
    EXPECT_EQ(g::pad_y.get(), y);
    EXPECT_EQ(g::pad_last_x.get(), x);
    EXPECT_EQ(g::pad_last_y.get(), y);
    EXPECT_EQ(pointer_position.x.load(), c.recentred ? 384 : c.x);
    InputRecord hero = g::hero_input.get();
    EXPECT_EQ(hero.direction, 0);
    EXPECT_EQ(hero.held, 8);
    EXPECT_EQ(hero.latched, 1);
}

INSTANTIATE_TEST_SUITE_P(Edges, Recentring,
                         testing::Values(BoxCase{"left inside", 40, 240, false}, BoxCase{"left out", 39, 240, true},
                                         BoxCase{"right inside", 729, 240, false},
                                         BoxCase{"right out", 730, 240, true}, BoxCase{"top inside", 384, 40, false},
                                         BoxCase{"top out", 384, 39, true}, BoxCase{"bottom inside", 384, 441, false},
                                         BoxCase{"bottom out", 384, 442, true}),
                         CaseName());

TEST_F(Pad, AfterARecentringTheNextTickMeasuresFromTheMiddle) {
    point_at(730, 240);
    pad_read_direction(&input);
    EXPECT_EQ(input.direction, 2);
    EXPECT_EQ(pointer_position.x.load(), 384);
    point_at(384 - 4, 240);
    pad_read_direction(&input);
    EXPECT_EQ(input.direction, 6);
    EXPECT_EQ(g::pad_x.get(), 190);
}

struct LatchCase {
    const char* name;
    InputRecord start;
    std::vector<i32> directions; // one a tick
    i32 held, latched, idle_count;
};

class Latch : public testing::TestWithParam<LatchCase> {};

TEST_P(Latch, OverTicks) {
    const LatchCase& c = GetParam();
    InputRecord r = c.start;
    for (i32 d : c.directions) {
        r.direction = d;
        pad_direction_latch(&r);
    }
    EXPECT_EQ(r.held, c.held);
    EXPECT_EQ(r.latched, c.latched);
    EXPECT_EQ(r.idle_count, c.idle_count);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, Latch,
    testing::Values(LatchCase{"three still ticks", {}, {0, 0, 0}, 0, 0, 3},
                    LatchCase{"four still ticks hold 8", {}, {0, 0, 0, 0}, 8, 0, 0},
                    LatchCase{"then left latches 7", {}, {0, 0, 0, 0, 6}, 7, 7, 0},
                    LatchCase{"then down-left latches 7", {}, {0, 0, 0, 0, 5}, 7, 7, 0},
                    LatchCase{"then right latches 1", {}, {0, 0, 0, 0, 2}, 1, 1, 0},
                    LatchCase{"then up-right latches 1", {}, {0, 0, 0, 0, 1}, 1, 1, 0},
                    LatchCase{"then down and up latch nothing", {}, {0, 0, 0, 0, 4, 8}, 8, 0, 0},
                    LatchCase{"latched 7, right does not latch", {0, 0, 7, 0}, {0, 0, 0, 0, 2}, 8, 7, 0},
                    LatchCase{"latched 1, left does not latch", {0, 0, 1, 0}, {0, 0, 0, 0, 6}, 8, 1, 0},
                    LatchCase{"latched 7, left again", {0, 8, 7, 0}, {6}, 7, 7, 0},
                    LatchCase{"moves do not reset the count", {}, {0, 0, 5, 0, 0}, 8, 0, 0},
                    LatchCase{"without held 8 nothing latches", {}, {0, 6, 2}, 0, 0, 1}),
    CaseName());

// The scripts give the input: a tick of direction 3 from the rooms' script (after its start
// marker), one of direction 6 with button 1 from the idle script.
TEST_F(Pad, TheDemosTakeNoPointerReading) {
    point_at(2 * 300, 2 * 200);
    g::demo_script.set(2, 3);
    g::demo_script_pos.set(1);
    g::idle_script.set(0, 0x26);
    g::attract_mode.set(1);
    input.direction = 5;
    pad_read_direction(&input);
    EXPECT_EQ(input.direction, 3);
    EXPECT_EQ(g::demo_script_pos.get(), 3);
    g::attract_mode.set(0);
    g::idle_intro_mode.set(1);
    pad_read_direction(&input);
    EXPECT_EQ(input.direction, 6);
    EXPECT_EQ(res(res_pad_buttons), 1);
    EXPECT_EQ(g::idle_script_pos.get(), 1);
    EXPECT_EQ(g::pad_x.get(), 0);
    EXPECT_EQ(g::pad_last_x.get(), 192);
}

TEST_F(Pad, ThePointerSetUp) {
    fixture::GameData game;
    fixture::set_display_globals(game);
    game_globals_fill(game.globals);
    cursor_state.shown = 1;
    cursor_state.x = 50;
    point_at(100, 100);
    pad_pointer_setup();
    std::vector<u16> rows = fixture::cursor_rows();
    for (int r = 0; r < 16; r++) EXPECT_EQ(cursor_state.pattern[r].load(), rows[r]) << r;
    EXPECT_EQ(static_cast<u32>(cursor_state.colour.load()), 0x80008080u);
    EXPECT_EQ(cursor_state.hotspot_x.load(), 0);
    EXPECT_EQ(cursor_state.x.load(), 0);
    EXPECT_EQ(cursor_state.shown.load(), 0);
    EXPECT_EQ(pointer_position.x.load(), 0);
    EXPECT_EQ(pointer_position.y.load(), 0);
}

// The pattern has no known place in the game's data: as zeros it shows no cursor.
TEST_F(Pad, AZeroCursorPatternGivesNoPixels) {
    cursor_state.pattern[3] = 0xFFFF;
    pad_pointer_setup();
    for (int r = 0; r < 16; r++) EXPECT_EQ(cursor_state.pattern[r].load(), 0) << r;
}

// ---- Through the game runner -------------------------------------------------------------

void game_start() {
    os_set_intercept(main_signal_intercept);
    screen_open_and_create();
    screen_setup_chains();
}

void start(void (*body)()) {
    GameRunnerOptions options;
    options.body = body;
    options.before_start = [] { fast_forward_on = 1; };
    game_runner_start(options);
}

// Button 1 (Return) held in fields first..last.
void hold_button(i64 first, i64 last) {
    game_runner_set_input([first, last](i64 field) {
        FieldInput in;
        if (field >= first && field <= last) in.keys = {SDL_SCANCODE_RETURN};
        return in;
    });
}

std::atomic<i64> done_at{-1};
std::atomic<i32> result{-1};
std::atomic<bool> in_demo;

void wait_release_body() {
    game_start();
    g::attract_mode.set(in_demo);
    main_wait_field();
    g::play_done.set(1);
    result = pad_wait_release();
    done_at = game_runner_fields();
    for (;;) os_sleep_tick();
}

class WaitRelease : public testing::TestWithParam<bool> {};

// Held for fields 0..9: the wait ends once the tick of field 10 let go of the button, the
// music that had ended restarted once (outside the demo).
TEST_P(WaitRelease, WhileAButtonIsHeld) {
    in_demo = GetParam();
    hold_button(0, 9);
    start(wait_release_body);
    game_runner_run(30);
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(done_at.load(), 11);
    EXPECT_EQ(music_restarts.load(), in_demo ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Music, WaitRelease, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "InTheDemo" : "Outside"; });

std::atomic<i32> press_frames;
std::atomic<i64> started_at{-1};
std::atomic<i64> steps_taken{-1};

void wait_press_body() {
    game_start();
    main_wait_field();
    started_at = game_runner_fields();
    i64 before = game_runner_virtual_ns();
    result = pad_wait_press_frames(press_frames);
    steps_taken = (game_runner_virtual_ns() - before) / 1'000'000;
    done_at = game_runner_fields();
    for (;;) os_sleep_tick();
}

struct PressCase {
    const char* name;
    i32 n;
    i64 first, last; // the fields the button is held in, or -1
    i32 result;
    i64 fields; // from the start to the end of the wait
};

// The wait begins after the tick of field 0; a button held in fields 5..7 is pressed at the
// read after field 5 and let go at the read after field 8.

class WaitPress : public testing::TestWithParam<PressCase> {};

TEST_P(WaitPress, ForUpToNFields) {
    const PressCase& c = GetParam();
    press_frames = c.n;
    hold_button(c.first, c.last);
    start(wait_press_body);
    game_runner_run(60);
    EXPECT_EQ(result.load(), c.result);
    EXPECT_EQ(done_at.load() - started_at.load(), c.fields);
    if (c.n == 0) {
        EXPECT_EQ(steps_taken.load(), 0) << "no wait at all";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WaitPress,
                         testing::Values(PressCase{"no fields", 0, -1, -1, 0, 0},
                                         PressCase{"a click within them", 20, 5, 7, 1, 8},
                                         PressCase{"none", 20, -1, -1, 0, 20}),
                         CaseName());

std::atomic<i32> reads;

// In the demo the pointer moves (right held) but the readings stay.
TEST(PadInTheDemo, TheReadingsStayWhileThePointerMoves) {
    game_runner_set_input([](i64) {
        FieldInput in;
        in.keys = {SDL_SCANCODE_RIGHT};
        return in;
    });
    start([] {
        game_start();
        g::attract_mode.set(1);
        g::demo_script_pos.set(1);
        g::pad_x.set(100);
        g::pad_last_x.set(100);
        for (;;) {
            main_wait_field();
            pad_read_direction(reinterpret_cast<InputRecord*>(g::hero_input.bytes()));
            reads++;
        }
    });
    game_runner_run(20);
    EXPECT_GE(reads.load(), 18);
    EXPECT_GT(g::demo_script_pos.get(), 1) << "the script gave the input";
    EXPECT_EQ(g::pad_x.get(), 100);
    EXPECT_EQ(g::pad_last_x.get(), 100);
    EXPECT_GT(pointer_position.x.load(), 384 + 6 * 15);
}

} // namespace
