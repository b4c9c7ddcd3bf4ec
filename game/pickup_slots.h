// The room's 20 pickup slots (the global pickup_slots, PickupSlot records in host order):
// taking one and freeing one, and the bombs and lures that land in them. Apart from the rest
// of the pickups, so that the combat, which lands them, lies below the pickups' collecting,
// which sets the blast off.
//
// A slot's code: 255 free; 0..54 a placed pickup (its placement); 100 + id a shop ware,
// marker, coin, bomb or lure (106 a bomb, 118 a lure, 102..104 coins).
#pragma once

#include "runtime/common.h"

constexpr i32 pickup_slot_count = 20;
constexpr u8 pickup_code_free = 255;
constexpr u8 pickup_code_bomb = 106, pickup_code_lure = 118;
// Placed pickups are space 0; wares, markers, coins, bombs and lures space 1 (codes 100 + id).
constexpr i32 pickup_space_placed = 0, pickup_space_loose = 1;
constexpr u8 pickup_kind_bomb = 6, pickup_kind_lure = 18;

// Fills the first slot whose code is 255 and whose erase state is 0 with code space * 100 +
// id at map cell (x, y); 1, or 0 when none is free (nothing spawned).
i32 pickup_spawn(i32 space, i32 id, i32 x, i32 y, i32 kind, i32 timer);
// Frees slot i, to be erased where it was drawn when it shows.
void pickup_remove(i32 i);

// A thrown bomb landed: 1 when it lies there now, 0 when no slot was free.
i32 pickup_place_bomb(i32 x, i32 y);
// A thrown lure landed: it draws the jumpers to its cell for 240 ticks.
void pickup_place_lure(i32 x, i32 y);
