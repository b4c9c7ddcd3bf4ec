// Music, narration and sound effects. Built so far: the stop of every stream that a load or a
// screen change makes and the two volume forms; not_built.cpp holds stand-ins for the rest.
#pragma once

#include "runtime/common.h"

// Stops the plays of the music file, the main data file and the movie file.
void snd_stop_streams();
// Level 0 (loud) to 255 (muted): mono feeds both channels to both speakers, stereo keeps
// left and right apart.
void snd_volume_mono(i32 level);
void snd_volume_stereo(i32 level);

// Loads the sound-effect bank (the stand-in does only that).
void snd_engine_start();
// The stand-in marks the play done.
void snd_narration_play(i32 clip);
void snd_music_fade_out();
// Starts effect n (0..15; others do nothing).
void snd_effect_play(i32 n);
// The signal routine's part for every signal but 500-505.
void snd_signal_dispatch(i32 sig);
