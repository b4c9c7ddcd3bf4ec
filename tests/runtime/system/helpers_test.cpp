// The text drawer and its width rule, the colour cycler, the byte-order fixers, the sound
// sector merge, the sorted list and the bounded string copies.
#include "runtime/video/draw.h"
#include "runtime/video/font.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/helpers.h"
#include "runtime/system/log.h"
#include "tests/test_support.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr u8 background = 0xEE;
constexpr u32 guard = 2048;

class HelpersTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!game_memory_base) game_memory_create();
    }
    void SetUp() override {
        log_close();
        log_open();
    }
    std::string log_text() { return read_file("tivor_port.log"); }
};

// ---- Text ---------------------------------------------------------------------------------

// A font of three rows: 'A' is 3 wide, 'B' 2 wide, '~' 7 wide, space 0 wide; the glyph data
// of 'C' never ends a row (skips of 0). Its width table lies at the very end of game
// memory, so a look-up past the font's 96 characters would fault.
class FontTest : public HelpersTest {
protected:
    void SetUp() override {
        HelpersTest::SetUp();
        region = static_cast<u8*>(mem_alloc(plane_picture_bytes + 2 * guard));
        picture = region + guard;
        std::memset(region, background, plane_picture_bytes + 2 * guard);
        expected.assign(region, region + plane_picture_bytes + 2 * guard);

        u8* widths = game_memory_base + game_memory_size - 2 * font_character_count;
        u8* offsets = static_cast<u8*>(mem_alloc(2 * font_character_count));
        glyphs = static_cast<u8*>(mem_alloc(0x1000));
        std::memset(widths, 0, 2 * font_character_count);
        const std::vector<u8> a = {0x00, 0x81, 0x00, 0x00, 0x00, 0x00, 0x82, 0x00};
        const std::vector<u8> b = {0x00, 0x00, 0x01, 0x02, 0x81, 0x7F};
        add_glyph(widths, offsets, 'A', 3, a);
        add_glyph(widths, offsets, 'B', 2, b);
        add_glyph(widths, offsets, '~', 7, std::vector<u8>(21, 0x00));
        add_glyph(widths, offsets, 'C', 5, std::vector<u8>(0x400, 0x80));

        store_u32(descriptor + font_rows_field, 3);
        store_u32(descriptor + font_stride_field, plane_line_bytes);
        store_u32(descriptor + font_offsets_field, to_game_addr(offsets));
        store_u32(descriptor + font_widths_field, to_game_addr(widths));
        store_u32(descriptor + font_glyphs_field, to_game_addr(glyphs));
        global_places.font_descriptor = descriptor;
        global_places.draw_target = target;
        store_u32(target, to_game_addr(picture));
    }

    void add_glyph(u8* widths, u8* offsets, char c, u16 width, const std::vector<u8>& data) {
        store_be16(widths + 2 * (c - font_first_character), width);
        store_be16(offsets + 2 * (c - font_first_character), glyph_end);
        std::memcpy(glyphs + glyph_end, data.data(), data.size());
        glyph_end = static_cast<u16>(glyph_end + data.size());
    }

    void expect_pixel(long line, long column, u8 value) {
        if (line >= 0 && line < plane_lines && column >= 0 && column < plane_line_bytes)
            expected[guard + line * plane_line_bytes + column] = value;
    }
    // 'A' at (x, y): X.X / XXX / ..X
    void expect_a(long x, long y, u8 colour) {
        for (auto [dx, dy] : {std::pair{0, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 2}})
            expect_pixel(y + dy, x + dx, colour);
    }
    // 'B' at (x, y): XX / XX / .X
    void expect_b(long x, long y, u8 colour) {
        for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}, {1, 2}}) expect_pixel(y + dy, x + dx, colour);
    }
    void check() { EXPECT_EQ(std::memcmp(expected.data(), region, expected.size()), 0); }

    u8* region;
    u8* picture;
    u8* glyphs;
    u16 glyph_end = 0;
    std::vector<u8> expected;
    u8 descriptor[20] = {};
    u8 target[4] = {};
};

TEST_F(FontTest, WidthCountsEveryCharacterPlusOne) {
    EXPECT_EQ(font_text_width("~~"), 16);
    EXPECT_EQ(font_text_width(" "), 1);
    EXPECT_EQ(font_text_width("A B"), 4 + 1 + 3);
    EXPECT_EQ(font_text_width(""), 0);
    // Characters the font does not cover count as width 0 and read none of its tables.
    EXPECT_EQ(font_text_width("\x01\x7F\x80\xFF"), 4);
}

TEST_F(FontTest, DrawsGlyphsSkippingWidthZero) {
    font_draw_text(10, 20, "AB A", 5);
    expect_a(10, 20, 5);
    expect_b(14, 20, 5);
    expect_a(17, 20, 5); // the space neither draws nor moves
    check();
}

TEST_F(FontTest, WrappersPickTheirColours) {
    struct Wrapper {
        std::function<void(i32, i32, const char*)> draw;
        u8 colour;
    };
    const Wrapper wrappers[] = {
        {[](i32 x, i32 y, const char* t) { font_draw_text_colour7(x, y, t); }, 7},
        {[](i32 x, i32 y, const char* t) { font_draw_text_colour12(x, y, t); }, 12},
        {[](i32 x, i32 y, const char* t) { font_draw_text_colour(x, y, t, 3); }, 3},
    };
    int y = 0;
    for (const Wrapper& w : wrappers) {
        w.draw(0, y, "A");
        expect_a(0, y, w.colour);
        y += 10;
    }
    check();
}

TEST_F(FontTest, CharactersOutsideTheFontDrawNothing) {
    font_draw_text(0, 0, "\x01\x7F\x80\xC8\xFF", 5);
    font_draw_text(0, 0, "A\xC8" "B", 5);
    expect_a(0, 0, 5);
    expect_b(4, 0, 5);
    check();
}

TEST_F(FontTest, TextIsClippedToThePicture) {
    font_draw_text(414, 50, "AB", 5);  // past the right edge
    font_draw_text(-2, 60, "A", 5);    // past the left edge
    font_draw_text(100, -1, "A", 5);   // above the first line
    font_draw_text(100, 238, "A", 5);  // below the last line
    expect_a(414, 50, 5);
    expect_a(-2, 60, 5);
    expect_a(100, -1, 5);
    expect_a(100, 238, 5);
    check();
}

TEST_F(FontTest, CorruptGlyphsStayBounded) {
    font_draw_text(0, 0, "C", 5); // every byte a skip of 0
    // A glyph whose data run into the end of game memory stops there: 'A' finds two bytes,
    // the (zero) width of character 127.
    store_u32(descriptor + font_glyphs_field, to_game_addr(game_memory_base + game_memory_size - 2));
    font_draw_text(0, 0, "A", 5);
    expect_pixel(0, 0, 5);
    expect_pixel(0, 1, 5);
    check();
}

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
    void step(int count, int word_count) {
        palette_cycle_step(reinterpret_cast<u8*>(lengths), reinterpret_cast<u8*>(countdowns),
                           reinterpret_cast<u8*>(periods), reinterpret_cast<u8*>(starts),
                           reinterpret_cast<u8*>(words), count, word_count);
    }
};

TEST_F(HelpersTest, CycleRotatesColoursAndKeepsOpcodes) {
    CycleArrays c = {};
    c.set(0, 2, 2, 1, 3);
    c.words[0] = 0x80000001;
    c.words[1] = 0x81AA0000;
    c.words[2] = 0x8200BB00;
    c.words[3] = 0x830000CC;
    c.words[4] = 0x84000002;
    c.step(1, 16);
    EXPECT_EQ(c.words[1], 0x810000CCu);
    EXPECT_EQ(c.words[2], 0x82AA0000u);
    EXPECT_EQ(c.words[3], 0x8300BB00u);
    EXPECT_EQ(c.countdowns[0], 2);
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
    EXPECT_EQ(static_cast<u16>(c.countdowns[0]), 65535);
    EXPECT_EQ(c.words[0], 1u);
}

TEST_F(HelpersTest, TheGamesTwoSets) {
    // Set A: 6 cycles over 16 words; set B: 4 cycles over 32 words.
    CycleArrays a = {}, b = {};
    for (CycleArrays* c : {&a, &b}) {
        c->set(0, 30, 1, 1, 3);
        c->set(5, 1, 1, 1, 2);
        for (int i = 0; i < 32; i++) c->words[i] = static_cast<u32>(i);
    }
    auto bind = [](ColourCycleSet& set, CycleArrays& c) {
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
    byteorder_swap_longs(bytes, 0);
    byteorder_swap_longs(bytes, -1);
    byteorder_swap_words(bytes, -1);
    EXPECT_EQ(load_be32(bytes), 0x01020304u);
    byteorder_swap_longs(bytes, 2);
    EXPECT_EQ(load_u32(bytes), 0x01020304u);
    EXPECT_EQ(load_u32(bytes + 4), 0x05060708u);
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
    store_u32(resources + 4 * 71, to_game_addr(banks));
    store_u32(resources + 4 * 65, to_game_addr(spawns));
    for (u32 i = 0; i < 513; i++) store_be32(spawns + 4 * i, i + 1);

    const u32 marked[] = {1, 2, 0xFFFFFFFF, 4};
    for (int i = 0; i < 4; i++) store_be32(banks + 4 * i, marked[i]);
    byteorder_fix_room_record();
    for (int i = 0; i < 3; i++) EXPECT_EQ(load_u32(banks + 4 * i), marked[i]);
    EXPECT_EQ(load_be32(banks + 12), 4u);
    for (u32 i = 0; i < 512; i++) ASSERT_EQ(load_u32(spawns + 4 * i), i + 1);
    EXPECT_EQ(load_be32(spawns + 4 * 512), 513u);

    for (u32 i = 0; i < 10; i++) store_be32(banks + 4 * i, i + 10);
    byteorder_fix_room_record();
    for (u32 i = 0; i < 8; i++) EXPECT_EQ(load_u32(banks + 4 * i), i + 10);
    EXPECT_EQ(load_be32(banks + 32), 18u);
}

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
        EXPECT_EQ(std::memcmp(block.data() + 28, original.data() + 28, offset - 28), 0);
        for (u32 at = offset; at + 1 < 2048; at += 2)
            ASSERT_EQ(load_u16(block.data() + at), load_be16(original.data() + at)) << at;
        if (offset % 2) {
            EXPECT_EQ(block[2047], original[2047]);
        }
    }
    EXPECT_EQ(log_text(), "");
}

TEST_F(HelpersTest, WrongMacroDataIsLoggedAndLeftAfterItsHeader) {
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
        dst[i] = static_cast<u8>(i & 0x0F);
        src[i] = static_cast<u8>((i * 3) & 0xF0);
    }
    std::vector<u8> before = dst;
    adpcm_sector_merge(dst.data(), src.data());
    for (u32 i = 0; i < adpcm_sector_bytes; i++) {
        u32 k = i % 128;
        u8 want = k >= 16 ? before[i] | src[i] : k % 2 ? src[i] : before[i];
        ASSERT_EQ(dst[i], want) << i;
    }
}

TEST_F(HelpersTest, SortedListOrder) {
    u8 list[4] = {};
    u8* nodes[4];
    const i32 keys[] = {5, 3, 5, 0};
    for (int i = 0; i < 4; i++) {
        nodes[i] = static_cast<u8*>(mem_alloc(8));
        store_u32(nodes[i], 0xDEAD); // whatever the node held before
        store_u32(nodes[i] + 4, static_cast<u32>(keys[i]));
        list_insert_sorted(list, nodes[i]);
    }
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
        EXPECT_EQ(copy("abcdef", dst, 3), 4);
        EXPECT_EQ(std::string(dst, 5), std::string("abc\0x", 5));
        EXPECT_EQ(copy("ab", dst, 10), 3);
        EXPECT_STREQ(dst, "ab");
        std::memset(dst, 'x', sizeof dst);
        EXPECT_EQ(copy(nullptr, dst, 5), 0);
        EXPECT_EQ(copy("ab", nullptr, 5), 0);
        EXPECT_EQ(copy("ab", dst, 0), 0);
        EXPECT_EQ(copy("ab", dst, -1), 0);
        EXPECT_EQ(dst[0], 'x');
    }
}

} // namespace
