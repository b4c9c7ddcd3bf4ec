// The room actors' set-up from the room's records. Built so far: the mark of a killed actor,
// which the hero's life uses; not_built.cpp holds the stand-ins of the rest.
#pragma once

#include "runtime/common.h"

// Actor i (0 the hero) leaves the active ones and starts its death animation; for the hero
// hero_dead is set too.
void actor_mark_killed(i32 i);
// Actor i leaves the active ones and awaits its drop.
void actor_mark_removed(i32 i);
// The per-actor arrays cleared, the hero's too.
void actor_clear_arrays();
// Actors 1..20 from the room's object records.
void actor_build_from_room();
// The actors' behaviour, damage and strikes cleared for a new stay; their frame lists.
void actor_clear_for_room();
// The terrain that platforms, walls and gates hold put back, before a continue.
void actor_terrain_restore_all();
