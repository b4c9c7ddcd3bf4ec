// The hero's controller and actions. Declared here for the component to come; not_built.cpp
// holds its stand-ins until it is built.
#pragma once

#include "runtime/common.h"

// Puts the hero at map cell (x, y) on room entry; returns the animation entry of his standing.
i32 player_place_at_entry(i32 x, i32 y);
// Once per room tick.
void player_tick();
// 1 when an attack starts.
i32 player_attack_start();
// An attack's pose ended by a dialogue.
void player_pose_end_action();
// The pending action, then none pending.
void player_action_dispatch();
// No damage, and the hearts shown one by one in both plane-A pictures.
void player_life_refill();
