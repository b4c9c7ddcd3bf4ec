// Progress flags, events and exit locks: the 256 story flags, flag n bit n % 8 of byte n / 8.
// Built so far: the flag test, which the hero's life uses.
#pragma once

#include "runtime/common.h"

// Flag n's bit as it lies in its byte (flag 7 gives 0x80), 0 when clear or n is outside 0..255.
i32 story_flag_test(i32 n);
