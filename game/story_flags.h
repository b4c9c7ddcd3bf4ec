// The 256 story flags: flag n is bit n % 8 of byte n / 8 of progress_flags. Apart from the
// story's rules, so that the hero's life can read them below the rules that use the hero.
#pragma once

#include "runtime/common.h"

// Flag n's bit as it lies in its byte (flag 7 gives 0x80), 0 when clear or n is outside 0..255.
i32 story_flag_test(i32 n);
// Flag n set or cleared; n outside 0..255 changes nothing.
void story_flag_set(i32 n);
void story_flag_clear(i32 n);
