#include "game/load_still.h"

#include "game/load_play.h"
#include "game/main_memory.h"
#include "game/screen.h"
#include "game/snd_stream.h"
#include "game/ui.h"
#include "runtime/system/game_thread.h"

#include <cstring>

namespace {

constexpr i32 as_rule_capacity = 255;
constexpr i32 record_sectors = 1500; // movie file record n begins at (n - 1) * 1500

} // namespace

void load_still(i32 kind) {
    i32 record = kind == 0 ? 57 : kind == 1 ? 58 : 60;
    snd_stop_streams();
    load_play_block_begin(1, 2);
    u32 still = static_cast<u32>(res(res_still_picture));
    // Kinds 0 and 1 take exactly their sectors; kind 2 up to 255 as a rule, cut to its block.
    if (kind == 0 || kind == 1)
        load_route(load_data_channels(), 1, 0, still, data_sector_bytes, kind == 0 ? 56 : 49, 0);
    else
        load_route(load_video_channels(), 1, 0, still, video_sector_bytes, as_rule_capacity, signal_load_full);
    load_play_from(g::movie_file_path.get(), (record - 1) * record_sectors);
    while (!g::play_done.get() && !g::play_abort.get()) os_sleep_tick();
}

void load_error_notice() {
    snd_stop_streams();
    screen_order_b_front();
    screen_lines_a_upload();
    res_set(res_plane_a_shown, 1);
    screen_flip_buffers();
    std::memset(res_ptr(res_picture_a1), 0, 416 * 240);
    load_error_box_draw(static_cast<u32>(res(res_picture_a1) - res(res_plane_a_block)));
    screen_flip_buffers();
    screen_fade_in_a();
    screen_order_a_front();
    snd_narration_play(26);
    // The narration plays from the main data file: there is nothing to wait for when it
    // did not open.
    if (g::main_file_path.get() >= 0)
        while (!g::play_done.get() && !g::play_trigger.get()) os_sleep_tick();
    snd_volume_mono(255);
}

void load_error_box_draw(u32 picture_offset) {
    const BuildConstants& c = build_constants();
    u8* picture = res_ptr(res_plane_a_block) + picture_offset;
    ui_draw_framed_box(picture, c.error_box_left, 85, c.error_box_right, 150, 1, 3);
    char text[65];
    g::error_text_1.text(text, sizeof text);
    ui_draw_text(c.error_text_1_x, 90, text, picture);
    g::error_text_2.text(text, sizeof text);
    ui_draw_text(c.error_text_2_x, 115, text, picture);
}
