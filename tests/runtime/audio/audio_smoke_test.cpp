// The sound output over real SDL audio: the "disk" driver writes what the device plays to a
// file, where the sound's length can be measured; and a program run with no device at all.
#include "runtime/audio/audio_device.h"
#include "runtime/audio/cd_audio.h"
#include "runtime/audio/sound_map.h"
#include "runtime/input/settings.h"
#include "runtime/system/game_memory.h"
#include "tests/test_support.h"
#include "tools/disc_builder.h"

#include <SDL3/SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> level_groups(int count) {
    std::vector<uint8_t> group = fixture::sound_group(false, std::vector<uint8_t>(8, 0x00),
                                                      std::vector<std::vector<int>>(8, std::vector<int>(28, 1)));
    std::vector<uint8_t> out;
    for (int i = 0; i < count; i++) out.insert(out.end(), group.begin(), group.end());
    return out;
}

// The lengths in seconds of the stretches of sound in a file of the device's frames,
// stretches being apart by at least 50 ms of silence.
std::vector<double> sound_stretches(const std::string& bytes, const SDL_AudioSpec& format) {
    size_t frame = static_cast<size_t>(SDL_AUDIO_FRAMESIZE(format));
    size_t frames = bytes.size() / frame, gap = static_cast<size_t>(format.freq) / 20;
    std::vector<double> out;
    size_t start = 0, last = 0;
    bool in_sound = false;
    for (size_t f = 0; f < frames; f++) {
        bool silent = true;
        for (size_t b = 0; b < frame; b++) silent = silent && bytes[f * frame + b] == 0;
        if (silent) {
            if (in_sound && f - last > gap) {
                out.push_back(static_cast<double>(last + 1 - start) / format.freq);
                in_sound = false;
            }
            continue;
        }
        if (!in_sound) start = f;
        in_sound = true;
        last = f;
    }
    if (in_sound) out.push_back(static_cast<double>(last + 1 - start) / format.freq);
    return out;
}

// The resampler keeps a few frames back until more sound comes, so "played" is nearly empty.
void wait_until_played(AudioSinkStream* stream, int expected_ms) {
    SDL_AudioStream* s = reinterpret_cast<SDL_AudioStream*>(stream);
    for (int waited = 0; waited < expected_ms + 2000 && SDL_GetAudioStreamQueued(s) > 64; waited += 10) SDL_Delay(10);
    SDL_Delay(200);
}

} // namespace

TEST(AudioSmoke, DiskDriverPlaysTheExpectedDuration) {
    setenv("SDL_AUDIO_DRIVER", "disk", 1);
    setenv("SDL_AUDIO_DISK_OUTPUT_FILE", "sound.raw", 1);
    ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO)) << SDL_GetError();
    game_memory_create();
    settings = default_settings;
    audio_open();
    ASSERT_TRUE(audio_device_open && sound_map_stream);
    SDL_AudioSpec source, device;
    ASSERT_TRUE(SDL_GetAudioStreamFormat(reinterpret_cast<SDL_AudioStream*>(sound_map_stream), &source, &device));
    audio_mix_set_attenuation(0, 0x80008000);

    // 90 groups of 112 frames at 18900 Hz: 0.5333 s.
    uint32_t buffer = 0;
    int32_t slot = sound_map_create(0, 5, 90, &buffer);
    std::vector<uint8_t> groups = level_groups(90);
    std::memcpy(from_game_addr(buffer), groups.data(), groups.size());
    ASSERT_EQ(sound_map_play(0, slot, nullptr), 0);
    wait_until_played(sound_map_stream, 533);

    // Ten stereo sectors of 2016 frames at 37800 Hz: 0.5333 s.
    std::vector<uint8_t> sector = level_groups(18);
    for (int i = 0; i < 10; i++) cd_audio_play_sector(sector.data(), 0x01, 1);
    wait_until_played(cd_audio_stream, 533);
    SDL_Quit();

    std::vector<double> stretches = sound_stretches(read_file("sound.raw"), device);
    ASSERT_EQ(stretches.size(), 2u);
    EXPECT_NEAR(stretches[0], 90 * 112 / 18900.0, 0.02) << "sound map";
    EXPECT_NEAR(stretches[1], 10 * 2016 / 37800.0, 0.02) << "disc audio";
}

TEST(AudioSmoke, ProgramRunsWithoutAnAudioDevice) {
    ASSERT_TRUE(fixture::write_image(fixture::game_disc("nl"), "game.bin"));
    // The disk driver cannot open its file, so there is no device; the loop runs all the same
    // and is closed once it has logged its pacing.
    ProgramRun run =
        run_program(program_dir() + "/tivor_nl", {"game.bin"},
                    {"SDL_AUDIO_DRIVER=disk", "SDL_AUDIO_DISK_OUTPUT_FILE=missing/folder/sound.raw"}, "timing: ");
    EXPECT_EQ(run.exit_code, 0) << run.log;
    EXPECT_NE(run.log.find("no audio: "), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("timing: "), std::string::npos) << run.log;

    ProgramRun with_device = run_program(program_dir() + "/tivor_nl", {"game.bin"}, {}, "timing: ");
    EXPECT_EQ(with_device.exit_code, 0) << with_device.log;
    EXPECT_EQ(with_device.log.find("no audio"), std::string::npos) << with_device.log;
}
