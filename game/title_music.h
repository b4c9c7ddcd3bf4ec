// The menu and map music, apart from the title loop because the demo's end starts it too: a
// play of the music file straight to the disc-audio output through the shared play block,
// whose end the signal routine reports in play_done.
#pragma once

#include "runtime/common.h"

constexpr i32 title_music_sector = 90000;

// Starts the looping menu music, unless the main data file has failed for good.
void title_music_start();
