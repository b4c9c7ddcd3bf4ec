// The sound engine's part that the rest of the game needs before the engine itself: the
// stop of every stream that a load or a screen change makes, and the two volume forms.
#pragma once

#include "runtime/common.h"

// Stops the plays of the music file, the main data file and the movie file.
void snd_stop_streams();
// Level 0 (loud) to 255 (muted): mono feeds both channels to both speakers, stereo keeps
// left and right apart.
void snd_volume_mono(i32 level);
void snd_volume_stereo(i32 level);
