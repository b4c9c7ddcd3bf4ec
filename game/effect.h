// Effects and projectiles: the pool of 50 slots and the 30 kinds in the effect area at
// resource entry 64, kinds first. Built so far: spawning, which the hero's shots use;
// not_built.cpp holds the stand-ins of the rest.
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

// The index of a frame list's last frame, the list read within 256 bytes: 255 when no end
// marker lies there, 0 for no list or an empty one.
i32 effect_last_frame_index(u32 frames);

// Takes the first free slot of the kind's class range (the hero's 0-9, the enemies' 10-19,
// the others' 20-49) for an effect at map cell (x, y) with velocity (vx, vy) in eighths of a
// cell a tick; nothing when none is free or the kind lies outside 0..29.
void effect_spawn(i32 kind, i32 x, i32 y, i32 vx, i32 vy, i32 gravity, i32 repeats, i32 start_delay, i32 delay_reload,
                  i32 lifetime, i32 damage);
// A spark at screen cell (x, y).
void effect_spawn_spark(i32 x, i32 y);
// A puff (bomb fragments) at screen cell (x, y).
void effect_spawn_puff(i32 x, i32 y);
// Slot k's effect sent back the way it came as kind 1, with its frame lists; slot k itself is
// left to the caller.
void effect_send_back(i32 k);

void effect_kinds_init();

// The room's start: every slot free, the room's initial effects spawned, the world limits.
void effect_reset_for_room();
// Once a tick: each slot's delays, repeats, lifetime, move, visibility and frame.
void effect_update_all();
// Every active effect hit: it ends on the next update.
void effect_cancel_all();
