// The room actors' periodic motion over the terrain: the sideways step the hero shares with
// them, walkers, scripted movers, fallers and platforms (which carry the hero), the
// animation scripts and frame lists, facing and patrol targets, the on-screen tests, the box
// tests against the hero, and spawning. actor_timers_all calls the movers each tick.
#pragma once

#include "game/actor_setup.h"
#include "runtime/common.h"

// ---- Scripts and frame lists ----------------------------------------------------------------

// Starts script s (1..50) on actor i for passes passes in direction dir (2 base 0, 6 base 3,
// 10 the actor's facing, others keep the base) at speed (clamped to 1..8; also the timer).
// 1 when nothing started (no passes, no such script), else 0.
i32 actor_script_start(i32 i, i32 s, i32 passes, i32 dir, i32 speed);
// The running script's next word applied; at a pass's end the next pass or the script done.
void actor_script_step(i32 i);
// The script ended: the movement goes on at the next tick.
void actor_script_done(i32 i);
// Word w with frame base: frame base + (w & 31), the steps in bits 8-15.
void actor_apply_script_word(i32 i, i32 base, u16 w);
// The next entry of the selected walker frame list (wrapping at 999 or the list's end).
void actor_frame_list_step(i32 i);
// Selects the animation entry (0 or 1) of id; 15 when neither has it.
void actor_anim_find(i32 i, i32 id);
// Turns actor i towards map x (a walker's turn) and takes x as its target.
void actor_face_towards(i32 i, i32 x);
// A new patrol target towards the left limit (dir 6) or the right one.
void actor_pick_patrol_target(i32 i, i32 dir);

// ---- Steps over the terrain ---------------------------------------------------------------

// One sideways cell of actor i (0 the hero) by dx, through the actor's own probe: climbs a
// stack of solid cells or a ledge, steps down a row, stops at walls and, when careful, at a
// drop; stepped says whether it moved.
void actor_step_x(i32 i, i32 dx, i32 careful);
// After a walker's step: a turn at a wall, the row below the map's last, or the fall to a floor.
void actor_fall_to_floor(i32 facing, i32 back, i32 id, i32 push, i32 i);

// ---- Movers, called by actor_timers_all ---------------------------------------------------

// Kinds 1 and 3: 1 when an attack started.
i32 actor_walker_tick(i32 i, i32 half);
// Kind 2: 1 when an attack started.
i32 actor_script_step_turning(i32 i);
// Kind 4: 1 when the actor left (a remover cell).
i32 actor_fall_or_walk(i32 i, i32 half);
// Kind 5, carrying the hero when he stands on it.
void actor_platform_tick(i32 i);
// A platform's step along its track; 1 when no track goes on.
i32 actor_platform_step_x(i32 i, i32 dx);

// ---- Boxes and the screen -----------------------------------------------------------------

// Whether the hero's point lies in box (four big-endian words x1, y1, x2, y2 in a record) of
// type (0 map cells, 1 from actor i's origin, 2 and mirrored facing left, 3 facing right).
bool actor_box_touches_hero(const u8* box, i32 type, i32 i, i32 facing);
// The same, never while the hero flickers.
bool actor_box_touches_hero_guarded(const u8* box, i32 type, i32 i, i32 facing);
// Whether the hero's feet lie in a box of four host-order words (from actor i's origin when
// relative).
bool actor_box_touches_hero_cell(const i16* box, bool relative, i32 i);
// A box value of type turned into map cells from origin.
i32 actor_offset_by_type(i32 type, i32 value, i32 origin, i32 facing);

// Whether actor i (1..20) lies on the screen: its box within the view (18 x 14 cells, up to 8
// left of it); never the behaviour-4 actors of rooms 67..75 without item 2.
bool actor_on_screen(i32 i);
// Whether the cell actor i was last drawn at put its box on the screen.
bool actor_was_on_screen(i32 i);

// ---- Spawning -----------------------------------------------------------------------------

// The first step of each tick: the pending actors' timers and trigger boxes.
void actor_spawn_triggers();
// The spawn chance of actor i's current mode, from its record.
void actor_spawn_roll(i32 i, const u8* record);
// A life lost: the actor waits for its second spawn mode, then starts again.
void actor_reset_for_spawn(i32 i);
// A chance byte c of the records: never at 0; else one draw of main_random_next, and true when
// the draw mod (100 / c) is at most 9, always from 10 on. A certain chance (10 and above)
// draws only when draws_when_certain.
bool actor_chance(i32 c, bool draws_when_certain);
