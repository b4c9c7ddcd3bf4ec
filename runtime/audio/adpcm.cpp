#include "runtime/audio/adpcm.h"

namespace {

constexpr i32 filter_last[4] = {0, 60, 115, 98};
constexpr i32 filter_before[4] = {0, 0, -52, -55};

// One channel's prediction while a sound unit decodes.
struct Channel {
    i32 range, k0, k1, s1, s2;
};

inline Channel channel_start(u8 parameter, i32 last, i32 before) {
    i32 range = parameter & 15;
    i32 filter = (parameter >> 4) & 3;
    return {range > 12 ? 9 : range, filter_last[filter], filter_before[filter], last, before};
}

// sample: the coded sample in the top bits of 16 (the nibble times 4096, or the byte times
// 256); C++20 makes the right shift of a negative value arithmetic, as the coding wants.
// v = d + ((s1 * k0 + s2 * k1 + 32) >> 6) is computed as (s1 * k0 + (s2 * k1 + 32 + 64 d)) >> 6,
// the same value, so that only one product, one sum and the shift wait for the last sample.
inline i16 channel_next(Channel& c, i32 sample) {
    i32 ready = c.s2 * c.k1 + 32 + (sample >> c.range) * 64;
    i32 v = (c.s1 * c.k0 + ready) >> 6;
    v = v < -32768 ? -32768 : v > 32767 ? 32767 : v;
    c.s2 = c.s1;
    c.s1 = v;
    return static_cast<i16>(v);
}

inline i32 nibble_sample(u8 byte, int shift) { return ((((byte >> shift) & 15) ^ 8) - 8) * 4096; }
inline i32 byte_sample(u8 byte) { return static_cast<i8>(byte) * 256; }

// One group's units. Instantiated per sample width so that the inner loops carry no tests.
template <bool eight_bit> inline void decode_group(AdpcmPredictorState* state, const u8* group, bool stereo, i16* out) {
    constexpr int units = eight_bit ? 4 : 8;
    const u8* parameters = eight_bit ? group : group + 4;
    const u8* samples = group + 16;
    auto sample = [samples](int k, int u) {
        const u8* at = samples + 4 * k;
        return eight_bit ? byte_sample(at[u]) : nibble_sample(at[u >> 1], (u & 1) * 4);
    };
    if (stereo) {
        // Units 2q (left) and 2q + 1 (right) give frames 28q..28q + 27; the two predictions
        // are independent, so they run side by side.
        for (int q = 0; q < units / 2; q++, out += 56) {
            Channel left = channel_start(parameters[2 * q], state->last[0], state->before[0]);
            Channel right = channel_start(parameters[2 * q + 1], state->last[1], state->before[1]);
            for (int k = 0; k < 28; k++) {
                out[2 * k] = channel_next(left, sample(k, 2 * q));
                out[2 * k + 1] = channel_next(right, sample(k, 2 * q + 1));
            }
            state->last[0] = left.s1, state->before[0] = left.s2;
            state->last[1] = right.s1, state->before[1] = right.s2;
        }
    } else {
        for (int u = 0; u < units; u++, out += 28) {
            Channel mono = channel_start(parameters[u], state->last[0], state->before[0]);
            for (int k = 0; k < 28; k++) out[k] = channel_next(mono, sample(k, u));
            state->last[0] = mono.s1, state->before[0] = mono.s2;
        }
    }
}

} // namespace

i32 adpcm_decode_groups(AdpcmPredictorState* state, const u8* data, i32 groups, u8 coding, i16* out) {
    if (groups <= 0) return 0;
    bool stereo = coding & adpcm_coding_stereo;
    bool eight_bit = coding & adpcm_coding_8bit;
    int per_group = eight_bit ? 112 : 224;
    for (i32 g = 0; g < groups; g++, data += adpcm_group_bytes, out += per_group) {
        if (eight_bit)
            decode_group<true>(state, data, stereo, out);
        else
            decode_group<false>(state, data, stereo, out);
    }
    i32 samples = groups * per_group;
    return stereo ? samples / 2 : samples;
}
