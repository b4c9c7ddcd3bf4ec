// Effects and projectiles. Declared here for the component to come; not_built.cpp holds its
// stand-ins until it is built.
#pragma once

#include "runtime/common.h"

void effect_kinds_init();
