/*
 * Runs the game in two modes that hand over through g::room_mode: the map picks a first room, and
 * a room's exit code picks the next room or the map. MainLoop carries the entry cells, the
 * previous room and the last exit code from one pass to the next, while the current room and its
 * music track go through the resource table. The signal routine reports to waiting code through
 * flags, such as field_flag and play_done, which that code polls.
 */
#include "game/main_loop.h"

#include "game/load.h"
#include "game/main.h"
#include "game/main_memory.h"
#include "game/map.h"
#include "game/map_loop.h"
#include "game/room.h"
#include "game/screen.h"
#include "game/snd.h"
#include "game/title.h"
#include "runtime/disc/play.h"
#include "runtime/system/log.h"
#include "runtime/video/video_tables.h"

namespace {

constexpr i32 signal_field = 500, signal_play = 501, signal_buffer_a = 502, signal_buffer_b = 503,
              signal_movie_full = 504, signal_tick = 505;

// Bit 7 of a list's control byte marks the failure; address 0 means no list and counts as no
// failure.
bool play_failed(u32 list_address) {
    return list_address && (from_game_addr<u8>(list_address)[play_list_control] & 0x80);
}

// A room number outside the declared rooms.
bool bad_room(i32 room) { return room < 0 || room >= room_count; }

// Storing exit_to_map makes main_map_mode redisplay the map instead of fading in and perhaps
// entering the title loop.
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
        // Without a play block the status is 0 and none of the tests below acts; with one, several
        // bits may act on the same signal.
        u8* block = from_game_addr<u8>(g::play_block.get());
        u16 status = block ? load_u16(block + play_block_status) : 0;
        if (status & play_status_trigger) {
            snd_volume_mono(255);
            g::play_trigger.set(1);
            load_room_switch();
        }
        if (status & play_status_end) g::play_done.set(1);
        // An abort also raises play_done, so a loop that waits for play_done alone still ends.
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
        // The exit rows of a room are consecutive: with base 12, exit 2 takes row 14.
        i32 row = g::room_exit_base.get(room) + d;
        if (row < 0 || row >= g::room_exits.count()) return enter_map_mode(loop, "no exit row", row);
        RoomEntry next = g::room_exits.get(row);
        if (bad_room(next.next_room)) return enter_map_mode(loop, "no room", next.next_room);
        loop->entry = next;
        res_set(res_current_room, next.next_room);
        res_set(res_music_track, next.next_room);
    } else if (d < 0 || d == exit_game_over) {
        // exit_code keeps d, which main_map_mode reads to choose how the map comes up. A code that
        // fits none of these branches leaves room_mode as it is, so the same room is loaded and
        // run again.
        g::room_mode.set(0);
    } else if (d == exit_continue) {
        g::room_reenter.set(1);
    }
}

void main_room_mode(MainLoop* loop) {
    room_light_update();
    i32 room = res(res_current_room);
    // After exit_continue the room is still loaded, so the load is skipped and room_run is told of
    // the re-entry.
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
    // Checked before loop->entry changes; a rejected choice leaves room_mode at 0, and the next
    // pass shows the map again.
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
