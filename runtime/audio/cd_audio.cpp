/*
 * Decodes one disc audio sector at a time and queues the samples on a single stream that is made
 * when first needed. The stream is rebuilt when the sector's rate or channel count changes;
 * otherwise it and the predictor carry over from sector to sector.
 */
#include "runtime/audio/cd_audio.h"

#include "runtime/audio/audio_device.h"
#include "runtime/input/settings.h"
#include "runtime/system/host_call.h"
#include "runtime/system/run_state.h"

AudioSinkStream* cd_audio_stream;
i32 cd_audio_rate, cd_audio_channels;
AdpcmPredictorState cd_audio_predictor;

namespace {
i16 sector_samples[adpcm_sector_groups * 224];
}

void cd_audio_play_sector(const u8* payload, u8 coding, i32 is_music) {
    if (!audio_device_open) return;
    // The intro player feeds this from the game thread.
    host_call_enter();
    // While fast-forwarding, sectors are dropped and sound already queued is cleared.
    if (fast_forward_on) {
        if (cd_audio_stream) audio_sink->clear(cd_audio_stream);
        host_call_leave();
        return;
    }
    i32 rate = (coding & adpcm_coding_18900) ? 18900 : 37800;
    i32 channels = (coding & adpcm_coding_stereo) + 1;
    if (!cd_audio_stream || cd_audio_rate != rate || cd_audio_channels != channels) {
        if (cd_audio_stream) audio_sink->destroy_stream(cd_audio_stream);
        cd_audio_stream = audio_sink->create_stream(channels, rate);
        cd_audio_rate = rate;
        cd_audio_channels = channels;
        // The prediction history belongs to the sound before the format change, so decoding starts
        // afresh.
        cd_audio_predictor = {};
    }
    if (cd_audio_stream) {
        i32 n = adpcm_decode_groups(&cd_audio_predictor, payload, adpcm_sector_groups, coding, sector_samples);
        i32 volume = is_music ? settings.music_volume : settings.voice_volume;
        // Set again for each sector, so a changed volume or mix applies without a new stream:
        // volume 50 with master 0.5 gives 0.25.
        audio_sink->set_gain(cd_audio_stream, static_cast<float>(volume) * mix_gains[mix_master] / 100.0f);
        // Frames to bytes: 100 stereo frames are 100 * 2 * 2 = 400.
        audio_sink->put(cd_audio_stream, sector_samples, n * channels * 2);
    }
    host_call_leave();
}

void cd_audio_clear() {
    if (!cd_audio_stream) return;
    host_call_enter();
    audio_sink->clear(cd_audio_stream);
    host_call_leave();
}
