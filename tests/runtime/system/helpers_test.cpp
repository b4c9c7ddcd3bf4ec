// The colour cycler, the byte-order fixers, the sound sector merge, the sorted list and the
// bounded string copies.
#include "runtime/system/game_memory.h"
#include "runtime/system/global_places.h"
#include "runtime/system/helpers.h"
#include "runtime/system/log.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

class HelpersTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The lists and room records hold 32-bit game addresses, so their memory must come from
        // mem_alloc, which needs this block. It is created once and shared by the tests.
        if (!game_memory_base) game_memory_create();
    }
    void SetUp() override {
        // Starts each test with an empty log, since log_text is compared whole.
        log_close();
        log_open();
    }
    std::string log_text() { return read_file("tivor_port.log"); }
};

// ---- Colour cycles --------------------------------------------------------------------------

struct CycleArrays {
    i16 starts[8], periods[8], countdowns[8], lengths[8];
    u32 words[32];
    void set(int i, i16 start, i16 period, i16 countdown, i16 length) {
        starts[i] = start;
        periods[i] = period;
        countdowns[i] = countdown;
        lengths[i] = length;
    }
    // palette_cycle_step takes lengths first and starts last, the reverse of the order in set. All
    // five are plain byte pointers, so the compiler would not notice a mix-up.
    void step(int count, int word_count) {
        palette_cycle_step(reinterpret_cast<u8*>(lengths), reinterpret_cast<u8*>(countdowns),
                           reinterpret_cast<u8*>(periods), reinterpret_cast<u8*>(starts),
                           reinterpret_cast<u8*>(words), count, word_count);
    }
};

TEST_F(HelpersTest, CycleRotatesColoursAndKeepsOpcodes) {
    CycleArrays c = {};
    // Starts count from 1: start 2 with length 3 covers words[1] to words[3]. Countdown 1 reaches
    // zero on the first step, which turns the colours and reloads the period, 2.
    c.set(0, 2, 2, 1, 3);
    c.words[0] = 0x80000001;
    c.words[1] = 0x81AA0000;
    c.words[2] = 0x8200BB00;
    c.words[3] = 0x830000CC;
    c.words[4] = 0x84000002;
    c.step(1, 16);
    // Each colour moves one word up and the last, 0000CC, comes round to the front. The top byte
    // stays with its word.
    EXPECT_EQ(c.words[1], 0x810000CCu);
    EXPECT_EQ(c.words[2], 0x82AA0000u);
    EXPECT_EQ(c.words[3], 0x8300BB00u);
    EXPECT_EQ(c.countdowns[0], 2);
    // The countdown only goes from 2 to 1 here, so the colours wait for the third step.
    c.step(1, 16);
    EXPECT_EQ(c.words[1], 0x810000CCu);
    EXPECT_EQ(c.countdowns[0], 1);
    c.step(1, 16);
    EXPECT_EQ(c.words[1], 0x8100BB00u);
    EXPECT_EQ(c.words[2], 0x820000CCu);
    EXPECT_EQ(c.words[3], 0x83AA0000u);
    EXPECT_EQ(c.words[0], 0x80000001u);
    EXPECT_EQ(c.words[4], 0x84000002u);
}

TEST_F(HelpersTest, CyclesThatDoNotRunLeaveEverythingAlone) {
    struct Case {
        const char* name;
        i16 start, period, countdown, length;
    };
    const Case cases[] = {
        {"length 1", 1, 1, 1, 1},
        {"period 0", 1, 0, 1, 3},
        {"start 0", 0, 1, 1, 3},
        {"start negative", -2, 1, 1, 3},
        {"run past the words", 15, 1, 1, 3},
        {"run far past the words", 1, 1, 1, 30000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CycleArrays c = {};
        c.set(0, k.start, k.period, k.countdown, k.length);
        for (int i = 0; i < 32; i++) c.words[i] = 0x80000000u | static_cast<u32>(i);
        // The copy takes in the countdowns, so the comparison also proves that a cycle which
        // cannot run does not count down. "run past the words" starts at 15 and would need word 17
        // of 16.
        CycleArrays before = c;
        c.step(1, 16);
        EXPECT_EQ(std::memcmp(&c, &before, sizeof c), 0);
    }
}

TEST_F(HelpersTest, CountdownFromZeroWrapsAndWaits) {
    CycleArrays c = {};
    c.set(0, 1, 1, 0, 2);
    c.words[0] = 1;
    c.words[1] = 2;
    c.step(1, 16);
    // Zero is not treated as due: the count goes below it and wraps, and the colours stay.
    EXPECT_EQ(static_cast<u16>(c.countdowns[0]), 65535);
    EXPECT_EQ(c.words[0], 1u);
}

TEST_F(HelpersTest, TheGamesTwoSets) {
    // Set A: 6 cycles over 16 words; set B: 4 cycles over 32 words.
    CycleArrays a = {}, b = {};
    for (CycleArrays* c : {&a, &b}) {
        // Cycle 0 covers words[29] to words[31], which only the 32-word set can hold. Cycle 5 is
        // the sixth, which only the six-cycle set reaches. The cycles between are all zero and do
        // not run.
        c->set(0, 30, 1, 1, 3);
        c->set(5, 1, 1, 1, 2);
        for (int i = 0; i < 32; i++) c->words[i] = static_cast<u32>(i);
    }
    auto bind = [](ColourCycleSet& set, CycleArrays& c) {
        // This order differs from that of palette_cycle_step, and again every member is a byte
        // pointer.
        set = {reinterpret_cast<u8*>(c.starts), reinterpret_cast<u8*>(c.periods), reinterpret_cast<u8*>(c.countdowns),
               reinterpret_cast<u8*>(c.lengths), reinterpret_cast<u8*>(c.words)};
    };
    bind(cycle_set_a, a);
    bind(cycle_set_b, b);
    palette_cycle_set_a();
    palette_cycle_set_b();
    EXPECT_EQ(a.words[29], 29u); // beyond set A's 16 words
    EXPECT_EQ(a.words[0], 1u);   // its sixth cycle
    EXPECT_EQ(b.words[29], 31u);
    EXPECT_EQ(b.words[0], 0u); // set B has four cycles
}

// ---- Byte order ------------------------------------------------------------------------------

TEST_F(HelpersTest, SwapsLongsAndWords) {
    u8 bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Counts of zero or below change nothing.
    byteorder_swap_longs(bytes, 0);
    byteorder_swap_longs(bytes, -1);
    byteorder_swap_words(bytes, -1);
    EXPECT_EQ(load_be32(bytes), 0x01020304u);
    byteorder_swap_longs(bytes, 2);
    EXPECT_EQ(load_u32(bytes), 0x01020304u);
    EXPECT_EQ(load_u32(bytes + 4), 0x05060708u);
    // The first long now lies in memory as 4, 3, 2, 1. Swapping one word gives 3, 4 and leaves the
    // 2 behind it.
    byteorder_swap_words(bytes, 1);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[1], 4);
    EXPECT_EQ(bytes[2], 2);
}

TEST_F(HelpersTest, RoomRecordListsEndAtTheMarkOrAfterEight) {
    u8 resources[4 * 105] = {};
    global_places.resource_table = resources;
    u8* banks = static_cast<u8*>(mem_alloc(40));
    u8* spawns = static_cast<u8*>(mem_alloc(4 * 513));
    // The table holds game addresses in host order; entry 71 leads to the list that a mark can
    // end, entry 65 to the one of fixed length.
    store_u32(resources + 4 * 71, to_game_addr(banks));
    store_u32(resources + 4 * 65, to_game_addr(spawns));
    // One long more than the 512 that get swapped, to catch an overrun.
    for (u32 i = 0; i < 513; i++) store_be32(spawns + 4 * i, i + 1);

    // The mark reads the same in either byte order. The 4 behind it must stay big-endian.
    const u32 marked[] = {1, 2, 0xFFFFFFFF, 4};
    for (int i = 0; i < 4; i++) store_be32(banks + 4 * i, marked[i]);
    byteorder_fix_room_record();
    for (int i = 0; i < 3; i++) EXPECT_EQ(load_u32(banks + 4 * i), marked[i]);
    EXPECT_EQ(load_be32(banks + 12), 4u);
    for (u32 i = 0; i < 512; i++) ASSERT_EQ(load_u32(spawns + 4 * i), i + 1);
    EXPECT_EQ(load_be32(spawns + 4 * 512), 513u);

    // Without a mark the list stops after eight, so the ninth value, 18, stays big-endian.
    for (u32 i = 0; i < 10; i++) store_be32(banks + 4 * i, i + 10);
    byteorder_fix_room_record();
    for (u32 i = 0; i < 8; i++) EXPECT_EQ(load_u32(banks + 4 * i), i + 10);
    EXPECT_EQ(load_be32(banks + 32), 18u);
}

// A big-endian block: the data offset at 8, the script count at 12, the script table from 16. The
// filler differs from byte to byte, so swaps show.
std::vector<u8> macro_block(u32 data_offset, u32 scripts) {
    std::vector<u8> block(2048);
    for (size_t i = 0; i < block.size(); i++) block[i] = static_cast<u8>(i * 5 + 1);
    store_be32(block.data(), 0x11111111);
    store_be32(block.data() + 4, 0x22222222);
    store_be32(block.data() + 8, data_offset);
    store_be32(block.data() + 12, scripts);
    return block;
}

TEST_F(HelpersTest, MacroBlockTurnsTableAndDataAround) {
    for (u32 offset : {100u, 101u}) {
        SCOPED_TRACE(offset);
        std::vector<u8> block = macro_block(offset, 3), original = block;
        byteorder_fix_macro_block(block.data());
        EXPECT_EQ(load_u32(block.data() + 8), offset);
        EXPECT_EQ(load_u32(block.data() + 12), 3u);
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(load_u32(block.data() + 16 + 4 * i), load_be32(original.data() + 16 + 4 * i));
        }
        // Three table entries end at 16 + 4 * 3 = 28; the gap from there to the data is not
        // touched.
        EXPECT_EQ(std::memcmp(block.data() + 28, original.data() + 28, offset - 28), 0);
        for (u32 at = offset; at + 1 < 2048; at += 2)
            ASSERT_EQ(load_u16(block.data() + at), load_be16(original.data() + at)) << at;
        // From 101 the last whole pair is 2045 and 2046, which leaves byte 2047 single and
        // unswapped.
        if (offset % 2) {
            EXPECT_EQ(block[2047], original[2047]);
        }
    }
    EXPECT_EQ(log_text(), "");
}

TEST_F(HelpersTest, WrongMacroDataIsLoggedAndLeftAfterItsHeader) {
    // 51 scripts would need a table up to 16 + 4 * 51 = 220, beyond data that begins at 100. 2048
    // is the end of the block, with no room for data.
    for (auto [offset, scripts] : {std::pair{100u, 51u}, {2048u, 3u}}) {
        std::vector<u8> block = macro_block(offset, scripts), original = block;
        byteorder_fix_macro_block(block.data());
        EXPECT_EQ(load_u32(block.data() + 12), scripts);
        EXPECT_EQ(std::memcmp(block.data() + 16, original.data() + 16, 2048 - 16), 0);
    }
    EXPECT_EQ(log_text(), "macro data looks wrong: 51 scripts from 100\nmacro data looks wrong: 3 scripts from 2048\n");
}

// ---- Sound sectors, lists, strings ----------------------------------------------------------

TEST_F(HelpersTest, SectorMergeTakesOddUnitsFromTheEffect) {
    std::vector<u8> dst(adpcm_sector_bytes), src(adpcm_sector_bytes);
    for (u32 i = 0; i < adpcm_sector_bytes; i++) {
        // dst has only low nibbles and src only high ones, so a merged byte shows where each half
        // came from.
        dst[i] = static_cast<u8>(i & 0x0F);
        src[i] = static_cast<u8>((i * 3) & 0xF0);
    }
    std::vector<u8> before = dst;
    adpcm_sector_merge(dst.data(), src.data());
    for (u32 i = 0; i < adpcm_sector_bytes; i++) {
        u32 k = i % 128;
        // In each 128 bytes the first 16 are taken whole, odd ones from src: byte 7 becomes 0x10.
        // The rest combine nibbles: byte 17 is 0x01 | 0x30 = 0x31.
        u8 want = k >= 16 ? before[i] | src[i] : k % 2 ? src[i] : before[i];
        ASSERT_EQ(dst[i], want) << i;
    }
}

TEST_F(HelpersTest, SortedListOrder) {
    // A zero head is the empty list. A node keeps the game address of the next at 0 and its key at
    // 4.
    u8 list[4] = {};
    u8* nodes[4];
    const i32 keys[] = {5, 3, 5, 0};
    for (int i = 0; i < 4; i++) {
        nodes[i] = static_cast<u8*>(mem_alloc(8));
        store_u32(nodes[i], 0xDEAD); // whatever the node held before
        store_u32(nodes[i] + 4, static_cast<u32>(keys[i]));
        list_insert_sorted(list, nodes[i]);
    }
    // Ascending keys 0, 3, 5, 5; of the equal ones, the node inserted first comes out first.
    const int order[] = {3, 1, 0, 2};
    for (int i : order) ASSERT_EQ(list_pop_head(list), nodes[i]);
    EXPECT_EQ(list_pop_head(list), nullptr);
    // Popped nodes keep their next fields.
    for (int k = 0; k < 3; k++) EXPECT_EQ(load_u32(nodes[order[k]]), to_game_addr(nodes[order[k + 1]]));
    EXPECT_EQ(load_u32(nodes[2]), 0u);
}

TEST_F(HelpersTest, BoundedStringCopies) {
    for (auto copy : {string_copy_bounded, string_copy_bounded_2}) {
        char dst[12];
        std::memset(dst, 'x', sizeof dst);
        // The limit leaves out the terminator but the result counts it: 3 + 1 = 4, so dst needs
        // one byte more than the limit.
        EXPECT_EQ(copy("abcdef", dst, 3), 4);
        EXPECT_EQ(std::string(dst, 5), std::string("abc\0x", 5));
        EXPECT_EQ(copy("ab", dst, 10), 3);
        EXPECT_STREQ(dst, "ab");
        // Refills dst so that the last check proves the refused calls wrote nothing.
        std::memset(dst, 'x', sizeof dst);
        EXPECT_EQ(copy(nullptr, dst, 5), 0);
        EXPECT_EQ(copy("ab", nullptr, 5), 0);
        EXPECT_EQ(copy("ab", dst, 0), 0);
        EXPECT_EQ(copy("ab", dst, -1), 0);
        EXPECT_EQ(dst[0], 'x');
    }
}

} // namespace
