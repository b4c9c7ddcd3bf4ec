// Items and the inventory screen: the 28 item counters (item 21 the money). Built so far:
// taking one and paying, which the hero's items use; not_built.cpp holds the stand-ins of
// the rest.
#pragma once

#include "runtime/common.h"

constexpr i32 item_money = 21;

// Counter i grows by n, not above max. The stand-in does nothing.
void inv_add_capped(i32 i, i32 n, i32 max);
// 1 after lowering counter i by one, 0 when it is 0.
i32 inv_take_one(i32 i);
// 1 after paying n; 0 when the money is short, which requests the short-of-money box.
i32 inv_pay_money(i32 n);

// The slot of the equipped item after an optional rebuild of the list, equipping the first
// listed item when none is; 99 for none. The stand-in gives 99.
i32 inv_cursor_for_current(i32 rebuild);
// The inventory screen over the picture, until a button or the room's leaving.
void inv_screen_run(u8* picture, i32 line_table);
