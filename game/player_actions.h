// The hero's controller and actions: his placing at a room's entry, the tick that runs him
// (the push, the grappling line, the special jump, the attack, the jump and fall, climbing,
// slopes, walking and his animation), the attack button, the pending action (weapon shots
// and the equipped item), his shots and bombs, the line, and his life.
//
// The room loop runs them: player_place_at_entry at its set-up, player_attack_start for the
// attack button, player_tick once a tick (after the pointer's reading into hero_input),
// player_action_dispatch for a pending action, player_pose_end_action when an attack ends
// by a dialogue, and player_life_refill.
#pragma once

#include "game/player.h"
#include "runtime/common.h"

// Puts the hero at map cell (x, y) on room entry, ready to stand; returns the animation
// entry of his standing.
i32 player_place_at_entry(i32 x, i32 y);
// Once per room tick.
void player_tick();
// The push that something gives him (the push count, entry 0 of actor_knockback): a cell
// a tick.
void player_push_tick();
// 1 when an attack starts, 0 while one runs, on a ladder or rope or the line.
i32 player_attack_start();
// An attack's pose ended: the lunge's box back, then standing.
void player_pose_end_action();
// The pending action (1 the attack button, 2 the use button), then no action pending and the
// hero's weapon unarmed.
void player_action_dispatch();

// Damage of n half hearts: the new damage, or 1 when full damage was reset by the revive
// bit; full damage otherwise kills the hero.
i32 player_add_damage(i32 n);
// Item 12 owned becomes item 11 too (the equipped one with it); no damage.
void player_heal_and_refill();
// No damage, and the hearts shown one by one in both plane-A pictures, 20 fields apart.
void player_life_refill();

// 1 when one of the hero's effect slots (0-9) holds an active effect of that kind.
i32 player_projectile_flying(i32 kind);
// The item shot, the weapon's strike and the bomb: into the effect pool from the hero's box,
// or a spark at a wall close ahead.
void player_fire_projectile(i32 kind, i32 damage);
void player_strike(i32 kind, i32 damage);
void player_throw_bomb();
void player_special_jump_start();

// The grappling line: 1 when thrown; a tick of it; 1 when an anchor holds it at (x, y).
i32 player_line_start();
void player_line_update();
i32 player_line_scan_anchor(i32 x, i32 y);
