// Music, narration and sound effects. Music and effects share one stereo sound-map output: a
// track plays from the music file into two one-sector buffers (the music in the even sound
// units, the left channel), and whenever the output has nearly played a map (signal 307) the
// game takes the buffer the music filled last, lays one sector of the current effect into
// its odd units (the right channel) and plays it as the next map. Narration is a play of the
// main data file straight to the disc-audio output. Volumes and fades go through the
// attenuation word. The streams, the volumes and the narration, which the loads use too, are
// in snd_stream.h.
#pragma once

#include "game/snd_stream.h"
#include "runtime/common.h"

constexpr i32 signal_music_play = 305, signal_music_sector = 306, signal_sfx_refill = 307;
// snd_flags
constexpr i32 snd_flag_started = 0x04, snd_flag_cycle = 0x20;
// SoundNode flags
constexpr u8 snd_node_playing = 0x10, snd_node_queued = 0x20;
constexpr i32 snd_effect_count = 16, snd_node_count = 6;

// The engine's state and its two sound maps: snd_engine_start without the music file and the
// effect bank.
void snd_maps_create();
// Starts music track t and the sound-map cycle; returns once its first sector came or the play
// ended (at once when the music file is not open).
void snd_music_start(i32 track);
// Track music_track again from its start.
void snd_music_restart();
void snd_music_fade_out();
// Starts effect n (0..15; others do nothing).
void snd_effect_play(i32 n);
// Drops the current effect (k = -1: in any case; else only when it is node k) and empties the
// queue. The caller holds signals back around it.
void snd_effect_flush(i32 k);
// Ramps the volume down and stops the sound-map cycle.
void snd_effects_stop();

// The signal routine's part for 305, 306 and 307, on the main thread with the game thread
// suspended: flags and the list state only, and the refill.
void snd_signal_dispatch(i32 sig);
// The next map: the buffer the music filled last with the current effect's next sector laid
// over it. -1 when the map could not be played (the cycle then stops), else 0.
i32 snd_sfx_refill(i32 sig);
