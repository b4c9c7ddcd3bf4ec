/*
 * Stands in for a set of game functions with bodies that count their calls and, where a result is
 * due, return a fixed value. Each body passes its StandIn value to count, which raises one slot of
 * calls; the same value finds the name in names. not_built_log prints those names, and
 * not_built_calls turns a name back into its count.
 */
#include "game/not_built.h"

#include "game/actor_behaviour.h"
#include "game/combat.h"
#include "game/continue.h"
#include "game/effect.h"
#include "game/inv.h"
#include "game/load.h"
#include "game/main_memory.h"
#include "game/pickup.h"
#include "runtime/system/log.h"

#include <atomic>

namespace {

// The values index both names and calls, so an entry has to be added or removed at the same place
// in the enum and in names, with stand_in_count kept last. A name left out at the end would be a
// null pointer, which strcmp must not be given. The trailing underscore keeps the values apart
// from the functions of the same name.
enum StandIn {
    effect_kinds_init_,
    // What the hero and the room loop call.
    inv_cursor_for_current_,
    actor_timers_all_,
    actor_try_attack_,
    actor_behaviour_all_,
    actor_remove_dead_,
    effect_reset_for_room_,
    effect_update_all_,
    effect_cancel_all_,
    combat_flash_damage_,
    combat_projectiles_update_,
    combat_weapon_hits_,
    pickup_init_room_,
    pickup_timers_tick_,
    pickup_collect_touching_,
    inv_screen_run_,
    continue_screen_run_,
    stand_in_count
};

// Every stand-in, in the order above.
const char* const names[stand_in_count] = {
    "effect_kinds_init", "inv_cursor_for_current",
    "actor_timers_all", "actor_try_attack", "actor_behaviour_all", "actor_remove_dead",
    "effect_reset_for_room", "effect_update_all", "effect_cancel_all", "combat_flash_damage",
    "combat_projectiles_update", "combat_weapon_hits", "pickup_init_room", "pickup_timers_tick",
    "pickup_collect_touching", "inv_screen_run", "continue_screen_run",
};

// Calls counted on both threads (the dispatch runs in the signal routine).
std::atomic<i32> calls[stand_in_count];

void count(StandIn s) { calls[s].fetch_add(1); }

} // namespace

void not_built_log() {
    for (const char* name : names) log_printf("not built yet: %s\n", name);
}

i32 not_built_calls(const char* name) {
    // A known name that was not called yet gives 0, which differs from the -1 for an unknown one.
    for (i32 s = 0; s < stand_in_count; s++)
        if (std::strcmp(names[s], name) == 0) return calls[s].load();
    return -1;
}

void effect_kinds_init() { count(effect_kinds_init_); }

i32 inv_cursor_for_current(i32 rebuild) {
    count(inv_cursor_for_current_);
    return 99;
}

// The room loop's: the actors stand still, the effects and pickups stay, and no continue.
void actor_timers_all() { count(actor_timers_all_); }
// The answer is 0 for whichever actor and direction are passed.
i32 actor_try_attack(i32 i, i32 dir) {
    count(actor_try_attack_);
    return 0;
}
void actor_behaviour_all() { count(actor_behaviour_all_); }
void actor_remove_dead(i32 deaths) { count(actor_remove_dead_); }
void effect_reset_for_room() { count(effect_reset_for_room_); }
void effect_update_all() { count(effect_update_all_); }
void effect_cancel_all() { count(effect_cancel_all_); }
void combat_flash_damage() { count(combat_flash_damage_); }
void combat_projectiles_update() { count(combat_projectiles_update_); }
void combat_weapon_hits() { count(combat_weapon_hits_); }
void pickup_init_room(i32 room) { count(pickup_init_room_); }
void pickup_timers_tick() { count(pickup_timers_tick_); }
void pickup_collect_touching() { count(pickup_collect_touching_); }
void inv_screen_run(u8* picture, i32 line_table) { count(inv_screen_run_); }
i32 continue_screen_run() {
    count(continue_screen_run_);
    return 22;
}
