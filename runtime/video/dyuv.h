// DYUV, the CD-i's delta-coded colour picture format, as the planes and the intro movie's
// closing still use it.
#pragma once

#include "runtime/common.h"

// The CD-i colour of a Y, U, V triple, as 0x00RRGGBB.
u32 video_dyuv_to_rgb(int y, int u, int v);
// One DYUV line of 384 pixels (192 byte pairs) from the start value Y << 16 | U << 8 | V.
void video_dyuv_decode_line(u32 start, const u8* bytes, u32* colours);
