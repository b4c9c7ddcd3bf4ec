// Items and the inventory screen: the 28 item counters (item 21 the money), the list of at
// most ten slots the owned items make, the equipped item, and the screen on which the player
// chooses it. Slots 0 to 4 are the left column, 5 to 9 the right one, each top to bottom.
//
// The screen's drawing takes the target picture (416 bytes a line) and the build's layout.
#pragma once

#include "runtime/common.h"
#include "versions/inv_screen.h"

constexpr i32 item_money = 21;
constexpr i32 inv_item_count = 28, inv_slots = 10, inv_none = 99;

// Counter i becomes the smaller of counter + n and max; one already at or above max stays.
void inv_add_capped(i32 i, i32 n, i32 max);
// 1 after lowering counter i by one, 0 when it is 0.
i32 inv_take_one(i32 i);
// 1 after paying n; 0 when the money is short, which requests the short-of-money box.
i32 inv_pay_money(i32 n);

// Appends item n to the slot list when it is owned and a slot is left.
void inv_list_add_if_owned(i32 n);
// The list from the owned items: 8, 7, 13, the best light, 6, 3, 4, 5, 9, 10, the upgrade
// pair's item; an equipped light or pair item becomes the listed one.
void inv_build_slots();
void inv_equip_fix_a(i32 light);
void inv_equip_fix_b(i32 pair);
// The slot of the equipped item after an optional rebuild of the list; an equipped item that
// is not owned or no slot holds is forgotten, and with none the first listed item is
// equipped. 99 when the list is empty.
i32 inv_cursor_for_current(i32 rebuild);
// The slot a direction code leads to from slot, or 99 (out of the grid, onto an empty slot,
// from slot 99 or for no direction); codes of 9 and above keep the slot.
i32 inv_move_cursor(i32 direction, i32 slot);

// The screen over the shown picture, drawn into the hidden one, until a button or the room's
// leaving; then the cursor's item is equipped when one was.
void inv_screen_run(u8* shown, u8* hidden);

// The whole screen; the frame takes 16 draws of the random generator.
void inv_screen_draw(const InvScreenLayout& l, u8* picture);
void inv_draw_frame(const InvScreenLayout& l, u8* picture);
void inv_draw_frame_piece(u8* picture, i32 piece, i32 x, i32 y);
// Counter row k (2 life containers, 3 money, 4 item 22): the item's picture and its value.
void inv_draw_counter(const InvScreenLayout& l, u8* picture, i32 k, i32 item, i32 value);
void inv_draw_slot_item(const InvScreenLayout& l, u8* picture, i32 slot);
void inv_draw_item_count(const InvScreenLayout& l, u8* picture, i32 slot);
void inv_draw_key_items(const InvScreenLayout& l, u8* picture);
void inv_draw_status_a(const InvScreenLayout& l, u8* picture);
void inv_draw_status_b(const InvScreenLayout& l, u8* picture);
// The highlighted slot's box and its picture.
void inv_draw_cursor(const InvScreenLayout& l, u8* picture, i32 slot);
void inv_draw_item_picture(u8* picture, i32 item, i32 x, i32 y);
void inv_draw_item_name(const InvScreenLayout& l, u8* picture, i32 item);
void inv_erase_item_name(const InvScreenLayout& l, u8* picture, i32 item);
void inv_clear_description(const InvScreenLayout& l, u8* picture);
// The slot's box into the save-under buffer (save) or back from it.
void inv_slot_box_copy(const InvScreenLayout& l, u8* picture, i32 slot, bool save);
void inv_slot_highlight(const InvScreenLayout& l, u8* picture, i32 slot);
void inv_slot_unhighlight(const InvScreenLayout& l, u8* picture, i32 slot);
