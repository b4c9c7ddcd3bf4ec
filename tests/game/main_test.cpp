// The main routine's pure parts, on game memory with the places bound and the blocks laid
// out: the random generator, the script table, where exit codes lead, the signal routine and
// the memory layout.
#include "game/load.h"
#include "game/main.h"
#include "game/main_loop.h"
#include "game/main_memory.h"
#include "game/places.h"
#include "game/screen.h"
#include "runtime/audio/audio_device.h"
#include "runtime/disc/play.h"
#include "runtime/system/global_places.h"
#include "runtime/system/helpers.h"
#include "runtime/system/log.h"
#include "runtime/system/os_services.h"
#include "runtime/video/video_tables.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

namespace {

std::tm time_of_day;
void fixed_time(std::tm* local) { *local = time_of_day; }

// Each test gets newly created game memory through SetUp, so resource entries and globals set by
// one test are laid out anew for the next. The tests call the main routine's functions directly
// and then read back globals, resource entries and the log.
class MainRoutine : public testing::Test {
protected:
    // The order matters: the log opens first so that later steps can write to it, the places are
    // bound on memory that exists, and the two screen calls then lay out the blocks which res and
    // res_ptr reach in the tests. The clock is replaced last, as no step here needs the fixed
    // time.
    void SetUp() override {
        log_open();
        game_memory_create();
        game_places_bind();
        screen_open_and_create();
        screen_setup_chains();
        os_local_time = fixed_time;
    }
};

// The seed is checked exactly for two times, then the generator by one exact value and by its
// range.
TEST_F(MainRoutine, RandomNumbersFromTheTimeOfDay) {
    // Clearing the whole structure first puts the date fields at zero too, so no value left from
    // elsewhere can reach the seed.
    time_of_day = {};
    time_of_day.tm_hour = 10;
    time_of_day.tm_min = 20;
    time_of_day.tm_sec = 30;
    main_seed_random();
    EXPECT_EQ(g::random_seed.get(), 660421);
    // 660421 x 415821 + 1 overflows 32 bits; taken unsigned, its low 16 bits are 43586.
    EXPECT_EQ(main_random_next(), 43586);

    time_of_day.tm_hour = 23;
    time_of_day.tm_min = 59;
    time_of_day.tm_sec = 59;
    main_seed_random();
    EXPECT_EQ(g::random_seed.get(), 1522421);
    // Results are the low 16 bits of the product, so a signed slip would show as a negative number
    // and a missing mask as one above 65535. A thousand draws from the day's last second give both
    // a chance to appear.
    for (int i = 0; i < 1000; i++) {
        i32 r = main_random_next();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 65535);
    }
}

// A macro block as the disc holds it: code offset at 8, count at 12, the offsets from 16.
std::vector<u8> macro_block(u32 count, u32 code, const std::vector<u32>& offsets) {
    // The block has the full 2048 bytes of the script block's region, zero where nothing is
    // stored. After the 16-byte head there is room for 508 offsets, and a caller must not pass
    // more, as the loop has no bound of its own.
    std::vector<u8> block(2048, 0);
    store_be32(block.data() + 8, code);
    store_be32(block.data() + 12, count);
    for (size_t i = 0; i < offsets.size(); i++) store_be32(block.data() + 16 + 4 * i, offsets[i]);
    return block;
}

// Each case goes the way of a real load: the big-endian block is copied in, its words are put in
// the machine's order, and only then is the table built from them. A count or code offset that is
// refused must leave the whole table zero, not a part of it.
TEST_F(MainRoutine, ScriptTable) {
    struct Case {
        const char* name;
        u32 count, code;
        i32 expected; // scripts in the table
    };
    // The code offsets of the larger cases lie directly behind the offset list: 16 + 4 x 50 = 216
    // and 16 + 4 x 51 = 220. So 51 is refused for its count, not for code that overlaps the list.
    // In the last case 2048 is one past the block's final byte.
    const Case cases[] = {{"no scripts", 0, 16, 0}, {"three", 3, 40, 3}, {"fifty", 50, 216, 50},
                          {"51 are refused", 51, 220, 0}, {"code past the block", 3, 2048, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<u32> offsets;
        for (u32 i = 0; i < c.count; i++) offsets.push_back(3 * i);
        std::vector<u8> block = macro_block(c.count, c.code, offsets);
        u8* script_block = res_ptr(res_script_block);
        std::memcpy(script_block, block.data(), block.size());
        // A filler that is neither zero nor an expected address shows that set-up writes each
        // entry, those behind the last script included.
        for (i32 i = 0; i < script_count; i++) res_set(res_script_table + i, 12345);
        byteorder_fix_macro_block(script_block);
        main_script_table_setup();
        for (i32 i = 0; i < script_count; i++) {
            // Offsets in the block count units of two bytes: script i has offset 3 x i and so
            // starts 6 x i bytes into the code. For script 2 of "three" that is 40 + 12 = 52 bytes
            // from the block's start.
            i32 expected = i < c.expected ? static_cast<i32>(to_game_addr(script_block) + c.code + 6 * i) : 0;
            EXPECT_EQ(res(res_script_table + i), expected) << i;
        }
    }
}

// A numbered exit picks the row at the room's exit base plus the code, here 10 + 3 = 13. If the
// row or its room is out of range, the loop goes to the map and its entry stays as it was.
TEST_F(MainRoutine, ExitCodes) {
    struct Case {
        const char* name;
        i32 d;
        i32 room, previous_room, music;
        i32 room_mode, reenter;
        RoomEntry entry;
    };
    const RoomEntry start = {12, 1, 2, 3, 4};
    const RoomEntry row_13 = {31, 40, 41, 42, 43};
    // In the first case the music track becomes 31, the new room's number, and none of the row's
    // other values. The previous room becomes 12, the room being left, except on a continue, which
    // keeps the 9 the loop started with.
    const Case cases[] = {
        {"exit 3 from base 10 takes row 13", 3, 31, 12, 31, 1, 0, row_13},
        {"a continue keeps the previous room", exit_continue, 12, 9, 50, 1, 1, start},
        {"leaving for the map", exit_to_map, 12, 12, 50, 0, 0, start},
        {"the game finished", exit_game_finished, 12, 12, 50, 0, 0, start},
        {"game over", exit_game_over, 12, 12, 50, 0, 0, start},
        {"7 reloads the room", 7, 12, 12, 50, 1, 0, start},
        {"a row outside the exits", 5, 12, 12, 50, 0, 0, start},
        {"a room outside the rooms", 4, 12, 12, 50, 0, 0, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g::room_exits.clear();
        g::room_exit_base.set(12, 10);
        g::room_exits.set(13, row_13);
        g::room_exits.set(14, RoomEntry{76, 0, 0, 0, 0});
        // A base of -10 puts exit 5 before the table.
        if (c.d == 5) g::room_exit_base.set(12, -10);
        // State is set again for each case, since main_room_exit changes it. The flag for entry
        // from the map starts at 1 so that its clearing, expected of every exit, can be seen.
        res_set(res_current_room, 12);
        res_set(res_music_track, 50);
        g::room_mode.set(1);
        g::room_reenter.set(0);
        g::entered_from_map.set(1);
        MainLoop loop = {start, 9, 0};
        main_room_exit(&loop, c.d);
        EXPECT_EQ(res(res_current_room), c.room);
        EXPECT_EQ(loop.previous_room, c.previous_room);
        EXPECT_EQ(res(res_music_track), c.music);
        EXPECT_EQ(g::room_mode.get(), c.room_mode);
        EXPECT_EQ(g::room_reenter.get(), c.reenter);
        EXPECT_EQ(g::entered_from_map.get(), 0);
        EXPECT_EQ(std::memcmp(&loop.entry, &c.entry, sizeof(RoomEntry)), 0);
        // Only the two refused rows get here, codes 4 and 5. Their code must be replaced by the
        // map's, or the loop's caller would still see a numbered exit.
        if (c.room_mode == 0 && c.d >= 0 && c.d <= 5) {
            EXPECT_EQ(loop.exit_code, exit_to_map) << "to the map as for -1";
        }
    }
    std::string log = read_file("tivor_port.log");
    EXPECT_NE(log.find("main: no exit row -5, to the map\n"), std::string::npos) << log;
    EXPECT_NE(log.find("main: no room 76, to the map\n"), std::string::npos) << log;
}

TEST_F(MainRoutine, SignalRoutine) {
    struct Case {
        const char* name;
        i32 sig;
        u16 status;
        u8 list_control; // of list 1
        i32 field, trigger, done, abort, movie_full, ticks;
        bool silenced, rearmed;
    };
    // The status bits act separately: 0x0001 ends the play, 0x0010 is the trigger, which also
    // silences the mix, and 0x0011 does both. With 0x8001 the end comes with an abort. A full
    // movie buffer ends the play only if list 1 carries the 0x80 mark.
    const Case cases[] = {
        {"frame", 500, 0, 0, 1, 0, 0, 0, 0, 0, false, true},
        {"trigger and end", 501, 0x0011, 0, 0, 1, 1, 0, 0, 0, true, false},
        {"end of record", 501, 0x0001, 0, 0, 0, 1, 0, 0, 0, false, false},
        {"trigger", 501, 0x0010, 0, 0, 1, 0, 0, 0, 0, true, false},
        {"read failure", 501, 0x8001, 0, 0, 0, 1, 1, 0, 0, false, false},
        {"502", 502, 0, 0, 0, 0, 1, 1, 0, 0, false, false},
        {"load buffer full", 503, 0, 0, 0, 0, 1, 1, 0, 0, false, false},
        {"movie buffer full", 504, 0, 0, 0, 0, 0, 0, 1, 0, false, false},
        {"movie list marked", 504, 0, 0x80, 0, 0, 1, 1, 1, 0, false, false},
        {"tick", 505, 0, 0, 0, 0, 0, 0, 0, 1, false, false},
        {"music end", 305, 0, 0, 0, 0, 1, 0, 0, 0, false, false},
        {"sound map", 307, 0, 0, 0, 0, 0, 0, 0, 0, false, false},
    };
    u8* block = from_game_addr<u8>(g::play_block.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All flags go back to zero before each case, because the signal routine only raises them
        // and an earlier case would otherwise show through.
        for (const auto& flag : {g::field_flag, g::play_trigger, g::play_done, g::play_abort, g::movie_buffer_full,
                                 g::tick_flag, g::tick_count})
            flag.set(0);
        store_u16(block + play_block_status, c.status);
        load_list(1)[play_list_control] = c.list_control;
        // A gain of 1 and a frame signal of -1 are values the routine must change itself: the
        // trigger takes the gain to 0, and only signal 500 sets the frame signal to 500 again for
        // the next frame.
        mix_gains[mix_ll] = 1;
        display_registers.frame_signal = -1;
        main_signal_intercept(c.sig);
        EXPECT_EQ(g::field_flag.get(), c.field);
        EXPECT_EQ(g::play_trigger.get(), c.trigger);
        EXPECT_EQ(g::play_done.get(), c.done);
        EXPECT_EQ(g::play_abort.get(), c.abort);
        EXPECT_EQ(g::movie_buffer_full.get(), c.movie_full);
        EXPECT_EQ(g::tick_flag.get(), c.ticks);
        EXPECT_EQ(g::tick_count.get(), c.ticks);
        EXPECT_EQ(mix_gains[mix_ll].load() == 0, c.silenced);
        EXPECT_EQ(display_registers.frame_signal.load() == 500, c.rearmed);
    }
}

// With the switch armed, one trigger moves all five play lists to their new buffers and copies the
// room's cycle bytes and colours out of the loaded data. It also disarms the switch.
TEST_F(MainRoutine, TheTriggerSwitchesAnArmedRoomLoad) {
    u8* sprites = res_ptr(res_sprite_data);
    for (u32 i = 0; i < 36; i++) sprites[i] = static_cast<u8>(i + 1);
    u8* palette = res_ptr(res_palette_record);
    for (u32 i = 0; i < 384; i++) palette[4 + i] = static_cast<u8>(i * 7);
    // Each list gets its own buffer and capacity, so that mixed-up lists would show: list 2 gets
    // 0x3000 and 5. These addresses are only stored and compared here.
    for (i32 k = 0; k < 5; k++) g::load_switch_targets.set(k, ListTarget{0x1000u * static_cast<u32>(k + 1), k + 3});
    g::load_switch_armed.set(1);
    store_u16(from_game_addr<u8>(g::play_block.get()) + play_block_status, play_status_trigger);
    main_signal_intercept(501);
    EXPECT_EQ(g::load_switch_armed.get(), 0);
    for (i32 k = 0; k < 5; k++) {
        EXPECT_EQ(load_u32(load_list(k) + play_list_buffer), 0x1000u * static_cast<u32>(k + 1));
        EXPECT_EQ(load_i32(load_list(k) + play_list_capacity), k + 3);
    }
    EXPECT_EQ(std::memcmp(g::room_cycle_bytes.bytes(), sprites, 36), 0);
    // The colours start behind the record's first 4 bytes and take 384 bytes, 128 colours of three
    // bytes.
    EXPECT_EQ(std::memcmp(g::room_colours.bytes(), palette + 4, 384), 0);
}

// The memory layout: every region inside its block; regions overlap only where they share
// their memory (the play records with entry 101, the terrain map with entry 96, the room's
// second sprite data with the map's save-under buffer).
TEST_F(MainRoutine, Layout) {
    struct Region {
        i32 entry;
        u32 size;
        i32 block;
    };
    const Region regions[] = {
        {res_picture_a0, 99872, res_plane_a_block}, {res_picture_a1, 99840, res_plane_a_block},
        {res_play_area, 514, res_plane_a_block},    {res_play_records, 514, res_plane_a_block},
        {res_line_offsets, 960, res_plane_a_block}, {res_plane_a_lines, 960, res_plane_a_block},
        {res_background_lines, 2880, res_plane_a_block}, {res_interface, 25600, res_plane_a_block},
        {res_room_sprites_2, 20480, res_plane_a_block}, {res_map_save_under, 20480, res_plane_a_block},
        {res_frame_banks_4_5, 1392, res_plane_a_block}, {res_effect_kinds, 3072, res_plane_a_block},
        {res_hero_pictures, 24576, res_plane_a_block},  {res_frame_bank_0, 1392, res_plane_a_block},
        {res_sfx_4, 9814, res_plane_a_block},           {res_background_picture, 92160, res_plane_b_block},
        {res_picture_b1, 92160, res_plane_b_block},     {res_still_picture, 92160, res_plane_b_block},
        {res_terrain_region, 18432, res_plane_b_block}, {res_terrain_map, 18432, res_plane_b_block},
        {res_frame_banks_1_3, 4176, res_plane_b_block}, {res_effect_spawn_list, 2048, res_plane_b_block},
        {res_actor_records, 4096, res_plane_b_block},   {res_sprite_bank_ids, 32, res_plane_b_block},
        {res_object_records, 4064, res_plane_b_block},  {res_terrain_kept_a, 378, res_plane_b_block},
        {res_terrain_kept_b, 378, res_plane_b_block},   {res_actor_lines_a, 504, res_plane_b_block},
        {res_actor_lines_b, 6852, res_plane_b_block},   {res_script_block, 2048, res_work_block},
        {res_sprite_data, 81920, res_work_block},       {res_frame_pointer_data, 11264, res_work_block},
        {res_palette_record, 2048, res_work_block},     {res_sfx, 32768, res_work_block},
    };
    const std::pair<i32, i32> shared[] = {{res_play_area, res_play_records},
                                          {res_terrain_region, res_terrain_map},
                                          {res_room_sprites_2, res_map_save_under}};
    // Any block other than the two planes counts as the work block, so a region added in a further
    // block needs its own branch here.
    auto sizes = [](i32 block) {
        return block == res_plane_a_block   ? plane_a_block_size
               : block == res_plane_b_block ? plane_b_block_size
                                            : work_block_size;
    };
    for (const Region& r : regions) {
        SCOPED_TRACE(r.entry);
        u32 start = static_cast<u32>(res(r.entry)), block = static_cast<u32>(res(r.block));
        EXPECT_GE(start, block);
        EXPECT_LE(start + r.size, block + sizes(r.block));
        for (const Region& other : regions) {
            if (&other == &r) continue;
            u32 other_start = static_cast<u32>(res(other.entry));
            // Ranges are half-open, so regions that merely touch do not overlap. The test then
            // asks for equality with the allowed pairs: a listed pair that no longer shares memory
            // fails just as a new overlap does.
            bool overlap = start < other_start + other.size && other_start < start + r.size;
            bool allowed = false;
            for (auto [a, b] : shared)
                allowed |= (a == r.entry && b == other.entry) || (b == r.entry && a == other.entry);
            EXPECT_EQ(overlap, allowed) << "with entry " << other.entry;
        }
    }
    // The palette words sit between the background line words and the interface data.
    EXPECT_EQ(g::palette_words.get(), static_cast<u32>(res(res_background_lines)) + 2880);
    // The palette words fill the gap exactly: 520 bytes are 130 words of 4 bytes.
    EXPECT_EQ(g::palette_words.get() + 520, static_cast<u32>(res(res_interface)));

    // The actors' records, then the frame picture table, inside entry 62's region.
    u32 actors = static_cast<u32>(res(res_actor_records));
    // Entry 0 of the tables is the hero, kept outside the region, so actor n has the record at n -
    // 1. Twenty records of 32, 48 and 16 bytes follow one another by kind, which puts actor 20's
    // position 19 x 16 bytes into the last group.
    EXPECT_EQ(g::probe_table.get(0), g::hero_probe.addr());
    EXPECT_EQ(g::probe_table.get(1), actors);
    EXPECT_EQ(g::state_table.get(1), actors + 20 * 32);
    EXPECT_EQ(g::position_table.get(20), actors + 20 * 32 + 20 * 48 + 19 * 16);
    EXPECT_EQ(g::frame_picture_table.get(), actors + 20 * (32 + 48 + 16));
    // The picture table starts at 1920 and takes 21 x 24 x 4 = 2016 bytes, ending at 3936 of the
    // 4096. A larger actor count or record must still fit in the 160 bytes left.
    EXPECT_LE(g::frame_picture_table.get() + 21 * 24 * 4, actors + 4096);
    EXPECT_EQ(g::frame_bank_table.get(3), static_cast<u32>(res(res_frame_banks_1_3)) + 2 * 1392);
    EXPECT_EQ(g::frame_bank_table.get(5), static_cast<u32>(res(res_effect_kinds)));
    // The last of 240 lines starts at 99424, and its 416 bytes end at 99840, the size of a picture
    // without its 32-byte head.
    EXPECT_EQ(load_u32(res_ptr(res_line_offsets) + 4 * 239), 239u * 416);
    // What the runtime reads.
    EXPECT_EQ(global_places.resource_table, g::resource_table.bytes());
    // The runtime holds plain pointers while the game's tables hold game addresses, so the address
    // is converted before the two are compared.
    EXPECT_EQ(global_places.frame_picture_table, from_game_addr<u8>(g::frame_picture_table.get()));
    EXPECT_EQ(cycle_set_b.words, g::cycle_b_words.bytes());
}

} // namespace
