// The actors' periodic motion of one room tick, in the order the behaviours' driver runs it
// (spawning, then each active actor's timer and mover), for the fuzz target and the
// benchmark while that driver is a stand-in.
#pragma once

#include "game/actor_movement.h"
#include "game/actor_setup.h"
#include "game/main_memory.h"

inline void actor_ticks_run_one() {
    actor_spawn_triggers();
    g::hero_on_platform.set(0);
    i32 half = g::actor_half_tick.get();
    for (i32 i = 1; i < actor_count; i++) {
        if (!g::actor_active.get(i)) continue;
        ActorState* s = actor_state(i);
        if (s->script_busy) {
            if (s->timer-- == 1) {
                s->timer = s->script_speed;
                actor_script_step(i);
            }
            continue;
        }
        if (s->timer-- != 1) continue;
        s->timer = s->timer_period;
        switch (s->kind) {
        case kind_walker:
        case kind_attacker:
            if (!actor_walker_tick(i, half)) {
                if (s->timer_period > 1) s->list_started = 1;
                actor_frame_list_step(i);
            }
            break;
        case kind_scripted: actor_script_step_turning(i); break;
        case kind_faller:
            if (!actor_fall_or_walk(i, half)) actor_frame_list_step(i);
            break;
        case kind_platform: actor_platform_tick(i); break;
        default: break;
        }
    }
    g::actor_half_tick.set(1 - half);
}
