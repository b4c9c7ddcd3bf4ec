// Frame pacing driven by made-up counter readings, the tick's commands, and the real program
// running its loop until it is told to quit.
#include "runtime/input/controls.h"
#include "runtime/input/settings.h"
#include "runtime/input/settings_menu.h"
#include "runtime/system/main_loop.h"
#include "runtime/system/run_state.h"
#include "runtime/video/present.h"
#include "tests/test_support.h"
#include "tools/disc_builder.h"

#include <gtest/gtest.h>

namespace {

constexpr i64 frequency = 1'000'000'000; // the counter in nanoseconds
constexpr i64 ms = frequency / 1000;

// One displayed frame as the loop sees it.
struct Frame {
    bool vsync;
    float display_hz;
    i64 present_length; // how long the present takes
};

struct Display {
    FramePacing pacing;
    i64 now = 0;
    std::vector<FrameTicks> frames;

    Display() { pacing_start(&pacing, frequency, now); }

    // A pass of the loop: the ticks, the present, then either the display's next refresh
    // (a present that waits for it) or the pacing's own wait.
    FrameTicks pass(const Frame& f) {
        FrameTicks ticks = pacing_ticks_due(&pacing, now, f.vsync, f.display_hz);
        frames.push_back(ticks);
        i64 t0 = now + ms / 10, t1 = t0 + f.present_length;
        u64 wait = pacing_after_present(&pacing, ticks, t0, t1, f.vsync);
        if (ticks.by_vsync) {
            EXPECT_EQ(wait, 0u);
        }
        bool waits_for_display = f.vsync && f.present_length >= ms / 2;
        now = waits_for_display ? now + static_cast<i64>(frequency / f.display_hz) : t1 + static_cast<i64>(wait);
        return ticks;
    }
    void passes(int count, const Frame& f) {
        for (int i = 0; i < count; i++) pass(f);
    }
};

TEST(FramePacing, TickLengthIsTheIntegerShareOfTheCounter) {
    FramePacing pacing;
    pacing_start(&pacing, 10'000'000, 5);
    EXPECT_EQ(pacing.tick_length, 166'833); // 10 MHz * 1001 / 60000, truncated
    EXPECT_EQ(pacing.next_tick_time, 5);
    EXPECT_EQ(pacing.timing_refresh_hz, -1);
}

struct SteadyCase {
    const char* name;
    Frame frame;
    bool by_vsync;
    double mean_ticks; // per frame, over 20000 frames
    i32 most_ticks;
    int tickless_frames_low, tickless_frames_high;
};

TEST(FramePacing, SteadyRates) {
    const SteadyCase cases[] = {
        // 59.94 / 60: a frame without a tick about once in 1000.
        {"60 Hz vsync", {true, 60, 2 * ms}, true, 0.999, 1, 19, 21},
        {"144 Hz vsync", {true, 144, 2 * ms}, true, 0.41625, 1, 11600, 11700},
        {"59.94 Hz vsync", {true, 59.94f, 2 * ms}, true, 1.0, 1, 0, 0},
        {"no vsync", {false, 60, 0}, false, 1.0, 1, 0, 0},
        // The present waits for each 66.7 ms refresh: four ticks a frame, the most the clock gives.
        {"vsync at 15 Hz is paced by the clock", {true, 15, 2 * ms}, false, 4.0, 4, 0, 0},
    };
    for (const SteadyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Display run;
        run.passes(20000, c.frame);
        long total = 0;
        int tickless = 0, most = 0, mode_lines = 0;
        for (const FrameTicks& f : run.frames) {
            EXPECT_EQ(f.by_vsync, c.by_vsync);
            total += f.ticks;
            tickless += f.ticks == 0;
            most = std::max(most, f.ticks);
            mode_lines += f.mode_changed;
        }
        EXPECT_NEAR(static_cast<double>(total) / run.frames.size(), c.mean_ticks, 0.001);
        EXPECT_EQ(most, c.most_ticks);
        EXPECT_GE(tickless, c.tickless_frames_low);
        EXPECT_LE(tickless, c.tickless_frames_high);
        // The first frame always tells its mode, and a steady display never again.
        EXPECT_TRUE(run.frames[0].mode_changed);
        EXPECT_EQ(mode_lines, 1);
        EXPECT_EQ(run.pacing.timing_refresh_hz, c.by_vsync ? c.frame.display_hz : (c.frame.vsync ? 15.0f : 0.0f));
    }
}

TEST(FramePacing, ThreeFastPresentsSwitchToTheClockAndASlowOneBack) {
    Display run;
    const Frame fast = {true, 60, ms / 10}, slow = {true, 60, 2 * ms};
    for (int i = 0; i < 3; i++) EXPECT_TRUE(run.pass(fast).by_vsync);
    FrameTicks clock = run.pass(fast);
    EXPECT_FALSE(clock.by_vsync);
    EXPECT_TRUE(clock.mode_changed);
    EXPECT_EQ(run.pacing.timing_refresh_hz, 0);
    run.passes(10, fast);
    for (size_t i = 4; i < run.frames.size(); i++) EXPECT_FALSE(run.frames[i].by_vsync);

    // A present that waits for the display while pacing by the clock: vsync again.
    EXPECT_FALSE(run.pass(slow).by_vsync);
    FrameTicks back = run.pass(slow);
    EXPECT_TRUE(back.by_vsync);
    EXPECT_TRUE(back.mode_changed);
    EXPECT_EQ(run.pacing.timing_refresh_hz, 60);
}

TEST(FramePacing, AStallUnderTheClockGivesFourTicksThenNormalPacing) {
    Display run;
    const Frame frame = {false, 0, ms};
    run.passes(100, frame);
    run.now += frequency; // the process stood still for a second
    i64 after_stall = run.now;
    EXPECT_EQ(run.pass(frame).ticks, 4);
    EXPECT_EQ(run.pacing.next_tick_time, after_stall) << "the backlog is dropped";
    for (int i = 0; i < 50; i++) EXPECT_EQ(run.pass(frame).ticks, 1);
}

TEST(FramePacing, VsyncDriftIsCorrected) {
    Display run;
    const Frame frame = {true, 60, 2 * ms};
    run.passes(100, frame);
    // Frames late by more than 8 ticks: one tick more, and the clock starts over from now.
    run.now += 200 * ms;
    FrameTicks late = run.pass(frame);
    EXPECT_EQ(late.ticks, 2);
    run.passes(100, frame);
    for (size_t i = 101; i < run.frames.size(); i++) EXPECT_LE(run.frames[i].ticks, 1);
    // The display running ahead of the clock: ticks are held back until it is within 2.
    Display ahead;
    ahead.passes(10, {true, 60, 2 * ms});
    ahead.pacing.next_tick_time += 5 * ahead.pacing.tick_length;
    EXPECT_EQ(ahead.pass({true, 60, 2 * ms}).ticks, 0);
}

TEST(MainLoopTick, SlotKeysWrapWithin1To9AndUpWins) {
    struct SlotCase {
        i32 slot;
        bool down, up;
        i32 after;
    };
    for (SlotCase c : {SlotCase{9, false, true, 1}, SlotCase{1, true, false, 9}, SlotCase{5, true, true, 6},
                       SlotCase{4, true, false, 3}, SlotCase{4, false, false, 4}}) {
        settings.quick_save_slot = c.slot;
        TickActions actions = {};
        actions.slot_down = c.down;
        actions.slot_up = c.up;
        main_loop_tick(actions);
        EXPECT_EQ(settings.quick_save_slot, c.after) << "slot " << c.slot << " down " << c.down << " up " << c.up;
        if (c.down || c.up) {
            EXPECT_NE(read_file("tivor_port.ini").find("quick_save_slot = " + std::to_string(c.after) + "\n"),
                      std::string::npos);
        }
    }
}

TEST(MainLoopTick, PauseStopsTheGameAndFastForward) {
    TickActions fast_forward = {};
    fast_forward.fast_forward = true;
    main_loop_tick(fast_forward);
    EXPECT_EQ(game_stopped.load(), 0);
    EXPECT_EQ(fast_forward_on.load(), 1);
    EXPECT_STREQ(main_loop_overlay_text(), ">> Fast-forward");

    TickActions pause = fast_forward;
    pause.pause = true;
    main_loop_tick(pause);
    EXPECT_EQ(game_stopped.load(), 1);
    EXPECT_EQ(fast_forward_on.load(), 0);
    EXPECT_STREQ(main_loop_overlay_text(), "Paused");
    main_loop_tick(fast_forward);
    EXPECT_EQ(game_stopped.load(), 1) << "pause holds until pressed again";

    main_loop_tick(pause);
    EXPECT_EQ(game_stopped.load(), 0);
    main_loop_tick({});
    EXPECT_EQ(fast_forward_on.load(), 0);
    EXPECT_EQ(main_loop_overlay_text(), nullptr);
}

TEST(MainLoopTick, TheOpenMenuStopsTheGameAndTakesNoPauseOrSlotKeys) {
    settings = default_settings;
    TickActions menu = {};
    menu.menu = true;
    main_loop_tick(menu);
    ASSERT_EQ(settings_menu_open, 1);
    EXPECT_EQ(game_stopped.load(), 1);

    TickActions keys = {};
    keys.pause = keys.slot_up = true;
    main_loop_tick(keys);
    EXPECT_EQ(settings.quick_save_slot, 1);
    settings_menu_toggle();
    main_loop_tick({});
    EXPECT_EQ(game_stopped.load(), 0) << "pause was ignored while the menu was open";
}

TEST(MainLoopTick, SlotKeysShowTheSlotForTwoSeconds) {
    settings.quick_save_slot = 4;
    TickActions keys = {};
    keys.slot_up = true;
    main_loop_tick(keys);
    const char* shown = present_overlay_line(nullptr, SDL_GetTicks());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(std::string(shown).rfind("Slot 5, ", 0), 0u) << shown;
}

TEST(MainLoopTick, QuickSaveKeysUseTheSlotAndWaitForTheMenuToClose) {
    settings = default_settings;
    settings.quick_save_slot = 6;
    auto shown = [] {
        const char* line = present_overlay_line(nullptr, SDL_GetTicks());
        return std::string(line ? line : "");
    };
    TickActions save = {}, load = {}, both = {};
    save.quick_save = true;
    load.quick_load = true;
    both.quick_save = both.quick_load = true;
    main_loop_tick(save);
    EXPECT_EQ(shown(), "Can't save right now") << "no game thread here";
    main_loop_tick(load);
    EXPECT_EQ(shown(), "Slot 6 is empty");
    present_show_message("%s", "");
    settings_menu_toggle();
    main_loop_tick(both);
    EXPECT_EQ(shown(), "");
    settings_menu_toggle();
    main_loop_tick(both);
    EXPECT_EQ(shown(), "Slot 6 is empty") << "the save first, then the load";
}

TEST(MainLoop, ProgramRunsUntilClosedThenWritesTheSettingsAndExitsWithZero) {
    ASSERT_TRUE(fixture::write_image(fixture::game_disc("nl"), "game.bin"));
    // Closed (SIGTERM, as closing the window does) once the loop has logged its pacing.
    ProgramRun run = run_program(program_dir() + "/tivor_nl", {"game.bin"}, {}, "timing: by the clock\n");
    EXPECT_EQ(run.exit_code, 0) << run.log;
    EXPECT_NE(run.log.find("timing: by the clock\n"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("crash"), std::string::npos) << run.log;
    EXPECT_NE(read_file("tivor_port.ini").find("quick_save_slot = 1\n"), std::string::npos);
}

} // namespace
