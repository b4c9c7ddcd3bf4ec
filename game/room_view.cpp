/*
 * Keeps the hero, the scroll and the moving pictures of a room in step. The room's size sets the
 * scroll limits; the follow step moves view and hero together, and the line words carry the result
 * to plane B. Drawing and erasing work as a pair over two plane-A pictures, so a pickup keeps its
 * cell from the draw before, where the other picture still shows it. The dark rooms' light comes
 * from one timer that counts down.
 */
#include "game/room_view.h"

#include "game/effect.h"
#include "game/main.h"
#include "game/main_memory.h"
#include "game/player.h"
#include "runtime/system/log.h"
#include "runtime/video/draw.h"
#include "runtime/video/m68k.h"
#include "runtime/video/video_tables.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr i32 max_screens = 3;
constexpr i32 cells_per_screen_x = 96, cells_per_screen_y = 60;
constexpr i32 pickup_slot_count = 20;
constexpr u8 pickup_free = 255;
constexpr i32 effect_frame_count = 72;
constexpr i32 interface_picture_count = 48, pickup_pictures = 24, heart_pictures = 22;
constexpr i32 item_light_0 = 0, item_light_1 = 1, item_light_2 = 2;
constexpr i32 light_fade_ticks = 32;

// The run-length interface picture, 0 outside the table.
u32 interface_picture(i32 index) {
    return index >= 0 && index < interface_picture_count ? g::interface_pictures.get(index) : 0;
}
u32 pickup_picture(i32 kind) { return kind < pickup_pictures ? interface_picture(pickup_pictures + kind) : 0; }

bool has_light_item(i32 item) { return g::item_counts.get(item) != 0; }

// The line's rows are drawn while the grappling line is out, each row's piece where it lies
// below the screen's top row.
bool hook_line_out() { return hero().line_state != 0; }

// The words already hold the scroll given by room_lines_build, so one cell is 4 pixels more or
// less on each. The first 240 are the whole window only while view_y_pixels is 0.
void shift_line_words(i32 dx) {
    u8* words = res_ptr(res_background_lines);
    for (i32 i = 0; i < screen_height_lines; i++) store_u32(words + 4 * i, load_u32(words + 4 * i) + dx);
}

void move_view_x(i32 d) {
    g::view_x.set(g::view_x.get() + d);
    g::view_x_pixels.set(g::view_x_pixels.get() + 4 * d);
}
void move_view_y(i32 d) {
    g::view_y.set(g::view_y.get() + d);
    g::view_y_pixels.set(g::view_y_pixels.get() + 4 * d);
}

// The 240 line words from the vertical scroll; the window stays inside the room's words.
const u32* line_window() {
    i32 first = std::clamp(g::view_y_pixels.get(), 0, background_line_words - screen_height_lines);
    return reinterpret_cast<const u32*>(res_ptr(res_background_lines) + 4 * first);
}

// The hero's map, screen and drawn cells moved together.
void move_hero(i32 dx, i32 dy) {
    ActorPosition* at = &hero_at();
    at->map_x += dx;
    at->screen_x += dx;
    at->map_y += dy;
    at->screen_y += dy;
    g::actor_box_x.set(0, g::actor_box_x.get(0) + dx);
    g::actor_box_y.set(0, g::actor_box_y.get(0) + dy);
}
// His screen and drawn cells only: the view moved under him.
void shift_hero_on_screen(i32 dx, i32 dy) {
    ActorPosition* at = &hero_at();
    at->screen_x += dx;
    at->screen_y += dy;
    g::actor_box_x.set(0, g::actor_box_x.get(0) + dx);
    g::actor_box_y.set(0, g::actor_box_y.get(0) + dy);
}

} // namespace

u8* room_picture(u32 o) { return res_ptr(res_plane_a_block) + o; }

void room_draw_sprite(u32 routine, i32 x, i32 y, u8* picture) {
    if (routine)
        m68k_run_sprite(routine, static_cast<u32>(x * 4), static_cast<u32>(y * 4), to_game_addr(picture),
                        res_ptr(res_line_offsets));
}

void room_draw_effect_frame(i32 frame, i32 x, i32 y, u8* picture) {
    if (frame >= 0 && frame < effect_frame_count) room_draw_sprite(g::effect_frame_pictures.get(frame), x, y, picture);
}

void room_size_setup(i32 room) {
    auto screens = [room](i32 at) {
        // The table holds the counts down first, those across room_count entries later. A room
        // number out of range counts as one screen.
        i32 n = room >= 0 && room < room_count ? g::room_screen_counts.get(at) : 1;
        if (n > max_screens) log_printf("room %d: %d screens, %d taken\n", room, n, max_screens);
        return std::clamp(n, 1, max_screens);
    };
    i32 width = screens(room + room_count) * screen_width_pixels;
    i32 height = screens(room) * screen_height_lines;
    g::view_max_x_pixels.set(0);
    g::view_max_y_pixels.set(0);
    g::room_extra_screens.set(0);
    g::room_scrolls_across.set(1);
    g::terrain_row_width.set(cells_per_screen_x);
    g::terrain_rows.set(cells_per_screen_y);
    // Width wins: a room both wider and higher than one screen gets only a horizontal scroll
    // range. Three screens across give 1152 pixels, 2 extra screens, a greatest scroll of 768 and
    // 288 terrain cells a row.
    if (width > screen_width_pixels) {
        g::room_extra_screens.set(width / screen_width_pixels - 1);
        g::view_max_x_pixels.set(g::room_extra_screens.get() * screen_width_pixels);
        g::terrain_row_width.set(width / 4);
    } else if (height > screen_height_lines) {
        g::room_extra_screens.set(height / screen_height_lines - 1);
        g::view_max_y_pixels.set(g::room_extra_screens.get() * screen_height_lines);
        g::terrain_rows.set(height / 4);
        g::room_scrolls_across.set(0);
    }
    g::room_width_pixels.set(width);
    g::room_height_lines.set(height);
    g::room_width_cells.set(width / 4);
}

void room_lines_build() {
    u8* words = res_ptr(res_background_lines);
    i32 lines = std::clamp(g::room_height_lines.get(), 0, background_line_words);
    u32 first = static_cast<u32>(res(res_background_picture) + g::view_x_pixels.get());
    u32 width = static_cast<u32>(g::room_width_pixels.get());
    for (i32 i = 0; i < lines; i++) store_u32(words + 4 * i, display_line_word(first + static_cast<u32>(i) * width));
}

void room_lines_upload() {
    room_lines_build();
    video_line_table_write_block(res(res_video_path), res(res_lines_b0), 0, 0, screen_height_lines, 1, line_window());
}

void room_lines_flip() {
    i32 toggle = res(res_plane_b_toggle);
    i32 spare = toggle == 1 ? res(res_lines_b0) : res(res_lines_b1);
    // The spare table is filled before it is chained in, so the display is not handed old lines. A
    // toggle of 1 stands for lines_b1 shown.
    video_line_table_write_block(res(res_video_path), spare, 0, 0, screen_height_lines, 1, line_window());
    video_line_table_chain(res(res_video_path), res(res_head_lines_b), 2, spare, 0);
    res_set(res_plane_b_toggle, toggle == 1 ? 0 : 1);
}

void room_scroll_left() {
    move_view_x(-1);
    shift_line_words(-4);
}
void room_scroll_right() {
    move_view_x(1);
    shift_line_words(4);
}
void room_scroll_up() { move_view_y(-1); }
void room_scroll_down() { move_view_y(1); }

void room_scroll_follow_hero_reset() {
    g::hero_previous_screen_x.set(hero_at().screen_x);
    g::hero_previous_screen_y.set(hero_at().screen_y);
}

i32 room_scroll_follow_hero() {
    ActorPosition* at = &hero_at();
    i32 moved = 0;
    i32 max_x = g::view_max_x_pixels.get(), max_y = g::view_max_y_pixels.get();
    // One turn for each cell he moved, so the view cannot outrun him and rests when he does. Going
    // from 45 to 47 with scroll left takes two turns: he ends at 45 with the view 2 cells lower.
    for (i32 n = std::abs(at->screen_y - g::hero_previous_screen_y.get()); n > 0; n--) {
        // The margin of 3 pixels makes sure a whole cell still fits: with a limit of 240 the last
        // step starts at 236 and ends on 240.
        if (at->screen_y > 45 && g::view_y_pixels.get() < max_y - 3) {
            shift_hero_on_screen(0, -1);
            room_scroll_down();
        } else if (at->screen_y > 59) {
            // The view is at its limit here, so his map cell is taken back along with his screen
            // cell.
            move_hero(0, -1);
        } else if (at->screen_y <= 21 && g::view_y_pixels.get() > 3) {
            shift_hero_on_screen(0, 1);
            room_scroll_up();
        } else if (at->screen_y < 14) {
            // Back to where he stood: the turns left, and the x rules, then find no move.
            move_hero(g::hero_previous_screen_x.get() - at->screen_x, g::hero_previous_screen_y.get() - at->screen_y);
            continue;
        } else {
            continue;
        }
        moved = 1;
    }
    // Counted only after the vertical turns, since they may have put his x back, which leaves no
    // turns to run here.
    for (i32 n = std::abs(at->screen_x - g::hero_previous_screen_x.get()); n > 0; n--) {
        if (at->screen_x > 52 && g::view_x_pixels.get() < max_x - 3) {
            shift_hero_on_screen(-1, 0);
            room_scroll_right();
        } else if (at->screen_x > 94) {
            move_hero(-1, 0);
        } else if (at->screen_x <= 43 && g::view_x_pixels.get() > 3) {
            shift_hero_on_screen(1, 0);
            room_scroll_left();
        } else if (at->screen_x < 1) {
            move_hero(1, 0);
        } else {
            continue;
        }
        moved = 1;
    }
    // The corrected cells become the base for the next call; otherwise this call's own shifts
    // would count as his movement.
    room_scroll_follow_hero_reset();
    return moved;
}

void room_draw_pickups(u32 o) {
    u8* picture = room_picture(o);
    i32 vx = g::view_x.get(), vy = g::view_y.get();
    for (i32 k = 0; k < pickup_slot_count; k++) {
        PickupSlot s = g::pickup_slots.get(k);
        // The old cell is saved before the new one is worked out, because room_erase_pickups
        // clears the picture of the draw before, where the pickup still stands at that cell.
        s.previous_x = s.screen_x;
        s.previous_y = s.screen_y;
        s.visible_before = s.visible;
        s.screen_x = static_cast<i16>(s.map_x - vx);
        s.screen_y = static_cast<i16>(s.map_y - vy);
        // This tells of position alone, so a coin hidden by its flicker still counts as visible
        // and has its box cleared later.
        s.visible = s.screen_x >= -8 && s.screen_x < 100 && s.screen_y >= 0 && s.screen_y <= 55;
        // Coins flicker over their last 32 ticks; the shop's markers never show.
        bool flicker = s.code >= 102 && s.code <= 104 && s.timer < 32 && (s.timer & 1);
        u32 image = pickup_picture(s.kind);
        if (s.visible && s.code != pickup_free && !flicker && image)
            sprite_draw_image_at(picture, 4 * s.screen_x, 4 * s.screen_y, from_game_addr<const u8>(image));
        g::pickup_slots.set(k, s);
    }
}

void room_erase_pickups(u32 o) {
    u8* picture = room_picture(o);
    for (i32 k = 0; k < pickup_slot_count; k++) {
        PickupSlot s = g::pickup_slots.get(k);
        // A kind without a picture was never drawn.
        if ((s.visible_before || s.erase_state) && pickup_picture(s.kind))
            picture_clear_box16(s.previous_x, s.previous_y, picture);
        // A state of 1 forces the erase in this pass and the next, whatever visible_before says,
        // so both plane-A pictures lose the pickup; the second pass then drops its visible marks.
        if (s.erase_state == 1) {
            s.erase_state = 2;
        } else if (s.erase_state == 2) {
            s.erase_state = 0;
            s.visible = s.visible_before = 0;
        }
        g::pickup_slots.set(k, s);
    }
}

void room_draw_effects(u32 o) {
    u8* picture = room_picture(o);
    EffectSlot* slots = effect_slots();
    for (i32 k = 0; k < effect_slot_count; k++) {
        EffectSlot& s = slots[k];
        if (s.state != effect_active || !s.visible) continue;
        room_draw_effect_frame(effect_frame_now(&s), s.screen_x, s.screen_y, picture);
    }
}

// The test is wider than the one for drawing: an effect no longer active, but whose slot is not
// yet free, must still leave the picture.
void room_erase_effects(u32 o) {
    u8* picture = room_picture(o);
    const EffectSlot* slots = effect_slots();
    for (i32 k = 0; k < effect_slot_count; k++)
        if (slots[k].state != effect_free && slots[k].visible_before)
            picture_clear_box32(slots[k].previous_x, slots[k].previous_y, picture);
}

void room_draw_hook_line(u32 o) {
    if (!hook_line_out()) return;
    u8* picture = room_picture(o);
    i32 x = g::line_tip_x.get() - g::view_x.get(), vy = g::view_y.get();
    for (i32 row = g::line_base_y.get(); row >= g::line_tip_y.get(); row--)
        if (row - vy > 0) room_draw_sprite(g::hook_line_picture.get(), x, row - vy, picture);
}

void room_erase_hook_line(u32 o) {
    if (!hook_line_out()) return;
    u8* picture = room_picture(o);
    i32 x = g::line_tip_x.get() - g::view_x.get(), vy = g::view_y.get();
    // No old cells are kept for the line, so this goes by the present tip and scroll and reaches
    // three rows past the tip.
    for (i32 row = g::line_base_y.get(); row >= g::line_tip_y.get() - 3; row--)
        if (row - vy > 0) picture_clear_box16x4(x, row - vy, picture);
}

// Damage counts half hearts: 3 containers with damage 1 leave 5 halves, so slots 0 and 1 get full
// hearts and slot 2 a half. With no halves left nothing is drawn.
void room_draw_life_meter(u32 o) {
    i32 h = 2 * g::life_containers.get() - g::actor_damage.get(0);
    i32 slot = 0;
    for (; h >= 2; h -= 2) room_draw_heart(0, slot++, o);
    if (h == 1) room_draw_heart(1, slot, o);
}

void room_draw_heart(i32 kind, i32 slot, u32 o) {
    if (kind < 0 || kind > 1 || slot < 0 || slot >= g::heart_slot_x.count()) return;
    u32 image = interface_picture(heart_pictures + kind);
    if (image)
        sprite_draw_image_at(room_picture(o), 4 * g::heart_slot_x.get(slot), 4 * g::heart_y.get(),
                             from_game_addr<const u8>(image));
}

// Goes by the containers, not the life left, so hearts lost since the draw are cleared too.
void room_erase_hearts(u32 o) {
    u8* picture = room_picture(o);
    i32 slots = std::min(g::life_containers.get(), g::heart_slot_x.count());
    for (i32 slot = 0; slot < slots; slot++) picture_clear_box16(g::heart_slot_x.get(slot), g::heart_y.get(), picture);
}

void room_light_update() {
    i32 room_plus_one = res(res_current_room) + 1;
    bool dark = false;
    for (i32 k = 0; k < g::dark_rooms.count(); k++) dark = dark || g::dark_rooms.get(k) == room_plus_one;
    g::room_is_dark.set(dark ? 1 : 0);
    if (!dark) return;
    i32 timer = g::room_light_timer.get();
    if (!has_light_item(item_light_0) && !has_light_item(item_light_1) && !has_light_item(item_light_2))
        g::room_light_timer.set(0);
    else if (!has_light_item(item_light_1) && !has_light_item(item_light_2) && timer > light_fade_ticks)
        g::room_light_timer.set(std::min(timer, light_fade_ticks + (main_random_next() & 63)));
}

void room_light_level_step() {
    i32 timer = std::max(g::room_light_timer.get() - 1, 0);
    g::room_light_timer.set(timer);
    i32 total = g::room_light_total.get();
    // Both ramps change by 2 a tick. With a total of 320, timer 351 gives 640 - 702 + 63 = 1,
    // timers 320 down to 32 give 63, then 31 gives 62 and 1 gives 2.
    i32 level = timer >= light_fade_ticks && total >= timer ? 63
                : timer == 0                                ? 0
                : total < timer                             ? 2 * total - 2 * timer + 63
                                                            : 2 * timer;
    g::room_light_level.set(level);
}

void room_light_range_from_items() {
    i32 total = has_light_item(item_light_2) ? 1280 : has_light_item(item_light_1) ? 640 : 320;
    g::room_light_total.set(total);
    // The added fade ticks start the timer above the total, so the light rises first. Taking off
    // the old timer carries over a fading light's brightness: 20 ticks left meant level 40; the
    // timer becomes 332 for a total of 320, and the next step gives level 41.
    g::room_light_timer.set(total + light_fade_ticks - g::room_light_timer.get());
}

void room_light_timer_reset() { g::room_light_timer.set(0); }
