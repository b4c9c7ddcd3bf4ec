// The world map. Declared here for the component to come; not_built.cpp holds its stand-ins
// until it is built.
#pragma once

#include "runtime/common.h"

void map_show_lines();
void map_redisplay();
// The chosen location's index; the stand-in's is 0.
i32 map_select_location();
void map_unhighlight_current();
// Marks the location of event 18..29 revealed, first centring the map on it when centre is
// not 0 and it was hidden.
void map_location_reveal(i32 event, i32 centre);
