#include "runtime/adpcm.h"

namespace {

constexpr i32 filter_last[4] = {0, 60, 115, 98};
constexpr i32 filter_before[4] = {0, 0, -52, -55};

// One sound unit of 28 samples. sample(k) gives the k-th sample already placed in the top bits
// of 16 (the nibble times 4096, or the byte times 256); C++20 makes the right shift of a
// negative value arithmetic, as the coding wants.
template <class Sample>
inline void decode_unit(u8 parameter, i32* last, i32* before, i16* out, int step, Sample sample) {
    int range = parameter & 15;
    if (range > 12) range = 9;
    int filter = (parameter >> 4) & 3;
    i32 k0 = filter_last[filter], k1 = filter_before[filter];
    i32 s1 = *last, s2 = *before;
    for (int k = 0; k < 28; k++) {
        i32 v = (sample(k) >> range) + ((s1 * k0 + s2 * k1 + 32) >> 6);
        v = v < -32768 ? -32768 : v > 32767 ? 32767 : v;
        out[k * step] = static_cast<i16>(v);
        s2 = s1;
        s1 = v;
    }
    *last = s1;
    *before = s2;
}

} // namespace

i32 adpcm_decode_groups(AdpcmPredictorState* state, const u8* data, i32 groups, u8 coding, i16* out) {
    if (groups <= 0) return 0;
    bool stereo = coding & adpcm_coding_stereo;
    bool eight_bit = coding & adpcm_coding_8bit;
    int units = eight_bit ? 4 : 8;
    for (i32 g = 0; g < groups; g++, data += adpcm_group_bytes, out += units * 28) {
        for (int u = 0; u < units; u++) {
            int c = stereo ? (u & 1) : 0;
            // Stereo: units 2q and 2q + 1 fill frames 28q..28q + 27, left then right.
            i16* dst = stereo ? out + (u >> 1) * 56 + c : out + u * 28;
            int step = stereo ? 2 : 1;
            if (eight_bit) {
                const u8* src = data + 16 + u;
                decode_unit(data[u], &state->last[c], &state->before[c], dst, step,
                            [src](int k) { return static_cast<i32>(static_cast<i8>(src[4 * k])) * 256; });
            } else {
                const u8* src = data + 16 + (u >> 1);
                int shift = (u & 1) * 4;
                decode_unit(data[4 + u], &state->last[c], &state->before[c], dst, step, [src, shift](int k) {
                    i32 nibble = (src[4 * k] >> shift) & 15;
                    return ((nibble ^ 8) - 8) * 4096;
                });
            }
        }
    }
    i32 samples = groups * units * 28;
    return stereo ? samples / 2 : samples;
}
