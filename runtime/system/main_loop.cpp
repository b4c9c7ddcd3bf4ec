/*
 * Turns counter readings into a number of ticks for each pass, and each tick into commands plus
 * clock work. FramePacing carries the schedule from pass to pass: pacing_ticks_due moves it on
 * before the ticks run, and pacing_after_present derives the wait from it, so they must be called
 * in that order with the same FrameTicks. The pause flag, the window's focus and the settings menu
 * together decide whether the game is stopped. While it is, ticks still read commands but skip the
 * clock work.
 */
#include "runtime/system/main_loop.h"

#include "runtime/additions/quicksave.h"
#include "runtime/audio/audio_device.h"
#include "runtime/audio/sound_map.h"
#include "runtime/disc/play.h"
#include "runtime/input/controls.h"
#include "runtime/input/settings.h"
#include "runtime/input/settings_menu.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/log.h"
#include "runtime/system/os_services.h"
#include "runtime/system/run_state.h"
#include "runtime/system/signals.h"
#include "runtime/video/present.h"
#include "runtime/video/video_compose.h"
#include "runtime/video/video_tables.h"

#include <SDL3/SDL.h>
#include <cstdio>

namespace {

// Ticks per second, 60000/1001, the inverse of the tick length.
constexpr double display_field_rate = 59.94005994005994;
constexpr i32 most_ticks_by_clock = 4;
constexpr i32 fast_forward_repeats = 4;

bool paused;
bool window_focused = true;
bool was_stopped;
u32 frame_pixels[frame_width * frame_height];

void drain_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_EVENT_QUIT) {
            settings_save();
            runtime_exit(0);
        }
        // Focus is recorded before the menu or the presenter can consume the event, so neither can
        // hide a change from the stopped state.
        if (event.type == SDL_EVENT_WINDOW_FOCUS_LOST) window_focused = false;
        if (event.type == SDL_EVENT_WINDOW_FOCUS_GAINED) window_focused = true;
        if (settings_menu_capture_event(event)) continue;
        if (present_handle_event(&event)) continue;
        controls_handle_event(event);
    }
}

TickActions read_tick_actions() {
    TickActions actions = {};
    actions.menu = controls_action_pressed(action_menu);
    actions.pause = controls_action_pressed(action_pause);
    actions.quick_save = controls_action_pressed(action_quick_save);
    actions.quick_load = controls_action_pressed(action_quick_load);
    actions.slot_down = controls_action_pressed(action_slot_down);
    actions.slot_up = controls_action_pressed(action_slot_up);
    actions.screenshot = controls_action_pressed(action_screenshot);
    actions.fast_forward = controls_action_held(action_fast_forward);
    return actions;
}

} // namespace

void main_loop_clock_work() {
    play_pump();
    // One tick's length in seconds, passed on every repeat, so in fast-forward the alarms run four
    // times as fast.
    alarm_tick(1001.0 / 60000.0);
    audio_tick_signals();
    video_send_frame_signal();
    // Delivery comes last so that signals queued by the steps above, such as due alarms, go out in
    // the same repeat.
    signal_deliver_pending();
}

void pacing_start(FramePacing* pacing, i64 frequency, i64 now) {
    *pacing = {};
    pacing->frequency = frequency;
    // Multiplying first keeps the precision: a frequency of 1,000,000,000 gives 16,683,333 units
    // per tick.
    pacing->tick_length = frequency * 1001 / 60000;
    // Makes the first tick due at once when pacing by the clock.
    pacing->next_tick_time = now;
    // No rate computed later equals -1, so the first frame reports a mode change.
    pacing->timing_refresh_hz = -1;
}

FrameTicks pacing_ticks_due(FramePacing* pacing, i64 now, bool vsync, float display_hz) {
    FrameTicks frame = {};
    // Three presents in a row that did not wait show that vsync is not holding the loop back, and
    // the clock takes over even though vsync is reported on.
    float rate = vsync && pacing->fast_present_count <= 2 ? display_hz : 0;
    if (rate != pacing->timing_refresh_hz) {
        pacing->timing_refresh_hz = rate;
        frame.mode_changed = true;
    }
    frame.by_vsync = rate > 20;
    i64 length = pacing->tick_length;
    if (frame.by_vsync) {
        // Each refresh is worth a fraction of a tick, and the remainder is carried on. At 144 Hz
        // that is about 0.416, so x runs 0.416, 0.833, 1.249: the third frame gets one tick and
        // 0.249 is kept.
        double x = display_field_rate / rate + pacing->fraction;
        frame.ticks = static_cast<i32>(x);
        pacing->fraction = x - frame.ticks;
        // Follow the display, but keep within a few ticks of the clock.
        double drift = static_cast<double>(now - pacing->next_tick_time) / static_cast<double>(length);
        if (drift > 2) {
            frame.ticks++;
            if (drift > 8) pacing->next_tick_time = now;
        } else {
            if (drift < -2 && frame.ticks > 0) frame.ticks--;
            if (drift < -8) pacing->next_tick_time = now;
        }
        pacing->next_tick_time += frame.ticks * length;
    } else {
        // Counts the due times that have passed: with the next tick due 2.5 ticks ago, three are
        // run and the following one lies half a tick ahead.
        while (frame.ticks < most_ticks_by_clock && pacing->next_tick_time + frame.ticks * length <= now)
            frame.ticks++;
        // Four or more due: the rest of the backlog is dropped.
        if (frame.ticks < most_ticks_by_clock)
            pacing->next_tick_time += frame.ticks * length;
        else
            pacing->next_tick_time = now;
    }
    return frame;
}

u64 pacing_after_present(FramePacing* pacing, const FrameTicks& frame, i64 t0, i64 t1, bool vsync) {
    // A present that took under 0.5 ms did not wait for the display.
    bool slow_present = t1 - t0 >= pacing->frequency / 2000;
    // Under vsync the present itself does the waiting, so this only records whether it did.
    if (frame.by_vsync) {
        pacing->fast_present_count = slow_present ? 0 : pacing->fast_present_count + 1;
        return 0;
    }
    u64 wait = 0;
    // Converts counter units to nanoseconds: 50,000 units left at 10,000,000 per second give
    // 5,000,000 ns.
    if (t1 < pacing->next_tick_time)
        wait = static_cast<u64>(pacing->next_tick_time - t1) * 1'000'000'000 / static_cast<u64>(pacing->frequency);
    // While the clock paces, one present that waits again clears the count, and the next pass can
    // return to vsync pacing.
    if (vsync && pacing->fast_present_count != 0 && slow_present) pacing->fast_present_count = 0;
    return wait;
}

void main_loop_tick(const TickActions& actions) {
    if (settings_menu_open)
        settings_menu_handle_input();
    else if (actions.menu)
        settings_menu_toggle();
    // Tested afresh because the lines above may have opened or closed the menu. Once it is open,
    // this tick's pause, save, load and slot commands are dropped.
    if (!settings_menu_open) {
        if (actions.pause) paused = !paused;
        if (actions.quick_save) quicksave_save(game_thread, settings.quick_save_slot);
        if (actions.quick_load) quicksave_load(game_thread, settings.quick_save_slot);
        if (actions.slot_down || actions.slot_up) {
            i32 delta = actions.slot_up ? 1 : -1;
            // Keeps the slot in 1 to 9 and wraps at both ends: 9 up gives 18 % 9 + 1 = 1, and 1
            // down gives 8 % 9 + 1 = 9.
            settings.quick_save_slot = (settings.quick_save_slot + delta + 8) % 9 + 1;
            present_show_message("Slot %s", quicksave_slot_text());
            settings_save();
        }
    }
    if (actions.screenshot) present_request_screenshot();

    bool stopped = paused || settings_menu_open || (settings.pause_in_background && !window_focused);
    // The audio is told only when the state changes, not on every tick.
    if (stopped != was_stopped) audio_set_paused(stopped);
    was_stopped = stopped;
    game_stopped = stopped;
    if (stopped) {
        // Cleared here because the code that follows the return would not do it, and the overlay
        // would go on showing fast-forward.
        fast_forward_on = 0;
        return;
    }
    fast_forward_on = actions.fast_forward;
    int repeats = actions.fast_forward ? fast_forward_repeats : 1;
    for (int repeat = 0; repeat < repeats; repeat++) {
        main_loop_clock_work();
        if (repeat + 1 < repeats) SDL_Delay(1);
    }
}

const char* main_loop_overlay_text() {
    if (paused && !settings_menu_open) return "Paused";
    if (fast_forward_on) return ">> Fast-forward";
    return nullptr;
}

void main_loop_run() {
    FramePacing pacing;
    pacing_start(&pacing, static_cast<i64>(SDL_GetPerformanceFrequency()), static_cast<i64>(SDL_GetPerformanceCounter()));
    for (;;) {
        drain_events();

        i64 now = static_cast<i64>(SDL_GetPerformanceCounter());
        bool vsync;
        float display_hz;
        present_display_timing(&vsync, &display_hz);
        FrameTicks frame = pacing_ticks_due(&pacing, now, vsync, display_hz);
        if (frame.mode_changed) {
            // The same limit as in pacing_ticks_due, so the log names the mode really in use.
            if (pacing.timing_refresh_hz > 20)
                log_printf("timing: vsync, %.2f Hz\n", pacing.timing_refresh_hz);
            else
                log_printf("timing: by the clock\n");
        }

        // On a fast display a pass may have no tick due; it then polls no controls and just shows
        // a frame. Polling once per tick gives each tick its own set of presses.
        for (i32 tick = 0; tick < frame.ticks; tick++) {
            controls_poll();
            main_loop_tick(read_tick_actions());
            if (tick + 1 < frame.ticks) SDL_Delay(1);
        }

        present_update_mouse_cursor();
        video_compose_frame(frame_pixels);
        // Read after composing, so that t1 - t0 measures the present alone.
        i64 t0 = static_cast<i64>(SDL_GetPerformanceCounter());
        present_frame(frame_pixels, main_loop_overlay_text());
        i64 t1 = static_cast<i64>(SDL_GetPerformanceCounter());
        if (u64 wait = pacing_after_present(&pacing, frame, t0, t1, vsync)) SDL_DelayPrecise(wait);
    }
}
