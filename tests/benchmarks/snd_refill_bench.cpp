// The sound engine's refill with an effect playing: the merge of an effect sector into the
// music's and the 18-group map it plays. It runs inside the game's signal routine on the
// main thread, once every 107 ms: the goal is well under 20 microseconds.
#include "game/places.h"
#include "game/snd.h"
#include "runtime/audio/audio_device.h"
#include "runtime/audio/sound_map.h"
#include "runtime/input/settings.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/os_services.h"
#include "tests/memory_audio_sink.h"
#include "tools/game_data.h"

#include <benchmark/benchmark.h>

namespace {

constexpr u32 sectors = 14;

// The engine with both maps and one effect of 14 sectors current, once.
MemoryStream* engine() {
    static MemoryStream* stream = nullptr;
    if (stream) return stream;
    game_memory_create();
    game_places_bind();
    settings = default_settings;
    audio_sink = &memory_audio_sink;
    audio_open();
    stream = memory_stream(sound_map_stream);
    snd_maps_create();
    u8* sound = static_cast<u8*>(lib_malloc(sectors * 2304, 0));
    for (u32 k = 0; k < sectors; k++) {
        std::memcpy(sound + 2304 * k, fixture::effect_sector(0, k).data(), 2304);
        g::snd_sfx_sector_offsets.set(static_cast<i32>(k), static_cast<i32>(2304 * k));
    }
    SoundNode node = {};
    node.sectors = sectors;
    node.data = to_game_addr(sound);
    g::snd_sfx_nodes.set(0, node);
    for (i32 b = 0; b < 2; b++)
        std::memcpy(from_game_addr<u8>(g::snd_map_buffer.get(b)), fixture::music_sector(0, b).data(), 2304);
    g::snd_flags.set(snd_flag_started | snd_flag_cycle);
    return stream;
}

void BM_SfxRefillWithAnEffect(benchmark::State& state) {
    MemoryStream* stream = engine();
    i32 round = 0;
    for (auto _ : state) {
        // A new music sector each time, and the effect kept inside its sound.
        g::snd_music_buffer_index.set(round++ & 1);
        g::snd_music_sector_new.set(1);
        g::snd_sfx_current.set(g::snd_sfx_nodes.addr(0));
        g::snd_sfx_sector.set(static_cast<i16>(round % (sectors - 1)));
        benchmark::DoNotOptimize(snd_sfx_refill(signal_sfx_refill));
        stream->bytes.clear(); // keeps its capacity
        pending_sound_signal_count = 0;
    }
}
BENCHMARK(BM_SfxRefillWithAnEffect)->Unit(benchmark::kMicrosecond);

} // namespace
