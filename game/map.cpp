/*
 * Moves the view and cursor over the map picture, highlights the location under the cursor and
 * points the display lines at the scrolled picture. The map point under the cursor is scroll plus
 * cursor, and both axes share one movement code through Axis. Highlighting draws into the
 * background picture itself and keeps the covered pixels in a single save buffer, so one marker
 * must be put back before the next is drawn. A scroll change shows once the line words are built
 * and uploaded again.
 */
#include "game/map.h"

#include "game/main.h"
#include "game/main_memory.h"
#include "game/screen.h"
#include "runtime/video/draw.h"
#include "runtime/video/video_tables.h"

#include <algorithm>

namespace {

constexpr i32 centre_x = 192, centre_y = 120;
constexpr i32 view_width = 384, view_height = 240;
constexpr i32 glide_passes = 5, speed = 2;
constexpr u32 marker_picture_bytes = 2324, marker_block_bytes = 81920, save_under_bytes = 20480;
// The events that reveal locations, and the location of each.
constexpr i32 first_reveal_event = 18, last_reveal_event = 29;
// Indexed by event - 18: event 20 reveals location 13.
constexpr i32 revealed_location[] = {1, 14, 13, 4, 3, 2, 9, 10, 5, 8, 6, 7};

// Where the cursor moves along one axis before the scroll does: the cursor runs to min
// within its band, past it the scroll runs to its maximum while the cursor stays at the
// band's edge; the band is left for the cursor once the scroll is at its end.
struct Axis {
    const g::Global<i32>& cursor;
    const g::Global<i32>& scroll;
    const g::Global<i32>& velocity;
    const g::Global<i32>& hold;
    const g::Global<i32>& reading;
    const g::Global<i32>& last_reading;
    i32 low_edge, high_edge; // the band's edges
    i32 cursor_min, cursor_max, scroll_max;
};

const Axis axis_x = {g::map_cursor_x, g::map_scroll_x, g::map_velocity_x, g::map_hold_x, g::pad_x, g::pad_last_x,
                     128, 256, 20, 354, map_scroll_x_max};
const Axis axis_y = {g::map_cursor_y, g::map_scroll_y, g::map_velocity_y, g::map_hold_y, g::pad_y, g::pad_last_y,
                     80, 160, 20, 226, map_scroll_y_max};

// A changed reading sets the velocity, five unchanged passes keep it and the sixth stops it: one
// change moves 6 times 2, or 12 pixels, unless a limit cuts it short. The direction of the change
// counts, not its size.
void follow_reading(const Axis& a) {
    i32 now = a.reading.get(), last = a.last_reading.get();
    if (now != last) {
        a.velocity.set(now > last ? speed : -speed);
        a.hold.set(glide_passes);
    } else if (a.hold.get() > 0) {
        a.hold.set(a.hold.get() - 1);
    } else {
        a.velocity.set(0);
    }
}

// Going right on x, the cursor runs to 256, then the scroll runs to its maximum, then the cursor
// goes on to 354. Going left mirrors this with 128, scroll 0 and 20.
void move(const Axis& a) {
    i32 v = a.velocity.get(), cursor = a.cursor.get(), scroll = a.scroll.get();
    if (v > 0) {
        if (cursor < a.high_edge || scroll > a.scroll_max - 1) {
            a.cursor.set(std::min(cursor + v, a.cursor_max));
        } else {
            a.scroll.set(std::min(scroll + v, a.scroll_max));
            a.cursor.set(a.high_edge);
        }
    } else if (v < 0) {
        if (cursor > a.low_edge || scroll < 1) {
            a.cursor.set(std::max(cursor + v, a.cursor_min));
        } else {
            a.scroll.set(std::max(scroll + v, 0));
            a.cursor.set(a.low_edge);
        }
    }
}

// Centring on one axis: the cursor in the middle of the view where the scroll allows.
void centre_axis(i32 point, i32 middle, i32 scroll_max, i32* cursor, i32* scroll) {
    *cursor = point;
    *scroll = 0;
    if (*cursor >= middle) {
        *scroll = *cursor - middle;
        *cursor = middle;
        // Past the scroll's end the excess goes back to the cursor: with middle 192 and a maximum
        // of 300, point 500 first gives scroll 308, then cursor 200 and scroll 300.
        if (*scroll >= scroll_max) {
            *cursor = middle + *scroll - scroll_max;
            *scroll = scroll_max;
        }
    }
    *cursor -= *cursor & 1;
    *scroll -= *scroll & 1;
}

// Half-open: x 10 with width 5 holds 10..14. The sums are made in 64 bits, so they cannot wrap and
// a negative point compares as negative.
bool contains(u32 x, u32 y, u32 w, u32 h, i32 px, i32 py) {
    return px >= static_cast<i64>(x) && px < static_cast<i64>(x) + w && py >= static_cast<i64>(y) &&
           py < static_cast<i64>(y) + h;
}

// Record i's marker as it may be pasted: its picture inside the marker block, its bytes
// inside the save buffer and its rectangle inside the map. The records come from the game's
// data; a marker that breaks any of these is not pasted.
struct Marker {
    u8* picture;
    u8* map;
    i32 width, rows;
};
bool marker_of(i32 i, Marker* m) {
    // Index -1, no current hotspot, fails here, so map_unhighlight_current may be called with
    // nothing highlighted.
    if (i < 0 || i >= map_location_count) return false;
    MapLocation l = g::map_locations.get(i);
    i64 picture = g::map_marker_pictures.get(i), size = i64{l.marker_w} * l.marker_h;
    // Pictures start 2324 bytes apart but may run on into the following slots: picture 2 with 3000
    // bytes ends at 7648.
    if (picture < 0 || picture * marker_picture_bytes + size > marker_block_bytes || size > save_under_bytes)
        return false;
    if (l.marker_x + l.marker_w > map_width || l.marker_y + l.marker_h > map_height) return false;
    m->picture = res_ptr(res_sprite_data) + picture * marker_picture_bytes;
    m->map = res_ptr(res_background_picture) + l.marker_y * map_width + l.marker_x;
    m->width = l.marker_w;
    m->rows = l.marker_h;
    return true;
}

} // namespace

// Takes the middle of the rectangle: x 100 and width 40 give point 120, so cursor 120 and scroll
// 0. The view is saved because main_map_mode restores the scroll from it.
void map_centre_on(i32 x, i32 y, i32 w, i32 h) {
    i32 cursor_x, scroll_x, cursor_y, scroll_y;
    centre_axis(x + w / 2, centre_x, map_scroll_x_max, &cursor_x, &scroll_x);
    centre_axis(y + h / 2, centre_y, map_scroll_y_max, &cursor_y, &scroll_y);
    g::map_cursor_x.set(cursor_x);
    g::map_cursor_y.set(cursor_y);
    g::map_scroll_x.set(scroll_x);
    g::map_scroll_y.set(scroll_y);
    map_keep_view();
}

void map_keep_view() {
    g::map_saved_view.set(0, g::map_cursor_x.get());
    g::map_saved_view.set(1, g::map_cursor_y.get());
    g::map_saved_view.set(2, g::map_scroll_x.get());
    g::map_saved_view.set(3, g::map_scroll_y.get());
}

void map_location_reveal(i32 event, i32 centre) {
    if (event < first_reveal_event || event > last_reveal_event) return;
    i32 location = revealed_location[event - first_reveal_event];
    // Only a first reveal moves the view, so the flag is tested before it is set below.
    if (centre && !g::map_location_revealed.get(location)) {
        MapLocation l = g::map_locations.get(location);
        map_centre_on(l.hotspot_x, l.hotspot_y, l.hotspot_w, l.hotspot_h);
    }
    g::map_location_revealed.set(location, 1);
}

void map_hotspot_track() {
    i32 px = g::map_scroll_x.get() + g::map_cursor_x.get(), py = g::map_scroll_y.get() + g::map_cursor_y.get();
    bool all = g::debug_switch.get() != 0;
    i32 found = -1;
    // The first match in table order wins where hotspots overlap; debug_switch makes unrevealed
    // locations choosable too.
    for (i32 i = 0; i < map_location_count && found < 0; i++) {
        MapLocation l = g::map_locations.get(i);
        bool choosable = all || g::map_location_revealed.get(i);
        if (choosable && contains(l.hotspot_x, l.hotspot_y, l.hotspot_w, l.hotspot_h, px, py)) found = i;
    }
    i32 current = g::map_hotspot_current.get();
    if (found < 0) {
        map_unhighlight_current();
        g::map_hotspot_current.set(-1);
        return;
    }
    // Two records may name the same location: the highlight then stays with the old index, whose
    // marker the save buffer belongs to.
    if (current >= 0 && g::map_locations.get(current).location == g::map_locations.get(found).location) return;
    // The old marker goes back first, since highlighting overwrites the save buffer it is restored
    // from.
    map_unhighlight_current();
    g::map_hotspot_current.set(found);
    map_marker_highlight(found);
}

void map_marker_highlight(i32 i) {
    Marker m;
    if (marker_of(i, &m)) picture704_paste_saving(m.picture, m.map, res_ptr(res_map_save_under), m.width, m.rows);
}

// The save buffer must still hold this marker's pixels, so i has to be the marker highlighted
// last.
void map_marker_unhighlight(i32 i) {
    Marker m;
    if (marker_of(i, &m)) picture704_paste(m.map, res_ptr(res_map_save_under), m.width, m.rows);
}

void map_unhighlight_current() { map_marker_unhighlight(g::map_hotspot_current.get()); }

void map_lines_build() {
    // The first word carries the scroll; map rows lie map_width bytes apart, so word k only adds k
    // rows.
    u32 first = display_line_word(static_cast<u32>(res(res_background_picture)) +
                                  static_cast<u32>(g::map_scroll_y.get() * map_width + g::map_scroll_x.get()));
    u8* words = res_ptr(res_background_lines);
    for (i32 k = 0; k < view_height; k++) store_u32(words + 4 * k, first + static_cast<u32>(k * map_width));
}

void map_lines_upload() {
    // Built before the wait, so that only the table writes follow the field. Both B tables get the
    // same words, so neither keeps an old scroll.
    map_lines_build();
    main_wait_field();
    auto words = reinterpret_cast<const u32*>(res_ptr(res_background_lines));
    for (i32 table : {res(res_lines_b0), res(res_lines_b1)})
        video_line_table_write_block(res(res_video_path), table, 0, 0, view_height, 1, words);
}

void map_show_lines() {
    g::map_shown.set(1);
    map_lines_upload();
}

void map_redisplay() {
    screen_fade_in_all();
    main_wait_field();
    map_lines_upload();
    main_wait_field();
}

void map_cursor_move() {
    for (const Axis* a : {&axis_x, &axis_y}) {
        // Velocity first, so a new reading moves the cursor in the same pass.
        follow_reading(*a);
        move(*a);
    }
}
