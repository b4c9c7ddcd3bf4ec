#include "game/not_built.h"

#include "game/demo.h"
#include "game/effect.h"
#include "game/load.h"
#include "game/main_memory.h"
#include "game/map.h"
#include "game/player.h"
#include "game/room.h"
#include "game/title.h"
#include "runtime/system/log.h"

#include <atomic>

namespace {

enum StandIn {
    title_sequence_play_,
    title_loop_,
    title_music_start_,
    effect_kinds_init_,
    player_life_max_compute_,
    room_light_update_,
    room_run_,
    map_show_lines_,
    map_redisplay_,
    map_select_location_,
    map_unhighlight_current_,
    map_location_reveal_,
    demo_next_input_,
    demo_idle_next_input_,
    // What the movies call.
    room_light_apply_,
    stand_in_count
};

// Every stand-in, in the order above.
const char* const names[stand_in_count] = {
    "title_sequence_play", "title_loop", "title_music_start",
    "effect_kinds_init", "player_life_max_compute", "room_light_update", "room_run", "map_show_lines",
    "map_redisplay", "map_select_location", "map_unhighlight_current", "map_location_reveal",
    "demo_next_input", "demo_idle_next_input",
    "room_light_apply",
};

// Calls counted on both threads (the dispatch runs in the signal routine).
std::atomic<i32> calls[stand_in_count];
std::atomic<u32> revealed_events;

void count(StandIn s) { calls[s].fetch_add(1); }

} // namespace

void not_built_log() {
    for (const char* name : names) log_printf("not built yet: %s\n", name);
}

u32 not_built_revealed_events() { return revealed_events.load(); }

i32 not_built_calls(const char* name) {
    for (i32 s = 0; s < stand_in_count; s++)
        if (std::strcmp(names[s], name) == 0) return calls[s].load();
    return -1;
}

void title_sequence_play() { count(title_sequence_play_); }
void title_loop() { count(title_loop_); }
void title_music_start() { count(title_music_start_); }
void effect_kinds_init() { count(effect_kinds_init_); }
void player_life_max_compute() { count(player_life_max_compute_); }
void room_light_update() { count(room_light_update_); }

i32 room_run(i32 room, i32 music, i32 a, i32 b, i32 entry_x, i32 entry_y, i32 scroll_x, i32 scroll_y, i32 reenter,
             i32 previous_room) {
    count(room_run_);
    return -1;
}

void map_show_lines() { count(map_show_lines_); }
void map_redisplay() { count(map_redisplay_); }
i32 map_select_location() {
    count(map_select_location_);
    return 0;
}
void map_unhighlight_current() { count(map_unhighlight_current_); }
void map_location_reveal(i32 event, i32 centre) {
    count(map_location_reveal_);
    if (event >= 0 && event < 32) revealed_events.fetch_or(u32{1} << event);
}

void demo_next_input(i32* direction, i32* buttons) {
    count(demo_next_input_);
    *direction = 0;
    *buttons = 0;
}

void demo_idle_next_input(i32* direction, i32* buttons) {
    count(demo_idle_next_input_);
    *direction = 0;
    *buttons = 0;
}

void room_light_apply() { count(room_light_apply_); }
