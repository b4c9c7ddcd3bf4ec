/*
 * Plays realtime files from a small mounted disc and checks where their sectors end up. A test
 * lays out a play block and its buffer lists in game memory, starts it on an open path with
 * ss_play and moves it on with play_pump, since no sector is read in between. Results come back
 * three ways: in the lists and block, in the shared play_slots, and as queued signals, which
 * take_queued_signals hands over and empties. A finished play leaves its slot inactive, so a null
 * slot_of means the play has ended.
 */
#include "runtime/disc/play.h"

#include "runtime/disc/disc_image.h"
#include "runtime/disc/paths.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/log.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

namespace {

using fixture::Sector;

// Stored in each block and expected back from the queue. The movie ring's lists use 504 instead,
// so the two sources can be told apart.
constexpr i16 play_signal = 501;

// A payload whose bytes tell which sector it came from.
std::vector<uint8_t> marked(uint8_t mark, size_t size = 2324) { return std::vector<uint8_t>(size, mark); }

// bits adds flags such as trigger or end_of_record to the data flag, and the mark fills all 2048
// bytes so that any one of them names the sector.
Sector data_sector(uint8_t channel, uint8_t mark, uint8_t bits = 0) {
    return fixture::sector(channel, fixture::data | bits, 0, marked(mark, 2048));
}

// count data sectors of channel 0 marked first, first + 1, ...
std::vector<Sector> numbered(int count, int first = 0) {
    std::vector<Sector> sectors;
    for (int i = 0; i < count; i++) sectors.push_back(data_sector(0, static_cast<uint8_t>(first + i)));
    return sectors;
}

// The game's records in game memory, as the game lays them out.
struct Lists {
    // Holds a host pointer, but the entries in game memory are 32-bit game addresses, so set and
    // at convert on the way in and out. A play moves an entry on when its list is full, so at may
    // return another list than the one set.
    u8* array; // 32 list addresses
    u32 address() const { return to_game_addr(array); }
    void set(int index, u8* list) { store_u32(array + 4 * index, to_game_addr(list)); }
    u8* at(int index) const { return from_game_addr<u8>(load_u32(array + 4 * index)); }
};

// The helpers are public and static because the stack cases call Play::list from plain functions
// outside any test.
class Play : public testing::Test {
public:
    void SetUp() override { game_memory_create(); }

    // Mounts a disc holding files and opens name as a disc-file path.
    static i32 open_on_disc(std::vector<fixture::File> files, const char* name, uint32_t image_sectors = 0) {
        // The disc has to be mounted before the open, which looks the name up on it. A nonzero
        // image_sectors cuts the image short. The mount is checked with EXPECT because an ASSERT
        // can't be used in a function that returns a value.
        fixture::Disc disc = fixture::game_disc("nl");
        for (fixture::File& f : files) disc.files.push_back(std::move(f));
        disc.image_sectors = image_sectors;
        EXPECT_TRUE(mount_disc(disc));
        return path_open(name, 1);
    }

    // An address of 0 means the play has no lists of that kind. The record count falls as records
    // end and can be read back from the block.
    static u8* block(i32 records, u32 channel_mask, u16 audio_output = 0, u32 video = 0, u32 audio = 0, u32 data = 0) {
        u8* b = static_cast<u8*>(mem_alloc(play_block_size));
        store_u16(b + play_block_signal, static_cast<u16>(play_signal));
        store_u32(b + play_block_records_left, static_cast<u32>(records));
        store_u32(b + play_block_channel_mask, channel_mask);
        store_u16(b + play_block_audio_output, audio_output);
        store_u32(b + play_block_video_lists, video);
        store_u32(b + play_block_audio_lists, audio);
        store_u32(b + play_block_data_lists, data);
        return b;
    }

    static Lists lists() { return {static_cast<u8*>(mem_alloc(32 * 4))}; }

    // The buffer has room for capacity sectors of sector_bytes each: 2048 for data, 2304 for
    // audio, 2324 for video. With next left null the chain ends here, and with signal left at 0 a
    // full list queues nothing.
    static u8* list(i32 capacity, i32 sector_bytes, i16 signal = 0, u8* next = nullptr) {
        u8* l = static_cast<u8*>(mem_alloc(play_list_size));
        store_u16(l + play_list_signal, static_cast<u16>(signal));
        store_u32(l + play_list_next, next ? to_game_addr(next) : 0);
        store_u32(l + play_list_buffer, to_game_addr(mem_alloc(static_cast<u32>(capacity * sector_bytes))));
        store_u32(l + play_list_capacity, static_cast<u32>(capacity));
        return l;
    }

    // A one-record play of data channel c into l.
    static u8* data_play(int channel, u8* l) {
        Lists data = lists();
        data.set(channel, l);
        // The mask has one bit per channel, so only the given one is selected, and the lists entry
        // has the same index.
        return block(1, 1u << channel, 0, 0, 0, data.address());
    }

    // Signed, because one test stores a count of -1 and must read it back.
    static i32 filled(const u8* l) { return load_i32(l + play_list_filled); }
    static u8* buffer(const u8* l) { return from_game_addr<u8>(load_u32(l + play_list_buffer)); }
    static u16 status(const u8* b) { return load_u16(b + play_block_status); }

    // Finds active plays only. Hold on to the slot's address before pumping if its fields are
    // needed after the play has ended.
    static PlaySlot* slot_of(i32 path) {
        for (PlaySlot& slot : play_slots)
            if (slot.active && slot.path == path) return &slot;
        return nullptr;
    }

    // The sectors read by each of repeats pumps.
    static std::vector<i32> sectors_per_pump(i32 path, int repeats) {
        // Uses the slot again after each pump, so the play must outlast all the repeats.
        std::vector<i32> counts;
        for (int i = 0; i < repeats; i++) {
            i32 before = slot_of(path)->next_index;
            play_pump();
            counts.push_back(slot_of(path)->next_index - before);
        }
        return counts;
    }
};

TEST_F(Play, PacedPlaysReadSeventyFiveSectorsInFiftyNineAndAHalfRepeats) {
    // A long file of holes (read as sectors of no channel) but for its last sector.
    fixture::File file = fixture::realtime_file("movie.rtf", {}, {{20000, data_sector(0, 1, fixture::end_of_file)}});
    // The last sector is number 20000, well beyond the 7510 or so that each case reads, so no play
    // ends by itself and no signal is due.
    i32 path = open_on_disc({file}, "movie.rtf");
    Lists audio = lists();
    // Either way of using audio paces a play: a channel sent to the output, or a set of audio
    // lists.
    struct Case {
        const char* why;
        u8* block;
    } cases[] = {{"audio to the output", block(1, 1, 0x0001)}, {"audio lists", block(1, 1, 0, 0, audio.address())}};
    for (const Case& c : cases) {
        ss_play(path, c.block);
        ASSERT_NE(slot_of(path), nullptr);
        EXPECT_EQ(slot_of(path)->paced, 1) << c.why;
        // 7500 sectors in 5994 repeats make about 1.2513 a repeat. The whole part of the running
        // total goes 1, 2, 3, 5, 6, 7, 8, 10, which gives these steps with a 2 at each fourth.
        EXPECT_EQ(sectors_per_pump(path, 8), (std::vector<i32>{1, 1, 1, 2, 1, 1, 1, 2})) << c.why;
        std::vector<i32> counts = sectors_per_pump(path, 5994);
        i32 total = 0;
        for (i32 n : counts) total += n;
        // Over a long run the fraction must not be lost: 1 or 2 a repeat has to average out to
        // 7500, with one sector allowed for where the count starts.
        EXPECT_NEAR(total, 7500, 1) << c.why;
        play_stop_path(path);
    }
    EXPECT_TRUE(take_queued_signals().empty());
}

TEST_F(Play, UnpacedPlaysReadSixtyFourSectorsARepeat) {
    fixture::File anim = fixture::realtime_file("intro_anim.rtf", {}, {{999, data_sector(0, 1)}});
    fixture::File plain = fixture::realtime_file("rooms.rtr", {}, {{999, data_sector(0, 1)}});
    i32 anim_path = open_on_disc({anim, plain}, "intro_anim.rtf");
    i32 plain_path = path_open("rooms.rtr", 1);
    // The two blocks are alike and have no audio, so only the file name can make the difference in
    // pacing.
    ss_play(anim_path, block(1, 1));
    ss_play(plain_path, block(1, 1));
    EXPECT_EQ(slot_of(anim_path)->paced, 1) << "a name with \"anim\" paces";
    EXPECT_EQ(slot_of(plain_path)->paced, 0);
    EXPECT_EQ(sectors_per_pump(plain_path, 3), (std::vector<i32>{64, 64, 64}));
    // play_pump moves all plays on together, so the three pumps above also took the paced one 1 +
    // 1 + 1 sectors further.
    EXPECT_EQ(slot_of(anim_path)->next_index, 3);
}

TEST_F(Play, OnlySelectedChannelsReachTheLists) {
    std::vector<Sector> channels[3];
    // Marks are c * 16 + i, so channel 1 carries 16 to 20 and the third track, sent as channel 33,
    // carries 32 to 36.
    for (uint8_t i = 0; i < 5; i++)
        for (uint8_t c = 0; c < 3; c++) channels[c].push_back(data_sector(c == 2 ? 33 : c, static_cast<uint8_t>(c * 16 + i)));
    i32 path = open_on_disc({fixture::realtime_file("data.rtf", fixture::interleave({channels[0], channels[1], channels[2]}))},
                           "data.rtf");
    Lists data = lists();
    u8* per_channel[3] = {list(8, 2048), list(8, 2048), list(8, 2048)};
    for (int c = 0; c < 3; c++) data.set(c, per_channel[c]);
    // Channel 33 counts as channel 1.
    u8* b = block(1, 1u << 1, 0, 0, 0, data.address());
    ss_play(path, b);
    play_pump();
    EXPECT_EQ(filled(per_channel[0]), 0);
    EXPECT_EQ(filled(per_channel[2]), 0);
    // Five sectors of each match, ten in all, but the list holds 8. The last pair finds it full
    // and is dropped without an error.
    ASSERT_EQ(filled(per_channel[1]), 8) << "four sectors each of channels 1 and 33 fill it";
    std::vector<uint8_t> marks;
    for (int k = 0; k < 8; k++) marks.push_back(buffer(per_channel[1])[k * 2048]);
    EXPECT_EQ(marks, (std::vector<uint8_t>{16, 32, 17, 33, 18, 34, 19, 35}));
    // One signal only: the list's own is 0 and queues nothing when it fills up.
    EXPECT_EQ(take_queued_signals(), std::vector<int32_t>{play_signal}) << "the end of the file";
    EXPECT_EQ(status(b), play_status_end);
}

TEST_F(Play, AudioGoesToTheOutputOrToTheLists) {
    std::vector<Sector> sectors;
    for (uint8_t i = 0; i < 3; i++) sectors.push_back(fixture::sector(2, fixture::audio | fixture::form2, 0x05, marked(0xA0 + i)));
    sectors.push_back(fixture::sector(18, fixture::audio | fixture::form2, 0x01, marked(0xB0)));
    sectors.push_back(fixture::sector(3, fixture::video | fixture::form2, 0, marked(0xC0)));
    sectors.push_back(fixture::sector(3, fixture::data, 0, marked(0xD0)));
    i32 path = open_on_disc({fixture::realtime_file("music.rtf", sectors)}, "music.rtf");

    // Bit n of output sends audio channel n to the output instead of the lists. 0x0004 takes the
    // three sectors of channel 2 and leaves channel 18 for the list, 0 leaves all four, and 0xFFFF
    // still leaves channel 18, as its 16 bits end at channel 15.
    struct Case {
        u16 output;
        i32 listed; // audio sectors that reach audio list 2
    } cases[] = {{0x0004, 1}, {0x0000, 4}, {0xFFFF, 1}};
    for (const Case& c : cases) {
        Lists audio = lists(), video = lists(), data = lists();
        // An audio list takes 2304 of the 2324 bytes in a sector, so entries lie 2304 apart.
        u8* audio_list = list(8, 2304);
        u8* video_list = list(4, 2324);
        u8* data_list = list(4, 2048);
        audio.set(2, audio_list);
        video.set(3, video_list);
        data.set(3, data_list);
        // A play starts at the path's position, so each case goes back to the first sector.
        path_seek(path, 0, 0);
        ss_play(path, block(1, 0xFFFFFFFF, c.output, video.address(), audio.address(), data.address()));
        EXPECT_EQ(slot_of(path)->music, 1);
        // Six sectors at about 1.25 a repeat take five pumps. The limit of 10 keeps a play that
        // never ends from hanging the test.
        for (int i = 0; i < 10 && slot_of(path); i++) play_pump();
        ASSERT_EQ(filled(audio_list), c.listed) << c.output;
        // The channel 18 sector comes last in the file, so it must be the last entry. Its first
        // and last bytes are checked here and below.
        EXPECT_EQ(buffer(audio_list)[(c.listed - 1) * 2304], 0xB0) << "channel 18 goes to audio list 18 & 15";
        EXPECT_EQ(buffer(audio_list)[c.listed * 2304 - 1], 0xB0);
        if (c.listed == 4) {
            // The second sector has to start right at 2304, which shows that the spacing isn't
            // 2324.
            EXPECT_EQ(buffer(audio_list)[2304], 0xA1);
        }
        EXPECT_EQ(filled(video_list), 1);
        EXPECT_EQ(buffer(video_list)[2323], 0xC0) << "a form 2 sector brings 2324 bytes";
        EXPECT_EQ(filled(data_list), 1);
        EXPECT_EQ(buffer(data_list)[2047], 0xD0);
    }
}

TEST_F(Play, MovieRingDropsWhenFullAndResumes) {
    std::vector<Sector> sectors = numbered(40);
    for (Sector& s : sectors) s.channel = 1;
    i32 path = open_on_disc({fixture::realtime_file("story_anim.rtf", sectors)}, "story_anim.rtf");
    u8* ring[3];
    ring[2] = list(7, 2048, 504);
    ring[1] = list(7, 2048, 504, ring[2]);
    ring[0] = list(7, 2048, 504, ring[1]);
    // Closes the ring. The lists are made from last to first because each needs its successor's
    // address, so only this link has to be stored afterwards.
    store_u32(ring[2] + play_list_next, to_game_addr(ring[0]));
    Lists data = lists();
    data.set(1, ring[0]);
    ss_play(path, block(1, 2, 0, 0, 0, data.address()));

    auto pump_until = [&](i32 next_index) {
        while (slot_of(path) && slot_of(path)->next_index < next_index) play_pump();
        // The paced play reads 1 or 2 sectors a pump, so a target must be a total that it lands
        // on. It goes from 23 to 25, for example, so 24 would fail here.
        ASSERT_EQ(slot_of(path)->next_index, next_index);
    };
    pump_until(21);
    // 21 sectors fill three lists of 7. Each one queues its signal when full and moves the array
    // entry to the next, which ends up back at the first.
    EXPECT_EQ(take_queued_signals(), (std::vector<int32_t>{504, 504, 504}));
    EXPECT_EQ(data.at(1), ring[0]);
    pump_until(25);
    EXPECT_EQ(filled(ring[0]), 7) << "sectors 21 to 24 found every list full";
    EXPECT_TRUE(take_queued_signals().empty());
    // This is how the game hands a list back: a count of 0 makes it free to fill again. Until then
    // new sectors are dropped, not written over old ones.
    store_u32(ring[0] + play_list_filled, 0);
    pump_until(32);
    EXPECT_EQ(take_queued_signals(), std::vector<int32_t>{504});
    EXPECT_EQ(data.at(1), ring[1]);
    // Sectors 25 to 31 went into the emptied list, while the third still ends with sector 20. The
    // dropped 21 to 24 are gone for good, and the play doesn't go back for them.
    EXPECT_EQ(buffer(ring[0])[0], 25);
    EXPECT_EQ(buffer(ring[0])[6 * 2048], 31);
    EXPECT_EQ(buffer(ring[2])[6 * 2048], 20);
}

TEST_F(Play, SignalsOfTriggersRecordsAndFileEnds) {
    using fixture::end_of_file;
    using fixture::end_of_record;
    using fixture::trigger;
    // One play of unpaced data sectors and the state it must leave. A trigger or a record's end
    // stops the pump at that sector, so one pump stops at 2 though more follow. Each event queues
    // its own signal, and status bits add up, so a trigger with an end gives 0x0011. In the last
    // case 3 records fall to 1 and the end of the file adds the third signal.
    struct Case {
        const char* what;
        std::vector<uint8_t> bits; // of each sector
        i32 records;
        int pumps;
        std::vector<int32_t> signals;
        u16 status;
        bool still_playing;
        i32 records_left;
        i32 next_index;
    } cases[] = {
        {"a trigger stops the pump", {0, trigger, 0, 0}, 5, 1, {501}, play_status_trigger, true, 5, 2},
        {"a record ends, more to come", {0, end_of_record, 0, 0, 0}, 2, 1, {501}, play_status_end, true, 1, 2},
        {"the last record", {end_of_record, 0, 0}, 1, 3, {501}, play_status_end, false, 0, 1},
        {"a trigger ending the last record", {0, trigger | end_of_record, 0}, 1, 3, {501, 501}, 0x0011, false, 0, 2},
        {"an end-of-file sector", {0, end_of_file, 0}, 5, 3, {501}, play_status_end, false, 5, 2},
        {"a trigger at the end of the file", {trigger | end_of_file, 0}, 5, 3, {501, 501}, 0x0011, false, 5, 1},
        {"the file's size", {0, 0, 0}, 5, 3, {501}, play_status_end, false, 5, 3},
        {"records and the file end", {end_of_record, end_of_record | end_of_file}, 3, 4, {501, 501, 501}, play_status_end,
         false, 1, 2},
    };
    for (const Case& c : cases) {
        std::vector<Sector> sectors;
        for (uint8_t bits : c.bits) sectors.push_back(data_sector(0, 1, bits));
        i32 path = open_on_disc({fixture::realtime_file("data.rtf", sectors)}, "data.rtf");
        u8* b = block(c.records, 1);
        ss_play(path, b);
        // Taken before pumping, since slot_of finds nothing once the play has ended. next_index
        // can still be read from the inactive slot.
        PlaySlot* slot = slot_of(path);
        for (int i = 0; i < c.pumps; i++) play_pump();
        EXPECT_EQ(take_queued_signals(), c.signals) << c.what;
        EXPECT_EQ(status(b), c.status) << c.what;
        EXPECT_EQ(slot->active != 0, c.still_playing) << c.what;
        EXPECT_EQ(load_i32(b + play_block_records_left), c.records_left) << c.what;
        EXPECT_EQ(slot->next_index, c.next_index) << c.what;
        // Some cases leave the play running. It is stopped and its path closed before the next
        // case mounts another disc.
        play_stop_path(path);
        path_close(path);
    }
}

TEST_F(Play, FourPlaysAtOnceAndTheFifthIsDropped) {
    fixture::File file = fixture::realtime_file("data.rtf", {}, {{99, data_sector(0, 1)}});
    i32 paths[5];
    paths[0] = open_on_disc({file}, "data.rtf");
    // Five opens of one file give five paths, and plays are told apart by path, so they don't
    // replace each other.
    for (int i = 1; i < 5; i++) paths[i] = path_open("data.rtf", 1);
    for (i32 path : paths) ss_play(path, block(1, 1));
    for (int i = 0; i < 4; i++) EXPECT_NE(slot_of(paths[i]), nullptr) << i;
    // The fifth play is dropped silently: no slot, and no signal at the end of the test. A game
    // waiting for one would wait on.
    EXPECT_EQ(slot_of(paths[4]), nullptr);
    play_stop_path(paths[1]);
    EXPECT_EQ(slot_of(paths[1]), nullptr);
    ss_play(paths[4], block(1, 1));
    // The freed slot is the only one open, so the play has to land in slot 1.
    EXPECT_EQ(slot_of(paths[4]), &play_slots[1]);
    EXPECT_TRUE(take_queued_signals().empty());
}

TEST_F(Play, ANewPlayOfAPathReplacesTheOldOne) {
    fixture::File file = fixture::realtime_file("data.rtf", {}, {{999, data_sector(0, 1)}});
    i32 path = open_on_disc({file}, "data.rtf");
    u8* first = block(1, 1);
    ss_play(path, first);
    play_pump();
    // 20580 bytes is 100 bytes into sector 10. A play rounds down to the start of the sector.
    path_seek(path, 10 * 2048 + 100, 0);
    u8* second = block(1, 1);
    ss_play(path, second);
    int active = 0;
    for (const PlaySlot& slot : play_slots) active += slot.active;
    EXPECT_EQ(active, 1);
    EXPECT_EQ(slot_of(path)->block, to_game_addr(second));
    EXPECT_EQ(slot_of(path)->next_index, 10) << "the sector holding the path's position";
    // The replaced play just stops. Its block gets no end status and no signal is queued, so
    // nothing tells the game that it ended early.
    EXPECT_EQ(status(first), 0);
    EXPECT_TRUE(take_queued_signals().empty());
}

TEST_F(Play, OnlyDiscFilesPlay) {
    // Called only to mount a disc. The name isn't on it, so no path number is taken and the next
    // open gets 3.
    open_on_disc({}, "none");
    log_open();
    i32 cd = path_open("/cd", 0);
    ss_play(cd, block(1, 1));
    // 31 is a valid path number that nothing has opened. It is turned down in the same way as a
    // device.
    ss_play(31, block(1, 1));
    log_close();
    EXPECT_EQ(read_file("tivor_port.log"), "ss_play: path 3 is not a disc file\nss_play: path 31 is not a disc file\n");
    for (const PlaySlot& slot : play_slots) EXPECT_EQ(slot.active, 0);
}

TEST_F(Play, AFileEndingInsideASectorEndsAfterIt) {
    fixture::File file = fixture::realtime_file("data.rtf", numbered(6));
    // 6244 bytes reach 100 bytes into the fourth sector. That sector is delivered whole, and the
    // two after it don't belong to the file although the disc has them.
    file.size = 3 * 2048 + 100;
    i32 path = open_on_disc({file}, "data.rtf");
    u8* l = list(8, 2048);
    u8* b = data_play(0, l);
    ss_play(path, b);
    play_pump();
    EXPECT_EQ(filled(l), 4);
    EXPECT_EQ(take_queued_signals(), std::vector<int32_t>{501});
    EXPECT_EQ(status(b), play_status_end);
}

TEST_F(Play, SectorsFarIntoASparseFile) {
    fixture::File file = fixture::realtime_file(
        "main.rtr", {data_sector(0, 1)}, {{40000, data_sector(2, 7)}, {40001, data_sector(2, 8, fixture::end_of_record)}});
    i32 path = open_on_disc({file}, "main.rtr");
    u8* l = list(4, 2048);
    // Byte 81920000, deep in the hole between the two written parts, is where channel 2 starts.
    path_seek(path, 40000 * 2048, 0);
    ss_play(path, data_play(2, l));
    play_pump();
    ASSERT_EQ(filled(l), 2);
    EXPECT_EQ(buffer(l)[0], 7);
    EXPECT_EQ(buffer(l)[2048], 8);
    // The second sector ends the only record, so the play is over after two sectors with a single
    // signal and its slot free.
    EXPECT_EQ(take_queued_signals(), std::vector<int32_t>{501});
    EXPECT_EQ(slot_of(path), nullptr);
}

TEST_F(Play, AFailedDiscReadEndsThePlayWithTheAbortBit) {
    fixture::File file = fixture::realtime_file("main.rtr", numbered(100));
    // The file covers sectors 100 to 199, but the image has only 130, so the read fails after 30.
    // The list holds 100, so its capacity isn't what stops the play.
    file.first_sector = 100;
    // The image stops 30 sectors into the file.
    i32 path = open_on_disc({file}, "main.rtr", 130);
    u8* l = list(100, 2048);
    u8* b = data_play(0, l);
    ss_play(path, b);
    play_pump();
    EXPECT_EQ(filled(l), 30);
    // The sectors read before the failure stay in the list. The end bit and the signal come as
    // usual, so a waiting game goes on and can tell the failure by the abort bit.
    EXPECT_EQ(status(b), play_status_abort | play_status_end);
    EXPECT_EQ(take_queued_signals(), std::vector<int32_t>{501});
    EXPECT_EQ(slot_of(path), nullptr);
}

TEST_F(Play, CopiesStayInsideGameMemory) {
    i32 path = open_on_disc({fixture::realtime_file("data.rtf", numbered(4, 0x40))}, "data.rtf");
    u8* l = list(3, 2048);
    // The list's second sector would run past the end of game memory; a negative count
    // would write before its buffer.
    u8* near_end = game_memory_base + game_memory_size - 3000;
    store_u32(l + play_list_buffer, to_game_addr(near_end));
    ss_play(path, data_play(0, l));
    play_pump();
    // With 3000 bytes left, the first 2048 fit and a second copy would need 4096. It is left out
    // whole, and the count rises only for sectors really copied.
    EXPECT_EQ(filled(l), 1);
    EXPECT_EQ(near_end[2047], 0x40);

    store_u32(l + play_list_buffer, to_game_addr(game_memory_base));
    // The next sector would go to buffer - 2048, before the start of game memory. The sectors are
    // dropped and the count stays at -1, not corrected.
    store_u32(l + play_list_filled, static_cast<u32>(-1));
    path_seek(path, 0, 0);
    ss_play(path, data_play(0, l));
    play_pump();
    EXPECT_EQ(filled(l), -1);
}

// Lists whose buffer, record or array lies in the game stack's block (or whose buffer runs
// into it): no copy and no count reaches the block, and a copy is never split.
struct StackPlayCase {
    // place gets the Lists by reference, because one case moves the array itself into the stack's
    // block.
    const char* name;
    // Places the list the play fills (its array entry at data lists index 0) and returns
    // the record whose count the case expects.
    u8* (*place)(u8* block, Lists& data);
    i32 filled;
};

const StackPlayCase stack_play_cases[] = {
    {"buffer inside",
     [](u8* block, Lists& data) {
         u8* l = Play::list(3, 2048);
         store_u32(l + play_list_buffer, to_game_addr(block + 0x3000));
         data.set(0, l);
         return l;
     },
     0},
    {"buffer whose second sector would cross the start",
     [](u8* block, Lists& data) {
         u8* l = Play::list(3, 2048);
         // The first sector ends 968 bytes before the block. The second would run 1080 bytes into
         // it, so it is dropped whole and the count stays at 1.
         store_u32(l + play_list_buffer, to_game_addr(block - 16 - 3000));
         data.set(0, l);
         return l;
     },
     1},
    {"record inside",
     [](u8* block, Lists& data) {
         u8* l = block + 0x3000;
         // The record lies in the block but its buffer doesn't. Copying a sector would mean
         // raising the count inside the block, so nothing is copied at all.
         std::memcpy(l, Play::list(3, 2048), play_list_size);
         data.set(0, l);
         return l;
     },
     0},
    {"array inside",
     [](u8* block, Lists& data) {
         // One sector fills this list, and the play would then store the next list's address in
         // the array, which lies in the block. So the sector isn't taken, although buffer and
         // record are both outside.
         u8* l = Play::list(1, 2048, 0, Play::list(1, 2048));
         data.array = block + 0x4000;
         data.set(0, l);
         return l;
     },
     0},
};

// GoogleTest finds this by its name and prints the case's name in reports instead of the raw bytes
// of the struct.
void PrintTo(const StackPlayCase& c, std::ostream* out) { *out << c.name; }

class StackPlay : public Play, public testing::WithParamInterface<StackPlayCase> {};

TEST_P(StackPlay, CopiesNothingThere) {
    u8* stack = stack_block_watch();
    i32 path = open_on_disc({fixture::realtime_file("data.rtf", numbered(4, 0x40))}, "data.rtf");
    Lists data = lists();
    u8* l = GetParam().place(stack, data);
    // Built after place has run, since that may have changed where the lists array is.
    u8* b = block(1, 1, 0, 0, 0, data.address());
    // The first watch gave the block's address for place to use. Watching again takes in what
    // place wrote there, so only changes made by the play itself are reported.
    stack_block_watch();
    ss_play(path, b);
    play_pump();
    // An empty result means that no byte of the block has changed since the second watch.
    EXPECT_EQ(stack_block_first_change(), std::nullopt);
    EXPECT_EQ(filled(l), GetParam().filled);
}

// Makes one test of each entry in the table, so a new case needs only a new entry.
INSTANTIATE_TEST_SUITE_P(Lists, StackPlay, testing::ValuesIn(stack_play_cases), CaseName());

} // namespace
