// Sound maps, the mix and the sound signals through the in-memory sink.
#include "runtime/audio/audio_device.h"
#include "runtime/audio/cd_audio.h"
#include "runtime/audio/sound_map.h"
#include "runtime/input/settings.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/host_call.h"
#include "runtime/system/log.h"
#include "runtime/system/main_loop.h"
#include "runtime/system/run_state.h"
#include "runtime/system/save_regions.h"
#include "tests/memory_audio_sink.h"
#include "tests/test_support.h"
#include "tools/disc_builder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace {

// A 4-bit group with filter 0: every even unit gives left, every odd unit right.
std::vector<uint8_t> level_group(int left_nibble, int left_range, int right_nibble, int right_range) {
    // With filter 0 earlier samples have no influence, and the 28 samples of a unit are equal, so
    // each channel decodes to one constant level: nibble 7 with range 0 gives 7 * 4096 = 28672.
    // The filter bits are zero, so the parameter byte is the range alone.
    std::vector<uint8_t> parameters;
    std::vector<std::vector<int>> samples;
    for (int u = 0; u < 8; u++) {
        parameters.push_back(static_cast<uint8_t>(u & 1 ? right_range : left_range));
        samples.push_back(std::vector<int>(28, u & 1 ? right_nibble : left_nibble));
    }
    return fixture::sound_group(false, parameters, samples);
}

// Opens the audio code on the in-memory sink and gives the tests helpers to make a map, rewrite
// its descriptor and play it. Tests imitate playback by lowering the stream's queued count
// themselves.
class SoundMaps : public testing::Test {
  protected:
    void SetUp() override {
        if (!game_memory_base) game_memory_create();
        settings = default_settings;
        audio_sink = &memory_audio_sink;
        audio_open();
        ASSERT_TRUE(sound_map_stream);
    }
    static MemoryStream* stream() { return memory_stream(sound_map_stream); }

    // A map of groups, its buffer filled with copies of group.
    int32_t make_map(int32_t groups, const std::vector<uint8_t>& group, uint8_t coding = 0x05) {
        uint32_t buffer = 0;
        int32_t slot = sound_map_create(0, coding, groups, &buffer);
        // A non-fatal check, because the fatal kind can only be used in functions that return
        // nothing.
        EXPECT_GT(slot, 0);
        for (int32_t g = 0; g < groups; g++) std::memcpy(from_game_addr<uint8_t>(buffer) + g * 128, group.data(), 128);
        return slot;
    }
    // Writes the descriptor in game memory directly. Playing takes buffer, byte count and group
    // count from there, so a test can point a map anywhere or claim any length without creating a
    // new one.
    static void set_descriptor(int32_t slot, uint32_t buffer, int32_t bytes, int16_t groups) {
        uint8_t* d = sound_map_descriptor(0, slot);
        store_u32(d + sound_map_descriptor_buffer, buffer);
        store_u32(d + sound_map_descriptor_bytes, static_cast<uint32_t>(bytes));
        store_u16(d + sound_map_descriptor_groups, static_cast<uint16_t>(groups));
    }
    // Plays the map with a status that carries the signal to send near the end of this sound;
    // signal 0 asks for none.
    static void play(int32_t slot, int16_t signal) {
        SoundMapPlayStatus status = {0, signal};
        ASSERT_EQ(sound_map_play(0, slot, &status), 0);
    }
};

// Slots are numbered 1 to 7. For 18 groups the buffer and the descriptor's byte count are 18 * 128
// = 2304.
TEST_F(SoundMaps, CreateHandsOutSevenSlotsWithTheirDescriptors) {
    for (int32_t expected = 1; expected <= 7; expected++) {
        uint32_t buffer = 0;
        EXPECT_EQ(sound_map_create(0, 5, 18, &buffer), expected);
        uint8_t* d = sound_map_descriptor(0, expected);
        ASSERT_TRUE(game_memory_contains(d, sound_map_descriptor_size));
        EXPECT_EQ(load_u32(d + sound_map_descriptor_buffer), buffer);
        EXPECT_TRUE(game_memory_contains(from_game_addr(buffer), 18 * 128));
        EXPECT_EQ(load_i32(d + sound_map_descriptor_bytes), 18 * 128);
        EXPECT_EQ(load_i16(d + sound_map_descriptor_groups), 18);
        EXPECT_EQ(load_i16(d + 28), 0);
        EXPECT_EQ(sound_map_slots[expected].coding, 5);
    }
    // All seven in use: refused, and nothing allocated.
    void* probe = mem_alloc(16);
    // Freeing the probe gives its place back, so an equal allocation afterwards lands on the same
    // address, unless the refused call below took memory in between.
    mem_free(probe);
    EXPECT_EQ(sound_map_create(0, 5, 18, nullptr), -1);
    void* again = mem_alloc(16);
    EXPECT_EQ(again, probe);
    // The numbers just outside 1 to 7, and a negative one: no descriptor, and playing is refused.
    for (int32_t slot : {0, 8, -1}) {
        EXPECT_EQ(sound_map_descriptor(0, slot), nullptr);
        EXPECT_EQ(sound_map_play(0, slot, nullptr), -1);
    }
}

TEST_F(SoundMaps, UnusedSlotsAreNotPlayed) {
    EXPECT_EQ(sound_map_descriptor(0, 3), nullptr);
    EXPECT_EQ(sound_map_play(0, 3, nullptr), -1);
    EXPECT_TRUE(stream()->bytes.empty());
}

// The left decoded channel is scaled by the music volume and the right one by the effects volume;
// then each speaker gets a sum of both. In the first row 1 * 4096 and -3 * 4096 add up to -8192 on
// both speakers. In the fourth only the cross paths are open, so left gets -2 * 4096 and right
// gets 4096.
TEST_F(SoundMaps, MixPipelineByteForByte) {
    struct Case {
        int music, effects;
        uint32_t attenuation;
        int left_nibble, left_range, right_nibble, right_range; // left = nibble * 4096 >> range
        int16_t left, right;
    } cases[] = {
        {100, 100, 0x00000000, 1, 0, -3, 0, -8192, -8192}, // every path at full level
        {0, 100, 0x00000000, 7, 0, 2, 0, 8192, 8192},      // music off: the effect on both speakers
        {100, 100, 0x80008000, 7, 0, -2, 0, 28672, -8192}, // cross paths muted
        {100, 100, 0x00800080, 1, 0, -2, 0, -8192, 4096},  // direct paths muted: swapped
        {100, 100, 0x80148000, -7, 0, 1, 0, -2867, 4096},  // 0.1 on left-to-left, truncated toward 0
        {33, 33, 0x80008000, 7, 0, -7, 0, 9461, -9461},    // volumes truncate toward 0
        {100, 100, 0x00000000, 7, 0, 7, 0, 32767, 32767},  // saturates
        {100, 100, 0x00000000, -8, 0, -8, 0, -32768, -32768}, {100, 100, 0x80008000, 5, 3, -5, 12, 2560, -5}, // ranges
    };
    // One map serves all rows: each row overwrites the first group and shortens the descriptor to
    // it. The level groups use filter 0, so a row does not depend on the sound before it.
    int32_t slot = make_map(18, level_group(0, 0, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.music << " " << c.effects << " " << std::hex << c.attenuation);
        settings.music_volume = c.music;
        settings.effects_volume = c.effects;
        audio_mix_set_attenuation(0, c.attenuation);
        std::vector<uint8_t> group = level_group(c.left_nibble, c.left_range, c.right_nibble, c.right_range);
        std::memcpy(from_game_addr<uint8_t>(load_u32(sound_map_descriptor(0, slot) + sound_map_descriptor_buffer)),
                    group.data(), 128);
        set_descriptor(slot, load_u32(sound_map_descriptor(0, slot) + sound_map_descriptor_buffer), 128, 1);
        size_t before = stream()->bytes.size();
        ASSERT_EQ(sound_map_play(0, slot, nullptr), 0);
        std::vector<uint8_t> expected;
        // One stereo group is 112 frames, left before right, low byte first.
        for (int f = 0; f < 112; f++)
            for (int16_t v : {c.left, c.right}) {
                expected.push_back(static_cast<uint8_t>(v));
                expected.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
            }
        EXPECT_EQ(std::vector<uint8_t>(stream()->bytes.begin() + static_cast<long>(before), stream()->bytes.end()),
                  expected);
    }
    // The running count covers all nine rows: 9 * 448 = 4032 bytes.
    EXPECT_EQ(sound_map_bytes_put, std::size(cases) * 112 * 4);
}

// The mix as its rule says, one frame at a time, against the output on random sound, volumes
// and attenuation words.
TEST_F(SoundMaps, MixFollowsItsRuleOnRandomSound) {
    std::mt19937 rng(21);
    int32_t slot = make_map(36, level_group(0, 0, 0, 0));
    uint8_t* buffer = from_game_addr<uint8_t>(load_u32(sound_map_descriptor(0, slot) + sound_map_descriptor_buffer));
    for (int round = 0; round < 20; round++) {
        // Parameter bytes are random too, so filters and prediction take part. The expected sound
        // comes from the same decoder, which leaves only the mix under test.
        for (int i = 0; i < 36 * 128; i++) buffer[i] = static_cast<uint8_t>(rng());
        settings.music_volume = static_cast<int32_t>(rng() % 101);
        settings.effects_volume = static_cast<int32_t>(rng() % 101);
        // The mask keeps the mute bit and the low five bits of each byte, so a path is either
        // muted or between 0 and 31 decibels down.
        audio_mix_set_attenuation(0, static_cast<uint32_t>(rng()) & 0x9F9F9F9F);
        // Copied before the play, which moves the real predictor on; both decodes have to start
        // from the same state.
        AdpcmPredictorState state = sound_map_predictor;
        std::vector<int16_t> decoded(36 * 224);
        int32_t frames = adpcm_decode_groups(&state, buffer, 36, 0x05, decoded.data());
        std::vector<uint8_t> expected;
        // Limits the value while it is still a float, because converting a float outside the
        // integer's range is undefined. The conversion then truncates toward 0.
        auto saturate = [](float v) { return v > 32767.0f ? 32767 : v < -32768.0f ? -32768 : static_cast<int32_t>(v); };
        for (int32_t f = 0; f < frames; f++) {
            // The volume is applied in whole numbers before the float gains, so rounding happens
            // twice. With volume 33, 28672 becomes 9461 and not 9461.76; scaling in one float step
            // would differ from the real output in some frames.
            int32_t left = decoded[2 * f] * settings.music_volume / 100;
            int32_t right = decoded[2 * f + 1] * settings.effects_volume / 100;
            for (int32_t v : {saturate(left * mix_gains[mix_ll] + right * mix_gains[mix_rl]),
                              saturate(left * mix_gains[mix_lr] + right * mix_gains[mix_rr])}) {
                expected.push_back(static_cast<uint8_t>(v));
                expected.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> 8));
            }
        }
        stream()->bytes.clear();
        ASSERT_EQ(sound_map_play(0, slot, nullptr), 0);
        ASSERT_EQ(stream()->bytes, expected) << "round " << round;
    }
}

// A positive group count is used as it stands and the byte count is ignored. With zero or less,
// whole groups are counted from the bytes: 1000 / 128 gives 7. Either way at most 1152 are played,
// and a negative byte count plays none yet still returns 0. The map has 1200 groups, so the cap is
// met before its buffer ends.
TEST_F(SoundMaps, GroupCountComesFromTheDescriptorAndIsCapped) {
    int32_t slot = make_map(1200, level_group(1, 0, 1, 0));
    uint32_t buffer = load_u32(sound_map_descriptor(0, slot) + sound_map_descriptor_buffer);
    struct Case {
        int16_t groups;
        int32_t bytes, played;
    } cases[] = {{18, 2304, 18},        {0, 1000, 7}, {-3, 256, 2}, {2000, 0, 1152},
                 {0, 1200 * 128, 1152}, {0, -128, 0}, {1, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.groups << " " << c.bytes);
        set_descriptor(slot, buffer, c.bytes, c.groups);
        size_t before = stream()->bytes.size();
        ASSERT_EQ(sound_map_play(0, slot, nullptr), 0);
        EXPECT_EQ(stream()->bytes.size() - before, static_cast<size_t>(c.played) * 112 * 4);
    }
}

// The mono codings 0x04 and 0x00 still give 112 frames a group, as stereo does. An 8-bit group has
// half as many units and gives 56, so two of them make 448 bytes.
TEST_F(SoundMaps, EveryCodingDecodesAsStereo) {
    struct Case {
        uint8_t coding;
        size_t frames_per_group;
    } cases[] = {{0x04, 112}, {0x00, 112}, {0x05, 112}, {0x14, 56}};
    for (const Case& c : cases) {
        int32_t slot = make_map(2, level_group(3, 0, -3, 0), c.coding);
        size_t before = stream()->bytes.size();
        ASSERT_EQ(sound_map_play(0, slot, nullptr), 0);
        EXPECT_EQ(stream()->bytes.size() - before, 2 * c.frames_per_group * 4) << int(c.coding);
    }
}

// The descriptor claims 18 groups in each case, but only whole groups that lie inside game memory
// are played: of the last 200 bytes one group of 128 is used and 72 are left. A bad address is no
// error to the caller; the play returns 0 and puts nothing.
TEST_F(SoundMaps, NeverReadsOutsideGameMemory) {
    int32_t slot = make_map(18, level_group(1, 0, 1, 0));
    static uint8_t host_data[18 * 128];
    struct Case {
        uint32_t buffer;
        int32_t played;
    } cases[] = {
        {to_game_addr(game_memory_base + game_memory_size - 200), 1}, // one whole group fits
        {to_game_addr(game_memory_base + game_memory_size - 100), 0},
        {to_game_addr(game_memory_base + game_memory_size), 0},
        {to_game_addr(game_memory_base) - 64, 0},
        {0, 0},
        {0xFFFFFF80u, 0},
        {to_game_addr(host_data), 0},
    };
    for (const Case& c : cases) {
        set_descriptor(slot, c.buffer, 0, 18);
        size_t before = stream()->bytes.size();
        EXPECT_EQ(sound_map_play(0, slot, nullptr), 0);
        EXPECT_EQ(stream()->bytes.size() - before, static_cast<size_t>(c.played) * 448) << std::hex << c.buffer;
    }
}

// The stack block needs its own bounds: a buffer in it or in its guard plays nothing, while one
// that starts right after it plays all 18 groups.
TEST_F(SoundMaps, NeverReadsTheGameStackBlock) {
    int32_t slot = make_map(18, level_group(1, 0, 1, 0));
    // The watch begins before the plays, so the last check can tell that none of them changed the
    // block.
    u8* block = stack_block_watch();
    struct Case {
        const u8* buffer;
        int32_t played;
    } cases[] = {
        {block + 0x2000, 0},
        {game_stack_guard, 0},
        {block - 16 - 200, 1}, // one whole group fits below it
        {block + game_stack_size, 18},
    };
    for (const Case& c : cases) {
        set_descriptor(slot, to_game_addr(c.buffer), 0, 18);
        size_t before = stream()->bytes.size();
        EXPECT_EQ(sound_map_play(0, slot, nullptr), 0);
        EXPECT_EQ(stream()->bytes.size() - before, static_cast<size_t>(c.played) * 448) << c.buffer - block;
    }
    EXPECT_EQ(stack_block_first_change(), std::nullopt);
}

// A byte of n decibels gives the gain 10 ^ (-n / 20): 0x14 is 0.1 and 0x06 is 0.5012. From the top
// byte down the word holds left-to-right, left-to-left, right-to-left and right-to-right. Bit 7
// mutes whatever the other bits say, as 0xFF shows.
TEST_F(SoundMaps, AttenuationBytesGiveDecibelsAndBitSevenMutes) {
    struct Case {
        uint32_t word;
        float ll, lr, rl, rr, master;
    } cases[] = {
        {0x00000000, 1, 1, 1, 1, 1},
        {0x00140000, 0.1f, 1, 1, 1, 1},
        {0x80800080, 0, 0, 1, 0, 0},
        {0x00FF0014, 0, 1, 1, 0.1f, 0.1f},
        {0x7F7F7F7F, 4.4668e-7f, 4.4668e-7f, 4.4668e-7f, 4.4668e-7f, 4.4668e-7f},
        {0x00800080, 0, 1, 1, 0, 0}, // master is 0 only when both direct paths are muted
        {0x80008000, 1, 0, 0, 1, 1},
        {0x80140806, 0.1f, 0, 0.3981f, 0.5012f, 0.5012f},
    };
    for (const Case& c : cases) {
        audio_mix_set_attenuation(0, c.word);
        float got[] = {mix_gains[mix_ll], mix_gains[mix_lr], mix_gains[mix_rl], mix_gains[mix_rr],
                       mix_gains[mix_master]};
        float want[] = {c.ll, c.lr, c.rl, c.rr, c.master};
        // The tolerance is relative to the wanted gain, so the tiny gain at 127 decibels is really
        // checked and a muted path has to be exactly 0.
        for (int i = 0; i < 5; i++)
            EXPECT_NEAR(got[i], want[i], want[i] * 1e-4f) << std::hex << c.word << " gain " << i;
    }
}

// What has been played is the bytes put minus the bytes still queued, and a signal is due once its
// sound's end lies at most 3024 bytes beyond that. One play of 18 groups puts 18 * 448 = 8064
// bytes.
TEST_F(SoundMaps, SignalGoesOutWhenAtMost3024BytesRemain) {
    int32_t slot = make_map(18, level_group(1, 0, 1, 0));
    play(slot, 307);
    ASSERT_EQ(stream()->queued, 8064);
    audio_tick_signals();
    stream()->queued = 3025;
    audio_tick_signals();
    EXPECT_TRUE(take_queued_signals().empty());
    stream()->queued = 3024;
    audio_tick_signals();
    EXPECT_EQ(take_queued_signals(), std::vector<int32_t>{307});

    // Two more: each goes once its own end is within 3024 bytes of being played.
    play(slot, 308);
    play(slot, 309);
    // Played so far is 24192 - 16228 = 7964, so the end of 308 at 16128 is still 8164 bytes away.
    stream()->queued = 16128 + 100; // ends at 16128 and 24192 of 24192 put
    audio_tick_signals();
    EXPECT_TRUE(take_queued_signals().empty());
    // Now 24192 - 11088 = 13104 bytes are played: 308 is exactly 3024 from its end and goes out,
    // while 309 still has 11088 to go.
    stream()->queued = 8064 + 3024;
    audio_tick_signals();
    EXPECT_EQ(take_queued_signals(), std::vector<int32_t>{308});
    stream()->queued = 0;
    audio_tick_signals();
    EXPECT_EQ(take_queued_signals(), std::vector<int32_t>{309});
    EXPECT_EQ(pending_sound_signal_count, 0);

    // No status, or signal 0: nothing pending.
    play(slot, 0);
    ASSERT_EQ(sound_map_play(0, slot, nullptr), 0);
    EXPECT_EQ(pending_sound_signal_count, 0);
}

// The seventeenth play itself succeeds and its sound is queued; only its signal is dropped. The
// sixteen that were kept go out in the order they were played.
TEST_F(SoundMaps, SixteenPendingSignalsFitAndTheSeventeenthIsLost) {
    int32_t slot = make_map(1, level_group(1, 0, 1, 0));
    for (int16_t s = 1; s <= 17; s++) play(slot, s);
    EXPECT_EQ(pending_sound_signal_count, 16);
    stream()->queued = 0;
    audio_tick_signals();
    std::vector<int32_t> expected;
    for (int32_t s = 1; s <= 16; s++) expected.push_back(s);
    EXPECT_EQ(take_queued_signals(), expected);
}

TEST_F(SoundMaps, StopAllDropsTheSoundAndForgetsTheSignals) {
    int32_t slot = make_map(18, level_group(1, 0, 1, 0));
    play(slot, 307);
    play(slot, 307);
    sound_map_stop_all(0);
    EXPECT_EQ(stream()->queued, 0);
    EXPECT_EQ(pending_sound_signal_count, 0);
    // The count of bytes put does not go back when queued sound is dropped.
    EXPECT_EQ(sound_map_bytes_put, 2u * 8064);
    audio_tick_signals();
    EXPECT_TRUE(take_queued_signals().empty());
}

TEST_F(SoundMaps, AfterAQuickLoadEveryPendingSignalFiresAtTheNextTick) {
    int32_t slot = make_map(18, level_group(1, 0, 1, 0));
    // A disc sector is queued as well, because the reset has to empty both streams.
    std::vector<uint8_t> sector(2304, 0x11);
    cd_audio_play_sector(sector.data(), 0x01, 0);
    play(slot, 305);
    play(slot, 307);
    // As the snapshot left them: ends far beyond what this run has put.
    pending_sound_signals[0].end = 1000000;
    pending_sound_signals[1].end = 2000000;
    // The reset sets the byte count back to 0, so ends counted in an earlier run mean nothing any
    // more and could hold the signals back for a very long time. It does not send them itself; the
    // next tick does, in their old order.
    audio_reset_after_load();
    EXPECT_EQ(stream()->queued, 0);
    EXPECT_EQ(memory_stream(cd_audio_stream)->queued, 0);
    EXPECT_EQ(sound_map_bytes_put, 0u);
    EXPECT_TRUE(take_queued_signals().empty());
    audio_tick_signals();
    EXPECT_EQ(take_queued_signals(), (std::vector<int32_t>{305, 307}));
}

TEST_F(SoundMaps, PauseReachesTheDevice) {
    EXPECT_FALSE(memory_sink::paused) << "opening resumes the device";
    audio_set_paused(1);
    EXPECT_TRUE(memory_sink::paused);
    audio_set_paused(0);
    EXPECT_FALSE(memory_sink::paused);
}

// Checks that the loop calls the signal tick and hands pausing on to the device. The first tick
// comes with all 8064 bytes still queued, too early for the signal.
TEST_F(SoundMaps, TheMainLoopTicksTheSignalsAndPausesTheDevice) {
    int32_t slot = make_map(18, level_group(1, 0, 1, 0));
    play(slot, 307);
    main_loop_tick({});
    EXPECT_TRUE(take_queued_signals().empty());
    stream()->queued = 3024;
    main_loop_tick({});
    EXPECT_EQ(take_queued_signals(), std::vector<int32_t>{307});

    // The action is a toggle: a tick that carries it flips the pause, and a tick without it leaves
    // the device as it was.
    TickActions pause = {};
    pause.pause = true;
    main_loop_tick(pause);
    EXPECT_TRUE(memory_sink::paused);
    main_loop_tick({});
    EXPECT_TRUE(memory_sink::paused);
    main_loop_tick(pause);
    EXPECT_FALSE(memory_sink::paused);
}

TEST_F(SoundMaps, SaveRegionsInTheirOrder) {
    // Registering appends to the list, so the regions are counted from where it stood before.
    int32_t before = save_region_count;
    audio_register_save_state();
    ASSERT_EQ(save_region_count - before, 8);
    // Start, size and order are all pinned, so a moved or resized variable fails here. The pending
    // signals are saved but sound_map_bytes_put is not, which is why their ends need treatment
    // after a load.
    std::pair<void*, int32_t> expected[] = {
        {sound_map_slots, 96},   {pending_sound_signals, 256}, {&pending_sound_signal_count, 4},
        {&mix_gains[mix_ll], 4}, {&mix_gains[mix_lr], 4},      {&mix_gains[mix_rl], 4},
        {&mix_gains[mix_rr], 4}, {&mix_gains[mix_master], 4},
    };
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(save_regions[before + i].start, expected[i].first) << i;
        EXPECT_EQ(save_regions[before + i].size, expected[i].second) << i;
    }
}

// Runs the calls on a thread marked as the game's and lets the sink count those that reach it
// outside a host call bracket. A depth of 0 at the end shows that the brackets were closed again
// as well.
TEST_F(SoundMaps, GameThreadCallsStayInsideTheHostCallBracket) {
    std::thread game([] {
        game_thread_mark_current();
        uint32_t buffer;
        int32_t slot = sound_map_create(0, 5, 18, &buffer);
        SoundMapPlayStatus status = {0, 307};
        sound_map_play(0, slot, &status);
        sound_map_stop_all(0);
        std::vector<uint8_t> sector(2304, 0x22);
        cd_audio_play_sector(sector.data(), 0x01, 0);
        cd_audio_clear();
        // Dropping a sector in fast forward clears the stream, which is one more way into the sink
        // that needs the bracket.
        fast_forward_on = 1;
        cd_audio_play_sector(sector.data(), 0x01, 0);
        fast_forward_on = 0;
        EXPECT_EQ(host_call_depth.load(), 0);
        EXPECT_EQ(memory_sink::unbracketed_calls, 0);
        // The count itself works.
        memory_sink::queued(sound_map_stream);
        EXPECT_EQ(memory_sink::unbracketed_calls, 1);
    });
    // The main thread looks at the stream only after the game thread has ended. Its bytes show
    // that the calls did reach the sink.
    game.join();
    EXPECT_FALSE(stream()->bytes.empty());
}

TEST(SoundMapsWithoutDevice, TheRestRunsSilently) {
    game_memory_create();
    // The log is opened before the audio so that the message has somewhere to go, and closed
    // before the file is read.
    log_open();
    audio_sink = &memory_audio_sink;
    memory_sink::no_device = true;
    audio_open();
    log_close();
    EXPECT_EQ(read_file("tivor_port.log"), "no audio: no playback device here\n");
    EXPECT_FALSE(sound_map_stream);

    uint32_t buffer = 0;
    EXPECT_EQ(sound_map_create(0, 5, 18, &buffer), 1) << "slots still come from game memory";
    EXPECT_TRUE(game_memory_contains(from_game_addr(buffer), 18 * 128));
    SoundMapPlayStatus status = {0, 307};
    // The play is refused, so its signal 307 must not be left pending either; the later checks
    // would find it.
    EXPECT_EQ(sound_map_play(0, 1, &status), -1);
    sound_map_stop_all(0);
    audio_tick_signals();
    audio_set_paused(1);
    audio_reset_after_load();
    EXPECT_TRUE(memory_sink::streams.empty());
    EXPECT_TRUE(take_queued_signals().empty());
    EXPECT_EQ(pending_sound_signal_count, 0);
}

} // namespace
