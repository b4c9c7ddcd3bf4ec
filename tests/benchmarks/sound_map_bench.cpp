// The worst case of sound_map_play: 1152 groups decoded, mixed and queued. It runs inside the
// game's signal routine on the main thread, so it must stay well under a millisecond.
#include "runtime/audio/audio_device.h"
#include "runtime/audio/sound_map.h"
#include "runtime/input/settings.h"
#include "runtime/system/game_memory.h"
#include "tests/memory_audio_sink.h"

#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <random>

namespace {

// The library calls each benchmark several times; the map is made once.
int32_t largest_map() {
    static int32_t slot = 0;
    if (slot) return slot;
    game_memory_create();
    settings = default_settings;
    settings.music_volume = 80;
    settings.effects_volume = 60;
    audio_mix_set_attenuation(0, 0x0A030F02);
    uint32_t buffer = 0;
    slot = sound_map_create(0, 5, sound_map_max_groups, &buffer);
    std::mt19937 rng(9);
    uint8_t* bytes = from_game_addr<uint8_t>(buffer);
    for (int32_t i = 0; i < sound_map_max_groups * adpcm_group_bytes; i++) bytes[i] = static_cast<uint8_t>(rng());
    return slot;
}

// Opens the device of sink once; the sound-map stream of each sink is kept apart.
AudioSinkStream* stream_of(const AudioSink* sink) {
    static AudioSinkStream* memory = nullptr;
    static AudioSinkStream* sdl = nullptr;
    AudioSinkStream*& stream = sink == &memory_audio_sink ? memory : sdl;
    audio_sink = sink;
    if (!stream) {
        if (sink == &sdl_audio_sink) {
            setenv("SDL_AUDIO_DRIVER", "dummy", 1);
            SDL_Init(SDL_INIT_AUDIO);
        }
        audio_open();
        stream = sound_map_stream;
    }
    sound_map_stream = stream;
    return stream;
}

void BM_SoundMapPlayLargestMemorySink(benchmark::State& state) {
    int32_t slot = largest_map();
    MemoryStream* stream = memory_stream(stream_of(&memory_audio_sink));
    for (auto _ : state) {
        sound_map_play(0, slot, nullptr);
        stream->bytes.clear(); // keeps its capacity
    }
}

// Through SDL's own stream on the dummy driver; the clear is part of each round.
void BM_SoundMapPlayLargestSdl(benchmark::State& state) {
    int32_t slot = largest_map();
    stream_of(&sdl_audio_sink);
    for (auto _ : state) {
        sound_map_play(0, slot, nullptr);
        sound_map_stop_all(0);
    }
}

} // namespace

BENCHMARK(BM_SoundMapPlayLargestMemorySink)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoundMapPlayLargestSdl)->Unit(benchmark::kMicrosecond);
