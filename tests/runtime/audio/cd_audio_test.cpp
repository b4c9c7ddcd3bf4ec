// Disc audio through the in-memory sink, and the decoder against Debian's ffmpeg.
#include "runtime/audio/audio_device.h"
#include "runtime/audio/cd_audio.h"
#include "runtime/audio/sound_map.h"
#include "runtime/disc/disc_image.h"
#include "runtime/disc/paths.h"
#include "runtime/disc/play.h"
#include "runtime/input/settings.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/run_state.h"
#include "tests/memory_audio_sink.h"
#include "tests/test_support.h"
#include "tools/disc_builder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <random>

namespace {

// Builds one sector's worth of sound groups from random parameters and samples. A 4-bit group has
// 8 units and an 8-bit group 4, with 28 samples to a unit; sample values run from -8 to 7 or from
// -128 to 127. A parameter byte holds the filter in bits 4-5 and the range in the low four bits,
// so filter 2 with range 12 gives 0x2C.
std::vector<uint8_t> random_sector_groups(std::mt19937& rng, bool eight_bit = false) {
    std::vector<uint8_t> groups;
    for (int g = 0; g < adpcm_sector_groups; g++) {
        size_t units = eight_bit ? 4 : 8;
        std::vector<uint8_t> parameters(units);
        std::vector<std::vector<int>> samples(units, std::vector<int>(28));
        for (size_t u = 0; u < units; u++) {
            // Within what both decoders agree on: ranges 0-12, filter bits 6-7 clear.
            parameters[u] = static_cast<uint8_t>((rng() % 4) << 4 | rng() % 13);
            for (int& s : samples[u])
                s = eight_bit ? static_cast<int>(rng() % 256) - 128 : static_cast<int>(rng() % 16) - 8;
        }
        std::vector<uint8_t> group = fixture::sound_group(eight_bit, parameters, samples);
        groups.insert(groups.end(), group.begin(), group.end());
    }
    return groups;
}

// Gives the bytes a stream should have received for these groups. The state is advanced in place,
// so a caller that passes the same state again continues the sound where the last sector ended.
std::vector<uint8_t> decoded_bytes(const std::vector<uint8_t>& groups, uint8_t coding, AdpcmPredictorState* state) {
    // Room for 224 samples per 128-byte group: 8 units of 28. An 8-bit group has 4 units and fills
    // only half of that, which is why the result is cut by n and not by the size of out.
    std::vector<int16_t> out(groups.size() / 128 * 224);
    int32_t n =
        adpcm_decode_groups(state, groups.data(), static_cast<int32_t>(groups.size() / 128), coding, out.data());
    const uint8_t* b = reinterpret_cast<const uint8_t*>(out.data());
    // n counts frames, so channels and sample width still have to be multiplied in: 2304 bytes of
    // 4-bit stereo give 18 * 112 = 2016 frames, and 2016 * 2 * 2 = 8064 bytes.
    return std::vector<uint8_t>(b, b + n * ((coding & 1) + 1) * 2);
}

// Opens the audio code on the in-memory sink with default settings. The disc stream does not exist
// at that point; the first sector played makes it. The generator has a fixed seed, so a failure
// repeats with the same sectors.
class DiscAudio : public testing::Test {
  protected:
    void SetUp() override {
        settings = default_settings;
        audio_sink = &memory_audio_sink;
        audio_open();
        ASSERT_EQ(memory_sink::streams.size(), 1u); // the sound-map stream
    }
    // Looked up anew at each call, because a change of format replaces cd_audio_stream and a kept
    // pointer would still show the old stream.
    static MemoryStream* stream() { return memory_stream(cd_audio_stream); }
    std::mt19937 rng{11};
};

TEST_F(DiscAudio, FirstSectorMakesItsStreamAndQueuesTheDecodedSector) {
    std::vector<uint8_t> groups = random_sector_groups(rng);
    cd_audio_play_sector(groups.data(), 0x01, 0);
    ASSERT_TRUE(cd_audio_stream);
    EXPECT_EQ(stream()->channels, 2);
    EXPECT_EQ(stream()->rate, 37800);
    AdpcmPredictorState fresh = {};
    EXPECT_EQ(stream()->bytes, decoded_bytes(groups, 0x01, &fresh));
    EXPECT_EQ(stream()->bytes.size(), 8064u);
}

// In the coding byte, bit 0 means stereo, bit 2 the halved rate and bit 4 8-bit samples. Only the
// first two change the stream's format, so going from 0x00 to 0x10 must keep both the stream and
// the running prediction.
TEST_F(DiscAudio, ChangesOfRateOrChannelsRemakeTheStreamAndRestartThePrediction) {
    struct Case {
        uint8_t first, second;
        bool remade;
        int channels, rate;
    } cases[] = {
        {0x01, 0x01, false, 2, 37800}, {0x01, 0x05, true, 2, 18900},  {0x05, 0x04, true, 1, 18900},
        {0x04, 0x00, true, 1, 37800},  {0x00, 0x10, false, 1, 37800}, {0x11, 0x01, false, 2, 37800},
        {0x01, 0x11, false, 2, 37800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.first) << " then " << int(c.second));
        std::vector<uint8_t> a = random_sector_groups(rng, c.first & 0x10),
                             b = random_sector_groups(rng, c.second & 0x10);
        // The stream lives on from one case to the next, so this sector may itself remake it. The
        // stream, the predictor and the byte count are therefore noted only after it.
        cd_audio_play_sector(a.data(), c.first, 1);
        AudioSinkStream* before = cd_audio_stream;
        AdpcmPredictorState state = cd_audio_predictor;
        size_t put_before = stream()->bytes.size();
        cd_audio_play_sector(b.data(), c.second, 1);
        EXPECT_EQ(cd_audio_stream != before, c.remade);
        // The sink's record of a stream can still be read after the stream is destroyed, so the
        // old one can be checked here.
        EXPECT_EQ(memory_stream(before)->destroyed, c.remade);
        EXPECT_EQ(stream()->channels, c.channels);
        EXPECT_EQ(stream()->rate, c.rate);
        // A new stream starts from a zeroed predictor; a kept one continues from the state the
        // first sector left.
        if (c.remade) state = {};
        std::vector<uint8_t> expected = decoded_bytes(b, c.second, &state);
        // A remade stream has an empty record, so its bytes count from 0; a kept one still has the
        // first sector's bytes in front.
        std::vector<uint8_t> got(stream()->bytes.begin() + static_cast<long>(c.remade ? 0 : put_before),
                                 stream()->bytes.end());
        EXPECT_EQ(got, expected);
    }
}

TEST_F(DiscAudio, FastForwardEmptiesTheStreamAndDropsSectors) {
    std::vector<uint8_t> a = random_sector_groups(rng), b = random_sector_groups(rng), c = random_sector_groups(rng);
    fast_forward_on = 1;
    cd_audio_play_sector(a.data(), 0x01, 0);
    EXPECT_FALSE(cd_audio_stream) << "a dropped sector makes no stream";

    fast_forward_on = 0;
    cd_audio_play_sector(a.data(), 0x01, 0);
    // The state after sector a. Sector b is dropped below, so c has to be decoded from exactly
    // this point.
    AdpcmPredictorState state = cd_audio_predictor;
    fast_forward_on = 1;
    cd_audio_play_sector(b.data(), 0x01, 0);
    // The queue is emptied, but bytes records what was ever put and keeps sector a's 8064. Sector
    // b added nothing to it.
    EXPECT_EQ(stream()->queued, 0);
    EXPECT_EQ(stream()->clears, 1);
    EXPECT_EQ(stream()->bytes.size(), 8064u);

    fast_forward_on = 0;
    cd_audio_play_sector(c.data(), 0x01, 0);
    std::vector<uint8_t> expected = decoded_bytes(c, 0x01, &state); // b never entered the prediction
    EXPECT_EQ(std::vector<uint8_t>(stream()->bytes.begin() + 8064, stream()->bytes.end()), expected);
}

TEST_F(DiscAudio, GainFollowsMusicOrVoiceVolumeTimesMaster) {
    struct Case {
        int is_music, music, voice;
        uint32_t attenuation;
        float gain;
    } cases[] = {
        {1, 0, 100, 0, 0.0f}, // silent music
        {0, 0, 100, 0, 1.0f}, // narration at the master gain
        {1, 40, 100, 0, 0.4f},
        {0, 100, 100, 0x00140080, 0.1f}, // right-to-right muted: master is left-to-left, 0.1
        {0, 100, 50, 0x80800014, 0.05f}, // left-to-left muted: master is right-to-right, 0.1
        {0, 100, 100, 0x00800080, 0.0f}, // both direct paths muted
    };
    std::vector<uint8_t> groups = random_sector_groups(rng);
    for (const Case& c : cases) {
        settings.music_volume = c.music;
        settings.voice_volume = c.voice;
        audio_mix_set_attenuation(0, c.attenuation);
        // The coding is the same in all rows, so after the first one the stream is kept. The test
        // passes only if the gain is set again with each sector and not just when a stream is
        // made.
        cd_audio_play_sector(groups.data(), 0x05, c.is_music);
        EXPECT_NEAR(stream()->gain, c.gain, 1e-6) << c.is_music << " " << std::hex << c.attenuation;
    }
}

// The second try is compared with a decode from a zeroed state, so the sector that found no stream
// must leave no trace in the prediction.
TEST_F(DiscAudio, AFailedStreamPlaysNothingAndTheNextSectorTriesAgain) {
    std::vector<uint8_t> groups = random_sector_groups(rng);
    memory_sink::streams_fail = true;
    cd_audio_play_sector(groups.data(), 0x01, 0);
    EXPECT_FALSE(cd_audio_stream);
    memory_sink::streams_fail = false;
    cd_audio_play_sector(groups.data(), 0x01, 0);
    ASSERT_TRUE(cd_audio_stream);
    AdpcmPredictorState fresh = {};
    EXPECT_EQ(stream()->bytes, decoded_bytes(groups, 0x01, &fresh));
}

// Clearing drops the queued sound only. The next sector of the same coding goes to the same stream
// and is predicted from the sector before the clear.
TEST_F(DiscAudio, ClearKeepsStreamFormatAndPrediction) {
    std::vector<uint8_t> a = random_sector_groups(rng), b = random_sector_groups(rng);
    cd_audio_clear(); // no stream yet: nothing
    cd_audio_play_sector(a.data(), 0x04, 0);
    AudioSinkStream* made = cd_audio_stream;
    AdpcmPredictorState state = cd_audio_predictor;
    cd_audio_clear();
    EXPECT_EQ(stream()->queued, 0);
    EXPECT_EQ(cd_audio_stream, made);
    cd_audio_play_sector(b.data(), 0x04, 0);
    EXPECT_EQ(cd_audio_stream, made);
    std::vector<uint8_t> expected = decoded_bytes(b, 0x04, &state);
    // Sector a is still at the front of the record, so only the tail as long as one sector is
    // compared.
    EXPECT_EQ(std::vector<uint8_t>(stream()->bytes.end() - static_cast<long>(expected.size()), stream()->bytes.end()),
              expected);
}

// Does not use the fixture, whose set-up requires a stream to exist: here no_device has to be set
// before audio_open, and no stream is ever made.
TEST(DiscAudioWithoutDevice, DoesNothing) {
    audio_sink = &memory_audio_sink;
    memory_sink::no_device = true;
    audio_open();
    std::vector<uint8_t> groups(2304, 0x11);
    cd_audio_play_sector(groups.data(), 0x01, 1);
    cd_audio_clear();
    EXPECT_FALSE(cd_audio_stream);
    EXPECT_TRUE(memory_sink::streams.empty());
}

// Real-time play sends the audio sectors of its output channels here: a music file at the
// music volume, anything else at the voice volume; stopping the play empties the stream.
TEST_F(DiscAudio, RealTimePlayFeedsItAtTheMusicOrVoiceVolume) {
    // The play block below is allocated from game memory, so that has to exist first.
    game_memory_create();
    settings.music_volume = 30;
    settings.voice_volume = 70;
    std::vector<fixture::Sector> sectors;
    std::vector<std::vector<uint8_t>> groups;
    for (int i = 0; i < 4; i++) {
        groups.push_back(random_sector_groups(rng));
        // Both files get these same sectors, so nothing but the file name can account for the
        // different gains.
        sectors.push_back(fixture::audio_sector(0, 0x05, groups.back()));
    }
    fixture::Disc disc = fixture::game_disc("nl");
    disc.files.push_back(fixture::realtime_file("music.rtf", sectors));
    disc.files.push_back(fixture::realtime_file("voices.rtf", sectors));
    ASSERT_TRUE(mount_disc(disc));
    struct Case {
        const char* name;
        float gain;
    } cases[] = {{"music.rtf", 0.3f}, {"voices.rtf", 0.7f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        i32 path = path_open(c.name, 1);
        ASSERT_GE(path, 3);
        u8* block = static_cast<u8*>(mem_alloc(play_block_size));
        store_u32(block + play_block_records_left, 1);
        store_u32(block + play_block_channel_mask, 1);
        store_u16(block + play_block_audio_output, 1);
        // The second file has the same coding as the first, so it continues the same stream and
        // prediction. Predictor and byte count are noted before the play starts; for the first
        // file there is no stream yet and the count is 0.
        AdpcmPredictorState state = cd_audio_predictor;
        size_t before = stream() ? stream()->bytes.size() : 0;
        ss_play(path, block);
        // Two repeats make 2.5 sectors, so two whole sectors have been delivered, and the four in
        // the file are not used up.
        for (int repeat = 0; repeat < 2; repeat++) play_pump(); // 1.25 sectors a repeat
        std::vector<uint8_t> expected;
        for (int i = 0; i < 2; i++) {
            std::vector<uint8_t> one = decoded_bytes(groups[i], 0x05, &state);
            expected.insert(expected.end(), one.begin(), one.end());
        }
        ASSERT_TRUE(cd_audio_stream);
        EXPECT_EQ(std::vector<uint8_t>(stream()->bytes.begin() + static_cast<long>(before), stream()->bytes.end()),
                  expected);
        EXPECT_NEAR(stream()->gain, c.gain, 1e-6);
        play_stop_path(path);
        EXPECT_EQ(stream()->queued, 0);
        path_close(path);
    }
}

// Debian's ffmpeg decodes CD-ROM XA audio from raw sectors; both decoders must agree on every
// sample of random sectors, fed to ours the way real-time play does: read from a disc image.
TEST_F(DiscAudio, MatchesFfmpegOnRandomSectors) {
    // A missing ffmpeg gets one run of the setup script; the second look decides between testing
    // and skipping.
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0)
        (void)std::system(TIVOR_SOURCE_DIR "/tools/setup >/dev/null 2>&1");
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg cannot be had here";

    // Neighbours in this order differ in channels or rate: stereo and mono at 37800, then stereo
    // and mono at 18900. Each round therefore gets a new stream with an empty record and a zeroed
    // predictor, just as ffmpeg starts afresh on each file.
    for (uint8_t coding : {0x01, 0x00, 0x05, 0x04}) {
        SCOPED_TRACE(int(coding));
        std::vector<fixture::Sector> sectors;
        for (int i = 0; i < 40; i++) sectors.push_back(fixture::audio_sector(0, coding, random_sector_groups(rng)));
        sectors.back().submode |= fixture::end_of_record | fixture::end_of_file;
        fixture::Disc disc;
        disc.files.push_back(fixture::realtime_file("music.rtf", sectors));
        ASSERT_TRUE(mount_disc(disc));
        std::vector<uint8_t> raw = fixture::raw_sectors(sectors, 24);
        write_file("xa.bin", std::string(raw.begin(), raw.end()));
        // The output is headerless 16-bit little-endian samples, so it can be compared byte for
        // byte. The -y option overwrites the file of the previous coding, which would otherwise
        // stop the command.
        ASSERT_EQ(std::system("ffmpeg -v error -y -f psxstr -i xa.bin -f s16le -c:a pcm_s16le ffmpeg.raw"), 0);
        std::string theirs = read_file("ffmpeg.raw");

        uint32_t first, size;
        ASSERT_TRUE(disc_image_find_file("music.rtf", &first, &size));
        AudioSinkStream* before = cd_audio_stream;
        for (uint32_t s = 0; s < 40; s++) {
            uint8_t sector[sector_size];
            ASSERT_TRUE(disc_image_read_sector(first + s, sector));
            SectorInfo info;
            disc_image_decode_subheader(sector, &info);
            ASSERT_TRUE(info.audio);
            cd_audio_play_sector(info.payload, info.coding, 1);
        }
        ASSERT_NE(cd_audio_stream, before) << "each coding here changes the rate or the channels";
        std::string ours(stream()->bytes.begin(), stream()->bytes.end());
        // The same size fits all four codings, since a 4-bit group holds 224 samples whether they
        // form 112 stereo or 224 mono frames: 322560 bytes in all.
        EXPECT_EQ(ours.size(), 40u * 18 * 224 * 2);
        // Compared as a plain truth value so that a mismatch prints the two sizes and not hundreds
        // of kilobytes of samples.
        EXPECT_TRUE(ours == theirs) << "ours " << ours.size() << " bytes, ffmpeg " << theirs.size();
    }
}

} // namespace
