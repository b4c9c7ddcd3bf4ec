// Disc audio: the audio sectors that real-time play and the intro player send straight to
// the output, on a stream of their own.
#pragma once

#include "runtime/audio/adpcm.h"
#include "runtime/audio/audio_sink.h"

extern AudioSinkStream* cd_audio_stream;
extern i32 cd_audio_rate, cd_audio_channels;
extern AdpcmPredictorState cd_audio_predictor;

// Decodes the 18 sound groups at the start of an audio sector's payload and queues them.
// is_music: the play's file is music (music volume), else voice volume.
void cd_audio_play_sector(const u8* payload, u8 coding, i32 is_music);
// Drops what the stream still holds; keeps the stream, its format and the prediction.
void cd_audio_clear();
