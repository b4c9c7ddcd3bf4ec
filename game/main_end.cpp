#include "game/main_end.h"

#include "game/main.h"
#include "game/main_memory.h"
#include "game/movie.h"
#include "game/player.h"
#include "game/screen.h"
#include "game/snd_stream.h"
#include "runtime/disc/play.h"
#include "runtime/system/os_services.h"
#include "runtime/video/video_tables.h"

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
