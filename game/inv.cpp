/*
 * Keeps the item counts and runs the screen on which one item is chosen. inv_build_slots packs the
 * owned items into slots and corrects the equipped item; inv_screen_run then draws everything into
 * the hidden picture, wipes it in and moves a cursor over the slots, one step at a time. The slot
 * under the cursor is saved in a single buffer, so it has to be restored before another is
 * highlighted. The item under the cursor is equipped when the screen closes. The methods that add,
 * take and pay work on the same counts without the screen.
 */
#include "game/inv.h"

#include "game/demo.h"
#include "game/inv_names.h"
#include "game/main.h"
#include "game/main_memory.h"
#include "game/pad.h"
#include "game/places.h"
#include "game/player.h"
#include "game/screen.h"
#include "game/snd.h"
#include "game/ui.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/game_thread.h"
#include "runtime/video/draw.h"

namespace {

// The slot order. The light and the upgrade pair stand for the one item of each that is
// listed; after each the equipped item is fixed to it.
constexpr i32 order_light = -1, order_pair = -2;
// Items 8 and 7 come first, so when owned they land in slots 0 and 1. inv_draw_item_count relies
// on this, as it writes amounts in the left column only.
constexpr i32 slot_order[] = {8, 7, 13, order_light, 6, 3, 4, 5, 9, 10, order_pair};
constexpr i32 light_items[] = {2, 1, 0}; // the best first
constexpr i32 pair_upgraded = 11, pair_plain = 12;
constexpr i32 item_bombs = 7, item_lines = 8, item_oil = 22, item_container_picture = 20;
constexpr i32 first_key_item = 14, last_key_item = 19, keys_per_row = 3;
constexpr i32 status_shield = 24, status_shield_small = 25, status_second = 27;

static_assert(sizeof slot_order / sizeof slot_order[0] == inv_slots + 1,
              "eleven entries, of which 3 and 6 are never owned together");

constexpr i32 column_slots = 5, slot_rows_apart = 29, slot_box_rows = 29;
constexpr i32 item_pictures = 24, interface_picture_count = 48;
constexpr i32 panel_top = 28, panel_bottom = 221, panel_colour = 20, edge_first_y = 40, edge_rows_apart = 12;
constexpr i32 top_row_apart = 8, piece_width = 8, corner_left = 12;
constexpr i32 box_border = 24, box_light = 12, box_dark = 20;
constexpr i32 name_box_bottom = 80, counter_box_top = 84, counter_box_bottom = 165, status_box_gap = 6;
constexpr i32 key_box_top = 169, key_box_bottom = 227, key_row_y[2] = {172, 201};
constexpr i32 status_a_y = 97, status_b_y = 126;
constexpr i32 idle_limit = 13500, hold_ticks = 7;

// An item outside the table counts as none, so owned can be asked about any number.
i32 count_of(i32 item) { return item >= 0 && item < inv_item_count ? g::item_counts.get(item) : 0; }
bool owned(i32 item) { return count_of(item) != 0; }

i32 light_item() {
    for (i32 item : light_items)
        if (owned(item)) return item;
    // Item 0 is the answer even when no light is owned; inv_list_add_if_owned then refuses it.
    return light_items[2];
}
i32 pair_item() { return owned(pair_upgraded) ? pair_upgraded : pair_plain; }

// A slot outside the range reads as empty, which lets callers pass a cursor that points at
// nothing.
i32 slot_item(i32 slot) { return slot >= 0 && slot < inv_slots ? g::inv_slot_items.get(slot) : inv_none; }

// A slot's box: its left edge and its bottom line.
struct SlotBox {
    i32 x0, y1;
};
SlotBox slot_box(const InvScreenLayout& l, i32 slot) {
    // Both columns begin at the same height: slot 0 has its bottom at 74 and slot 5 at 29 x 5 - 71
    // = 74. Slots 4 and 9 both end at 190.
    if (slot < column_slots) return {l.slot_left, slot_rows_apart * slot + 74};
    return {l.slot_right_column, slot_rows_apart * slot - 71};
}

i32 font_rows() { return g::font_descriptor.get(0); }
// The description picture's top line, also the first line of its area.
i32 description_y() { return (font_rows() + 1) / 2 + 28; }

void draw_interface_picture(u8* picture, i32 index, i32 x, i32 y) {
    if (index < 0 || index >= interface_picture_count) return;
    // A picture whose address is zero is left out.
    if (u32 image = g::interface_pictures.get(index)) sprite_draw_image_at(picture, x, y, from_game_addr<u8>(image));
}

void draw_number(u8* picture, i32 x, i32 y, i32 value) {
    char digits[4];
    ui_digits_format(digits, 3, value);
    ui_draw_text(x, y, digits, picture);
}

// The item's name in colour 7, or again on colour 12 to erase it: two lines, or one in the
// middle when the second part is empty.
void name_lines(const InvScreenLayout& l, u8* picture, i32 item, void (*draw)(i32, i32, const char*, u8*)) {
    char first[item_name_chars + 1], second[item_name_chars + 1];
    inv_item_name(item, 0, first, sizeof first);
    inv_item_name(item, 1, second, sizeof second);
    i32 h = font_rows();
    if (second[0]) {
        draw(l.name_x, 28, first, picture);
        draw(l.name_x, h + 25, second, picture);
    } else {
        draw(l.name_x, (h + 1) / 2 + 24, first, picture);
    }
}

// The edge piece of a draw: mostly piece 7, now and then 6, 8 or 9.
i32 edge_piece(i32 r) {
    if (r <= 2) return 6;
    if (r <= 4) return 7;
    if (r <= 6) return 8;
    return r == 7 ? 9 : 7;
}

void wait_tick() {
    while (!g::tick_flag.get()) os_sleep_tick();
    // The flag is lowered after the wait, so a tick that came during the work before it is taken
    // at once. Several missed ticks count as one.
    g::tick_flag.set(0);
}

InputRecord& input() { return hero_in(); }

i32 read_direction() {
    pad_read_direction(&input());
    return input().direction;
}

} // namespace

void inv_add_capped(i32 i, i32 n, i32 max) {
    // A loaded game may hold more than max: capping would take it away.
    i32 count = g::item_counts.get(i);
    if (count >= max) return;
    // With 95 held, 10 added and a limit of 99, the count becomes 99.
    g::item_counts.set(i, static_cast<u16>(count + n < max ? count + n : max));
}

i32 inv_take_one(i32 i) {
    u16 count = g::item_counts.get(i);
    if (!count) return 0;
    g::item_counts.set(i, static_cast<u16>(count - 1));
    return 1;
}

i32 inv_pay_money(i32 n) {
    i32 money = g::item_counts.get(item_money);
    // Payment is all or nothing: when the money falls short, none is taken and the box that says
    // so is requested.
    if (money < n) {
        g::funds_box_requested.set(1);
        return 0;
    }
    g::item_counts.set(item_money, static_cast<u16>(money - n));
    return 1;
}

void inv_list_add_if_owned(i32 n) {
    // Items 3 and 6 together (a save file may hold both) would make an eleventh.
    i32 filled = g::inv_slot_count.get();
    // The count is also the index of the next free slot, so it has to start at 0, as
    // inv_build_slots sets it.
    if (!owned(n) || filled < 0 || filled >= inv_slots) return;
    g::inv_slot_items.set(filled, static_cast<u8>(n));
    g::inv_slot_count.set(filled + 1);
}

void inv_equip_fix_a(i32 light) {
    i32 e = g::equipped_item.get();
    // An equipped light of any grade becomes the listed one: with item 0 equipped and item 2
    // owned, 2 is equipped. Otherwise the equipped item would be in no slot, and
    // inv_cursor_for_current would fall back to slot 0.
    for (i32 item : light_items)
        if (e == item) g::equipped_item.set(static_cast<u8>(light));
}

void inv_equip_fix_b(i32 pair) {
    i32 e = g::equipped_item.get();
    // The same for the pair: an equipped 12 becomes 11 once 11 is owned.
    if (e == pair_upgraded || e == pair_plain) g::equipped_item.set(static_cast<u8>(pair));
}

void inv_build_slots() {
    // The slots are emptied first because the new list may be shorter than the last one.
    for (i32 s = 0; s < inv_slots; s++) g::inv_slot_items.set(s, inv_none);
    g::inv_slot_count.set(0);
    for (i32 entry : slot_order) {
        if (entry == order_light) {
            i32 light = light_item();
            inv_list_add_if_owned(light);
            inv_equip_fix_a(light);
        } else if (entry == order_pair) {
            i32 pair = pair_item();
            inv_list_add_if_owned(pair);
            inv_equip_fix_b(pair);
        } else {
            inv_list_add_if_owned(entry);
        }
    }
}

// Gives the slot of the equipped item. If that item is gone or unlisted, slot 0 is equipped
// instead; with no items at all, nothing is equipped and there is no cursor. Pass 0 for rebuild
// only when the slots are up to date.
i32 inv_cursor_for_current(i32 rebuild) {
    if (rebuild) inv_build_slots();
    i32 e = g::equipped_item.get();
    // Only an owned item that a slot holds stays equipped (else leaving the screen would
    // equip what lies past the slots).
    if (e != inv_none && owned(e))
        for (i32 s = 0; s < inv_slots; s++)
            if (slot_item(s) == e) return s;
    g::equipped_item.set(inv_none);
    if (g::inv_slot_count.get() <= 0 || slot_item(0) == inv_none) return inv_none;
    g::equipped_item.set(static_cast<u8>(slot_item(0)));
    return 0;
}

i32 inv_move_cursor(i32 direction, i32 slot) {
    if (slot < 0 || slot >= inv_slots || direction == 0) return inv_none;
    if (direction < 1 || direction > 8) return slot;
    // Slots are numbered down the columns, so slot 7 is column 1, row 2, and a step right from
    // slot 2 leads to it. The diagonal directions count as up or down.
    i32 column = slot / column_slots, row = slot % column_slots, target = slot;
    switch (direction) {
    case 1:
    case 7:
    case 8:
        if (row > 0) target = slot - 1;
        break;
    case 3:
    case 4:
    case 5:
        if (row < column_slots - 1) target = slot + 1;
        break;
    case 2:
        if (column == 1) return inv_none;
        target = slot + column_slots;
        break;
    default: // 6, left
        if (column == 0) return inv_none;
        target = slot - column_slots;
        break;
    }
    if (target == slot) return slot;
    // An empty target refuses the move. The slots are filled without gaps, so this happens below
    // the last item or beside it in a shorter right column.
    return slot_item(target) == inv_none ? inv_none : target;
}

// ---- Drawing ----------------------------------------------------------------------------

void inv_draw_frame_piece(u8* picture, i32 piece, i32 x, i32 y) { draw_interface_picture(picture, piece, x, y); }

void inv_draw_item_picture(u8* picture, i32 item, i32 x, i32 y) {
    if (item >= 0 && item < item_pictures) draw_interface_picture(picture, item_pictures + item, x, y);
}

void inv_draw_frame(const InvScreenLayout& l, u8* picture) {
    const i32 x0 = l.panel_left, x1 = l.panel_right;
    ui_fill_rect(x0 + 3, panel_top, x1 - 8, panel_bottom, picture, panel_colour);
    for (i32 y = edge_first_y; y <= panel_bottom; y += edge_rows_apart) {
        // The pieces are drawn at random, so the edges differ each time the screen is opened. The
        // right edge uses the matching piece four further on, 10 to 13.
        i32 piece = edge_piece(main_random_next() % 32);
        inv_draw_frame_piece(picture, piece, x0, y);
        inv_draw_frame_piece(picture, piece + 4, x1 - piece_width, y);
    }
    for (i32 x = x0 + top_row_apart; x < x1; x += top_row_apart) {
        inv_draw_frame_piece(picture, 1, x, panel_top);
        inv_draw_frame_piece(picture, 4, x, panel_bottom);
    }
    // The corners come after the rows so that they lie over the row ends.
    inv_draw_frame_piece(picture, 0, x0 - corner_left, panel_top);
    inv_draw_frame_piece(picture, 1, x1 - piece_width, panel_top);
    inv_draw_frame_piece(picture, 2, x1, panel_top);
    inv_draw_frame_piece(picture, 3, x0, panel_bottom);
    inv_draw_frame_piece(picture, 5, x1 - piece_width, panel_bottom);

    const i32 r0 = l.boxes_left, r1 = l.boxes_right, s = l.counter_width;
    ui_draw_framed_box(picture, r0, panel_top, r1, name_box_bottom, box_light, box_border);
    ui_draw_framed_box(picture, r0, counter_box_top, r0 + s, counter_box_bottom, box_dark, box_border);
    ui_draw_framed_box(picture, r0 + s + status_box_gap, counter_box_top, r1, counter_box_bottom, box_dark, box_border);
    ui_draw_framed_box(picture, r0, key_box_top, r1, key_box_bottom, box_light, box_border);
}

void inv_draw_counter(const InvScreenLayout& l, u8* picture, i32 k, i32 item, i32 value) {
    inv_draw_item_picture(picture, item, l.pictures_x, 23 * k + 42);
    draw_number(picture, l.digits_x, 23 * k + 38, value);
}

void inv_draw_item_count(const InvScreenLayout& l, u8* picture, i32 slot) {
    i32 item = slot_item(slot);
    if (slot >= column_slots || (item != item_bombs && item != item_lines)) return;
    draw_number(picture, l.amount_x, slot_rows_apart * slot + 45, count_of(item));
}

void inv_draw_slot_item(const InvScreenLayout& l, u8* picture, i32 slot) {
    i32 item = slot_item(slot);
    if (item == inv_none) return;
    SlotBox b = slot_box(l, slot);
    // Three pixels in from the left edge and three lines below the top, which is 28 lines above
    // the bottom.
    inv_draw_item_picture(picture, item, b.x0 + 3, b.y1 - 25);
    inv_draw_item_count(l, picture, slot);
}

void inv_draw_key_items(const InvScreenLayout& l, u8* picture) {
    for (i32 item = first_key_item; item <= last_key_item; item++) {
        if (!owned(item)) continue;
        i32 row = (item - first_key_item) / keys_per_row;
        i32 first = first_key_item + keys_per_row * row;
        // The spacing is in sixths of a pixel: with 132, item 16 stands 2 x 132 / 6 = 44 to the
        // right of item 14. Items 14 to 16 fill the upper row and 17 to 19 the lower.
        inv_draw_item_picture(picture, item, (item * l.key_spacing - first * l.key_spacing) / 6 + l.pictures_x,
                              key_row_y[row]);
    }
}

void inv_draw_status_a(const InvScreenLayout& l, u8* picture) {
    // Item 24 takes precedence, so someone who owns both sees picture 16.
    i32 piece = owned(status_shield) ? 16 : owned(status_shield_small) ? 15 : 14;
    draw_interface_picture(picture, piece, l.status_x, status_a_y);
}

void inv_draw_status_b(const InvScreenLayout& l, u8* picture) {
    draw_interface_picture(picture, owned(status_second) ? 18 : 17, l.status_x, status_b_y);
}

void inv_screen_draw(const InvScreenLayout& l, u8* picture) {
    // The order is from back to front: the frame paints the panel and its boxes, and whatever is
    // drawn before it would be covered. The slots have to be built already.
    picture_clear_416x240(picture);
    inv_draw_frame(l, picture);
    for (i32 s = 0; s < g::inv_slot_count.get() && s < inv_slots; s++)
        if (owned(slot_item(s))) inv_draw_slot_item(l, picture, s);
    inv_draw_counter(l, picture, 2, item_container_picture, g::life_containers.get());
    inv_draw_counter(l, picture, 3, item_money, count_of(item_money));
    inv_draw_counter(l, picture, 4, item_oil, count_of(item_oil));
    inv_draw_key_items(l, picture);
    inv_draw_status_a(l, picture);
    inv_draw_status_b(l, picture);
}

void inv_draw_cursor(const InvScreenLayout& l, u8* picture, i32 slot) {
    SlotBox b = slot_box(l, slot);
    ui_draw_framed_box(picture, b.x0, b.y1 - 28, b.x0 + l.slot_width, b.y1, box_light, box_border);
    // The box is painted over the slot, so the item is drawn again on top of it.
    inv_draw_item_picture(picture, slot_item(slot), b.x0 + 3, b.y1 - 25);
}

void inv_draw_item_name(const InvScreenLayout& l, u8* picture, i32 item) {
    name_lines(l, picture, item, ui_draw_text);
}

void inv_erase_item_name(const InvScreenLayout& l, u8* picture, i32 item) {
    name_lines(l, picture, item, ui_draw_text_bg);
}

void inv_clear_description(const InvScreenLayout& l, u8* picture) {
    i32 y = description_y();
    // The fill has the colour of the name box behind it, so the area looks empty again.
    ui_fill_rect(l.pictures_x, y, l.digits_x, y + 23, picture, box_light);
}

void inv_slot_box_copy(const InvScreenLayout& l, u8* picture, i32 slot, bool save) {
    if (slot < 0 || slot >= inv_slots) return;
    SlotBox b = slot_box(l, slot);
    // The box includes its right edge, hence one more than the slot width.
    const u32 width = static_cast<u32>(l.slot_width) + 1;
    u8* under = from_game_addr<u8>(g::interface_save_under.get());
    // Without a usable buffer neither the saving nor the restoring is done.
    if (!game_memory_usable(under, width * slot_box_rows)) return;
    for (i32 r = 0; r < slot_box_rows; r++) {
        // The picture's lines are a whole plane line apart, while the saved ones are packed at the
        // width of the box. The 29 lines run from 28 above the bottom to the bottom itself.
        u8* line = picture + (b.y1 - 28 + r) * plane_line_bytes + b.x0;
        u8* kept = under + r * width;
        std::memmove(save ? kept : line, save ? line : kept, width);
    }
}

void inv_slot_highlight(const InvScreenLayout& l, u8* picture, i32 slot) {
    if (slot < 0 || slot >= inv_slots) return;
    // The slot is saved before the cursor is drawn; the other way round, the restored slot would
    // still show the cursor.
    inv_slot_box_copy(l, picture, slot, true);
    inv_draw_cursor(l, picture, slot);
    inv_draw_item_picture(picture, slot_item(slot), l.pictures_x, description_y());
    inv_draw_item_name(l, picture, slot_item(slot));
}

void inv_slot_unhighlight(const InvScreenLayout& l, u8* picture, i32 slot) {
    if (slot < 0 || slot >= inv_slots) return;
    // The name is erased by drawing the same text again, so the slot has to hold the same item as
    // when it was highlighted.
    inv_erase_item_name(l, picture, slot_item(slot));
    inv_clear_description(l, picture);
    inv_slot_box_copy(l, picture, slot, false);
}

// ---- The screen -------------------------------------------------------------------------

void inv_screen_run(u8* shown, u8* hidden) {
    const InvScreenLayout& l = inv_screen_layout();
    inv_build_slots();
    inv_screen_draw(l, hidden);
    // The slots were built just above, so no rebuild is asked for. The equipped item may change
    // here if it is no longer owned.
    i32 cursor = inv_cursor_for_current(0);
    if (cursor != inv_none) inv_slot_highlight(l, hidden, cursor);
    screen_wipe_down(hidden, shown);
    // A button still held from opening the screen would otherwise close it on the first tick.
    pad_wait_release();
    pad_recentre();

    for (;;) {
        wait_tick();
        if (g::attract_mode.get())
            demo_narration_next();
        else if (g::play_done.get())
            snd_music_restart();
        i32 direction = read_direction();
        // Only the two lowest buttons count here, and the others are removed from the shared entry
        // too.
        i32 buttons = res(res_pad_buttons) & 3;
        res_set(res_pad_buttons, buttons);
        screen_idle_dimmer(direction || buttons, idle_limit, g::room_is_dark.get() ? 2 : 1, 0, 0);
        // In the demo a press raises room_leave_flag through demo_next_input, and the test ends
        // this screen too.
        if (buttons || g::room_leave_flag.get() == 1) break;

        i32 next = inv_move_cursor(direction, cursor);
        if (next == inv_none || next == cursor) continue;
        main_wait_field();
        inv_slot_unhighlight(l, hidden, cursor);
        inv_slot_highlight(l, hidden, next);
        cursor = next;
        // Held on, the direction moves the cursor again only after a pause.
        g::inv_hold_count.set(0);
        wait_tick();
        // Letting go ends the pause early. A direction kept down moves the cursor every nine
        // ticks: one wait before this loop, seven in it and one at the top of the main loop.
        while (read_direction() && g::inv_hold_count.get() < hold_ticks) {
            g::inv_hold_count.set(g::inv_hold_count.get() + 1);
            wait_tick();
        }
    }

    screen_wipe_up(hidden, shown);
    // With nothing equipped there was no item to choose from, and the equipped item is left alone.
    if (g::equipped_item.get() != inv_none && slot_item(cursor) != inv_none)
        g::equipped_item.set(static_cast<u8>(slot_item(cursor)));
    screen_lines_a_upload();
}
