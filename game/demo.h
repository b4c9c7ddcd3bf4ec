// The attract demo and the idle intro. Declared here for the component to come;
// not_built.cpp holds its stand-ins until it is built.
#pragma once

#include "runtime/common.h"

// A tick's input from the rooms' demo script / the idle script: a direction code and the
// buttons. The stand-ins give none (both 0).
void demo_next_input(i32* direction, i32* buttons);
void demo_idle_next_input(i32* direction, i32* buttons);
