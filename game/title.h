// The title sequence and the options menu. Declared here for the component to come;
// not_built.cpp holds its stand-ins until it is built.
#pragma once

#include "runtime/common.h"

void title_sequence_play();
void title_loop();
void title_music_start();
