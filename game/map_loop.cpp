/*
 * Runs the world map as one loop that polls input, moves the view and lights the location under
 * the cursor. Each pass takes a pointer reading or the next demo input, handles the buttons, then
 * turns the difference between pad_x/pad_y and pad_last_x/pad_last_y into motion. The reading
 * becomes the last one only after a possible recentring, so the jump back to the middle is not
 * taken for movement.
 */
#include "game/map_loop.h"

#include "game/demo.h"
#include "game/main_memory.h"
#include "game/map.h"
#include "game/pad.h"
#include "game/screen.h"
#include "game/title.h"
#include "runtime/input/controls.h"
#include "runtime/system/helpers.h"
#include "runtime/video/video_tables.h"

namespace {

constexpr i32 centre_x = 192, centre_y = 120;
// The reading's box: outside it the pointer goes back to the middle.
constexpr i32 reading_left = 20, reading_right = 364, reading_top = 20, reading_bottom = 220;
constexpr i32 idle_limit = 54000;
constexpr i32 cycle_a_field_entry = 126;

// The reading back at the middle, and the pointer with it.
void recentre_reading() {
    pointer_set_position(res(res_video_path), 2 * centre_x, 2 * centre_y);
    g::pad_x.set(centre_x);
    g::pad_y.set(centre_y);
}

bool reading_outside() {
    i32 x = g::pad_x.get(), y = g::pad_y.get();
    return x < reading_left || x > reading_right || y < reading_top || y > reading_bottom;
}

void cycles_a_restart() {
    for (i32 i = 0; i < cycle_set_a_cycles; i++) g::cycle_a_countdowns.set(i, g::cycle_a_periods.get(i));
}

void cycles_a_step() {
    palette_cycle_set_a();
    video_field_table_write(res(res_video_path), res(res_field_table_a), cycle_a_field_entry, cycle_set_a_words,
                            reinterpret_cast<const u32*>(g::cycle_a_words.bytes()));
}

} // namespace

i32 map_select_location() {
    i32 video = res(res_video_path);
    res_set(res_pad_buttons, 0);
    g::map_velocity_x.set(0);
    g::map_velocity_y.set(0);
    g::map_cursor_x.set(g::map_saved_view.get(0));
    g::map_cursor_y.set(g::map_saved_view.get(1));
    recentre_reading();
    g::pad_last_x.set(centre_x);
    g::pad_last_y.set(centre_y);
    cursor_set_position(video, 2 * g::map_cursor_x.get(), 2 * g::map_cursor_y.get());
    // The cursor the map steers is shown here; main_game hides it once a place is chosen.
    cursor_show(video);
    cycles_a_restart();
    map_show_lines();
    g::map_hotspot_current.set(-1);
    if (!g::attract_mode.get() || !demo_script_ended()) map_hotspot_track();

    for (bool first = true;; first = false) {
        if (g::attract_mode.get()) {
            demo_narration_next();
            demo_map_next_input();
        } else {
            if (g::play_done.get()) title_music_start();
            pad_read_pointer();
        }
        i32 buttons = res(res_pad_buttons) & 3;
        bool moved = g::pad_x.get() != g::pad_last_x.get() || g::pad_y.get() != g::pad_last_y.get();
        screen_idle_dimmer(moved || buttons, idle_limit, 1, 1, 1);

        // The record tested is the one lit by the end of the previous pass. Button 1 over an empty
        // part of the map finds index -1 and is ignored, so the lookup after the loop is not
        // reached with a negative index.
        if ((buttons & map_button_choose) && g::map_hotspot_current.get() >= 0) break;
        // The marker comes off before the menu opens, and -1 then makes the tracker light it anew.
        // With the old index kept, the tracker would see no change and leave the marker dark.
        if (buttons & map_button_menu) {
            map_unhighlight_current();
            title_loop();
            g::map_hotspot_current.set(-1);
            map_hotspot_track();
        }
        map_cursor_move();
        if (reading_outside() || (first && !moved)) recentre_reading();

        map_hotspot_track();
        cursor_set_position(video, 2 * g::map_cursor_x.get(), 2 * g::map_cursor_y.get());
        map_lines_upload();
        g::pad_last_x.set(g::pad_x.get());
        g::pad_last_y.set(g::pad_y.get());
        cycles_a_step();
    }
    map_show_lines();
    map_keep_view();
    return g::map_locations.get(g::map_hotspot_current.get()).location;
}
