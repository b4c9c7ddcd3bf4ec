// The intro movie's player on a fuzzed "bumper.rtf": the parameter block, the run-length
// frames and the still, with the sound decoded into a sink that keeps nothing, played to its
// end on a clock that never waits. The input is the file's sectors (fuzz_sectors).
#include "runtime/additions/bumper_player.h"
#include "runtime/audio/audio_device.h"
#include "runtime/audio/audio_sink.h"
#include "runtime/disc/disc_image.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

namespace quiet_clock {
u64 now;
u64 now_ns() { return now; }
void sleep_ms(u32 ms) { now += u64{ms} * 1'000'000; }
u32 buttons() { return 0; }
} // namespace quiet_clock

u8 stream_stand_in;
const AudioSink discarding_sink = {
    [] { return true; },
    [] { return ""; },
    [](bool) {},
    [](int, int) { return reinterpret_cast<AudioSinkStream*>(&stream_stand_in); },
    [](AudioSinkStream*) {},
    [](AudioSinkStream*, const void*, int) {},
    [](AudioSinkStream*) { return 0; },
    [](AudioSinkStream*) {},
    [](AudioSinkStream*, float) {},
};

fixture::Disc movie_disc(std::vector<fixture::Sector> sectors) {
    fixture::Disc disc;
    disc.files.push_back(fixture::realtime_file("bumper.rtf", std::move(sectors)));
    return disc;
}

} // namespace

std::vector<FuzzInput> fuzz_seeds() {
    using namespace fixture;
    // Parameters, two frames of 2 and 1 sectors (pixels, then runs), sound, the whole still.
    std::vector<u8> parameters = parameter_block({{"cluts", 400}, {"frame_sizes", 1000}, {"offset", 1008}});
    for (int i = 0; i < 128; i++) store_be32(parameters.data() + 400 + 4 * i, 0xFF000000u | (i * 0x020406u));
    store_be32(parameters.data() + 1000, 2);
    store_be32(parameters.data() + 1004, 1);
    std::vector<u8> frame(2 * form2_payload_size);
    for (size_t i = 0; i < 3000; i++) frame[i] = static_cast<u8>(i % 128);
    for (size_t i = 3000; i + 1 < frame.size(); i += 2) frame[i] = 0x80 | static_cast<u8>(i % 128);
    std::vector<Sector> sectors = {sector(16, data, 0, parameters),
                                   sector(15, video | form2, 0, {frame.begin(), frame.begin() + form2_payload_size}),
                                   sector(15, video | form2, 0, {frame.begin() + form2_payload_size, frame.end()}),
                                   audio_sector(15, 0x04, std::vector<u8>(2304, 0x11)),
                                   sector(15, video | form2, 0, {0x85, 0, 0x86, 7, 0x05})};
    for (int k = 0; k < 40; k++)
        sectors.push_back(sector(16, video | form2 | (k == 39 ? end_of_record : 0), 0, std::vector<u8>(2324, 0x90)));
    std::vector<FuzzInput> seeds = {fuzz_sector_records(sectors)};
    sectors.resize(4);
    seeds.push_back(fuzz_sector_records(sectors));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    static bool set_up = [] {
        audio_sink = &discarding_sink;
        audio_device_start();
        bumper_player_clock = {quiet_clock::now_ns, quiet_clock::sleep_ms, quiet_clock::buttons};
        return true;
    }();
    (void)set_up;
    FUZZ_CHECK(disc_image_mount(fuzz_image(movie_disc(fuzz_sectors(data, size)))));
    bumper_player_run();
    FUZZ_CHECK(bumper_playing.load() == 0);
    return 0;
}
