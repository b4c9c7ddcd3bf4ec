// The French build's record.
#include "versions/game_places.h"
#include "versions/globals_layout.h"

const GlobalsLayout& globals_layout = globals_layout_fr;
const GamePlaces& game_places = game_places_fr;
alignas(16) u8 game_globals[14454 + globals_spare_bytes];
