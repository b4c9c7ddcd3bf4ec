// The loads that are never retried, and the notice that ends a load that failed for good: the
// movie file's stills and the disc error notice. Below the main data file's loads, whose last
// failure goes back to the title loop, which plays the movies that use these.
#pragma once

#include "runtime/common.h"

// Kind 0 record 57 (56 sectors), kind 1 record 58 (49), else record 60 into the still picture.
void load_still(i32 kind);
void load_error_notice();
void load_error_box_draw(u32 picture_offset);
