#include "game/story.h"

#include "game/places.h"

i32 story_flag_test(i32 n) {
    if (n < 0 || n > 255) return 0;
    return g::progress_flags.get(n / 8) & 1 << n % 8;
}
