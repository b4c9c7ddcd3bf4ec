// The sound output's only way to the audio library: one playback device and streams of
// signed 16-bit little-endian samples bound to it. Tests put a sink of their own in place.
#pragma once

#include "runtime/common.h"

struct AudioSinkStream; // opaque to the sound output

struct AudioSink {
    // Opens the default playback device with no requested format; false when there is none.
    bool (*open_device)();
    // Why the last call failed.
    const char* (*error)();
    void (*pause_device)(bool paused);
    // A stream from (channels, rate) bound to the open device; null on failure.
    AudioSinkStream* (*create_stream)(int channels, int rate);
    void (*destroy_stream)(AudioSinkStream* stream);
    void (*put)(AudioSinkStream* stream, const void* data, int bytes);
    // Bytes put and not yet played; negative on failure.
    int (*queued)(AudioSinkStream* stream);
    void (*clear)(AudioSinkStream* stream);
    void (*set_gain)(AudioSinkStream* stream, float gain);
};

extern const AudioSink sdl_audio_sink;
// The sink in use: sdl_audio_sink.
extern const AudioSink* audio_sink;
