#include "game/not_built.h"

#include "game/effect.h"
#include "game/inv.h"
#include "game/load.h"
#include "game/main_memory.h"
#include "game/map.h"
#include "game/movie.h"
#include "game/pad.h"
#include "game/room.h"
#include "game/room_view.h"
#include "game/save.h"
#include "game/screen.h"
#include "game/snd.h"
#include "game/title.h"
#include "game/ui.h"
#include "runtime/system/log.h"
#include "runtime/system/os_services.h"
#include "runtime/disc/paths.h"
#include "runtime/video/video_tables.h"

#include <atomic>

namespace {

enum StandIn {
    screen_open_and_create_,
    screen_setup_chains_,
    screen_order_a_front_,
    screen_order_b_front_,
    screen_fade_in_a_,
    screen_fade_in_b_,
    screen_fade_out_a_,
    screen_fade_out_all_,
    screen_lines_a_upload_,
    screen_flip_buffers_,
    screen_palette_load_room_,
    movie_bumper_run_,
    movie_story_play_,
    snd_engine_start_,
    snd_narration_play_,
    snd_music_fade_out_,
    snd_signal_dispatch_,
    title_sequence_play_,
    title_loop_,
    title_music_start_,
    pad_pointer_setup_,
    effect_kinds_init_,
    save_slots_scan_,
    room_light_update_,
    room_run_,
    map_show_lines_,
    map_redisplay_,
    map_select_location_,
    map_unhighlight_current_,
    ui_draw_framed_box_,
    ui_draw_text_,
    // What the hero calls.
    pad_direction_latch_,
    snd_effect_play_,
    inv_cursor_for_current_,
    room_light_range_from_items_,
    room_draw_heart_,
    stand_in_count
};

// Every stand-in, in the order above.
const char* const names[stand_in_count] = {
    "screen_open_and_create", "screen_setup_chains", "screen_order_a_front", "screen_order_b_front",
    "screen_fade_in_a", "screen_fade_in_b", "screen_fade_out_a", "screen_fade_out_all",
    "screen_lines_a_upload", "screen_flip_buffers", "screen_palette_load_room", "movie_bumper_run",
    "movie_story_play", "snd_engine_start", "snd_narration_play", "snd_music_fade_out",
    "snd_signal_dispatch", "title_sequence_play", "title_loop", "title_music_start",
    "pad_pointer_setup", "effect_kinds_init", "save_slots_scan", "room_light_update",
    "room_run", "map_show_lines", "map_redisplay", "map_select_location",
    "map_unhighlight_current", "ui_draw_framed_box", "ui_draw_text",
    "pad_direction_latch", "snd_effect_play", "inv_cursor_for_current", "room_light_range_from_items",
    "room_draw_heart",
};

// Calls counted on both threads (the dispatch runs in the signal routine).
std::atomic<i32> calls[stand_in_count];

void count(StandIn s) { calls[s].fetch_add(1); }

} // namespace

void not_built_log() {
    for (const char* name : names) log_printf("not built yet: %s\n", name);
}

i32 not_built_calls(const char* name) {
    for (i32 s = 0; s < stand_in_count; s++)
        if (std::strcmp(names[s], name) == 0) return calls[s].load();
    return -1;
}

void screen_open_and_create() {
    count(screen_open_and_create_);
    res_set(res_video_path, path_open(device_name_by_type(3, 0), 3));
    u8* plane_a = static_cast<u8*>(lib_malloc(plane_a_block_size, 0x80));
    u8* plane_b = static_cast<u8*>(lib_malloc(plane_b_block_size, 0x81));
    res_set_ptr(res_plane_a_block, plane_a);
    res_set_ptr(res_plane_b_block, plane_b);
    res_set_ptr(res_background_picture, plane_b);
    res_set_ptr(res_picture_b1, plane_b + 92160);
    res_set_ptr(res_still_picture, plane_b + 184320);
    res_set_ptr(res_terrain_region, plane_b + 276480);
    res_set_ptr(res_picture_a0, plane_a);
    res_set_ptr(res_picture_a1, plane_a + 99872);
    res_set_ptr(res_play_area, plane_a + 199712);
    res_set(res_play_records, res(res_play_area));
    load_play_block_setup();
}

void screen_setup_chains() {
    count(screen_setup_chains_);
    res_set_ptr(res_work_block, lib_malloc(work_block_size, 0x80));
    main_memory_layout();
    video_set_frame_signal(res(res_video_path), 500, 0);
    res_set(res_plane_a_shown, 0);
}

void screen_order_a_front() { count(screen_order_a_front_); }
void screen_order_b_front() { count(screen_order_b_front_); }
void screen_fade_in_a() { count(screen_fade_in_a_); }
void screen_fade_in_b() { count(screen_fade_in_b_); }
void screen_fade_out_a() { count(screen_fade_out_a_); }
void screen_fade_out_all() { count(screen_fade_out_all_); }
void screen_lines_a_upload() { count(screen_lines_a_upload_); }
i32 screen_flip_buffers() {
    count(screen_flip_buffers_);
    return 0;
}
void screen_palette_load_room() { count(screen_palette_load_room_); }
i32 movie_bumper_run() {
    count(movie_bumper_run_);
    return 0;
}
void movie_story_play(i32 story) { count(movie_story_play_); }

void snd_engine_start() {
    count(snd_engine_start_);
    load_sfx_bank();
}

void snd_narration_play(i32 clip) {
    count(snd_narration_play_);
    g::play_done.set(1);
}

void snd_music_fade_out() { count(snd_music_fade_out_); }
void snd_signal_dispatch(i32 sig) { count(snd_signal_dispatch_); }
void title_sequence_play() { count(title_sequence_play_); }
void title_loop() { count(title_loop_); }
void title_music_start() { count(title_music_start_); }
void pad_pointer_setup() { count(pad_pointer_setup_); }
void effect_kinds_init() { count(effect_kinds_init_); }
void save_slots_scan() { count(save_slots_scan_); }
void room_light_update() { count(room_light_update_); }

i32 room_run(i32 room, i32 music, i32 a, i32 b, i32 entry_x, i32 entry_y, i32 scroll_x, i32 scroll_y, i32 reenter,
             i32 previous_room) {
    count(room_run_);
    return -1;
}

void map_show_lines() { count(map_show_lines_); }
void map_redisplay() { count(map_redisplay_); }
i32 map_select_location() {
    count(map_select_location_);
    return 0;
}
void map_unhighlight_current() { count(map_unhighlight_current_); }
void ui_draw_framed_box(u8* picture, i32 x0, i32 y0, i32 x1, i32 y1, i32 fill, i32 border) {
    count(ui_draw_framed_box_);
}
void ui_draw_text(i32 x, i32 y, const char* text, u8* picture) { count(ui_draw_text_); }

void pad_direction_latch(InputRecord* input) { count(pad_direction_latch_); }
void snd_effect_play(i32 n) { count(snd_effect_play_); }
i32 inv_cursor_for_current(i32 rebuild) {
    count(inv_cursor_for_current_);
    return 99;
}
void room_light_range_from_items() { count(room_light_range_from_items_); }
void room_draw_heart(i32 kind, i32 slot, i32 o) { count(room_draw_heart_); }
