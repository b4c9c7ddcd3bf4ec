// The room actors' behaviours. Declared here for the component to come; not_built.cpp holds
// its stand-ins until it is built.
#pragma once

#include "runtime/common.h"

// Once a tick: the actors' periodic motion and spawning, then their behaviours.
void actor_timers_all();
void actor_behaviour_all();
// A walker's or scripted mover's attack, facing dir, by its chance: 1 when its script started.
// The stand-in never attacks.
i32 actor_try_attack(i32 i, i32 dir);
// After the hero's death: the actors whose death or drop is due settled.
void actor_remove_dead(i32 deaths);
