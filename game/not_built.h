// Stand-ins for the functions of game components not built yet. Each does nothing but count
// its calls, except where said. A component that gets built takes its functions out of here
// (and out of not_built.cpp's list); the last one deletes both files.
#pragma once

#include "runtime/common.h"

// Opens "/video", allocates the plane blocks, sets resource entries 96-99 and 101-103 and
// 94 = 101, and lays the play records out.
void screen_open_and_create();
// Allocates the work block, lays the memory out and arms the frame signal.
void screen_setup_chains();
void screen_order_a_front();
void screen_order_b_front();
void screen_fade_in_a();
void screen_fade_in_b();
void screen_fade_out_a();
void screen_fade_out_all();
void screen_lines_a_upload();
i32 screen_flip_buffers();
void screen_palette_load_room();
i32 movie_bumper_run();
void movie_story_play(i32 story);
// Loads the sound-effect bank.
void snd_engine_start();
// Marks the play done.
void snd_narration_play(i32 clip);
void snd_music_fade_out();
void snd_signal_dispatch(i32 sig);
void title_sequence_play();
void title_loop();
void title_music_start();
void pad_pointer_setup();
void effect_kinds_init();
void save_slots_scan();
void player_life_max_compute();
void room_light_update();
// Returns -1: the player left for the map.
i32 room_run(i32 room, i32 music, i32 a, i32 b, i32 entry_x, i32 entry_y, i32 scroll_x, i32 scroll_y, i32 reenter,
             i32 previous_room);
void map_show_lines();
void map_redisplay();
// Returns 0.
i32 map_select_location();
void map_unhighlight_current();
void ui_draw_framed_box(u8* picture, i32 x0, i32 y0, i32 x1, i32 y1, i32 fill, i32 border);
void ui_draw_text(i32 x, i32 y, const char* text, u8* picture);

// Logs "not built yet: %s" for each stand-in.
void not_built_log();
// How often the named stand-in was called; -1 for a name that is none.
i32 not_built_calls(const char* name);
