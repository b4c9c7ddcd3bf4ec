/*
 * Implements the AudioSink function table with SDL3, so callers reach the library only through the
 * audio_sink pointer. The device has to be opened first, because create_stream binds each new
 * stream to it.
 */
#include "runtime/audio/audio_sink.h"

#include <SDL3/SDL.h>

namespace {

SDL_AudioDeviceID device;

// AudioSinkStream has no members of its own here: the cast only relabels the SDL pointer, and
// create_stream makes the opposite cast.
SDL_AudioStream* sdl(AudioSinkStream* stream) { return reinterpret_cast<SDL_AudioStream*>(stream); }

bool open_device() {
    device = SDL_OpenAudioDevice(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, nullptr);
    return device != 0;
}

const char* error() { return SDL_GetError(); }

void pause_device(bool paused) {
    if (paused)
        SDL_PauseAudioDevice(device);
    else
        SDL_ResumeAudioDevice(device);
}

AudioSinkStream* create_stream(int channels, int rate) {
    SDL_AudioSpec source = {SDL_AUDIO_S16LE, channels, rate};
    // Binding replaces the output side with the device's own format.
    SDL_AudioSpec output = {SDL_AUDIO_S16LE, 2, 44100};
    SDL_AudioStream* stream = SDL_CreateAudioStream(&source, &output);
    // A stream that can't be bound would never be played, so it is destroyed and the caller gets
    // null.
    if (stream && !SDL_BindAudioStream(device, stream)) {
        SDL_DestroyAudioStream(stream);
        stream = nullptr;
    }
    return reinterpret_cast<AudioSinkStream*>(stream);
}

void destroy_stream(AudioSinkStream* stream) { SDL_DestroyAudioStream(sdl(stream)); }
void put(AudioSinkStream* stream, const void* data, int bytes) { SDL_PutAudioStreamData(sdl(stream), data, bytes); }
int queued(AudioSinkStream* stream) { return SDL_GetAudioStreamQueued(sdl(stream)); }
void clear(AudioSinkStream* stream) { SDL_ClearAudioStream(sdl(stream)); }
void set_gain(AudioSinkStream* stream, float gain) { SDL_SetAudioStreamGain(sdl(stream), gain); }

} // namespace

// The initialisers are positional: their order must follow the members of AudioSink.
const AudioSink sdl_audio_sink = {open_device, error,  pause_device, create_stream, destroy_stream,
                                  put,         queued, clear,        set_gain};
const AudioSink* audio_sink = &sdl_audio_sink;
