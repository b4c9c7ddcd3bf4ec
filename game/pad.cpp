/*
 * Turns pointer movement into one direction code a tick by comparing the halved position with the
 * one kept from the read before. Both live in globals, so recentring is followed by a new base;
 * otherwise the next read would take the jump for a movement. While a demo mode is on, a script
 * supplies the direction and buttons, and the pointer is not read.
 */
#include "game/pad.h"

#include "game/demo.h"
#include "game/main_memory.h"
#include "game/snd.h"
#include "runtime/input/controls.h"
#include "runtime/system/game_thread.h"
#include "runtime/video/video_tables.h"

namespace {

constexpr i32 centre_x = 192, centre_y = 120;

i32 video() { return res(res_video_path); }

i32 read_buttons() { return pad_pointer_read(nullptr, nullptr); }

// The recentring box, in frame pixels; on the pointer's own units it is x >= 730 or below
// 40, y above 441 or below 40, the same box.
bool near_border(i32 x, i32 y) { return x < 20 || x > 364 || y < 20 || y > 220; }

void recentre() {
    // The globals hold halved units and the pointer full ones, so 192, 120 is set as 384, 240.
    g::pad_x.set(centre_x);
    g::pad_y.set(centre_y);
    pointer_set_position(video(), 2 * centre_x, 2 * centre_y);
}

void measure_from_reading() {
    g::pad_last_x.set(g::pad_x.get());
    g::pad_last_y.set(g::pad_y.get());
}

// Diagonals need a vertical move of 3 down or 2 up; a pure vertical one only 1.
i32 direction_of(i32 dx, i32 dy) {
    // y grows downwards. With dx 1, a dy of 2 still gives 2 and 3 gives 3, while -2 already gives
    // 1.
    if (dx > 0) return dy > 2 ? 3 : dy < -1 ? 1 : 2;
    if (dx < 0) return dy > 2 ? 5 : dy < -1 ? 7 : 6;
    return dy > 0 ? 4 : dy < 0 ? 8 : direction_none;
}

bool music_ended() { return g::play_done.get() && !g::attract_mode.get(); }

} // namespace

i32 pad_read_pointer() {
    i32 buttons = pad_pointer_read(g::pad_x.bytes(), g::pad_y.bytes());
    g::pad_x.set(g::pad_x.get() >> 1);
    g::pad_y.set(g::pad_y.get() >> 1);
    return buttons;
}

void pad_read_direction(InputRecord* input) {
    i32 direction = input->direction, buttons = res(res_pad_buttons);
    if (g::attract_mode.get() || g::idle_intro_mode.get()) {
        if (g::attract_mode.get())
            demo_next_input(&direction, &buttons);
        else
            demo_idle_next_input(&direction, &buttons);
        input->direction = direction;
        res_set(res_pad_buttons, buttons);
        return;
    }
    pad_read_pointer();
    i32 x = g::pad_x.get(), y = g::pad_y.get();
    input->direction = direction_of(x - g::pad_last_x.get(), y - g::pad_last_y.get());
    // Comes after the direction is worked out, so that a movement reaching the border still counts
    // on this tick.
    if (near_border(x, y)) recentre();
    measure_from_reading();
}

void pad_recentre() {
    pad_read_pointer();
    if (near_border(g::pad_x.get(), g::pad_y.get())) recentre();
    measure_from_reading();
    // The record is read whole and written back, so the latch's fields survive.
    InputRecord hero = g::hero_input.get();
    hero.direction = direction_none;
    g::hero_input.set(hero);
}

void pad_wait_release_read() {
    while (read_buttons()) os_sleep_tick();
    pad_read_pointer();
    // What the pointer moved while a button was held must not count as a direction.
    measure_from_reading();
}

i32 pad_wait_release() {
    while (read_buttons())
        if (music_ended()) snd_music_restart();
    return 0;
}

void pad_direction_latch(InputRecord* input) {
    i32 d = input->direction;
    if (d == direction_none) {
        i32 before = input->idle_count;
        input->idle_count = before + 1;
        // The fourth counted tick without a direction opens the latch again.
        if (before == 3) {
            input->held = direction_up;
            input->idle_count = 0;
        }
        return;
    }
    if (input->held != direction_up) return;
    // From a latched value of 0 either side can win; after that only the same side passes, since
    // nothing here clears it.
    if (input->latched != 1 && d >= 5 && d <= 7) {
        input->held = 7;
        input->latched = 7;
    } else if (input->latched != 7 && d >= 1 && d <= 3) {
        input->held = 1;
        input->latched = 1;
    }
}

void pad_pointer_setup() {
    i32 v = video();
    cursor_set_pattern(v, 0, 0, 16, 16, 0, g::cursor_pattern.bytes());
    cursor_set_colour(v, static_cast<i32>(0x80008080u));
    cursor_set_hotspot(v, 0, 0);
    cursor_set_position(v, 0, 0);
    cursor_control_noop(v, 16);
    cursor_hide(v);
    pointer_control_noop(v, 0, 0);
    // This lies within the border zone, so a live read that finds the pointer still here pulls it
    // to the middle.
    pointer_set_position(v, 0, 0);
}
