// Pickups and the shop: the room's 20 pickup slots (the global pickup_slots, PickupSlot
// records in host order). Declared here for the component to come; not_built.cpp holds its
// stand-ins until it is built. The room view draws and erases the slots.
#pragma once

#include "runtime/common.h"
#include "versions/game_records.h"

constexpr i32 pickup_slot_count = 20;
constexpr u8 pickup_code_free = 255;

// The room's start: every slot free, the shop's wares and the room's placed pickups.
void pickup_init_room(i32 room);
// Once a tick: the bombs', lures', coins' and markers' timers.
void pickup_timers_tick();
// Once a tick: the pickup the hero's strike touches is collected.
void pickup_collect_touching();
// A thrown bomb landed at map cell (x, y): it lies there as a pickup until it explodes.
void pickup_place_bomb(i32 x, i32 y);
// A thrown lure landed at map cell (x, y): a pickup, and the actors drawn to it for a while.
void pickup_place_lure(i32 x, i32 y);
