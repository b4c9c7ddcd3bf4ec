/*
 * Sets up the sound state once: the started flag, which snd_maps_create sets, turns later calls
 * away.
 */
#include "game/snd_engine.h"

#include "game/load.h"
#include "game/places.h"
#include "game/snd.h"
#include "runtime/disc/paths.h"

void snd_engine_start() {
    if (g::snd_flags.get() & snd_flag_started) return;
    snd_maps_create();
    char name[65];
    g::music_file_name.text(name, sizeof name);
    g::music_file_path.set(path_open(name, 1));
    load_sfx_bank();
}
