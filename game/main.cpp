/*
 * Paces the game by video fields, draws its random numbers and copies the new-game defaults over
 * the live tables. The field wait relies on main_signal_intercept to raise field_flag.
 */
#include "game/main.h"

#include "game/places.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/os_services.h"

void main_wait_field() {
    // Cleared first, so that a field already past cannot end the wait.
    g::field_flag.set(0);
    while (!g::field_flag.get()) os_sleep_tick();
}

i32 main_random_next() {
    // The product overflows 32 bits: it is taken unsigned, and its low 16 bits kept.
    u32 next = static_cast<u32>(g::random_seed.get()) * 415821u + 1;
    g::random_seed.set(static_cast<i32>(next & 0xFFFF));
    return static_cast<i32>(next & 0xFFFF);
}

void main_seed_random() {
    i32 time = 0;
    os_get_time(0, &time, nullptr, nullptr, nullptr);
    // Whole thousands plus 421: a time of 12345 seeds 12421.
    g::random_seed.set(time / 1000 * 1000 + 421);
}

void main_new_game_items() {
    for (i32 i = 0; i < g::item_counts.count(); i++) g::item_counts.set(i, g::item_count_defaults.get(i));
    g::progress_flags.clear();
}

void main_new_game_locations() {
    for (i32 i = 0; i < g::map_location_revealed.count(); i++)
        g::map_location_revealed.set(i, g::map_location_revealed_defaults.get(i));
}
