/*
 * Opens the playback device through audio_sink and turns the game's packed attenuation word into
 * linear gains, which start at 1, full level.
 */
#include "runtime/audio/audio_device.h"

#include "runtime/audio/audio_sink.h"
#include "runtime/system/log.h"

#include <cmath>

bool audio_device_open;
std::atomic<float> mix_gains[mix_gain_count] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

static_assert(sizeof(std::atomic<float>) == 4 && std::atomic<float>::is_always_lock_free, "saved as 4 bytes");

namespace {

// Callers pass the word shifted but unmasked, so the mask drops the higher fields. A byte of 20
// gives 10^(-20/20) = 0.1.
float attenuation_gain(u32 b) {
    b &= 0xFF;
    return (b & 0x80) ? 0.0f : static_cast<float>(std::pow(10.0, -static_cast<double>(b) / 20.0));
}

} // namespace

bool audio_device_start() {
    if (!audio_sink->open_device()) {
        log_printf("no audio: %s\n", audio_sink->error());
        return false;
    }
    audio_device_open = true;
    return true;
}

void audio_set_paused(i32 paused) {
    if (audio_device_open) audio_sink->pause_device(paused != 0);
}

void audio_mix_set_attenuation(i32 path, u32 word) {
    mix_gains[mix_lr] = attenuation_gain(word >> 24);
    mix_gains[mix_ll] = attenuation_gain(word >> 16);
    mix_gains[mix_rl] = attenuation_gain(word >> 8);
    mix_gains[mix_rr] = attenuation_gain(word);
    // The master gain is the louder direct path; the cross gains don't count.
    float ll = mix_gains[mix_ll], rr = mix_gains[mix_rr];
    mix_gains[mix_master] = ll > rr ? ll : rr;
}
