// Effects and projectiles: the pool of 50 slots and the 30 kinds in the effect area at
// resource entry 64, kinds first; spawning, the room's initial effects, the tick's movement,
// sending a projectile back and cancelling. What they hit is the combat's.
#pragma once

#include "runtime/common.h"
#include "versions/game_records.h"

constexpr i32 effect_kind_count = 30, effect_slot_count = 50;
constexpr u32 effect_area_size = 3072;
static_assert(effect_kind_count * sizeof(EffectKind) + effect_slot_count * sizeof(EffectSlot) <= effect_area_size);

enum EffectState : u8 { effect_waiting = 0, effect_active = 1, effect_free = 4, effect_ending = 5, effect_hit = 6 };
// What a kind's effects hit: the hero's hit the actors, the enemy's and the neutral ones the
// hero, the harmless nobody.
enum EffectClass : u8 {
    effect_class_hero = 0,
    effect_class_enemy = 1,
    effect_class_neutral = 2,
    effect_class_harmless = 3
};
constexpr i32 effect_kind_shot = 0, effect_kind_sent_back = 1, effect_kind_lure = 6, effect_kind_bomb = 25,
              effect_kind_puff = 26, effect_kind_spark = 28;
constexpr u8 effect_frame_end = 255;

EffectKind* effect_kinds();
EffectSlot* effect_slots();

// The index of a frame list's last frame, the list read within 256 bytes: 255 when no end
// marker lies there, 0 for no list or an empty one.
i32 effect_last_frame_index(u32 frames);
// The frame the slot's list gives at its position; at the end marker the position goes back
// to 0 and the list's first entry is taken. -1 when the slot has no list.
i32 effect_frame_now(EffectSlot* s);

// Takes the first free slot of the kind's class range (the hero's 0-9, the enemies' 10-19,
// the others' 20-49) for an effect at map cell (x, y) with velocity (vx, vy) in eighths of a
// cell a tick; nothing when none is free or the kind lies outside 0..29.
void effect_spawn(i32 kind, i32 x, i32 y, i32 vx, i32 vy, i32 gravity, i32 repeats, i32 start_delay, i32 delay_reload,
                  i32 lifetime, i32 damage);
// A spark, and a puff, beside screen cell (x, y).
void effect_spawn_spark(i32 x, i32 y);
void effect_spawn_puff(i32 x, i32 y);
// Slot k's effect flies back the way it came as kind 1, with slot k's frames; slot k itself
// is the caller's.
void effect_send_back(i32 k);

// Fills the 30 kinds: classes, terrain rules and frame lists.
void effect_kinds_init();

// The room's start: every slot free, the room's initial effects spawned, the world limits.
void effect_reset_for_room();
// Once a tick: each slot's delays, repeats, lifetime, move, visibility and frame.
void effect_update_all();
// Every active effect hit: it ends on the next update. A bomb ended so is no longer active.
void effect_cancel_all();
