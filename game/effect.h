// Effects and projectiles: the pool of 50 slots and the 30 kinds in the effect area at
// resource entry 64, kinds first. Built so far: the area's records; not_built.cpp holds the
// stand-ins of the rest.
#pragma once

#include "runtime/common.h"
#include "versions/game_records.h"

constexpr i32 effect_kind_count = 30, effect_slot_count = 50;
constexpr u32 effect_area_size = 3072;
static_assert(effect_kind_count * sizeof(EffectKind) + effect_slot_count * sizeof(EffectSlot) <= effect_area_size);

enum EffectState : u8 { effect_waiting = 0, effect_active = 1, effect_free = 4, effect_ending = 5, effect_hit = 6 };
constexpr i32 effect_kind_spark = 28;

EffectKind* effect_kinds();
EffectSlot* effect_slots();

// Lays the area out and fills the kinds.
void effect_kinds_init();

// The room's start: every slot free, the room's initial effects spawned, the world limits.
void effect_reset_for_room();
// Once a tick: each slot's delays, repeats, lifetime, move, visibility and frame.
void effect_update_all();
// Every active effect hit: it ends on the next update.
void effect_cancel_all();
