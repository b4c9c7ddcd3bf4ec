#include "game/not_built.h"

#include "game/demo.h"
#include "game/effect.h"
#include "game/load.h"
#include "game/main_memory.h"
#include "game/map.h"
#include "game/movie.h"
#include "game/player.h"
#include "game/room.h"
#include "game/save.h"
#include "game/snd.h"
#include "game/title.h"
#include "runtime/system/log.h"

#include <atomic>

namespace {

enum StandIn {
    movie_bumper_run_,
    movie_story_play_,
    snd_engine_start_,
    snd_narration_play_,
    snd_music_fade_out_,
    snd_signal_dispatch_,
    snd_music_restart_,
    title_sequence_play_,
    title_loop_,
    title_music_start_,
    effect_kinds_init_,
    save_slots_scan_,
    player_life_max_compute_,
    room_light_update_,
    room_run_,
    map_show_lines_,
    map_redisplay_,
    map_select_location_,
    map_unhighlight_current_,
    demo_next_input_,
    demo_idle_next_input_,
    stand_in_count
};

// Every stand-in, in the order above.
const char* const names[stand_in_count] = {
    "movie_bumper_run", "movie_story_play", "snd_engine_start", "snd_narration_play",
    "snd_music_fade_out", "snd_signal_dispatch", "snd_music_restart", "title_sequence_play",
    "title_loop", "title_music_start", "effect_kinds_init", "save_slots_scan",
    "player_life_max_compute", "room_light_update", "room_run", "map_show_lines",
    "map_redisplay", "map_select_location", "map_unhighlight_current", "demo_next_input",
    "demo_idle_next_input",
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

i32 movie_bumper_run() {
    count(movie_bumper_run_);
    return 0;
}
void movie_story_play(i32 story) { count(movie_story_play_); }

void snd_engine_start() {
    count(snd_engine_start_);
    load_sfx_bank();
}

void snd_narration_play(i32 clip) {
    count(snd_narration_play_);
    g::play_done.set(1);
}

void snd_music_fade_out() { count(snd_music_fade_out_); }
void snd_signal_dispatch(i32 sig) { count(snd_signal_dispatch_); }

void snd_music_restart() {
    count(snd_music_restart_);
    g::play_done.set(0);
}

void title_sequence_play() { count(title_sequence_play_); }
void title_loop() { count(title_loop_); }
void title_music_start() { count(title_music_start_); }
void effect_kinds_init() { count(effect_kinds_init_); }
void save_slots_scan() { count(save_slots_scan_); }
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
