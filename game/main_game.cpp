// The game's main routine, alone in its file: a test that runs a body of its own on the game
// thread defines main_game itself and leaves this file out of its link.
#include "game/effect.h"
#include "game/load.h"
#include "game/main.h"
#include "game/main_loop.h"
#include "game/main_memory.h"
#include "game/movie.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/save.h"
#include "game/screen.h"
#include "game/snd.h"
#include "game/snd_engine.h"
#include "game/title.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/signals.h"
#include "runtime/system/os_services.h"
#include "runtime/disc/paths.h"
#include "runtime/video/video_tables.h"

void main_game() {
    os_set_intercept(main_signal_intercept);
    char* audio = device_name_by_type(2, 0);
    res_set(res_audio_path, path_open(audio, 2));
    lib_free(audio);
    snd_volume_stereo(0);

    screen_open_and_create();
    movie_bumper_run();
    screen_setup_chains();

    g::main_file_copy.set(0);
    load_open_files();
    main_seed_random();
    snd_engine_start();
    title_sequence_play();
    load_base_data();
    pad_pointer_setup();

    const u32* words = from_game_addr<const u32>(g::palette_words.get());
    video_field_table_write(res(res_video_path), res(res_field_table_a), 13, 64, words + 1);
    video_field_table_write(res(res_video_path), res(res_field_table_a), 78, 64, words + 66);

    load_interface_graphics(res_ptr(res_interface));
    main_script_table_setup();
    effect_kinds_init();
    save_slots_scan();

    g::room_mode.set(0);
    player_life_max_compute();
    MainLoop loop = {};
    for (;;) {
        if (g::room_mode.get())
            main_room_mode(&loop);
        else
            main_map_mode(&loop);
    }
}
