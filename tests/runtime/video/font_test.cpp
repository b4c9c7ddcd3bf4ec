// The text drawer and its width rule.
#include "runtime/system/game_memory.h"
#include "runtime/system/global_places.h"
#include "runtime/video/draw.h"
#include "runtime/video/font.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr u8 background = 0xEE;
constexpr u32 guard = 2048;

// A font of three rows: 'A' is 3 wide, 'B' 2 wide, '~' 7 wide, space 0 wide; the glyph data
// of 'C' never ends a row (skips of 0). Its width table lies at the very end of game
// memory, so a look-up past the font's 96 characters would fault.
class FontTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!game_memory_base) game_memory_create();
    }
    void SetUp() override {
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

} // namespace
