// The Dutch build's record.
#include "versions/globals_layout.h"

const GlobalsLayout& globals_layout = globals_layout_nl;
alignas(16) u8 game_globals[14424 + globals_spare_bytes];
