// The intro player's heaviest sector: the one that completes a frame and brings the still
// with it, so the frame and the whole still are decoded between two sectors (13.3 ms apart).
// Also the fade's copy that the composition makes each frame while the intro plays.
#include "runtime/additions/bumper_player.h"

#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace {

// A frame whose first literal_lines are pixel by pixel and the rest runs of 6 to 40 pixels.
std::vector<uint8_t> frame_data(int literal_lines) {
    std::mt19937 rng(3);
    std::vector<uint8_t> d;
    for (int line = 0; line < bumper_height; line++) {
        if (line < literal_lines) {
            for (int x = 0; x < bumper_width; x++) d.push_back(static_cast<uint8_t>(rng() % 128));
            continue;
        }
        for (int x = 0; x < bumper_width;) {
            int n = 6 + static_cast<int>(rng() % 35);
            d.push_back(static_cast<uint8_t>(0x80 | rng() % 128));
            d.push_back(static_cast<uint8_t>(n));
            x += n;
        }
    }
    return d;
}

void frame_and_still(benchmark::State& state, int literal_lines) {
    std::vector<uint8_t> frame = frame_data(literal_lines);
    std::mt19937 rng(4);
    std::vector<uint8_t> still(bumper_still_bytes);
    for (uint8_t& b : still) b = static_cast<uint8_t>(rng());
    u32 colours[128];
    for (u32& c : colours) c = rng() & 0xFFFFFF;
    std::vector<u32> picture(bumper_pixels);
    for (auto _ : state) {
        bumper_player_decode_frame(frame.data(), frame.size(), colours, picture.data());
        bumper_player_decode_still(still.data(), picture.data());
        benchmark::ClobberMemory();
    }
    state.counters["frame_bytes"] = static_cast<double>(frame.size());
}

// Mostly runs, a few sectors of frame data, as the intro's frames are.
void BM_RunFrameAndStill(benchmark::State& state) { frame_and_still(state, 5); }
// Every pixel a byte of its own: the most a frame can hold.
void BM_LiteralFrameAndStill(benchmark::State& state) { frame_and_still(state, bumper_height); }

void BM_FadedPictureCopy(benchmark::State& state) {
    std::vector<u32> out(bumper_pixels);
    bumper_fade.store(static_cast<i32>(state.range(0)));
    for (auto _ : state) {
        bumper_player_copy_picture(out.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_RunFrameAndStill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LiteralFrameAndStill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FadedPictureCopy)->Arg(63)->Arg(31)->Unit(benchmark::kMicrosecond);

} // namespace
