/*
 * Turns delta-coded Y, U, V bytes into 0x00RRGGBB pixels. Each byte holds a chroma step in its
 * high nibble and a luma step in its low one; the decoder keeps running totals and passes them
 * through the same conversion that single triples use, which clamps each channel to 0 to 255.
 */
#include "runtime/video/dyuv.h"

#include "runtime/video/frame.h"

#include <algorithm>

namespace {

constexpr u8 dyuv_deltas[16] = {0, 1, 4, 9, 16, 27, 44, 79, 128, 177, 212, 229, 240, 247, 252, 255};

// The red and blue chroma terms, worked out once; green mixes U and V, so it is computed.
struct DyuvTables {
    i16 red[256];  // (V - 128) x 1371 / 1000
    i16 blue[256]; // (U - 128) x 1732 / 1000
};

constexpr DyuvTables make_dyuv_tables() {
    DyuvTables t = {};
    for (int c = 0; c < 256; c++) {
        t.red[c] = static_cast<i16>((c - 128) * 1371 / 1000);
        t.blue[c] = static_cast<i16>((c - 128) * 1732 / 1000);
    }
    return t;
}

constexpr DyuvTables dyuv_tables = make_dyuv_tables();

inline u32 dyuv_rgb(u8 y, u8 u, u8 v) {
    int r = y + dyuv_tables.red[v];
    int g = y - ((u - 128) * 336 + (v - 128) * 698) / 1000;
    int b = y + dyuv_tables.blue[u];
    auto clamp = [](int c) { return static_cast<u32>(std::clamp(c, 0, 255)); };
    return clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

} // namespace

void video_dyuv_decode_line(u32 start, const u8* bytes, u32* colours) {
    u8 y = static_cast<u8>(start >> 16), u = static_cast<u8>(start >> 8), v = static_cast<u8>(start);
    for (int n = 0; n < frame_width / 2; n++) {
        u8 b0 = bytes[2 * n], b1 = bytes[2 * n + 1];
        // The sum wraps at 8 bits, so large table entries act as negative steps: y = 10 with
        // nibble 15 adds 255 and gives 9.
        y = static_cast<u8>(y + dyuv_deltas[b0 & 15]);
        u = static_cast<u8>(u + dyuv_deltas[b0 >> 4]);
        colours[2 * n] = dyuv_rgb(y, u, v);
        y = static_cast<u8>(y + dyuv_deltas[b1 & 15]);
        // V moves only here, so the pair's first pixel used the previous V.
        v = static_cast<u8>(v + dyuv_deltas[b1 >> 4]);
        colours[2 * n + 1] = dyuv_rgb(y, u, v);
    }
}

u32 video_dyuv_to_rgb(int y, int u, int v) {
    return dyuv_rgb(static_cast<u8>(y), static_cast<u8>(u), static_cast<u8>(v));
}
