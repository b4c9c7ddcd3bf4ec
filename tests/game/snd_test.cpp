// The sound engine. On a fixture (game memory, both sound maps, the in-memory sink): the refill
// as a table of music sectors and effect requests, the effects in the demo and without a
// device, the volume words, the fades and the narration sectors of each build. Through the
// runner: a room's music as the room loop plays it, with its effects, its restarts, a sound
// card that drains in pulls off its rate, no music file, and narration.
#include "game/load.h"
#include "game/main.h"
#include "game/main_loop.h"
#include "game/main_memory.h"
#include "game/places.h"
#include "game/screen.h"
#include "game/snd.h"
#include "game/snd_engine.h"
#include "runtime/audio/audio_device.h"
#include "runtime/audio/sound_map.h"
#include "runtime/disc/paths.h"
#include "runtime/input/settings.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/log.h"
#include "runtime/system/os_services.h"
#include "runtime/system/signals.h"
#include "tests/game/game_runner.h"
#include "tests/memory_audio_sink.h"
#include "tests/test_support.h"

#include <cmath>
#include <gtest/gtest.h>

void main_game() { game_runner_body(); }

namespace {

using Bytes = std::vector<u8>;
constexpr size_t map_bytes = 2016 * 4; // one map on the stream: 2016 stereo frames
constexpr size_t sector_bytes = 2304;
constexpr u32 ram_sectors = 16; // of each effect's sound in the fixture

i64 fields_waited;
// The fixture's field: every sleep step ends one. A wait that never ends stops the test.
void field_passes() {
    g::field_flag.set(1);
    if (++fields_waited > 100000) {
        fprintf(stderr, "a wait that never ends\n");
        _exit(1);
    }
}

// The buffer as the refill leaves it: the music's sector (or silence) in the even sound units,
// the effect's sector (or silence) in the odd ones.
void expect_map(const u8* buffer, const Bytes& music, const Bytes& effect) {
    for (size_t group = 0; group < sector_bytes; group += 128) {
        for (size_t i = 1; i < 16; i += 2) ASSERT_EQ(buffer[group + i], effect[group + i]) << group + i;
        for (size_t i = 0; i < 16; i += 2) ASSERT_EQ(buffer[group + i], music[group + i]) << group + i;
        for (size_t i = 16; i < 128; i++) {
            ASSERT_EQ(buffer[group + i] & 0x0F, music[group + i] & 0x0F) << group + i;
            ASSERT_EQ(buffer[group + i] & 0xF0, effect[group + i] & 0xF0) << group + i;
        }
    }
}

class SoundEngine : public testing::Test {
protected:
    static constexpr u32 lengths[snd_node_count] = {3, 2, 1, 0, 2, 2};

    void SetUp() override {
        log_open();
        game_memory_create();
        game_places_bind();
        audio_sink = &memory_audio_sink;
        audio_open();
        stream = memory_stream(sound_map_stream);
        game_sleep_step = field_passes;
        snd_maps_create();
        for (i32 k = 0; k < snd_node_count; k++) {
            u8* sound = static_cast<u8*>(lib_malloc(ram_sectors * sector_bytes, 0));
            for (u32 j = 0; j < ram_sectors; j++)
                std::memcpy(sound + j * sector_bytes, fixture::effect_sector(k, j).data(), sector_bytes);
            data[k] = to_game_addr(sound);
        }
        // Effects 0-5 are nodes 0-5; 6 and 7 name nodes beyond the six.
        for (i32 n = 0; n < snd_effect_count; n++) g::snd_sfx_node_of_effect.set(n, n < 6 ? n : n == 6 ? 6 : 255);
        g::music_file_path.set(-1);
    }

    void nodes_reset() {
        for (i32 k = 0; k < snd_node_count; k++) {
            SoundNode node = {};
            node.sectors = lengths[k];
            node.data = data[k];
            g::snd_sfx_nodes.set(k, node);
        }
        for (i32 k = 0; k < g::snd_sfx_sector_offsets.count(); k++)
            g::snd_sfx_sector_offsets.set(k, k * static_cast<i32>(sector_bytes));
    }

    // The music started (there is no music file: the cycle runs over the sectors the test
    // brings).
    void start() {
        snd_music_start(0);
        take_queued_signals();
    }

    // A music sector arrives in the buffer of the list that fills next.
    void sector_arrives(u32 k) {
        i32 index = g::snd_music_buffer_index.get();
        std::memcpy(from_game_addr<u8>(g::snd_map_buffer.get(index)), fixture::music_sector(0, k).data(), sector_bytes);
        snd_signal_dispatch(signal_music_sector);
    }

    static void set_length(i32 k, u32 sectors) {
        SoundNode node = g::snd_sfx_nodes.get(k);
        node.sectors = sectors;
        g::snd_sfx_nodes.set(k, node);
    }

    u32 data[snd_node_count];
    MemoryStream* stream;
};

struct Step {
    bool sector;               // a music sector came before the refill
    std::vector<i32> requests; // effects asked for before it
    i32 node, node_sector;     // what the refill lays over the music (node -1: nothing)
    i32 done;                  // play_done after it
    std::function<void()> before = {};
};

TEST_F(SoundEngine, Refill) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"an effect over the music",
         {{true, {0}, 0, 0, 0}, {true, {}, 0, 1, 0}, {true, {}, 0, 2, 0}, {true, {}, -1, 0, 0}}},
        {"another effect waits for the one that plays",
         {{true, {0}, 0, 0, 0},
          {true, {1}, 0, 1, 0},
          {true, {}, 0, 2, 0},
          {true, {}, 1, 0, 0},
          {true, {}, 1, 1, 0},
          {true, {}, -1, 0, 0}}},
        {"the same effect restarts",
         {{true, {0}, 0, 0, 0}, {true, {}, 0, 1, 0}, {true, {0}, 0, 0, 0}, {true, {}, 0, 1, 0}}},
        {"of three requests in one map the last plays", {{true, {0, 1, 2}, 2, 0, 0}, {true, {}, -1, 0, 0}}},
        // One late sector is not the end of the music.
        {"one stale map", {{true, {0}, 0, 0, 0}, {false, {}, 0, 1, 0}, {true, {}, 0, 2, 0}, {false, {}, -1, 0, 0}}},
        {"two stale maps end the music",
         {{true, {}, -1, 0, 0}, {false, {5}, 5, 0, 0}, {false, {}, 5, 1, 1}, {true, {}, -1, 0, 1}}},
        {"a sound of no sectors is dropped", {{true, {3}, -1, 0, 0}, {true, {}, -1, 0, 0}}},
        {"effect numbers outside 0..15 and nodes beyond the six", {{true, {-1, 16, 6, 7}, -1, 0, 0}}},
        {"an effect ends when its sector passes its length",
         {{true, {0}, 0, 0, 0}, {true, {}, 0, 1, 0}, {true, {}, -1, 0, 0, [] { set_length(0, 1); }}}},
        {"the offsets are read only within their table",
         {{true, {0}, 0, 0, 0, [] { set_length(0, ram_sectors); }},
          {true, {}, 0, 13, 0, [] { g::snd_sfx_sector.set(12); }},
          {true, {}, -1, 0, 0}}},
        {"a sector beyond game memory ends the effect",
         {{true, {0}, 0, 0, 0},
          {true, {}, -1, 0, 0, [] { g::snd_sfx_sector_offsets.set(1, static_cast<i32>(game_memory_size)); }},
          {true, {}, -1, 0, 0}}},
    };
    const Bytes silence(sector_bytes, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nodes_reset();
        start();
        u32 k = 0;
        for (size_t i = 0; i < c.steps.size(); i++) {
            SCOPED_TRACE(i);
            const Step& s = c.steps[i];
            if (s.before) s.before();
            if (s.sector) sector_arrives(k++);
            for (i32 n : s.requests) snd_effect_play(n);
            i32 b = g::snd_music_buffer_index.get() == 0 ? 1 : 0;
            size_t put = stream->bytes.size();
            i32 pending = pending_sound_signal_count;
            snd_signal_dispatch(signal_sfx_refill);
            const Bytes& music = s.sector ? fixture::music_sector(0, k - 1) : silence;
            expect_map(from_game_addr<u8>(g::snd_map_buffer.get(b)), music,
                       s.node >= 0 ? fixture::effect_sector(s.node, static_cast<u32>(s.node_sector)) : silence);
            EXPECT_EQ(g::play_done.get(), s.done);
            EXPECT_EQ(stream->bytes.size() - put, map_bytes) << "one map a refill";
            EXPECT_EQ(pending_sound_signal_count - pending, 1) << "and its signal";
        }
        // What played has ended and nothing waits.
        for (i32 n = 0; n < snd_node_count; n++) {
            if (c.steps.back().node != n) {
                EXPECT_EQ(g::snd_sfx_nodes.get(n).flags, 0) << "node " << n;
            }
        }
        if (c.steps.back().node < 0) {
            EXPECT_EQ(g::snd_sfx_current.get(), 0u);
        }
        EXPECT_EQ(g::snd_sfx_queue.get(), 0u);
    }
}

// A refill that finds no device stops the cycle: effects are no longer queued, and the
// signals that still come do nothing.
TEST_F(SoundEngine, NoAudioDevice) {
    nodes_reset();
    start();
    sector_arrives(0);
    sound_map_stream = nullptr;
    EXPECT_EQ(snd_sfx_refill(signal_sfx_refill), -1);
    EXPECT_EQ(g::snd_flags.get() & snd_flag_cycle, 0);
    snd_effect_play(0);
    EXPECT_EQ(g::snd_sfx_queue.get(), 0u);
    EXPECT_EQ(g::snd_sfx_nodes.get(0).flags, 0);
    sector_arrives(1);
    EXPECT_EQ(snd_sfx_refill(signal_sfx_refill), 0);
    EXPECT_EQ(g::snd_refill_last.get(), 0) << "no refill ran";
    EXPECT_TRUE(stream->bytes.empty());
}

// In the demo an effect plays whole on map 0 at once, without a signal; no music starts.
TEST_F(SoundEngine, AttractMode) {
    nodes_reset();
    g::attract_mode.set(1);
    snd_music_start(5);
    EXPECT_EQ(g::snd_flags.get() & snd_flag_cycle, 0);
    EXPECT_EQ(res(res_music_track), 5);
    EXPECT_TRUE(take_queued_signals().empty());
    snd_effect_play(1);
    const u8* descriptor = from_game_addr<u8>(g::snd_map_descriptor.get(0));
    EXPECT_EQ(load_u32(descriptor + sound_map_descriptor_buffer), data[1]);
    EXPECT_EQ(load_i32(descriptor + sound_map_descriptor_bytes), 2 * 2304);
    EXPECT_EQ(load_i16(descriptor + sound_map_descriptor_groups), 36);
    EXPECT_EQ(stream->bytes.size(), 2 * map_bytes);
    EXPECT_EQ(pending_sound_signal_count, 0);
    EXPECT_EQ(g::snd_sfx_queue.get(), 0u);
    // The next music start points the map at its own buffer again.
    g::attract_mode.set(0);
    start();
    EXPECT_EQ(load_u32(descriptor + sound_map_descriptor_buffer), g::snd_map_buffer.get(0));
    EXPECT_EQ(load_i16(descriptor + sound_map_descriptor_groups), 18);
}

float gain_of(i32 a) { return a & 0x80 ? 0.0f : std::pow(10.0f, -static_cast<float>(a) / 20.0f); }

TEST_F(SoundEngine, VolumeWords) {
    struct Case {
        i32 level, mono, stereo; // the attenuation of each form
    };
    const Case cases[] = {{0, 0, 0}, {9, 0, 0}, {10, 1, 0}, {12, 1, 1}, {254, 25, 21}, {255, 255, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        snd_volume_mono(c.level);
        EXPECT_EQ(g::snd_volume_level.get(), c.level);
        for (i32 gain : {mix_ll, mix_lr, mix_rl, mix_rr}) EXPECT_FLOAT_EQ(mix_gains[gain], gain_of(c.mono)) << gain;
        snd_volume_stereo(c.level);
        EXPECT_EQ(g::snd_volume_level.get(), c.level);
        EXPECT_FLOAT_EQ(mix_gains[mix_ll], gain_of(c.stereo));
        EXPECT_FLOAT_EQ(mix_gains[mix_rr], gain_of(c.stereo));
        EXPECT_EQ(mix_gains[mix_lr], 0.0f);
        EXPECT_EQ(mix_gains[mix_rl], 0.0f);
    }
}

// The fade counts in an int: from 248 the next level, 256, ends it (in a byte it would wrap
// to 0 and never end).
TEST_F(SoundEngine, TheMusicFadeEnds) {
    struct Case {
        i32 from, fields;
    };
    for (Case c : {Case{0, 32}, Case{7, 31}, Case{248, 1}, Case{255, 0}}) {
        SCOPED_TRACE(c.from);
        g::snd_volume_level.set(static_cast<u8>(c.from));
        fields_waited = 0;
        snd_music_fade_out();
        EXPECT_EQ(fields_waited, c.fields);
        EXPECT_EQ(g::snd_volume_level.get(), 255);
        EXPECT_EQ(mix_gains[mix_master], 0.0f);
    }
}

TEST_F(SoundEngine, EffectsStop) {
    nodes_reset();
    fields_waited = 0;
    snd_effects_stop();
    EXPECT_EQ(fields_waited, 0) << "nothing when the cycle is not running";
    start();
    sector_arrives(0);
    snd_effect_play(0);
    snd_signal_dispatch(signal_sfx_refill);
    snd_effect_play(1);
    ASSERT_EQ(pending_sound_signal_count, 1);
    fields_waited = 0;
    snd_effects_stop();
    EXPECT_EQ(fields_waited, 32) << "levels 0, 8 ... 248";
    EXPECT_EQ(g::snd_volume_level.get(), 255);
    EXPECT_EQ(g::snd_flags.get() & snd_flag_cycle, 0);
    EXPECT_EQ(pending_sound_signal_count, 0);
    for (i32 k = 0; k < snd_node_count; k++) EXPECT_EQ(g::snd_sfx_nodes.get(k).flags, 0) << k;
}

TEST(Narration, SectorsOfEachBuild) {
    struct Case {
        const char* build;
        i32 clip;
        i64 sector;
    };
    const Case cases[] = {{"nl", 0, 14671}, {"nl", 15, 14686}, {"nl", 16, 15180}, {"nl", 26, 15190},
                          {"de", 15, 14684}, {"de", 16, 15178}, {"fr", 15, 14686}, {"fr", 16, 15100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.build << " " << c.clip);
        EXPECT_EQ(snd_narration_sector(game_places_of(c.build)->constants, c.clip), c.sector);
    }
}

// ---- Through the runner -------------------------------------------------------------------------

// A room's music as the room loop plays it, with the speakers' left and right apart.
i32 room_track;
std::function<void(i64 field)> each_field; // on the game thread, once a field
i64 start_returned = -1;
std::vector<i64> restarts; // the fields at which the room loop restarted the music

void room_music_body() {
    game_runner_start_up();
    snd_music_start(room_track);
    start_returned = game_runner_fields();
    snd_volume_stereo(0);
    for (;;) {
        main_wait_field();
        if (each_field) each_field(game_runner_fields());
        if (g::play_done.get()) {
            restarts.push_back(game_runner_fields());
            snd_music_restart();
            snd_volume_stereo(0);
        }
    }
}

MemoryStream* map_stream() { return memory_stream(sound_map_stream); }

void run_room_music(fixture::GameData game, i32 track, GameRunnerOptions options = {}) {
    options.game = std::move(game);
    options.body = room_music_body;
    room_track = track;
    game_runner_start(options);
    ASSERT_EQ(game_runner_run(120, [] { return start_returned >= 0; }).end, RunEnd::condition);
}

fixture::GameData with_track(i32 track, u32 sectors) {
    fixture::GameData game = fixture::sample_game("nl");
    game.music_tracks = {{track, sectors}};
    return game;
}

// The loudest sample of one side (0 left, 1 right) of map m on the stream.
i32 loudest(const MemoryStream* s, size_t m, i32 side) {
    i32 most = 0;
    for (size_t f = m * 2016; f < (m + 1) * 2016 && (f + 1) * 4 <= s->bytes.size(); f++)
        most = std::max(most, std::abs(static_cast<i32>(load_i16(s->bytes.data() + f * 4 + side * 2))));
    return most;
}

// The music plays the runner found, as (field, sector, channel mask).
std::vector<PlayStart> music_plays() {
    std::vector<PlayStart> found;
    for (const PlayStart& p : game_runner_plays())
        if (p.file == "music.rtf") found.push_back(p);
    return found;
}

TEST(RoomMusic, TheStartWaitsForTheFirstSector) {
    run_room_music(with_track(9, 40), 9);
    std::vector<PlayStart> plays = music_plays();
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].sector, 9001);
    EXPECT_EQ(plays[0].channel_mask, 2u);
    // The first sector comes at the play's first pump; then the start waits two fields.
    EXPECT_GE(start_returned - plays[0].field, 2);
    EXPECT_LE(start_returned - plays[0].field, 3);
    EXPECT_EQ(g::snd_music_buffer_index.get(), 1);
}

// Each map's signal brings one refill: maps go out at the stream's own pace, never more
// than two ahead.
TEST(RoomMusic, OneRefillPerMapPlayed) {
    run_room_music(with_track(0, 200), 0);
    size_t most_queued = 0;
    game_runner_run(900, [&] {
        most_queued = std::max(most_queued, static_cast<size_t>(map_stream()->queued));
        return false;
    });
    double ms = static_cast<double>(game_runner_fields() - start_returned) * 1001.0 / 60.0;
    double maps = static_cast<double>(map_stream()->bytes.size()) / map_bytes;
    EXPECT_NEAR(maps, ms / (2016 * 1000.0 / 18900) + 1, 1.5);
    EXPECT_LE(most_queued, 2 * map_bytes);
    EXPECT_TRUE(restarts.empty());
}

// The track on the left, the effect on the right from the map after its request.
TEST(RoomMusic, AnEffectPlaysInTheRightChannelFromTheNextRefill) {
    static size_t requested_at = 0;
    each_field = [](i64 field) {
        if (field == start_returned + 30) {
            snd_effect_play(2);
            requested_at = map_stream()->bytes.size();
        }
    };
    run_room_music(with_track(0, 200), 0);
    game_runner_run(120);
    ASSERT_GT(requested_at, 0u);
    ASSERT_EQ(requested_at % map_bytes, 0u);
    size_t m = requested_at / map_bytes;
    for (size_t before = 0; before < m; before++) EXPECT_EQ(loudest(map_stream(), before, 1), 0) << before;
    EXPECT_GT(loudest(map_stream(), m, 1), 0) << "the effect";
    EXPECT_EQ(loudest(map_stream(), m + 1, 1), 0) << "a one-sector effect";
    for (size_t music = 1; music <= m + 1; music++) EXPECT_GT(loudest(map_stream(), music, 0), 0) << music;
    EXPECT_EQ(loudest(map_stream(), 0, 0), 0) << "the first sector is cleared";
}

// The end of the track makes the room loop restart it from its start.
TEST(RoomMusic, TheTracksEndRestartsIt) {
    run_room_music(with_track(9, 20), 9);
    game_runner_run(700);
    std::vector<PlayStart> plays = music_plays();
    ASSERT_GE(plays.size(), 4u);
    EXPECT_EQ(restarts.size(), plays.size() - 1);
    // 20 sectors, every 8th: the play reads 153 sectors at 75 a second, 122.3 fields; the room
    // loop restarts it in the field after.
    for (size_t i = 1; i < plays.size(); i++) {
        EXPECT_EQ(plays[i].sector, 9001);
        EXPECT_GE(plays[i].field - plays[i - 1].field, 122) << i;
        EXPECT_LE(plays[i].field - plays[i - 1].field, 125) << i;
    }
}

// Each restart stops the chain before it starts its own: one chain runs.
TEST(RoomMusic, ThreeRestartsLeaveAtMostTwoMapsQueued) {
    each_field = [](i64 field) {
        static i32 made = 0;
        if (field >= start_returned + 30 && made < 3) {
            made++;
            snd_music_restart();
        }
    };
    run_room_music(with_track(0, 200), 0);
    size_t most_queued = 0;
    i32 most_pending = 0;
    game_runner_run(40);
    game_runner_run(600, [&] {
        most_queued = std::max(most_queued, static_cast<size_t>(map_stream()->queued));
        most_pending = std::max(most_pending, pending_sound_signal_count);
        return false;
    });
    EXPECT_EQ(music_plays().size(), 4u);
    EXPECT_LE(most_queued, 2 * map_bytes);
    EXPECT_LE(most_pending, 2);
}

// A sound card that takes 1024 frames at a time and runs 0.1% off its rate: the refills
// slide against the music's sectors, one of them now and then finds none new (or two), and
// that alone must not end a track that still plays. Minutes of it restart the two-minute
// track only at its end.
class DriftingDrain : public testing::TestWithParam<double> {};

TEST_P(DriftingDrain, RestartsTheTrackOnlyAtItsEnd) {
    GameRunnerOptions options;
    options.drain_pull_frames = 1024;
    options.drain_rate = GetParam();
    run_room_music(with_track(3, 1125), 3, options);
    game_runner_run(60 * 60 * 3);
    // The play reads 8993 sectors, 1.25125 a field; the start's wait comes off.
    const i64 track_fields = static_cast<i64>(((1125 - 1) * 8 + 1) / 1.25125) - 5;
    std::vector<i64> early;
    i64 last = start_returned;
    for (i64 at : restarts) {
        if (at - last < track_fields) early.push_back(at - last);
        last = at;
    }
    EXPECT_EQ(restarts.size(), 1u);
    EXPECT_TRUE(early.empty()) << early.size() << " restarts before the end, the first after " << early[0]
                               << " fields";
}

INSTANTIATE_TEST_SUITE_P(Rates, DriftingDrain, testing::Values(0.999, 1.001), [](const auto& info) {
    return std::string(info.param < 1 ? "Slow" : "Fast");
});

// Track numbers come from the game's data: the channel is t & 7, so a negative one never
// lists before the audio-list array, and a track whose place lies beyond the seek's reach (or
// before the file) plays from the file's end, which ends the play at once.
class FarTrack : public testing::TestWithParam<i32> {};

TEST_P(FarTrack, PlaysFromTheFilesEnd) {
    run_room_music(with_track(0, 40), GetParam());
    game_runner_run(30);
    std::vector<PlayStart> plays = music_plays();
    ASSERT_FALSE(plays.empty());
    EXPECT_EQ(plays[0].sector, 39 * 8 + 1) << "the end of the music file";
    EXPECT_EQ(plays[0].channel_mask, 1u << 7);
    EXPECT_EQ(g::snd_music_audio_lists.get(7), g::snd_music_list_a.addr());
    EXPECT_EQ(read_file("tivor_port.log").find(": no element"), std::string::npos);
    EXPECT_GE(restarts.size(), 1u) << "the room loop goes on";
}

INSTANTIATE_TEST_SUITE_P(Tracks, FarTrack, testing::Values(-1, INT32_MAX), [](const auto& info) {
    return std::string(info.param < 0 ? "Negative" : "Largest");
});

// Without its music file the room is still entered: the start does not wait, and effects
// play on the cycle over silence.
TEST(RoomMusic, NoMusicFileStillEntersTheRoom) {
    static size_t requested_at = 0;
    each_field = [](i64 field) {
        if (field == start_returned + 10) {
            snd_effect_play(0);
            requested_at = map_stream()->bytes.size();
        }
    };
    fixture::GameData game = fixture::sample_game("nl");
    game.music_name = "";
    run_room_music(game, 0);
    EXPECT_LE(start_returned, 10);
    game_runner_run(60);
    EXPECT_TRUE(restarts.empty());
    ASSERT_GT(requested_at, 0u);
    EXPECT_GT(loudest(map_stream(), requested_at / map_bytes, 1), 0);
    EXPECT_EQ(loudest(map_stream(), requested_at / map_bytes, 0), 0);
}

// Clips 15 and 16 of the Dutch build, each on its channel, straight to the disc audio.
TEST(Narration, ClipsPlayFromTheirSectors) {
    static bool done = false;
    GameRunnerOptions options;
    options.game.narration = {{15, 3}, {16, 2}};
    options.body = [] {
        game_runner_start_up();
        for (i32 clip : {15, 16}) {
            snd_narration_play(clip);
            while (!g::play_done.get()) os_sleep_tick();
        }
        done = true;
        for (;;) main_wait_field();
    };
    game_runner_start(options);
    ASSERT_EQ(game_runner_run(300, [] { return done; }).end, RunEnd::condition);
    std::vector<PlayStart> plays = game_runner_plays();
    ASSERT_GE(plays.size(), 2u);
    const PlayStart& p15 = plays[plays.size() - 2];
    const PlayStart& p16 = plays.back();
    EXPECT_EQ(p15.file, "tivor0.rtr");
    EXPECT_EQ(p15.sector, 14686);
    EXPECT_EQ(p15.channel_mask, 1u << 15);
    EXPECT_EQ(p16.sector, 15180);
    EXPECT_EQ(p16.channel_mask, 1u);
    const MemoryStream* disc_audio = nullptr;
    for (const auto& s : memory_sink::streams)
        if (s.get() != map_stream()) disc_audio = s.get();
    ASSERT_NE(disc_audio, nullptr);
    EXPECT_EQ(disc_audio->bytes.size(), 5 * map_bytes) << "five sectors of 2016 stereo frames";
}

} // namespace
