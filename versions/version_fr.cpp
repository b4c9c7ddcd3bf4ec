// The French build's record.
#include "versions/globals_layout.h"

const GlobalsLayout& globals_layout = globals_layout_fr;
alignas(16) u8 game_globals[14454 + globals_spare_bytes];
