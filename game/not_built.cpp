#include "game/not_built.h"

#include "game/actor_behaviour.h"
#include "game/combat.h"
#include "game/continue.h"
#include "game/effect.h"
#include "game/load.h"
#include "game/main_memory.h"
#include "runtime/system/log.h"

#include <atomic>

namespace {

enum StandIn {
    effect_kinds_init_,
    // What the hero and the room loop call.
    effect_reset_for_room_,
    effect_update_all_,
    effect_cancel_all_,
    combat_flash_damage_,
    combat_projectiles_update_,
    combat_weapon_hits_,
    combat_bomb_blast_,
    continue_screen_run_,
    stand_in_count
};

// Every stand-in, in the order above.
const char* const names[stand_in_count] = {
    "effect_kinds_init",
    "effect_reset_for_room", "effect_update_all", "effect_cancel_all", "combat_flash_damage",
    "combat_projectiles_update", "combat_weapon_hits", "combat_bomb_blast", "continue_screen_run",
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

// The room loop's: the effects stay, and no continue.
void effect_reset_for_room() { count(effect_reset_for_room_); }
void effect_update_all() { count(effect_update_all_); }
void effect_cancel_all() { count(effect_cancel_all_); }
void combat_flash_damage() { count(combat_flash_damage_); }
void combat_projectiles_update() { count(combat_projectiles_update_); }
void combat_weapon_hits() { count(combat_weapon_hits_); }
void combat_bomb_blast(i32 x, i32 y) { count(combat_bomb_blast_); }
i32 continue_screen_run() {
    count(continue_screen_run_);
    return 22;
}
