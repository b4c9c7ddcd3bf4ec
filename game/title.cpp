#include "game/title.h"

#include "game/demo.h"
#include "game/load_play.h"
#include "game/main.h"
#include "game/main_end.h"
#include "game/main_memory.h"
#include "game/movie.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/screen.h"
#include "game/snd_stream.h"
#include "game/title_menu.h"
#include "runtime/disc/play.h"
#include "runtime/input/controls.h"
#include "runtime/video/draw.h"
#include "runtime/video/video_tables.h"

#include <algorithm>

namespace {

constexpr i32 signal_movie_full = 504;
constexpr i32 no_item = 99;
constexpr i32 map_start_cursor_x = 128, map_start_cursor_y = 60;
constexpr i32 demo_press_fields = 5;

// The title sequence's record: up to its trigger the plane-B picture (video channel 0) and
// its palette record (data channel 0: the picture's colours from byte 4, the second palette,
// the title movie's on plane A, from byte 388); after it the title movie's pictures (data
// channel 1, seven sectors each) into a ring of three buffers at the start of the menu
// picture, and its sound (channel 0).
constexpr i32 ring_buffers = 3, ring_sectors = 7, ring_first_list = 2;
constexpr u32 ring_bytes = 14336;
constexpr u32 colours_offset = 4, second_colours_offset = 388, colours_bytes = 384;
constexpr i32 fade_fields = 54, hold_fields = 120, title_level = 53;
constexpr u32 plain_lines = 0x78000400;
constexpr i32 parameter_entry = 6;
constexpr i32 lines_shown = 240, work_line_bytes = 384;

i32 video() { return res(res_video_path); }
u32 res_addr(i32 entry) { return static_cast<u32>(res(entry)); }

void plane_level(i32 plane, i32 level) {
    const i32 a[] = {res_lines_a0, res_lines_a1}, b[] = {res_lines_b0, res_lines_b1};
    for (i32 entry : plane ? b : a) screen_plane_level_set(res(entry), plane, level);
}

void colours_from(const u8* palette) {
    std::memcpy(g::room_colours.bytes(), palette, colours_bytes);
    screen_palette_load_room();
}

// Plane A's colours before the base data brings its own: the palette words are free.
void plane_a_colours_from(const u8* palette) {
    screen_palette_to_clut(res(res_field_table_a), palette, from_game_addr<u8>(g::palette_words.get()));
}

// The sequence's state: both planes' levels and whether a button stopped it.
struct Sequence {
    i32 level_a, level_b;
    bool pressed;
};

void levels(Sequence* s, i32 a, i32 b) {
    s->level_a = a;
    s->level_b = b;
    plane_level(0, a);
    plane_level(1, b);
}

// Every wait of the sequence is a field that looks at the buttons: false once one is down.
bool next_field(Sequence* s) {
    main_wait_field();
    if (pad_pointer_read(nullptr, nullptr)) s->pressed = true;
    return !s->pressed;
}

// Over 54 fields: towards plane A (B down, A up), or back.
bool cross_fade(Sequence* s, bool to_a) {
    for (i32 k = 0; k < fade_fields; k++) {
        if (!next_field(s)) return false;
        levels(s, to_a ? k : title_level - k, to_a ? title_level - k : k);
    }
    return true;
}

bool hold(Sequence* s) {
    for (i32 k = 0; k < hold_fields; k++)
        if (!next_field(s)) return false;
    return true;
}

bool play_ended() { return g::play_done.get() || g::play_abort.get(); }

void clear_play_flags() {
    g::play_done.set(0);
    g::play_trigger.set(0);
    g::play_abort.set(0);
    g::movie_buffer_full.set(0);
}

u32 ring_buffer(i32 i) { return res_addr(res_picture_a0) + ring_bytes * static_cast<u32>(i); }

void title_play_start(i32 movie) {
    load_play_block_fill(0, signal_play_status, 1, 3, 1, load_video_channels(), 0, load_data_channels());
    load_clear_video_channels();
    load_clear_data_channels();
    load_route(load_video_channels(), 0, 0, res_addr(res_background_picture), video_sector_bytes, 255, 0);
    load_route(load_data_channels(), 0, 1, res_addr(res_palette_record), data_sector_bytes, 1, 0);
    for (i32 i = 0; i < ring_buffers; i++) {
        i32 k = ring_first_list + i;
        u32 next = to_game_addr(load_list(ring_first_list + (i + 1) % ring_buffers));
        load_play_list_fill(load_list(k), 0, 0, 0, signal_movie_full, next, ring_buffer(i), ring_sectors,
                            load_info_record_init(k), 0);
    }
    store_u32(from_game_addr<u8>(load_data_channels()) + 4, to_game_addr(load_list(ring_first_list)));
    clear_play_flags();
    snd_seek_sector(movie, title_sequence_sector);
    ss_play(movie, load_play_block());
}

// Ring buffer i on plane A, through the picture not shown; its list takes sectors again.
void show_frame(i32 i) {
    i32 hidden = res(res_plane_a_shown) == 1 ? res(res_lines_a0) : res(res_lines_a1);
    video_line_table_write_one(video(), hidden, 0, 0, display_line_word(ring_buffer(i)));
    load_play_list_set_buffer(load_list(ring_first_list + i), 0, ring_buffer(i), 0);
    screen_flip_buffers();
}

void title_pictures(Sequence* s) {
    colours_from(res_ptr(res_palette_record) + colours_offset);
    screen_a_tables_reset();
    screen_b_tables_reset();
    video_line_table_chain(video(), res(res_head_lines_b), 2, res(res_lines_b0), 0);
    snd_volume_mono(0);
    screen_order_b_front();
    levels(s, title_level, 0);
    for (i32 k = 0; k <= title_level; k++) {
        if (!next_field(s)) return;
        levels(s, title_level, k);
    }
    for (i32 next = 0; !s->pressed;) {
        if (!g::movie_buffer_full.get()) {
            if (play_ended()) return;
            next_field(s);
            continue;
        }
        g::movie_buffer_full.set(0);
        // The picture comes up in its own colours.
        plane_a_colours_from(res_ptr(res_palette_record) + second_colours_offset);
        show_frame(next);
        next = (next + 1) % ring_buffers;
        if (!cross_fade(s, true) || !hold(s) || !cross_fade(s, false)) return;
    }
}

void new_game() {
    g::idle_intro_end.set(0);
    g::play_done.set(1); // the music restarts
    g::debug_switch.set(0);
    main_new_game_items();
    main_new_game_locations();
    g::equipped_item.set(no_item);
    player_life_max_compute();
}

void scroll_lines(i32 line) {
    u8* words = res_ptr(res_background_lines);
    u32 first = res_addr(res_background_picture) + static_cast<u32>(line * work_line_bytes);
    for (i32 k = 0; k < lines_shown; k++)
        store_u32(words + 4 * k, display_line_word(first + static_cast<u32>(k * work_line_bytes)));
    screen_b_load_lines(words);
}

} // namespace

void title_loop() {
    // Each repeat is a run of the menu; the idle intro and a demo cut short come back to it
    // here, not by a call within a call, which hours of them would pile up on the stack.
    do {
        g::title_repeat.set(0);
        title_menu_run();
        if (g::menu_quit.get()) {
            title_scroll_play();
            main_exit(0);
        }
        if (g::menu_start.get()) {
            movie_story_play(0);
            if (g::idle_intro_mode.get()) {
                // The idle intro goes on in the menu, unless a click ended it.
                if (g::idle_intro_end.get()) demo_idle_end();
                g::title_repeat.set(1);
                continue;
            }
            new_game();
        } else if (g::menu_demo.get()) {
            demo_enter();
            pointer_set_position(video(), 384, 240);
            if (!movie_play(demo_cutscene) && !pad_wait_press_frames(demo_press_fields)) {
                res_set(res_pad_buttons, 0);
                g::play_done.set(1); // the narration has ended
                return;
            }
            demo_end();
            g::demo_select_entry.set(1);
            g::title_repeat.set(1);
            continue;
        }
        if (!g::attract_mode.get() && !g::idle_intro_mode.get()) {
            if (!g::game_running.get()) {
                g::map_saved_view.set(0, map_start_cursor_x);
                g::map_saved_view.set(1, map_start_cursor_y);
                g::map_cursor_x.set(map_start_cursor_x);
                g::map_cursor_y.set(map_start_cursor_y);
            }
            g::game_running.set(1);
        }
    } while (g::title_repeat.get());
}

void title_sequence_play() {
    snd_stop_streams();
    Sequence s = {};
    i32 movie = g::movie_file_path.get();
    if (movie >= 0) {
        title_play_start(movie);
        // The picture has come at the record's trigger.
        while (!g::play_trigger.get() && !play_ended() && next_field(&s)) continue;
        if (g::play_trigger.get() && !s.pressed) title_pictures(&s);
    }
    if (s.pressed) {
        if (s.level_a > s.level_b)
            screen_fade_out_a();
        else
            screen_fade_out_b();
    }
    snd_stop_streams();
    screen_a_params_restore();
    plane_level(0, 63);
    // Plane B back to plain lines too, which the map's lines need.
    video_field_table_write_one(video(), res(res_field_table_b), parameter_entry, plain_lines);
    screen_order_b_front();
}

void title_scroll_stream_start() {
    snd_stop_streams();
    u16 mask = g::channel_mask_table.get(1);
    load_play_block_fill(0, signal_play_status, title_scroll_records, mask, mask, load_video_channels(), 0,
                         load_data_channels());
    load_clear_video_channels();
    load_clear_data_channels();
    // The pictures run on from the map picture's buffer through the plane-B block, as far as
    // it holds them.
    load_route(load_video_channels(), 1, 0, res_addr(res_background_picture), video_sector_bytes, 1000, 0);
    load_route(load_data_channels(), 1, 1, res_addr(res_still_picture), data_sector_bytes, 255, 0);
    clear_play_flags();
    i32 movie = g::movie_file_path.get();
    if (movie < 0) {
        g::play_abort.set(1);
        g::play_done.set(1);
        return;
    }
    snd_seek_sector(movie, title_scroll_sector);
    ss_play(movie, load_play_block());
}

void title_scroll_play() {
    title_scroll_stream_start();
    bool coloured = false;
    Sequence s = {};
    for (i32 line = 0; line <= build_constants().quit_scroll_lines && !g::play_abort.get(); line++) {
        // The pictures' colours come with the record's first data sector.
        if (!coloured && load_i32(load_list(1) + play_list_filled) > 0) {
            colours_from(res_ptr(res_still_picture) + colours_offset);
            coloured = true;
        }
        scroll_lines(line);
        // The roll-out left the screen dark: the scroll comes up as it starts.
        plane_level(1, std::min(line, 63));
        if (!next_field(&s)) break;
    }
    snd_stop_streams();
    screen_fade_out_all();
}
