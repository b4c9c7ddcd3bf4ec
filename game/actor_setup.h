// The room actors' set-up from the room's records. Built so far: the mark of a killed actor,
// which the hero's life uses.
#pragma once

#include "runtime/common.h"

// Actor i (0 the hero) leaves the active ones and starts its death animation; for the hero
// hero_dead is set too.
void actor_mark_killed(i32 i);
