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
// The drop of a dead actor: pickup kind at the actor's box corner (map cell x, y).
void pickup_drop_from_actor(i32 kind, i32 x, i32 y);
