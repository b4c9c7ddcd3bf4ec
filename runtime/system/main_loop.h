// The main loop: each pass drains the window system's events, runs the game ticks that are
// due (ticks of 1001/60000 s, paced by the display's refresh or by the clock), each with its
// commands and clock work, then shows the frame and paces itself.
#pragma once

#include "runtime/common.h"

#include <atomic>

// Frame pacing state. The pacing steps are functions of the counter readings, the
// display's rate and the vsync state alone, so they can be driven without a display.
struct FramePacing {
    i64 frequency;           // counter units per second
    i64 tick_length;         // counter units per tick
    i64 next_tick_time;      // counter value of the next due tick
    double fraction;         // vsync pacing's part of a tick carried into the next frame
    float timing_refresh_hz; // the rate paced by: -1 before the first frame, 0 by the clock
    i32 fast_present_count;  // presents in a row that did not wait for the display
};

struct FrameTicks {
    i32 ticks;
    bool by_vsync;
    bool mode_changed; // the pacing mode line is due for timing_refresh_hz
};

void pacing_start(FramePacing* pacing, i64 frequency, i64 now);
// At the start of a pass: the ticks due. vsync: the renderer's vsync is on; display_hz: the
// refresh rate of the window's display, 0 when it reports no mode.
FrameTicks pacing_ticks_due(FramePacing* pacing, i64 now, bool vsync, float display_hz);
// After the present, read before (t0) and after (t1) it: nanoseconds to wait before the
// next pass (0 for none).
u64 pacing_after_present(FramePacing* pacing, const FrameTicks& frame, i64 t0, i64 t1, bool vsync);

// This tick's actions: went down this tick, but fast_forward, which is held.
struct TickActions {
    bool menu, pause, quick_save, quick_load, slot_down, slot_up, screenshot, fast_forward;
};

// One game tick after the controls' poll: its commands (the settings menu's input while it
// is open), the stopped state, and unless stopped the clock work (four times in
// fast-forward).
void main_loop_tick(const TickActions& actions);
// One repeat of the clock work: the play pump, the alarms, the sound signals, the frame
// signal, then the delivery of the queued signals.
void main_loop_clock_work();
// The text shown over the frame: "Paused", ">> Fast-forward" or null.
const char* main_loop_overlay_text();

// Runs the loop until the window is closed (settings written, exit code 0).
[[noreturn]] void main_loop_run();
