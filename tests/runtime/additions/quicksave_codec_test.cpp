// The zero-run coding of quick-save blocks, the slot text and the build id.
#include "runtime/additions/quicksave.h"

#include "platform/platform.h"
#include "runtime/input/settings.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <random>
#include <sys/stat.h>
#include <utime.h>
#include <vector>

namespace {

// Codes a block into a memory stream. The stream's buffer and size are final only after fclose,
// and the buffer must be freed by hand. The checksum gathered while writing must equal the one
// taken over the finished bytes, since the loader computes it that way.
std::vector<u8> encode_bytes(const u8* block, size_t block_size, QuicksaveHole hole = {}) {
    char* data = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&data, &size);
    QuicksaveChecksum sum = quicksave_checksum_start;
    EXPECT_TRUE(quicksave_write_block(file, block, block_size, &sum, hole));
    fclose(file);
    std::vector<u8> bytes(data, data + size);
    free(data);
    EXPECT_EQ(quicksave_checksum_end(sum), quicksave_checksum(bytes.data(), bytes.size()));
    return bytes;
}

std::vector<u8> encode(const std::vector<u8>& block) { return encode_bytes(block.data(), block.size()); }

// Each record is 8 bytes of counts, z zeros and then k literal bytes, followed by those bytes. {2,
// 3, 5, 0, 7} thus takes 11 bytes and stands for the five bytes 0 0 5 0 7.
std::vector<u8> records(std::initializer_list<std::vector<u32>> list) {
    // {z, k, literal bytes...}
    std::vector<u8> out;
    for (const std::vector<u32>& r : list) {
        u8 counts[8];
        store_u32(counts, r[0]);
        store_u32(counts + 4, r[1]);
        out.insert(out.end(), counts, counts + 8);
        for (size_t i = 2; i < r.size(); i++) out.push_back(static_cast<u8>(r[i]));
    }
    return out;
}

TEST(QuicksaveCodec, WritesTheRecordsOfEachShapeOfBlock) {
    struct Case {
        const char* name;
        std::vector<u8> block;
        std::vector<u8> coded;
    };
    // A single zero between other bytes stays in the literal run, since a new record would cost 8
    // bytes. Two zeros in a row, or a zero as the last byte, end the run. An empty block gives no
    // record at all.
    const Case cases[] = {
        {"Example", {0, 0, 5, 0, 7, 0, 0}, records({{2, 3, 5, 0, 7}, {2, 0}})},
        {"AllZero", std::vector<u8>(1000, 0), records({{1000, 0}})},
        {"NoZero", {1, 2, 3}, records({{0, 3, 1, 2, 3}})},
        {"ZeroAtTheEnd", {4, 0}, records({{0, 1, 4}, {1, 0}})},
        {"TwoZerosSplit", {4, 0, 0, 9}, records({{0, 1, 4}, {2, 1, 9}})},
        {"LoneZerosStayInside", {4, 0, 9, 0, 8}, records({{0, 5, 4, 0, 9, 0, 8}})},
        {"Empty", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encode(c.block), c.coded) << c.name;
        // The buffer starts out as 0xEE, so a reader that skipped the zeros and did not write them
        // would be caught.
        std::vector<u8> out(c.block.size(), 0xEE);
        const u8* cursor = c.coded.data();
        ASSERT_EQ(quicksave_read_block(&cursor, c.coded.data() + c.coded.size(), out.data(), out.size()), 1)
            << c.name;
        EXPECT_EQ(out, c.block) << c.name;
        EXPECT_EQ(cursor, c.coded.data() + c.coded.size()) << c.name;
    }
}

// The writer's rule, a byte at a time.
std::vector<u8> encode_by_the_rule(const std::vector<u8>& block) {
    std::vector<u8> out;
    size_t at = 0, n = block.size();
    while (at < n) {
        size_t z = 0;
        while (at + z < n && block[at + z] == 0) z++;
        // The run goes on over a zero only if the byte after it is not zero. For 4 0 it stops at
        // the zero, which is the last byte, and gives {0, 1, 4} and then {1, 0}.
        size_t start = at + z, end = start;
        while (end < n && (block[end] != 0 || (end + 1 < n && block[end + 1] != 0))) end++;
        u8 counts[8];
        store_u32(counts, static_cast<u32>(z));
        store_u32(counts + 4, static_cast<u32>(end - start));
        out.insert(out.end(), counts, counts + 8);
        out.insert(out.end(), block.begin() + static_cast<long>(start), block.begin() + static_cast<long>(end));
        // Each round takes at least one byte: either z is above 0 or the run starts with a byte
        // that is not zero. So the loop ends.
        at = end;
    }
    return out;
}

TEST(QuicksaveCodec, RandomBlocksFollowTheRuleAndRoundTrip) {
    // The fixed seed makes a failure repeatable by its round number. Each block has its own share
    // of zeros, from none to 99 percent, so both long literal runs and long zero runs come up.
    std::mt19937 random(7);
    for (int round = 0; round < 300; round++) {
        std::vector<u8> block(random() % 3000);
        int zero_chance = static_cast<int>(random() % 100);
        for (u8& b : block) b = static_cast<int>(random() % 100) < zero_chance ? 0 : static_cast<u8>(random());
        std::vector<u8> coded = encode(block);
        ASSERT_EQ(coded, encode_by_the_rule(block)) << round;
        std::vector<u8> out(block.size());
        const u8* cursor = coded.data();
        ASSERT_EQ(quicksave_read_block(&cursor, coded.data() + coded.size(), out.data(), out.size()), 1);
        ASSERT_EQ(out, block) << round;
    }
}

TEST(QuicksaveCodec, RefusesDamagedBlocks) {
    struct Case {
        const char* name;
        std::vector<u8> coded;
        size_t size;
    };
    std::vector<u8> good = records({{2, 3, 5, 0, 7}, {2, 0}});
    std::vector<u8> cut = good;
    cut.resize(good.size() - 9);
    std::vector<u8> huge = records({{0xFFFFFFFF, 0xFFFFFFFF}});
    // The refusals cover sums as well as missing bytes: 5 + 3 is one more than the 7 the block
    // holds, and a literal of 7 with only 2 bytes left would read past the data. A record with
    // both counts 0 is refused even though the next one would fill the block, since the writer
    // never makes one.
    const Case cases[] = {
        {"TruncatedRun", std::vector<u8>(good.begin(), good.begin() + 12), 7},
        {"MissingRecord", cut, 7},
        {"RunPastTheBlock", records({{5, 3, 1, 2, 3}}), 7},
        {"OverflowingCounts", huge, 7},
        {"ZeroRecord", records({{0, 0}, {7, 0}}), 7},
        {"LiteralPastTheData", records({{0, 7, 1, 2}}), 7},
    };
    for (const Case& c : cases) {
        std::vector<u8> out(c.size, 0xEE);
        const u8* cursor = c.coded.data();
        // With a null output the reader only checks. A failed read leaves the cursor where it was.
        EXPECT_EQ(quicksave_read_block(&cursor, c.coded.data() + c.coded.size(), nullptr, c.size), 0) << c.name;
        EXPECT_EQ(cursor, c.coded.data()) << c.name;
    }
    const u8* cursor = good.data();
    EXPECT_EQ(quicksave_read_block(&cursor, good.data() + good.size(), nullptr, 7), 1) << "checks without writing";
}

// The game stack's guard page: a part of the block that is never read or written.
TEST(QuicksaveCodec, AHoleIsWrittenAsZerosAndNeverTouched) {
    const size_t page = 4096;
    u8* pages = static_cast<u8*>(platform_reserve(3 * page));
    ASSERT_TRUE(platform_protect(pages, 3 * page, true));
    std::memset(pages, 7, 3 * page);
    // From here on any access to the middle page faults, so the test would crash if writer or
    // reader touched the hole. The page was filled with 7 before, and the coded block must still
    // show zeros there.
    ASSERT_TRUE(platform_protect(pages + page, page, false));
    const QuicksaveHole hole = {page, page};
    std::vector<u8> coded = encode_bytes(pages, 3 * page, hole);
    std::vector<u8> plain(3 * page, 7);
    std::fill(plain.begin() + page, plain.begin() + 2 * page, 0);
    EXPECT_EQ(coded, encode(plain));

    // Wipes the two pages around the hole, so the sevens found afterwards must come from the coded
    // bytes.
    std::memset(pages, 0xEE, page);
    std::memset(pages + 2 * page, 0xEE, page);
    const u8* cursor = coded.data();
    ASSERT_EQ(quicksave_read_block(&cursor, coded.data() + coded.size(), pages, 3 * page, hole), 1);
    EXPECT_EQ(std::vector<u8>(pages, pages + page), std::vector<u8>(page, 7));
    EXPECT_EQ(std::vector<u8>(pages + 2 * page, pages + 3 * page), std::vector<u8>(page, 7));
    platform_release(pages, 3 * page);

    // Literal bytes for a hole must be zeros: anything else cannot have come from the writer.
    std::vector<u8> small = {1, 2, 3, 4, 5, 6};
    std::vector<u8> out(6, 0xEE);
    // The second record's literal bytes 0 0 5 6 cross the hole at 2 and 3. Its zeros are accepted
    // but not written, so 0xEE stays there.
    std::vector<u8> over_zeros = records({{0, 2, 1, 2}, {0, 4, 0, 0, 5, 6}});
    cursor = over_zeros.data();
    ASSERT_EQ(quicksave_read_block(&cursor, over_zeros.data() + over_zeros.size(), out.data(), 6, {2, 2}), 1);
    EXPECT_EQ(out, (std::vector<u8>{1, 2, 0xEE, 0xEE, 5, 6}));
    std::vector<u8> over_bytes = records({{0, 6, 1, 2, 3, 4, 5, 6}});
    cursor = over_bytes.data();
    EXPECT_EQ(quicksave_read_block(&cursor, over_bytes.data() + over_bytes.size(), nullptr, 6, {2, 2}), 0);
    // The writer takes 3 and 4 for zeros because they lie in the hole, which splits the block into
    // two records.
    EXPECT_EQ(encode_bytes(small.data(), small.size(), {2, 2}), records({{0, 2, 1, 2}, {2, 2, 5, 6}}));
}

TEST(QuicksaveSlotText, ShowsTheSlotFileDateOrEmpty) {
    // The text shows the file's time in the local zone, so the zone is fixed for the expected
    // hour.
    setenv("TZ", "UTC", 1);
    tzset();
    settings.quick_save_slot = 4;
    EXPECT_STREQ(quicksave_slot_text(), "4, empty");
    struct stat info;
    EXPECT_EQ(stat("saves", &info), 0) << "the folder is created";
    // Opening the file works only because the call above has created the folder.
    FILE* f = fopen("saves/quick4.state", "wb");
    fclose(f);
    struct utimbuf times = {1700000000, 1700000000}; // 14 Nov 2023 22:13:20 UTC
    utime("saves/quick4.state", &times);
    EXPECT_STREQ(quicksave_slot_text(), "4, saved 14 Nov 22:13");
    settings.quick_save_slot = 9;
    EXPECT_STREQ(quicksave_slot_text(), "9, empty");
}

TEST(QuicksaveBuildId, IsFixedForTheProgramAndNotZero) {
    u32 id = quicksave_build_id();
    // Zero must stay free to mean no build: the header test writes 0 as the build and expects it
    // to be refused as another one.
    EXPECT_NE(id, 0u);
    EXPECT_EQ(id, quicksave_build_id());
}

} // namespace
