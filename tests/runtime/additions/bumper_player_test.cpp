// The intro movie: its parameter block, the run-length and DYUV decoders, and whole playings
// of a synthetic "bumper.rtf" on a clock of the test's own, so nothing waits in real time.
#include "runtime/additions/bumper_player.h"

#include "runtime/audio/audio_device.h"
#include "runtime/audio/cd_audio.h"
#include "runtime/audio/sound_map.h"
#include "runtime/input/settings.h"
#include "runtime/system/host_call.h"
#include "runtime/system/os_services.h"
#include "runtime/video/video_compose.h"
#include "tests/memory_audio_sink.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

using fixture::Sector;

using fixture::parameter_block;
using Entry = fixture::ParameterEntry;

void put_be32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

TEST(BumperParameters, FindValue) {
    std::vector<uint8_t> good = parameter_block({{"cluts", 600}, {"frame_sizes", 1200}, {"cluts", 7}});
    EXPECT_EQ(bumper_player_find_value(good.data(), good.size(), "cluts"), 600) << "the first of a name wins";
    EXPECT_EQ(bumper_player_find_value(good.data(), good.size(), "frame_sizes"), 1200);
    EXPECT_EQ(bumper_player_find_value(good.data(), good.size(), "offset"), -1);
    EXPECT_EQ(bumper_player_find_value(good.data(), good.size(), "clut"), -1);

    std::vector<uint8_t> foreign = good;
    foreign[3] = 0xCF;
    EXPECT_EQ(bumper_player_find_value(foreign.data(), foreign.size(), "cluts"), -1);

    // Names at 2000 or beyond and values of 2048 or more don't count; the next entry does.
    std::vector<uint8_t> limits = parameter_block(
        {{"cluts", 2048}, {"cluts", 5, 2000}, {"cluts", 2047}, {"offset", 9, 1999}});
    EXPECT_EQ(bumper_player_find_value(limits.data(), limits.size(), "cluts"), 2047);
    EXPECT_EQ(bumper_player_find_value(limits.data(), limits.size(), "offset"), 9);

    // At most 32 entries are looked at, however many the block claims.
    std::vector<Entry> many;
    for (int i = 0; i < 33; i++) many.push_back({"e" + std::to_string(i), static_cast<uint32_t>(i)});
    std::vector<uint8_t> crowded = parameter_block(many);
    EXPECT_EQ(bumper_player_find_value(crowded.data(), crowded.size(), "e31"), 31);
    EXPECT_EQ(bumper_player_find_value(crowded.data(), crowded.size(), "e32"), -1);
    std::vector<uint8_t> overclaimed = parameter_block({{"cluts", 40}}, 2048, 0x7FFFFFFF);
    EXPECT_EQ(bumper_player_find_value(overclaimed.data(), overclaimed.size(), "cluts"), 40);
}

TEST(BumperParameters, NothingOutsideTheBlockIsRead) {
    // Blocks exactly as long as their bytes, so the sanitizer build sees any read past them.
    auto block = [](std::vector<uint8_t> tail, uint32_t count) {
        std::vector<uint8_t> b = {0xBA, 0xBE, 0xFA, 0xCE, 0, 0, 0, static_cast<uint8_t>(count), 0, 0, 0, 0, 0, 0, 0, 0};
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    // Entry 0 names "cluts" at 36 with no NUL before the block's end; entry 1's name lies
    // beyond the block.
    std::vector<uint8_t> unterminated = block({0, 0, 0, 36, 0, 0, 0, 1, 0, 0, 0, 0, 0, 60, 0, 0, 0, 2, 0, 0,
                                               'c', 'l', 'u', 't', 's', 'x'},
                                              2);
    EXPECT_EQ(bumper_player_find_value(unterminated.data(), unterminated.size(), "cluts"), -1);
    EXPECT_EQ(bumper_player_find_value(unterminated.data(), unterminated.size(), "clutsx"), -1);
    unterminated.back() = 0;
    EXPECT_EQ(bumper_player_find_value(unterminated.data(), unterminated.size(), "cluts"), 1);
    // The second entry is cut off by the block's end.
    std::vector<uint8_t> cut = block({0, 0, 0, 26, 0, 0, 0, 3, 0, 0, 'a', 0, 0, 0, 0, 0}, 2);
    EXPECT_EQ(bumper_player_find_value(cut.data(), cut.size(), "a"), 3);
    EXPECT_EQ(bumper_player_find_value(cut.data(), cut.size(), ""), -1);
    EXPECT_EQ(bumper_player_find_value(cut.data(), 3, "a"), -1);
}

// ---- Decoders -----------------------------------------------------------------------------

struct Colours {
    u32 c[128];
    Colours() {
        for (int i = 0; i < 128; i++) c[i] = 0x010203u * static_cast<u32>(i + 1);
    }
};

TEST(BumperDecode, RunLengthFrames) {
    Colours colours;
    constexpr u32 old = 0xABCDEF;
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        // The pixels painted, as (line, first column, end column, colour index).
        std::vector<std::array<int, 4>> painted;
    } cases[] = {
        {"a run of 0 paints to the end of the line",
         {0x01, 0x85, 0x00, 0x02},
         {{0, 0, 1, 1}, {0, 1, 384, 5}, {1, 0, 1, 2}}},
        {"a run of 3 paints three pixels", {0x85, 0x03, 0x07}, {{0, 0, 3, 5}, {0, 3, 4, 7}}},
        {"a run past the line's end stops there and the next byte starts the next line",
         {0xFF, 200, 0xFF, 200, 0x09}, {{0, 0, 200, 127}, {0, 200, 384, 127}, {1, 0, 1, 9}}},
        {"a run byte at the data's end paints to the end of the line", {0x03, 0x86}, {{0, 0, 1, 3}, {0, 1, 384, 6}}},
        {"no data paints nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<u32> picture(bumper_pixels, old), expected(bumper_pixels, old);
        for (const auto& p : c.painted)
            for (int x = p[1]; x < p[2]; x++) expected[p[0] * 384 + x] = colours.c[p[3]];
        bumper_player_decode_frame(c.data.data(), c.data.size(), colours.c, picture.data());
        EXPECT_EQ(picture, expected);
    }

    // 240 whole lines end the frame: the bytes after them are not painted anywhere.
    std::vector<uint8_t> full;
    for (int line = 0; line < 241; line++) full.insert(full.end(), {static_cast<uint8_t>(0x80 | line % 128), 0});
    std::vector<u32> picture(bumper_pixels, old);
    bumper_player_decode_frame(full.data(), full.size(), colours.c, picture.data());
    for (int line = 0; line < 240; line++)
        ASSERT_EQ(picture[line * 384 + 383], colours.c[line % 128]) << "line " << line;
}

TEST(BumperDecode, DyuvStillStartsEachLineAfresh) {
    std::vector<uint8_t> still(bumper_still_bytes, 0);
    for (int line = 0; line < 240; line++) {
        still[line * 384] = 0x12;
        still[line * 384 + 1] = 0x34;
    }
    std::vector<u32> picture(bumper_pixels, 1);
    bumper_player_decode_still(still.data(), picture.data());
    for (int line : {0, 1, 239}) {
        SCOPED_TRACE(line);
        // U 0x81, Y 0x94, V 0x80; then V 0x89, Y 0xA4; then zero deltas keep them.
        EXPECT_EQ(picture[line * 384], 0x949495u);
        EXPECT_EQ(picture[line * 384 + 1], 0xB09EA5u);
        EXPECT_EQ(picture[line * 384 + 383], 0xB09EA5u);
    }
    std::vector<uint8_t> grey(bumper_still_bytes, 0);
    bumper_player_decode_still(grey.data(), picture.data());
    EXPECT_EQ(picture[12345], 0x909090u);
}

TEST(BumperDecode, FadeAndTheCompositionShowThePicture) {
    for (int i = 0; i < bumper_pixels; i++) bumper_picture[i] = i % 2 ? 0xFF8040u : 0x3F3F3Fu;
    std::vector<u32> out(bumper_pixels, 7);
    struct Case {
        i32 fade;
        u32 odd, even;
    } cases[] = {{63, 0xFF8040, 0x3F3F3F}, {31, 0x7D3E1F, 0x1F1F1F}, {3, 0x0C0603, 0x030303}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fade);
        bumper_fade.store(c.fade);
        bumper_player_copy_picture(out.data());
        EXPECT_EQ(out[1], c.odd);
        EXPECT_EQ(out[bumper_pixels - 2], c.even);
    }
    // While the player runs, the frame is its picture alone (no display tables exist here).
    bumper_fade.store(31);
    bumper_player_copy_picture(out.data());
    bumper_playing.store(1);
    std::vector<u32> frame(bumper_pixels, 7);
    video_compose_frame(frame.data());
    EXPECT_EQ(frame, out);
    bumper_playing.store(0);
}

// ---- Whole playings -----------------------------------------------------------------------

// The test's clock: sleeps move it on; the buttons follow a script of the test's. Times are
// in ms from the start of the playing.
namespace fake_clock {
constexpr u64 start_ns = 5'000'000'000ull;
u64 now = start_ns;
u64 pressed_from = ~0ull, released_from = ~0ull;
std::vector<i32> fades;         // bumper_fade at every 16 ms sleep
std::vector<u64> pointer_reads; // when
// The distinct pictures shown in turn, with the time at which each was first seen.
std::vector<std::pair<u64, std::vector<u32>>> pictures;

u64 ms() { return (now - start_ns) / 1'000'000; }
void note_picture() {
    if (pictures.empty() || std::memcmp(pictures.back().second.data(), bumper_picture, sizeof bumper_picture) != 0)
        pictures.push_back({ms(), std::vector<u32>(bumper_picture, bumper_picture + bumper_pixels)});
}
u64 now_ns() { return now; }
void sleep_ms(u32 n) {
    EXPECT_TRUE(on_game_thread());
    if (n == 16) fades.push_back(bumper_fade.load());
    note_picture();
    now += u64{n} * 1'000'000;
}
u32 buttons() {
    pointer_reads.push_back(ms());
    note_picture();
    return ms() >= pressed_from && ms() < released_from ? 1u : 0u;
}
} // namespace fake_clock

Sector video(uint8_t channel, std::vector<uint8_t> bytes, uint8_t extra = fixture::form2) {
    return fixture::sector(channel, fixture::video | extra, 0, std::move(bytes));
}

// The movie's frames and still, as the test builds them and as they must look.
struct Movie {
    Colours colours;
    std::vector<uint32_t> frame_sizes = {2, 3, 0};
    std::vector<std::vector<uint8_t>> frames = {frame_data(0, 10, 2), frame_data(1, 15, 3)};
    std::vector<uint8_t> still = std::vector<uint8_t>(111552);
    int still_sectors = 40;
    size_t still_sector_size = 2324; // 2048: form 1 sectors
    int audio_sectors = 3;

    Movie() {
        for (size_t i = 0; i < still.size(); i++) still[i] = static_cast<uint8_t>(i * 37 % 251);
    }

    // Frame f: its first lines pixel by pixel (so the data runs over its sectors), the rest
    // runs to the end of the line.
    static std::vector<uint8_t> frame_data(int f, int literal_lines, size_t sectors) {
        std::vector<uint8_t> d;
        for (int line = 0; line < 240; line++) {
            if (line < literal_lines) {
                for (int x = 0; x < 384; x++) d.push_back(static_cast<uint8_t>((x + line + f) % 128));
            } else {
                d.insert(d.end(), {static_cast<uint8_t>(0x80 | (line + 7 * f) % 128), 0});
            }
        }
        EXPECT_LE(d.size(), sectors * 2324);
        EXPECT_GT(d.size(), (sectors - 1) * 2324) << "the frame's data reaches its last sector";
        d.resize(sectors * 2324, 0);
        return d;
    }
    static std::vector<u32> frame_picture(int f, int literal_lines, const u32* colours) {
        std::vector<u32> p(bumper_pixels);
        for (int line = 0; line < 240; line++)
            for (int x = 0; x < 384; x++)
                p[line * 384 + x] = colours[line < literal_lines ? (x + line + f) % 128 : (line + 7 * f) % 128];
        return p;
    }
    std::vector<u32> still_picture() const {
        std::vector<u32> p(bumper_pixels);
        bumper_player_decode_still(still.data(), p.data());
        return p;
    }

    std::vector<uint8_t> parameters() const {
        std::vector<uint8_t> b = parameter_block({{"cluts", 400}, {"frame_sizes", 1000}, {"offset", 1012}});
        // The colour words' top bytes are not part of the colour.
        for (int i = 0; i < 128; i++) put_be32(b, 400 + 4 * i, 0xFF000000u | colours.c[i]);
        for (size_t i = 0; i < frame_sizes.size(); i++) put_be32(b, 1000 + 4 * i, frame_sizes[i]);
        return b;
    }

    // Parameters, the frames' sectors with sound after the first three, then the still,
    // whose last sector ends the record.
    std::vector<Sector> sectors() const {
        std::vector<Sector> s;
        s.push_back(fixture::sector(16, fixture::data, 0, parameters()));
        int sound = 0;
        for (const auto& frame : frames)
            for (size_t at = 0; at < frame.size(); at += 2324) {
                s.push_back(video(15, std::vector<uint8_t>(frame.begin() + at, frame.begin() + at + 2324)));
                if (sound++ < audio_sectors)
                    s.push_back(fixture::audio_sector(15, 0x04, std::vector<uint8_t>(2304, 0x11)));
            }
        for (int k = 0; k < still_sectors; k++) {
            size_t at = k * still_sector_size;
            uint8_t bits = (still_sector_size == 2324 ? fixture::form2 : 0) |
                           (k == still_sectors - 1 ? fixture::end_of_record : 0);
            std::vector<uint8_t> bytes(still.begin() + at, still.begin() + at + still_sector_size);
            s.push_back(video(16, std::move(bytes), bits));
        }
        return s;
    }
};

constexpr size_t sector_sound_bytes = 18 * 224 * 2;

class Playing : public testing::Test {
protected:
    void SetUp() override {
        settings = default_settings;
        audio_sink = &memory_audio_sink;
        audio_open();
        game_thread_mark_current();
        bumper_player_clock = {fake_clock::now_ns, fake_clock::sleep_ms, fake_clock::buttons};
    }
    void TearDown() override { EXPECT_EQ(memory_sink::unbracketed_calls, 0); }

    // Plays the movie through the game's call for its intro program.
    static void play(const std::vector<Sector>& sectors) {
        fixture::Disc disc = fixture::game_disc("nl");
        disc.files.push_back(fixture::realtime_file("bumper.rtf", sectors));
        ASSERT_TRUE(mount_disc(disc));
        fake_clock::now = fake_clock::start_ns;
        EXPECT_EQ(os_start_child(os_fork_stub, "bumper", nullptr, nullptr, 0, 128, 3), 0);
        EXPECT_EQ(bumper_playing.load(), 0);
    }
    static u64 sector_time(u64 k) { return (k * 1000 + 74) / 75; } // k / 75 s, in whole ms
    static std::vector<i32> full_fade() {
        std::vector<i32> levels;
        for (i32 l = 63; l > 0; l -= 4) levels.push_back(l);
        return levels;
    }
    // The 16 ms sleeps after the fade's (the end's wait comes before it).
    static size_t sleeps_after_fade() {
        std::vector<i32> fade = full_fade();
        auto it = std::search(fake_clock::fades.begin(), fake_clock::fades.end(), fade.begin(), fade.end());
        EXPECT_NE(it, fake_clock::fades.end());
        return static_cast<size_t>(fake_clock::fades.end() - it) - fade.size();
    }
};

TEST_F(Playing, FramesThenTheStillAtTheDiscsPaceThenTheFade) {
    Movie movie;
    std::vector<Sector> sectors = movie.sectors();
    play(sectors);

    ASSERT_EQ(fake_clock::pictures.size(), 4u)
        << "black, frame 0, frame 1 (the empty frame 2 changes nothing), the still";
    EXPECT_EQ(fake_clock::pictures[0].second, std::vector<u32>(bumper_pixels, 0));
    EXPECT_EQ(fake_clock::pictures[1].second, Movie::frame_picture(0, 10, movie.colours.c));
    EXPECT_EQ(fake_clock::pictures[2].second, Movie::frame_picture(1, 15, movie.colours.c));
    EXPECT_EQ(fake_clock::pictures[3].second, movie.still_picture());

    // Sector k is read at k / 75 s. Frame 0 is whole with sector 3 (the parameters, its two
    // sectors and a sound sector between them), frame 1 with sector 8, the still with the last.
    ASSERT_GE(fake_clock::pointer_reads.size(), sectors.size());
    for (u64 k = 0; k < sectors.size(); k++) ASSERT_EQ(fake_clock::pointer_reads[k], sector_time(k)) << "sector " << k;
    EXPECT_EQ(fake_clock::pictures[1].first, sector_time(3));
    EXPECT_EQ(fake_clock::pictures[2].first, sector_time(8));
    EXPECT_EQ(fake_clock::pictures[3].first, sector_time(sectors.size() - 1));

    // No button: the end waits 60 x 16 ms, then the fade; nothing is held afterwards.
    std::vector<i32> expected(60, 63);
    for (i32 l : full_fade()) expected.push_back(l);
    EXPECT_EQ(fake_clock::fades, expected);
    EXPECT_EQ(bumper_fade.load(), 3);

    MemoryStream* sound = memory_stream(cd_audio_stream);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->rate, 18900);
    EXPECT_EQ(sound->channels, 1);
    EXPECT_EQ(sound->bytes.size(), 3 * sector_sound_bytes);
    EXPECT_FLOAT_EQ(sound->gain, settings.voice_volume * mix_gains[mix_master] / 100.0f) << "at the voice volume";
    EXPECT_EQ(sound->queued, 0) << "the disc audio is dropped at the end";
}

TEST_F(Playing, AButtonSkipsToTheFadeAndItsReleaseIsAwaited) {
    Movie movie;
    // Seen at sector 5 (67 ms): the fade runs to 323 ms, then 16 ms steps while it is held.
    fake_clock::pressed_from = 60;
    fake_clock::released_from = 430;
    play(movie.sectors());
    ASSERT_EQ(fake_clock::pictures.size(), 2u) << "black, then frame 0; nothing after the press";
    EXPECT_EQ(std::vector<i32>(fake_clock::fades.begin(), fake_clock::fades.begin() + 16), full_fade());
    EXPECT_EQ(sleeps_after_fade(), 7u);
    EXPECT_EQ(fake_clock::ms(), 323u + 7 * 16);
}

TEST_F(Playing, AButtonHeldAtTheEndIsAwaitedForAtMostOnePointSixSeconds) {
    Movie movie;
    movie.frames.clear();
    movie.frame_sizes.clear();
    movie.still_sectors = 0;
    // The movie (its parameters alone) runs out at once; the button goes down during the
    // end's wait, at its eighth look (112 ms), and stays down.
    fake_clock::pressed_from = 100;
    play(movie.sectors());
    EXPECT_EQ(fake_clock::fades.size(), 7 + 16 + 100u);
    EXPECT_EQ(sleeps_after_fade(), 100u);
    EXPECT_EQ(fake_clock::ms(), 112u + 16 * 16 + 100 * 16);
}

TEST_F(Playing, AMissingOrDamagedParameterBlockShowsNothingButTheSoundPlays) {
    Movie movie;
    std::vector<Sector> sectors = movie.sectors();
    sectors[0].payload[0] = 0; // not BA BE FA CE
    play(sectors);
    ASSERT_EQ(fake_clock::pictures.size(), 1u);
    EXPECT_EQ(fake_clock::pictures[0].second, std::vector<u32>(bumper_pixels, 0));
    ASSERT_TRUE(cd_audio_stream);
    EXPECT_EQ(memory_stream(cd_audio_stream)->bytes.size(), 3 * sector_sound_bytes);
}

TEST_F(Playing, TheStillShowsOnceAllItsBytesAreThere) {
    // Form 1 still sectors: 45 give exactly the 92160 bytes of the picture, 44 are short.
    for (int count : {44, 45}) {
        SCOPED_TRACE(count);
        Movie movie;
        movie.still_sector_size = 2048;
        movie.still_sectors = count;
        fake_clock::pictures.clear();
        play(movie.sectors());
        ASSERT_EQ(fake_clock::pictures.size(), count == 45 ? 4u : 3u);
        if (count == 45) {
            EXPECT_EQ(fake_clock::pictures.back().second, movie.still_picture());
        }
    }
}

TEST_F(Playing, TablesAreReadOnlyWithinTheSectorAndAHugeFrameNeverEnds) {
    Movie movie;
    std::vector<Sector> sectors = movie.sectors();
    // The colours at 2000: only the 12 words inside the block load, the rest stay black. The
    // frame sizes at 2040 (the last two colours' words): two fit; the second frame's end
    // lies beyond any 32-bit sum.
    std::vector<uint8_t> b = parameter_block({{"cluts", 2000}, {"frame_sizes", 2040}});
    for (int i = 0; i < 10; i++) put_be32(b, 2000 + 4 * i, movie.colours.c[i]);
    put_be32(b, 2040, 2);
    put_be32(b, 2044, 0xFFFFFFFF);
    sectors[0].payload = b;
    play(sectors);
    ASSERT_EQ(fake_clock::pictures.size(), 2u) << "frame 0 only, and no still: the frames never end";
    u32 loaded[128] = {};
    std::copy(movie.colours.c, movie.colours.c + 10, loaded);
    loaded[10] = 2;
    loaded[11] = 0xFFFFFF;
    EXPECT_EQ(fake_clock::pictures[1].second, Movie::frame_picture(0, 10, loaded));
}

TEST_F(Playing, NoMovieOnTheDiscPlaysNothing) {
    ASSERT_TRUE(mount_disc(fixture::game_disc("nl")));
    EXPECT_EQ(bumper_player_run(), 0);
    EXPECT_TRUE(fake_clock::pointer_reads.empty());
    EXPECT_TRUE(fake_clock::fades.empty());
    EXPECT_EQ(bumper_playing.load(), 0);
}

} // namespace
