// The runner itself, driving small game bodies: the field wait's pace, the 16 Hz alarm, the
// input script, quick saves of the port area, and a game that never sleeps.
#include "game/main.h"
#include "game/main_loop.h"
#include "game/places.h"
#include "game/screen.h"
#include "runtime/audio/sound_map.h"
#include "runtime/input/controls.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/os_services.h"
#include "runtime/system/run_state.h"
#include "runtime/system/signals.h"
#include "tests/game/game_runner.h"

#include <atomic>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

void main_game() { game_runner_body(); }

namespace {

std::atomic<i32> waits;

// What every body does first: the game's own signal routine and its display.
void game_start() {
    os_set_intercept(main_signal_intercept);
    screen_open_and_create();
    screen_setup_chains();
}

void count_fields() {
    game_start();
    for (;;) {
        main_wait_field();
        waits++;
    }
}

void start(void (*body)(), i32 patience_ms = 10000) {
    GameRunnerOptions options;
    options.body = body;
    options.patience_ms = patience_ms;
    // The display's set-up runs in fast-forward, so that its weight pauses take no time: the
    // first field wait begins before the first tick.
    options.before_start = [] { fast_forward_on = 1; };
    game_runner_start(options);
}

TEST(GameRunner, AFieldWaitTakesOneTick) {
    start(count_fields);
    EXPECT_EQ(game_runner_run(100).end, RunEnd::field_limit);
    EXPECT_EQ(waits.load(), 100);
    // Each field is 1001/60 ms of virtual time, in whole sleep steps.
    EXPECT_GE(game_runner_virtual_ns(), 100 * 1'001'000'000ll / 60);
    EXPECT_LT(game_runner_virtual_ns(), 100 * 1'001'000'000ll / 60 + 1'000'000);
}

TEST(GameRunner, FourFieldWaitsATickInFastForward) {
    start(count_fields);
    game_runner_set_fast_forward(true);
    game_runner_run(100);
    EXPECT_EQ(waits.load(), 400);
}

TEST(GameRunner, TheGamesAlarmTicksSixteenTimesASecond) {
    start([] {
        game_start();
        alarm_start_cycle(505, 0x80000010);
        for (;;) os_sleep_tick();
    });
    game_runner_run(1000);
    // 1000 ticks of 16.683 ms are 266.9 periods of 62.5 ms.
    EXPECT_GE(g::tick_count.get(), 266);
    EXPECT_LE(g::tick_count.get(), 267);
}

std::atomic<i32> buttons_seen[20];

TEST(GameRunner, TheInputScriptReachesThePointer) {
    start([] {
        game_start();
        for (i32 field = 0;; field++) {
            main_wait_field();
            i32 buttons = 0;
            pointer_read(0, &buttons, nullptr, nullptr);
            if (field < 20) buttons_seen[field] = buttons;
        }
    });
    game_runner_set_input([](i64 field) {
        FieldInput in;
        if (field >= 5 && field < 8) in.keys = {SDL_SCANCODE_RETURN};
        return in;
    });
    game_runner_set_compose(true);
    game_runner_run(12);
    // The wait of field n ends at the tick of field n, which applied that field's input.
    for (i32 n = 0; n < 11; n++) EXPECT_EQ(buttons_seen[n].load(), n >= 5 && n < 8 ? 1 : 0) << n;
    EXPECT_EQ(game_runner_frame_checksums().size(), 12u);
}

std::atomic<i64> sound_signal_field{-1};

// The memory sink plays at the stream's rate: a sound map of 2016 stereo frames at 18900 Hz
// signals when 40 ms are left, in the tick after 66.7 ms.
TEST(GameRunner, TheSoundSignalKeepsItsPace) {
    start([] {
        os_set_intercept([](i32 sig) {
            if (sig == 307 && sound_signal_field < 0) sound_signal_field = game_runner_fields();
        });
        i32 slot = sound_map_create(0, 5, 18, nullptr);
        SoundMapPlayStatus status = {0, 307};
        sound_map_play(0, slot, &status);
        for (;;) os_sleep_tick();
    });
    game_runner_run(10);
    EXPECT_EQ(sound_signal_field.load(), 4);
}

TEST(GameRunner, APortGlobalSurvivesAQuickSaveAndLoad) {
    start([] {
        game_start();
        for (;;) os_sleep_tick();
    });
    game_runner_run(3);
    g::room_mode.set(5);
    g::progress_flags.set(31, 0xA5);
    game_runner_quick_save(1);
    g::room_mode.set(9);
    g::progress_flags.set(31, 0);
    game_runner_run(3);
    game_runner_quick_load(1);
    EXPECT_EQ(g::room_mode.get(), 5);
    EXPECT_EQ(g::progress_flags.get(31), 0xA5);
    EXPECT_EQ(game_runner_run(3).end, RunEnd::field_limit);
}

TEST(GameRunner, AGameThatNeverSleepsFailsNamingTheTime) {
    start(
        [] {
            game_start();
            for (i32 i = 0; i < 40; i++) os_sleep_tick();
            for (std::atomic<u64> spin = 0;; spin++) {
            }
        },
        300);
    EXPECT_NONFATAL_FAILURE(game_runner_run(10), "ms after 40 ms of virtual time");
}

} // namespace
