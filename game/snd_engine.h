// The sound engine's start: apart from the music and effects of snd.h because it loads the
// effect bank, and the loads show boxes that wait on the music.
#pragma once

#include "runtime/common.h"

// Once: the engine's state, the music file and the two sound maps, then the effect bank.
void snd_engine_start();
