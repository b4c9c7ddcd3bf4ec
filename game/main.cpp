#include "game/main.h"

#include "game/main_memory.h"
#include "game/movie.h"
#include "game/player.h"
#include "game/screen.h"
#include "game/snd_stream.h"
#include "runtime/disc/play.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/os_services.h"
#include "runtime/video/video_tables.h"

void main_wait_field() {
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

void main_exit(i32 code) {
    if (g::load_failures.get() == 3) screen_fade_out_a();
    snd_stop_streams();
    for (i32 i = 0; i < 3; i++) main_wait_field();
    cursor_hide(res(res_video_path));
    os_exit(code);
}

void main_restart_after_ending() {
    play_stop_path(g::music_file_path.get());
    g::pending_dialogue.set(-1);
    movie_story_play(1);
    g::game_running.set(0);
    g::debug_switch.set(0);
    main_new_game_items();
    main_new_game_locations();
    g::equipped_item.set(99);
    player_life_max_compute();
}
