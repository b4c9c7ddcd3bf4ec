// The room actors' behaviours: the per-tick drivers of their motion and of the state machines
// that watch the hero, strike, shoot and die, lost lives, and the settling of deaths and drops
// when the hero has died. (The attack decision of walkers and scripted movers, which the
// movers call, is declared with them in actor_movement.h and defined here.)
#pragma once

#include "runtime/common.h"

// The behaviour kinds of the object records' byte 80.
enum BehaviourKind : u8 {
    behaviour_shooter = 2,
    behaviour_chaser = 3,
    behaviour_jumper = 4,
    behaviour_guard = 5,
    behaviour_vanishing = 6,
    behaviour_wall = 7,
};

// Once a tick: the spawn triggers, then each active actor's script or periodic motion.
void actor_timers_all();
// Once a tick, after actor_timers_all: the drops and lives due, then each active actor's
// behaviour. The hero's box and hero_hit_flicker are as before afterwards.
void actor_behaviour_all();
// One life of actor i lost: at its last it is gone for good, else it respawns.
void actor_lose_life(i32 i);
// After the hero's death: the actors whose death or drop is due settled; deaths is the
// death count before this one.
void actor_remove_dead(i32 deaths);
