/*
 * Maps a story flag to one bit of progress_flags, flag 95 being 0x80 of byte 11, and drops numbers
 * outside 0..255 before touching a byte.
 */
#include "game/story_flags.h"

#include "game/places.h"

namespace {

bool flag_number(i32 n) { return n >= 0 && n <= 255; }

} // namespace

i32 story_flag_test(i32 n) {
    if (!flag_number(n)) return 0;
    return g::progress_flags.get(n / 8) & 1 << n % 8;
}

void story_flag_set(i32 n) {
    if (flag_number(n)) g::progress_flags.set(n / 8, static_cast<u8>(g::progress_flags.get(n / 8) | 1 << n % 8));
}

void story_flag_clear(i32 n) {
    if (flag_number(n)) g::progress_flags.set(n / 8, static_cast<u8>(g::progress_flags.get(n / 8) & ~(1 << n % 8)));
}
