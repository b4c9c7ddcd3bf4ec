// The pointer's buttons, apart from the rest of the pointer input because the demo's script
// readers, which the direction reader calls, look for a click too: one read of the pointer
// into resource entry 0, a press waited up, and a press within some fields.
#pragma once

#include "runtime/common.h"

// Reads the pointer: its buttons into resource entry 0 (bits 0-1 kept), its position in the
// pointer's units into x and y when they are given (game globals: the runtime writes no game
// stack); returns the buttons.
i32 pad_pointer_read(u8* x, u8* y);
// 1 when a button is down at this read (once it is up again), else 0 at once.
i32 pad_button_pressed();
// 1 once a button is pressed after one of the next n fields, else 0.
i32 pad_wait_press_frames(i32 n);
