// The game's pointer input: the buttons (resource entry 0), a direction code from the
// pointer's movement since the last tick, the pointer pulled back to the middle before it
// reaches the border, the hero's facing latch, the waits for a press or a release, and the
// cursor's set-up. In the attract demo and the idle intro the demo scripts give the input.
#pragma once

#include "game/pad_buttons.h"
#include "runtime/common.h"
#include "versions/game_records.h"

// Direction codes: 0 none, 1 up-right, clockwise to 8 up.
constexpr i32 direction_none = 0, direction_up = 8;

// Reads the pointer: the buttons into resource entry 0 (bits 0-1), the position halved into
// pad_x and pad_y (frame pixels); returns the buttons.
i32 pad_read_pointer();
// One read a tick into the record's direction code (host order).
void pad_read_direction(InputRecord* input);
// Reads the pointer, recentres it near the border and measures from there; the hero's
// direction code is cleared.
void pad_recentre();
// Waits until both buttons are up, then reads the position.
void pad_wait_release_read();
// Reads until both buttons are up, restarting the music that ended meanwhile; 0.
i32 pad_wait_release();
// The hero's facing latch, once a tick after the read.
void pad_direction_latch(InputRecord* input);
void pad_pointer_setup();
