// The French build's records: the layout of its global data and the places of the game's
// globals in it.
#include "versions/game_places.h"
#include "versions/globals_layout.h"

const GlobalsLayout& globals_layout = globals_layout_fr;
const GamePlaces& game_places = game_places_fr;
alignas(16) u8 game_globals[14454 + globals_spare_bytes];
