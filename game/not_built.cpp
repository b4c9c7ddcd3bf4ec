#include "game/not_built.h"

#include "game/effect.h"
#include "game/load.h"
#include "game/main_memory.h"
#include "game/player.h"
#include "game/room.h"
#include "runtime/system/log.h"

#include <atomic>

namespace {

enum StandIn {
    effect_kinds_init_,
    player_life_max_compute_,
    room_light_update_,
    room_run_,
    // What the movies call.
    room_light_apply_,
    stand_in_count
};

// Every stand-in, in the order above.
const char* const names[stand_in_count] = {
    "effect_kinds_init", "player_life_max_compute", "room_light_update", "room_run",
    "room_light_apply",
};

// Calls counted on both threads (the dispatch runs in the signal routine).
std::atomic<i32> calls[stand_in_count];

void count(StandIn s) { calls[s].fetch_add(1); }

} // namespace

void not_built_log() {
    for (const char* name : names) log_printf("not built yet: %s\n", name);
}

i32 not_built_calls(const char* name) {
    for (i32 s = 0; s < stand_in_count; s++)
        if (std::strcmp(names[s], name) == 0) return calls[s].load();
    return -1;
}

void effect_kinds_init() { count(effect_kinds_init_); }
void player_life_max_compute() { count(player_life_max_compute_); }
void room_light_update() { count(room_light_update_); }

i32 room_run(i32 room, i32 music, i32 a, i32 b, i32 entry_x, i32 entry_y, i32 scroll_x, i32 scroll_y, i32 reenter,
             i32 previous_room) {
    count(room_run_);
    return -1;
}

void room_light_apply() { count(room_light_apply_); }
