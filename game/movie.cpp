/*
 * Plays streamed movies by passing frames from a ring of three buffers to the screen while the
 * disc play runs. The ring is linked first, the play is started, and the loops then poll shared
 * flags: movie_buffer_full for a waiting frame, play_done for a record end, play_abort for a
 * failed play. Each frame is put into the line table that is off screen and then flipped in, and
 * movie_page tells both steps which table that is. The intro goes another way: it runs as a child
 * process that gets its parameters through a data module.
 */
#include "game/movie.h"

#include "game/load_play.h"
#include "game/load_still.h"
#include "game/main.h"
#include "game/main_memory.h"
#include "game/map.h"
#include "game/pad.h"
#include "game/room_light.h"
#include "game/room_view.h"
#include "game/screen.h"
#include "game/snd_stream.h"
#include "runtime/disc/paths.h"
#include "runtime/disc/play.h"
#include "runtime/system/log.h"
#include "runtime/system/os_services.h"
#include "runtime/video/draw.h"
#include "runtime/video/video_tables.h"


namespace {

constexpr i32 signal_ring_full = 504;
constexpr i32 ring_lists = 3, ring_sectors = 7, movie_channel_mask = 3, movie_audio_output = 1;
constexpr u32 frame_bytes = ring_sectors * data_sector_bytes; // 14336
constexpr u32 ring_bytes = ring_lists * frame_bytes;          // 43008
constexpr i32 record_sectors = 1500;
constexpr i32 full_level = 63, last_page = 14;
constexpr u32 still_bytes = 114688; // the opening's still runs past the still picture
constexpr i32 parameter_entry = 6;
constexpr u32 plain_lines = 0x78000400;
constexpr i32 cutscene_light = 25;
constexpr i32 map_cursor_y = 80, map_saved_cursor_x = 240;

i32 video() { return res(res_video_path); }
u32 ring_buffer(i32 i) { return static_cast<u32>(res(res_picture_a0)) + frame_bytes * static_cast<u32>(i); }
i32 movie_path() { return g::movie_file_path.get(); }

// The shared block for records on channels 0 (sound to the output) and 1 (the frames into
// the ring: three lists of seven sectors, each raising 504 when full and handing the
// channel on to the next).
void ring_setup(i32 records) {
    load_play_block_fill(0, signal_play_status, records, movie_channel_mask, movie_audio_output, 0, 0,
                         load_data_channels());
    load_clear_data_channels();
    store_u32(from_game_addr<u8>(load_data_channels()) + 4, g::play_lists.get(0));
    // List i names list (i + 1) % 3 as its successor, so the chain runs 0, 1, 2 and back to 0. The
    // loops count their ring index from 0 in the same order, which keeps each full flag matched to
    // its list.
    for (i32 i = 0; i < ring_lists; i++)
        load_play_list_fill(load_list(i), 0, 0, 0, signal_ring_full, g::play_lists.get((i + 1) % ring_lists),
                            ring_buffer(i), ring_sectors, load_info_record_init(i), 0);
}

void flags_clear() {
    g::play_done.set(0);
    g::play_trigger.set(0);
    g::play_abort.set(0);
    g::movie_buffer_full.set(0);
}

// Takes the ring-full flag. Cleared as it is taken, so that a buffer that fills while the
// last one is shown is not lost.
bool ring_full_taken() {
    if (!g::movie_buffer_full.get()) return false;
    g::movie_buffer_full.set(0);
    return true;
}

// The frame in ring list *i on the current page's line table, shown; the list takes sectors
// again; one field.
void frame_show(i32* i) {
    // movie_page stands for the table to be shown next, not the one on screen. With page 1 the
    // frame goes into lines_a0; the flip then chains that table and sets page 0, so the next frame
    // goes into lines_a1.
    i32 table = g::movie_page.get() == 1 ? res(res_lines_a0) : res(res_lines_a1);
    video_line_table_write_one(video(), table, 0, 0, display_line_word(ring_buffer(*i)));
    u8* list = load_list(*i);
    list[play_list_control] = 0;
    store_u32(list + play_list_filled, 0);
    *i = (*i + 1) % ring_lists;
    movie_page_flip();
    main_wait_field();
}

void pictures_clear() {
    picture_clear_416x240(res_ptr(res_picture_a0) + 32);
    picture_clear_416x240(res_ptr(res_picture_a1));
}

// 64 + 64 colour loads into plane A's or plane B's field table.
void colours_write(i32 field_table, const u32* words) {
    // Entries 13 to 76 take the first 64 words and entries 78 to 141 the next 64; entry 77 between
    // the two runs must stay untouched.
    video_field_table_write(video(), field_table, 13, 64, words);
    video_field_table_write(video(), field_table, 78, 64, words + 64);
}

void plane_a_colours_restore() {
    const u32* words = from_game_addr<const u32>(g::palette_words.get());
    // Here word k belongs to entry 12 + k, so entry 13 takes word 1 and entry 78 takes word 66.
    // Words 0 and 65 are skipped, unlike in colours_write, whose words are packed without gaps.
    video_field_table_write(video(), res(res_field_table_a), 13, 64, words + 1);
    video_field_table_write(video(), res(res_field_table_a), 78, 64, words + 66);
}

void plane_a_full() {
    screen_plane_level_set(res(res_lines_a0), 0, full_level);
    screen_plane_level_set(res(res_lines_a1), 0, full_level);
}

i32 records_left() { return load_i32(load_play_block() + play_block_records_left); }

// The still's offset of a story page; the sector comes from the game's data, and the 24-bit
// line address takes it modulo.
i32 page_offset(const g::Global<i32>& pages, i32 page) {
    return static_cast<i32>(static_cast<u32>(pages.get(page)) * static_cast<u32>(data_sector_bytes));
}

void plane_b_plain_lines() {
    video_field_table_write_one(video(), res(res_field_table_b), parameter_entry, plain_lines);
}

// Where the opening story hands over to the world map: its cursor and view, and its lines.
void story_map_show() {
    g::map_cursor_x.set(build_constants().story_map_cursor_x);
    g::map_cursor_y.set(map_cursor_y);
    const i32 saved[4] = {map_saved_cursor_x, map_cursor_y, 0, 0};
    // The saved cursor x is 240, whatever x the story's own map cursor uses. map_select_location
    // reads slots 0 and 1, so the first visit after the story starts from 240, 80.
    for (i32 k = 0; k < 4; k++) g::map_saved_view.set(k, saved[k]);
    g::map_scroll_x.set(0);
    g::map_scroll_y.set(0);
    map_show_lines();
}

} // namespace

i32 movie_page_flip() {
    i32 page = g::movie_page.get();
    video_line_table_chain(video(), res(res_head_lines_a), 2, page == 1 ? res(res_lines_a0) : res(res_lines_a1), 0);
    g::movie_page.set(page == 1 ? 0 : 1);
    return page;
}

i32 movie_skip_check() {
    if (!pad_read_pointer()) return 0;
    play_stop_path(movie_path());
    pad_wait_release_read();
    snd_volume_mono(255);
    return 1;
}

i32 movie_play(i32 n) {
    bool in_room = g::room_mode.get() != 0;
    cursor_hide(video());
    if (in_room) screen_palette_load_room();
    snd_stop_streams();
    screen_order_b_front();
    main_wait_field();
    plane_a_full();

    ring_setup(1);
    flags_clear();
    // Page 1 followed by a flip puts lines_a0 on screen and leaves page 0, so the first frame is
    // built in lines_a1.
    g::movie_page.set(1);
    movie_page_flip();
    main_wait_field();

    pad_wait_release_read();
    pictures_clear();
    colours_write(res(res_field_table_a), reinterpret_cast<const u32*>(g::movie_colour_words.bytes()));
    screen_a_tables_reset();
    snd_volume_mono(0);
    // Records count from 1 and start 1500 sectors apart: n = 1 starts at sector 0, n = 25 at 24 *
    // 1500 = 36000.
    load_play_from(movie_path(), (n - 1) * record_sectors);

    i32 skipped = 0, ring = 0;
    bool shown = false;
    while (!g::play_done.get()) {
        if (!ring_full_taken()) {
            if (movie_skip_check()) {
                skipped = 1;
                break;
            }
            continue;
        }
        frame_show(&ring);
        // Plane B stays in front until a frame is really on plane A, so the cleared picture is not
        // seen while the first buffer fills.
        if (!shown) screen_order_a_front();
        shown = true;
    }

    snd_volume_mono(255);
    play_stop_path(movie_path());
    pad_wait_release_read();
    // A skip leaves the loop with this flag still 0. It is set on both ways out, because the map's
    // loop waits for it before it starts the title music.
    g::play_done.set(1);
    if (n == cutscene_light && in_room) {
        room_light_level_step();
        room_light_apply();
    }

    screen_order_b_front();
    main_wait_field();
    pictures_clear();
    main_wait_field();
    screen_a_params_restore();
    plane_a_colours_restore();
    main_wait_field();
    if (g::play_abort.get() && !skipped) {
        load_error_notice();
        screen_order_b_front();
        // 99840 is 416 * 240, the size of one picture. With res_plane_a_shown 0 the cleared
        // picture starts 99872 bytes into the block, with 1 it starts at 32.
        picture_clear_416x240(res_ptr(res_plane_a_block) + 99872 - 99840 * res(res_plane_a_shown));
    }
    if (in_room) screen_order_a_front();
    snd_volume_mono(0);
    return skipped;
}

void movie_story_play(i32 which) {
    bool opening = which == 0;
    const g::Global<i32>& pages = opening ? g::story_opening_pages : g::story_ending_pages;
    const g::Global<u32>& colours = opening ? g::story_opening_colours : g::story_ending_colours;
    i32 record = opening ? 51 : 55, records = opening ? 16 : 13;
    // The copy starts 43008 bytes into the picture memory, just past the ring, so neither the
    // frames nor the clearing of the ring touch it. It must last until the still is copied back at
    // the end.
    u8* saved_still = res_ptr(res_picture_a0) + ring_bytes;

    cursor_hide(video());
    screen_fade_out_all();
    snd_stop_streams();
    if (opening) std::memcpy(saved_still, res_ptr(res_still_picture), still_bytes);
    load_still(opening ? 0 : 1);
    play_stop_path(movie_path());

    const u32* words = reinterpret_cast<const u32*>(colours.bytes());
    colours_write(res(res_field_table_a), words);
    colours_write(res(res_field_table_b), words + 128);
    ring_setup(records);
    // A load list beside the ring, which the block does not name.
    u32 load_buffer = static_cast<u32>(res(res_palette_record));
    load_play_list_fill(load_list(ring_lists), 0, 0, 0, signal_load_full, 0, load_buffer,
                        load_capacity(load_buffer, data_sector_bytes, 255), load_info_record_init(ring_lists), 0);

    // lines_a0 is about to be chained and gets level 0, while lines_a1, where the first frame
    // goes, gets the full level further down. The screen thus stays dark until that frame is
    // flipped in; only then is lines_a0 raised for the second one.
    screen_plane_level_set(res(res_lines_a0), 0, 0);
    screen_plane_level_set(res(res_lines_b0), 1, 0);
    flags_clear();
    g::movie_page.set(1);
    movie_page_flip();
    pad_wait_release_read();
    screen_a_tables_reset();
    screen_b_tables_reset();
    std::memset(res_ptr(res_picture_a0), 0, ring_bytes);
    screen_b_show_address(page_offset(pages, 0));
    screen_plane_level_set(res(res_lines_a1), 0, full_level);
    screen_plane_level_set(res(res_lines_b1), 1, full_level);
    screen_order_a_front();
    snd_volume_mono(0);
    // The opening's record 51 starts at sector 50 * 1500 = 75000, the ending's record 55 at 54 *
    // 1500 = 81000.
    load_play_from(movie_path(), (record - 1) * record_sectors);

    // A record end, then two frames, turn the page.
    i32 ring = 0, page = 0, page_state = 0;
    bool shown = false, on_map = false, skipped = false;
    // A play that ends before its records (a movie file that ends inside them) ends the loop.
    while (records_left() > 0 && !g::play_abort.get() && play_path_active(movie_path())) {
        if (ring_full_taken()) {
            frame_show(&ring);
            if (!shown) {
                screen_plane_level_set(res(res_lines_a0), 0, full_level);
                screen_plane_level_set(res(res_lines_b0), 1, full_level);
            }
            shown = true;
            if (page_state == 1) {
                page_state = 2;
            } else if (page_state == 2) {
                page_state = 0;
                // Page numbers run from 0 to 14. When two frames follow each record end, ends 1 to
                // 14 bring up pages 1 to 14, and the 15th of the opening brings up the map
                // instead; on_map keeps that from happening twice.
                if (page < last_page) {
                    screen_b_show_address(page_offset(pages, ++page));
                } else if (opening && !on_map) {
                    plane_b_plain_lines();
                    story_map_show();
                    on_map = true;
                }
            }
        } else if (movie_skip_check()) {
            // The title loop reads it: the idle intro ends with a story skipped.
            skipped = true;
            g::idle_intro_end.set(1);
            break;
        }
        // A frame seen with the record end came before it: the end follows the record's frames.
        if (g::play_done.get()) {
            // In a story this flag marks the end of one record, not of the play, so it is cleared
            // for the next one. The loop itself ends on the block's count of records left.
            g::play_done.set(0);
            page_state = 1;
        }
    }
    // The play stopped early without a skip or an abort flag. Raising the flag here sends this
    // case to the error notice below as well.
    if (!skipped && !g::play_abort.get() && records_left() > 0) {
        log_printf("story %d: the play ended with %d records left\n", which, records_left());
        g::play_abort.set(1);
    }

    snd_volume_mono(255);
    play_stop_path(movie_path());
    pad_wait_release_read();
    g::play_done.set(1);
    if ((!opening || !on_map) && shown) screen_fade_out_all();

    screen_order_b_front();
    main_wait_field();
    screen_a_params_restore();
    plane_a_colours_restore();
    if (opening) std::memcpy(res_ptr(res_still_picture), saved_still, still_bytes);
    // The opening was left before its last page turn, so the map is put up now and faded in. When
    // the loop has already shown it, this is passed over, as is the fade-out above.
    if (!on_map) {
        plane_b_plain_lines();
        if (opening) {
            story_map_show();
            screen_fade_in_b();
        }
    }
    if (g::play_abort.get() && !skipped) {
        load_error_notice();
        screen_order_b_front();
    }
    if (opening) snd_volume_stereo(0);
    plane_a_full();
}

i32 movie_bumper_run() {
    const char* name = screen_service_text(g::data_module_name);
    if (!module_create(name, 0x80, 0)) return g::game_errno.get();
    DataModuleRecord* module = module_attach(name, 0);
    if (!module) return g::game_errno.get();

    BumperParams params = {};
    params.field_table_a = res(res_field_table_a);
    params.field_table_b = res(res_field_table_b);
    params.lines_a = res(res_lines_a0);
    params.lines_b = res(res_lines_b0);
    params.lines = 480;
    params.tall_display = res(res_tall_display);
    params.play_block = g::play_block.get();
    params.plane_a = static_cast<u32>(res(res_picture_a0));
    params.plane_b = static_cast<u32>(res(res_background_picture));
    char* device = device_name_by_type(3, 0);
    // At most 63 characters are copied; the block was zeroed, so the last byte remains a NUL even
    // for a longer name.
    if (device) std::strncpy(params.video_device, device, sizeof params.video_device - 1);
    lib_free(device);
    if (module->data_offset <= sizeof *module - sizeof params)
        std::memcpy(reinterpret_cast<u8*>(module) + module->data_offset, &params, sizeof params);

    os_start_child(os_fork_stub, nullptr, nullptr, nullptr, 0, 0, 0);
    // The module stays attached until the child has ended, since the child's parameters lie in it.
    os_wait_child(reinterpret_cast<i32*>(g::movie_child_status.bytes()));
    module_detach(module);
    return module_detach(screen_service_text(g::data_module_name));
}
