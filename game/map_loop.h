// The world map's loop, apart from the map's parts because it opens the options menu, which
// loads saves, which reveal locations of the map.
#pragma once

#include "runtime/common.h"

// Runs the map until a location is chosen with button 1 and returns its location index;
// button 2 opens the menu.
i32 map_select_location();
