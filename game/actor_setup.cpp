#include "game/actor_setup.h"

#include "game/main_memory.h"

void actor_mark_killed(i32 i) {
    if (i < 0 || i >= actor_count) return;
    g::actor_active.set(i, 0);
    g::actor_dying.set(i, 1);
    if (i == 0) g::hero_dead.set(1);
}
