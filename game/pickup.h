// Pickups and the shop: the game's 55 placed pickups and the rules that hide them, the drops
// of dying actors, the timers of bombs, lures, coins and the shop's markers, collecting by
// the hero's strike, and the shop in room 18. The slots themselves are pickup_slots.h's; the
// room view draws and erases them.
#pragma once

#include "game/pickup_slots.h"
#include "runtime/common.h"

constexpr i32 pickup_placement_count = 55;
constexpr i32 pickup_shop_room = 18;

// The room's start: every slot free, no bomb or lure, the shop's wares and the room's
// placed pickups that are not hidden.
void pickup_init_room(i32 room);
// Once a tick: the timers; a bomb's blast, a marker's ware back, then the slot freed.
void pickup_timers_tick();
// Once a tick: while the hero's weapon is armed, the first pickup his strike touches is
// collected.
void pickup_collect_touching();
// Collects slot i (nothing when skip is non-zero).
void pickup_collect(i32 i, i32 skip);
// 1 when placement n is not to be spawned now, else 0.
i32 pickup_placement_hidden(i32 n);

// A dying actor's drop kind (1 or more) at its box cell: a coin, or its unique item.
void pickup_drop_from_actor(i32 kind, i32 x, i32 y);
// Slot i's bomb goes off.
void pickup_bomb_explode(i32 i);
// The shop: 2 bought (3 more of the item, the price paid), 3 the item at its cap, 4 short
// of money.
i32 pickup_shop_buy(i32 item, i32 price, i32 cap);

// The shop's wares at their cells, and the markers that hold a bought ware's place for 15
// ticks.
void pickup_shop_ware6();
void pickup_shop_ware7();
void pickup_shop_ware8();
void pickup_shop_mark25();
void pickup_shop_mark26();
void pickup_shop_mark27();
