// Save games and save files. Declared here for the component to come; not_built.cpp holds its
// stand-ins until it is built.
#pragma once

#include "runtime/common.h"

void save_slots_scan();
