/*
 * Plays the ending story, then puts the new-game defaults back; the maximum life is computed last,
 * after the items are reset.
 */
#include "game/main_restart.h"

#include "game/main.h"
#include "game/main_memory.h"
#include "game/movie.h"
#include "game/player.h"
#include "runtime/disc/play.h"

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
