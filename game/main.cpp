#include "game/main.h"

#include "game/load.h"
#include "game/not_built.h"
#include "game/snd.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/global_places.h"
#include "runtime/system/helpers.h"
#include "runtime/system/log.h"
#include "runtime/system/os_services.h"
#include "runtime/disc/play.h"
#include "runtime/video/video_tables.h"

namespace {

constexpr i32 signal_field = 500, signal_play = 501, signal_buffer_a = 502, signal_buffer_b = 503,
              signal_movie_full = 504, signal_tick = 505;
constexpr u32 probe_bytes = 32, state_bytes = 48, position_bytes = 16;

struct Region {
    i32 entry;
    u32 offset;
};

// Where each region lies inside its block.
constexpr Region work_regions[] = {{res_script_block, 0}, {res_sprite_data, 2048}, {res_frame_pointer_data, 83968},
                                   {res_palette_record, 95232}, {res_sfx, 97280}};
constexpr Region plane_a_regions[] = {{res_play_records, 199712}, {res_line_offsets, 200226}, {res_plane_a_lines, 201186},
                                      {res_background_lines, 202146}, {res_interface, 205546},
                                      {res_room_sprites_2, 231146}, {res_map_save_under, 231146},
                                      {res_frame_banks_4_5, 251626}, {res_effect_kinds, 253018},
                                      {res_hero_pictures, 256090}, {res_frame_bank_0, 280666}, {res_sfx_4, 282058}};
constexpr u32 palette_words_offset = 205026;
// From entry 96, the terrain map's start in plane B.
constexpr Region plane_b_regions[] = {{res_terrain_map, 0},        {res_frame_banks_1_3, 18432},
                                      {res_effect_spawn_list, 22608}, {res_actor_records, 24656},
                                      {res_sprite_bank_ids, 28752},  {res_object_records, 28784},
                                      {res_terrain_kept_a, 32848},   {res_terrain_kept_b, 33226},
                                      {res_actor_lines_a, 33604},    {res_actor_lines_b, 34108}};

template <size_t n>
void lay_out(const Region (&regions)[n], u32 base) {
    for (const Region& r : regions) res_set(r.entry, static_cast<i32>(base + r.offset));
}

bool play_failed(u32 list_address) { return list_address && (from_game_addr<u8>(list_address)[play_list_control] & 0x80); }

// What the runtime reads of the game's globals and tables, once the memory is laid out.
void publish_places() {
    global_places.resource_table = g::resource_table.bytes();
    global_places.actor_frame_picture = g::actor_frame_picture.bytes();
    global_places.actor_box_x = g::actor_box_x.bytes();
    global_places.actor_box_y = g::actor_box_y.bytes();
    global_places.flash_colour = g::flash_colour.bytes();
    global_places.draw_target = g::draw_target.bytes();
    global_places.font_descriptor = g::font_descriptor.bytes();
    global_places.frame_bank_table = g::frame_bank_table.bytes();
    global_places.frame_picture_table = from_game_addr<u8>(g::frame_picture_table.get());
    cycle_set_a = {g::cycle_a_starts.bytes(), g::cycle_a_periods.bytes(), g::cycle_a_countdowns.bytes(),
                   g::cycle_a_lengths.bytes(), g::cycle_a_words.bytes()};
    cycle_set_b = {g::cycle_b_starts.bytes(), g::cycle_b_periods.bytes(), g::cycle_b_countdowns.bytes(),
                   g::cycle_b_lengths.bytes(), g::cycle_b_words.bytes()};
}

// A room number outside the declared rooms.
bool bad_room(i32 room) { return room < 0 || room >= room_count; }

void enter_map_mode(MainLoop* loop, const char* why, i32 value) {
    log_printf("main: %s %d, to the map\n", why, value);
    loop->exit_code = exit_to_map;
    g::room_mode.set(0);
}

} // namespace

void main_signal_intercept(i32 sig) {
    switch (sig) {
    case signal_field:
        g::field_flag.set(1);
        video_set_frame_signal(res(res_video_path), signal_field, 0);
        break;
    case signal_play: {
        u8* block = from_game_addr<u8>(g::play_block.get());
        u16 status = block ? load_u16(block + play_block_status) : 0;
        if (status & play_status_trigger) {
            snd_volume_mono(255);
            g::play_trigger.set(1);
            load_room_switch();
        }
        if (status & play_status_end) g::play_done.set(1);
        if (status & play_status_abort) {
            g::play_abort.set(1);
            g::play_done.set(1);
        }
        break;
    }
    case signal_buffer_a:
    case signal_buffer_b:
        g::play_abort.set(1);
        g::play_done.set(1);
        break;
    case signal_movie_full:
        g::movie_buffer_full.set(1);
        for (i32 k = 0; k < 3; k++)
            if (play_failed(g::play_lists.get(k))) {
                g::play_abort.set(1);
                g::play_done.set(1);
            }
        break;
    case signal_tick:
        g::tick_flag.set(1);
        g::tick_count.add(1);
        break;
    default:
        snd_signal_dispatch(sig);
        break;
    }
}

void main_wait_field() {
    g::field_flag.set(0);
    while (!g::field_flag.get()) os_sleep_tick();
}

i32 main_random_next() {
    // The product overflows 32 bits: it is taken unsigned, and its low 16 bits kept.
    u32 next = static_cast<u32>(g::random_seed.get()) * 415821u + 1;
    g::random_seed.set(static_cast<i32>(next & 0xFFFF));
    return static_cast<i32>(next & 0xFFFF);
}

void main_seed_random() {
    i32 time = 0;
    os_get_time(0, &time, nullptr, nullptr, nullptr);
    g::random_seed.set(time / 1000 * 1000 + 421);
}

void main_memory_layout() {
    lay_out(work_regions, static_cast<u32>(res(res_work_block)));
    u32 plane_a = static_cast<u32>(res(res_plane_a_block));
    lay_out(plane_a_regions, plane_a);
    g::palette_words.set(plane_a + palette_words_offset);
    lay_out(plane_b_regions, static_cast<u32>(res(res_terrain_region)));
    main_actor_tables_setup();
    main_frame_banks_layout();
    main_line_offsets_setup();
    publish_places();
}

void main_actor_tables_setup() {
    u32 records = static_cast<u32>(res(res_actor_records));
    u32 states = records + (actor_count - 1) * probe_bytes, positions = states + (actor_count - 1) * state_bytes;
    g::probe_table.set(0, g::hero_probe.addr());
    g::state_table.set(0, g::hero_state.addr());
    g::position_table.set(0, g::hero_position.addr());
    for (u32 i = 1; i < actor_count; i++) {
        g::probe_table.set(static_cast<i32>(i), records + (i - 1) * probe_bytes);
        g::state_table.set(static_cast<i32>(i), states + (i - 1) * state_bytes);
        g::position_table.set(static_cast<i32>(i), positions + (i - 1) * position_bytes);
    }
    g::frame_picture_table.set(positions + (actor_count - 1) * position_bytes);
}

void main_script_table_setup() {
    for (i32 i = 0; i < script_count; i++) res_set(res_script_table + i, 0);
    const u8* block = res_ptr(res_script_block);
    u32 code = load_u32(block + 8), count = load_u32(block + 12);
    // A block the byte-order fixer refused is still big-endian past its header.
    if (count > script_count || code > 2047) return;
    for (u32 i = 0; i < count; i++)
        res_set(res_script_table + static_cast<i32>(i),
                static_cast<i32>(to_game_addr(block) + code + 2 * load_u32(block + 16 + 4 * i)));
}

void main_line_offsets_setup() {
    u8* offsets = res_ptr(res_line_offsets);
    for (u32 i = 0; i < 240; i++) store_u32(offsets + 4 * i, i * 416);
}

void main_frame_banks_layout() {
    g::frame_bank_table.set(0, res(res_frame_bank_0));
    for (i32 bank = 1; bank <= 3; bank++)
        g::frame_bank_table.set(bank, res(res_frame_banks_1_3) + static_cast<i32>(frame_bank_size) * (bank - 1));
    for (i32 bank = 4; bank <= 5; bank++)
        g::frame_bank_table.set(bank, res(res_frame_banks_4_5) + static_cast<i32>(frame_bank_size) * (bank - 4));
}

void main_new_game_items() {
    for (i32 i = 0; i < g::item_counts.count(); i++) g::item_counts.set(i, g::item_count_defaults.get(i));
    g::progress_flags.clear();
}

void main_new_game_locations() {
    for (i32 i = 0; i < g::map_location_revealed.count(); i++)
        g::map_location_revealed.set(i, g::map_location_revealed_defaults.get(i));
}

void main_exit(i32 code) {
    if (g::load_failures.get() == 3) screen_fade_out_a();
    snd_stop_streams();
    for (i32 i = 0; i < 3; i++) main_wait_field();
    cursor_hide(res(res_video_path));
    os_exit(code);
}

void main_restart_after_ending() {
    play_stop_path(g::music_file_path.get());
    g::pending_dialogue.set(-1);
    movie_story_play(1);
    g::game_running.set(0);
    g::debug_switch.set(0);
    main_new_game_items();
    main_new_game_locations();
    g::equipped_item.set(99);
    player_life_max_compute();
}

void main_room_exit(MainLoop* loop, i32 d) {
    g::room_reenter.set(0);
    g::entered_from_map.set(0);
    i32 room = res(res_current_room);
    if (d != exit_continue) loop->previous_room = static_cast<u8>(room);
    loop->exit_code = d;
    if (d >= 0 && d <= 5) {
        // Exit rows and rooms come from the game's data: one outside its table leaves for the
        // map, as the player leaving would.
        if (bad_room(room)) return enter_map_mode(loop, "no exit rows for room", room);
        i32 row = g::room_exit_base.get(room) + d;
        if (row < 0 || row >= g::room_exits.count()) return enter_map_mode(loop, "no exit row", row);
        RoomEntry next = g::room_exits.get(row);
        if (bad_room(next.next_room)) return enter_map_mode(loop, "no room", next.next_room);
        loop->entry = next;
        res_set(res_current_room, next.next_room);
        res_set(res_music_track, next.next_room);
    } else if (d < 0 || d == exit_game_over) {
        g::room_mode.set(0);
    } else if (d == exit_continue) {
        g::room_reenter.set(1);
    }
}

void main_room_mode(MainLoop* loop) {
    room_light_update();
    i32 room = res(res_current_room);
    if (!g::room_reenter.get()) load_room(room, g::entered_from_map.get());
    const RoomEntry& e = loop->entry;
    i32 d = room_run(room, res(res_music_track), 1, 0, e.entry_x, e.entry_y + 1, e.scroll_x, e.scroll_y,
                     g::room_reenter.get(), loop->previous_room);
    main_room_exit(loop, d);
}

void main_map_mode(MainLoop* loop) {
    load_map_screen(0);
    g::map_scroll_x.set(g::map_saved_view.get(2));
    g::map_scroll_y.set(g::map_saved_view.get(3));
    map_show_lines();
    screen_order_b_front();
    res_set(res_music_track, map_music_track);
    if (!g::attract_mode.get()) {
        title_music_start();
        snd_volume_stereo(0);
    }
    g::death_count.set(0);
    if (loop->exit_code == exit_to_map || loop->exit_code == exit_game_over) {
        map_redisplay();
    } else {
        screen_fade_in_b();
        if (!g::game_running.get()) title_loop();
    }
    i32 location = map_select_location();
    snd_music_fade_out();
    cursor_hide(res(res_video_path));
    if (location < 0 || location >= g::map_entries.count()) return enter_map_mode(loop, "no map entry", location);
    RoomEntry entry = g::map_entries.get(location);
    if (bad_room(entry.next_room)) return enter_map_mode(loop, "no room", entry.next_room);
    loop->entry = entry;
    res_set(res_current_room, entry.next_room);
    loop->previous_room = 0;
    res_set(res_music_track, entry.next_room);
    map_unhighlight_current();
    g::actor_damage.set(0, 0);
    screen_fade_out_all();
    g::room_mode.set(1);
    g::entered_from_map.set(1);
}
