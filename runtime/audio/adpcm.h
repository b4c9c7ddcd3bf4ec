// The decoder for CD-i ADPCM sound groups (the coding of CD-ROM XA audio sectors), shared by
// the disc-audio output and the sound maps.
#pragma once

#include "runtime/common.h"

constexpr int adpcm_group_bytes = 128;
constexpr int adpcm_sector_groups = 18; // the sound groups of one audio sector (2304 bytes)

// Bits of a coding byte (a sector's subheader or a sound map's).
constexpr u8 adpcm_coding_stereo = 0x01;
constexpr u8 adpcm_coding_18900 = 0x04; // else 37800 Hz
constexpr u8 adpcm_coding_8bit = 0x10;  // else 4-bit samples

// One output stream's prediction: channel 0 is mono or left, channel 1 right.
struct AdpcmPredictorState {
    i32 last[2];
    i32 before[2];
};

// Decodes groups sound groups (128 bytes each) from data into out: mono i16 samples, or
// interleaved stereo frames. Returns the samples (mono) or frames (stereo) written; the
// prediction carries on in state from call to call.
i32 adpcm_decode_groups(AdpcmPredictorState* state, const u8* data, i32 groups, u8 coding, i16* out);
