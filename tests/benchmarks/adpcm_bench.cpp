// Decode throughput of the ADPCM decoder, one audio sector a call.
#include "runtime/audio/adpcm.h"

#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace {

void decode_sector(benchmark::State& state, uint8_t coding) {
    std::mt19937 rng(5);
    // The fixed seed gives every run the same input bytes.
    std::vector<uint8_t> groups(adpcm_sector_groups * adpcm_group_bytes);
    for (uint8_t& b : groups) b = static_cast<uint8_t>(rng());
    // 224 is the 4-bit sample count of a group; 8-bit coding yields 112, so the buffer fits both.
    std::vector<int16_t> out(adpcm_sector_groups * 224);
    // Carried from one iteration to the next without a reset, as in a continuous stream.
    AdpcmPredictorState predictor = {};
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            adpcm_decode_groups(&predictor, groups.data(), adpcm_sector_groups, coding, out.data()));
        benchmark::ClobberMemory();
    }
    // Seconds of sound decoded per second: the factor over real time.
    double rate = (coding & adpcm_coding_18900) ? 18900 : 37800;
    // A 4-bit stereo group holds 224 / 2 = 112 samples per channel, which is 112 / 37800 or about
    // 2.96 ms of sound.
    double seconds = adpcm_sector_groups * 224 / ((coding & adpcm_coding_stereo) ? 2 : 1) /
                     ((coding & adpcm_coding_8bit) ? 2 : 1) / rate;
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * seconds, benchmark::Counter::kIsRate);
    // Items are single samples, so stereo is not halved here.
    state.SetItemsProcessed(state.iterations() * adpcm_sector_groups * ((coding & adpcm_coding_8bit) ? 112 : 224));
}

void BM_DecodeSector4BitStereo37800(benchmark::State& state) { decode_sector(state, 0x01); }
void BM_DecodeSector4BitMono37800(benchmark::State& state) { decode_sector(state, 0x00); }
// 8-bit stereo leaves 56 samples per channel in a group, half the playing time of 4-bit stereo.
void BM_DecodeSector8BitStereo37800(benchmark::State& state) { decode_sector(state, 0x11); }

} // namespace

BENCHMARK(BM_DecodeSector4BitStereo37800);
BENCHMARK(BM_DecodeSector4BitMono37800);
BENCHMARK(BM_DecodeSector8BitStereo37800);
