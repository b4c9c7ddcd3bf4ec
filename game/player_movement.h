// The hero's movement steps, which the controller (player_actions.h) calls: walking and
// crawling, the jump with its table of heights, the air steps of the fall, the special jump,
// ladders and ropes, slopes and the moves of an attack. Each works cell by cell on the
// terrain through hero_probe, which every probe overwrites. Directions are the pointer's
// codes: 0 none, 1 up-right, clockwise to 8 up.
#pragma once

#include "runtime/common.h"
#include "versions/game_records.h"

// Map, screen and box x + dx; stepped.
void player_shift_x(i32 dx);
// Map and screen x + dx, stepped, and the hero faces the move with its box.
void player_shift_x_animated(i32 dx);
// One sideways step over the terrain; the walking frame changes every other step.
void player_walk_step(i32 dir);
// The jump off a ladder or rope: one row up, rising.
void player_jump_start();
// Up pressed on the ground: onto a ladder or rope, or the ground jump.
void player_up_pressed(InputRecord& input);
// Down pressed on the ground: down a ladder or rope, or a crouch.
void player_down_pressed(InputRecord& input);
// Sets on-ladder or on-rope when the hero's cell continues that way (dy -1 up, 1 down),
// sliding along a ledge beside a ladder's top or foot onto the ladder when the row holds one.
void player_find_climbable(i32 dy);
// A tick of the rising phase, its sideways part in the held direction.
void player_jump_tick(InputRecord& input);
// The sideways cells of a jump step.
void player_jump_step_x(i32 dir);
// A tick of the falling phase: dir -1, 0 or 1.
void player_air_step(i32 dir);
// One air step of the falling phase taken: the counter counts down, and the phase ends once
// it was 0 or below.
void player_fall_count_down();
// The special jump's rising and falling ticks.
void player_bounce_rise_step();
void player_bounce_fall_step();
// A tick on a ladder (which 48) or a rope (25): rise animation, top animation.
void player_climb_move(i32 rise_anim, i32 top_anim, i32 which, InputRecord& input);
// Two cells down a slope: on 86 dir 1 with stop 86, on 37 dir -1 with stop 37.
void player_slide_step(i32 dir, i32 stop);
// The hero's moves while he attacks, and the end of the attack's frames.
void player_scripted_step();
