/*
 * Checks the block of memory the game lives in and the heap inside it. The heap tests allocate and
 * free, then read the block headers directly to see how space was split and merged, so they depend
 * on the header's layout as well as on the functions. The remaining tests cover the conversion
 * between pointers and game addresses, and where the block goes when its preferred place is taken.
 * game_memory_create has to run before anything is allocated.
 */
#include "runtime/system/game_memory.h"

#include "platform/platform.h"
#include "runtime/system/log.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

namespace {

// Payload of the single free block a fresh heap consists of, without its 16-byte header. It is a
// multiple of 16, so asking for exactly this much isn't rounded up.
constexpr u32 whole_heap = 16711664;

struct HeapTest : testing::Test {
    void SetUp() override {
        // The log is opened first because a failed mem_alloc writes to it, and a test reads that
        // line back.
        log_open();
        game_memory_create();
    }
    // The header takes the 16 bytes in front of the payload: the size at its start, the used mark
    // 4 bytes on, 0 when free.
    static u32 size_of(void* payload) { return load_u32(static_cast<u8*>(payload) - 16); }
    static u32 used(void* payload) { return load_u32(static_cast<u8*>(payload) - 12); }
};

TEST_F(HeapTest, BlockSitsAtItsPreferredAddressWithOneFreeBlock) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(game_memory_base), game_memory_preferred_base);
    u8* first = game_memory_base + game_memory_heap_offset;
    EXPECT_EQ(load_u32(first), whole_heap);
    EXPECT_EQ(load_u32(first + 4), 0u);
}

TEST_F(HeapTest, SizesRoundUpToSixteenAndPayloadsAreAlignedAndZeroed) {
    struct Case {
        u32 asked, taken;
    };
    // 1000 becomes 63 * 16 = 1008. A request for 0 bytes still gives a block, with a header and no
    // payload.
    for (Case c : {Case{0, 0}, Case{1, 16}, Case{16, 16}, Case{17, 32}, Case{1000, 1008}}) {
        u8* p = static_cast<u8*>(mem_alloc(c.asked));
        ASSERT_NE(p, nullptr) << c.asked;
        EXPECT_EQ(size_of(p), c.taken) << c.asked;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        // Runs to the rounded size: the bytes beyond what was asked for are zeroed too.
        for (u32 i = 0; i < c.taken; i++) ASSERT_EQ(p[i], 0) << c.asked;
        std::memset(p, 0xAA, c.taken);
    }
    // A block freed and taken again comes back zeroed.
    void* a = mem_alloc(64);
    // Leaves a pattern behind, so that the zeros found later must come from the second mem_alloc.
    std::memset(a, 0x55, 64);
    mem_free(a);
    u8* b = static_cast<u8*>(mem_alloc(64));
    EXPECT_EQ(b, a);
    for (int i = 0; i < 64; i++) ASSERT_EQ(b[i], 0);
}

TEST_F(HeapTest, WholeHeapThenNothingLeft) {
    void* all = mem_alloc(whole_heap);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(size_of(all), whole_heap);
    EXPECT_EQ(mem_alloc(1), nullptr);
    // The message gives the rounded size, 16, not the 1 byte asked for.
    EXPECT_NE(read_file("tivor_port.log").find("mem_alloc: out of memory (16 bytes)\n"), std::string::npos);
    EXPECT_EQ(mem_alloc(whole_heap + 1), nullptr);
}

TEST_F(HeapTest, SplitsOnlyWhenSixtyFourBytesWouldRemain) {
    // Carve an 80-byte free block between two used ones.
    void* hole = mem_alloc(80);
    // Keeps the hole from merging with the large free rest when it is freed.
    void* after = mem_alloc(16);
    ASSERT_NE(after, nullptr);
    mem_free(hole);
    EXPECT_EQ(size_of(hole), 80u);

    void* small = mem_alloc(16); // 16 + 64 <= 80: split
    EXPECT_EQ(small, hole);
    EXPECT_EQ(size_of(small), 16u);
    u8* rest = static_cast<u8*>(small) + 16;
    // The new header takes 16 bytes of the 80 as well: 80 - 16 - 16 = 48.
    EXPECT_EQ(load_u32(rest), 48u);
    EXPECT_EQ(load_u32(rest + 4), 0u);

    mem_free(small); // merges with the 48-byte rest again
    EXPECT_EQ(size_of(hole), 80u);
    // 32 + 64 = 96 is more than 80, so the caller gets all 80 bytes.
    void* whole = mem_alloc(32); // 32 + 64 > 80: taken whole
    EXPECT_EQ(whole, hole);
    EXPECT_EQ(size_of(whole), 80u);
}

TEST_F(HeapTest, FreeMergesForwardOnly) {
    void* first = mem_alloc(32);
    void* second = mem_alloc(32);
    void* guard = mem_alloc(32);
    mem_free(first);
    mem_free(second);
    // When first was freed, second was still in use; freeing second later doesn't look back.
    EXPECT_EQ(size_of(first), 32u) << "the earlier free block stays its own";
    EXPECT_EQ(used(first), 0u);
    EXPECT_EQ(size_of(second), 32u);
    // Three free blocks: their payloads, headers not counted.
    EXPECT_EQ(mem_free_bytes(), whole_heap - 3 * 48 + 32 + 32);
    mem_free(guard); // absorbs the big free rest behind it
    EXPECT_EQ(size_of(guard), whole_heap - 2 * 48);
    EXPECT_EQ(mem_free_bytes(), whole_heap - 2 * 48 + 32 + 32);
}

TEST_F(HeapTest, FreeIgnoresNullAndForeignPointers) {
    int local;
    mem_free(nullptr);
    mem_free(&local);
    // One past the end of the block, the first address that no longer belongs to it.
    mem_free(game_memory_base + game_memory_size);
    mem_free(game_memory_base + 100); // below the heap
    u8* first = game_memory_base + game_memory_heap_offset;
    EXPECT_EQ(load_u32(first), whole_heap);
    EXPECT_EQ(load_u32(first + 4), 0u);
}

TEST(GameMemory, AddressHelpersRoundTrip) {
    game_memory_create();
    u8* p = game_memory_base + 0x123456;
    // A game address is the offset in the block plus 0x20000000.
    EXPECT_EQ(to_game_addr(p), 0x20123456u);
    EXPECT_EQ(from_game_addr<u8>(0x20123456u), p);
    EXPECT_TRUE(game_memory_contains(game_memory_base, game_memory_size));
    EXPECT_FALSE(game_memory_contains(game_memory_base + 1, game_memory_size));
    EXPECT_FALSE(game_memory_contains(game_memory_base - 1, 1));
    // The whole range must fit: the last 4 bytes do, while a fifth would cross the end.
    EXPECT_TRUE(game_memory_contains(game_memory_base + game_memory_size - 4, 4));
    EXPECT_FALSE(game_memory_contains(game_memory_base + game_memory_size - 4, 5));
}

TEST(GameMemory, FallsBackToAnotherAlignedBlockBelowFourGigabytes) {
    // Something else holds the preferred address.
    void* taken = platform_map_fixed(game_memory_preferred_base, game_memory_size);
    ASSERT_NE(taken, nullptr);
    game_memory_create();
    uintptr_t base = reinterpret_cast<uintptr_t>(game_memory_base);
    EXPECT_NE(base, game_memory_preferred_base);
    // The substitute is aligned to its own size and ends below 4 GB, so its addresses fit in 32
    // bits.
    EXPECT_EQ(base % game_memory_size, 0u);
    EXPECT_LT(base + game_memory_size, uintptr_t{1} << 32);
    EXPECT_NE(mem_alloc(16), nullptr);
}

} // namespace
