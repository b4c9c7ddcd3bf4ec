// An audio sink that keeps everything in memory: what each stream was given, and a queued
// count that the test sets to stand for playing. It also counts every call that the game
// thread makes outside the host-call bracket.
#pragma once

#include "runtime/audio/audio_sink.h"
#include "runtime/system/host_call.h"

#include <cstdint>
#include <memory>
#include <vector>

struct MemoryStream {
    int channels, rate;
    std::vector<uint8_t> bytes; // everything put, in order
    int queued = 0;             // put adds, clear empties; the test may set it
    float gain = 1.0f;
    int clears = 0;
    bool destroyed = false;
};

namespace memory_sink {
inline bool no_device;    // open_device fails
inline bool streams_fail; // create_stream fails
inline bool paused = true;
inline int unbracketed_calls;
inline std::vector<std::unique_ptr<MemoryStream>> streams;

inline MemoryStream* of(AudioSinkStream* s) { return reinterpret_cast<MemoryStream*>(s); }
inline void check_bracket() {
    if (on_game_thread() && host_call_depth.load() <= 0) unbracketed_calls++;
}
inline bool open_device() {
    check_bracket();
    return !no_device;
}
inline const char* error() { return "no playback device here"; }
inline void pause_device(bool p) {
    check_bracket();
    paused = p;
}
inline AudioSinkStream* create_stream(int channels, int rate) {
    check_bracket();
    if (streams_fail) return nullptr;
    streams.push_back(std::make_unique<MemoryStream>());
    streams.back()->channels = channels;
    streams.back()->rate = rate;
    return reinterpret_cast<AudioSinkStream*>(streams.back().get());
}
inline void destroy_stream(AudioSinkStream* s) {
    check_bracket();
    of(s)->destroyed = true;
}
inline void put(AudioSinkStream* s, const void* data, int bytes) {
    check_bracket();
    const uint8_t* b = static_cast<const uint8_t*>(data);
    of(s)->bytes.insert(of(s)->bytes.end(), b, b + bytes);
    of(s)->queued += bytes;
}
inline int queued(AudioSinkStream* s) {
    check_bracket();
    return of(s)->queued;
}
inline void clear(AudioSinkStream* s) {
    check_bracket();
    of(s)->queued = 0;
    of(s)->clears++;
}
inline void set_gain(AudioSinkStream* s, float gain) {
    check_bracket();
    of(s)->gain = gain;
}
} // namespace memory_sink

inline const AudioSink memory_audio_sink = {
    memory_sink::open_device,   memory_sink::error,          memory_sink::pause_device,
    memory_sink::create_stream, memory_sink::destroy_stream, memory_sink::put,
    memory_sink::queued,        memory_sink::clear,          memory_sink::set_gain};

inline MemoryStream* memory_stream(AudioSinkStream* s) { return memory_sink::of(s); }
