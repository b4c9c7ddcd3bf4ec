/*
 * Stops the running streams, then fills the shared play block and clears the play flags before
 * ss_play, so that nothing left from an earlier play reads as this one's end.
 */
#include "game/title_music.h"

#include "game/load_play.h"
#include "game/main_memory.h"
#include "game/snd_stream.h"
#include "runtime/disc/play.h"

void title_music_start() {
    if (g::load_failures.get() == 3) return;
    snd_stop_streams();
    u16 mask = g::channel_mask_table.get(0);
    load_play_block_fill(0, signal_play_status, 1, mask, mask, 0, 0, 0);
    g::play_done.set(0);
    g::play_trigger.set(0);
    g::play_abort.set(0);
    i32 music = g::music_file_path.get();
    snd_seek_sector(music, title_music_sector);
    ss_play(music, load_play_block());
}
