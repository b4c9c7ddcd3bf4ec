// Cutscenes and story movies. Declared here for the component to come; not_built.cpp holds its
// stand-ins until it is built.
#pragma once

#include "runtime/common.h"

// 0, or the game's error number.
i32 movie_bumper_run();
void movie_story_play(i32 story);
// Cutscene n: 1 when the player skipped it, else 0 (the stand-in's).
i32 movie_play(i32 n);
