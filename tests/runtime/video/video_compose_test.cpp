/*
 * Composes whole 384 x 240 frames from hand-written tables in game memory and compares their
 * pixels with known colours. A test writes picture bytes, builds a field table that loads colours
 * and registers, names the tables of the two planes with video_set_plane_tables, calls compose()
 * and reads pixel(). Plane A's tables run before plane B's, and registers keep their values from
 * frame to frame, so a shared register set by plane B reaches plane A one frame later; tests that
 * depend on this compose twice. Cursor tests go through the cursor calls instead of tables.
 */
#include "runtime/video/dyuv.h"
#include "tests/display_fixture.h"

#include "runtime/system/game_thread.h"
#include "runtime/video/present.h"
#include "tests/test_support.h"

#include <cmath>
#include <string>
#include <sys/stat.h>

namespace {

// A distinct, never black colour for each colour-table entry.
u32 colour_of(int i) { return static_cast<u32>(i) << 16 | static_cast<u32>(255 - i) << 8 | 0x5A; }

struct Expect {
    int x, y;
    u32 colour;
};

class ComposeTest : public DisplayTest {
protected:
    // Pictures here start at their first line; the cases of dropped lines turn it back on.
    void SetUp() override {
        DisplayTest::SetUp();
        settings.fill_top_lines = 0;
    }

    // Plane p shows the picture from its field table alone: the colours, the given words,
    // then the line address; every line follows the one before it.
    void plane_from_field_table(int plane, std::vector<u32> words, const void* picture) {
        // Tables run from the first word to the last, so colours and registers are in place before
        // the line address that ends the list.
        std::vector<u32> all = load_all_colours(colour_of);
        all.insert(all.end(), words.begin(), words.end());
        all.push_back(line_word(picture));
        ids[plane] = field_table(all);
        // The other plane keeps whatever id it had, which is -1, no table, unless the test gave it
        // one.
        video_set_plane_tables(0, ids[0], ids[1]);
    }

    void expect_pixels(const std::vector<Expect>& expected) {
        for (const Expect& e : expected)
            EXPECT_EQ(pixel(e.x, e.y), e.colour) << "pixel (" << e.x << ", " << e.y << ")";
    }

    // Field table ids of planes A and B; -1 stands for a plane without a table.
    i32 ids[2] = {-1, -1};
};

// ---- Pixel codings -------------------------------------------------------------------------

struct CodingCase {
    const char* name;
    int plane;
    u32 coding; // the plane's nibble
    // The value 2 turns on run-length lines, 0 leaves them off.
    u32 display_parameter;
    // The start colour of a DYUV line as 0xYYUUVV, loaded again at the start of every line.
    u32 dyuv_start;
    // Bytes not listed stay zero, and several cases count on that: the 4-bit line on plane B
    // expects entry 128 after its single byte.
    std::vector<std::pair<int, std::vector<u8>>> bytes; // at offsets into the picture
    std::vector<Expect> expected;
};

std::vector<u8> repeated(int count, u8 value) { return std::vector<u8>(static_cast<size_t>(count), value); }
// The values wrap at 256, so byte 300 holds 44, which the first clut8 case checks.
std::vector<u8> counting(int count) {
    std::vector<u8> v;
    for (int i = 0; i < count; i++) v.push_back(static_cast<u8>(i));
    return v;
}

// In run-length lines a byte with the top bit set gives a 7-bit colour and is followed by a count,
// where 0 means up to the end of the line; a byte without that bit is one pixel. In the case of
// the long run, 200 pixels of colour 1 leave 184 for the run of 250, the other 66 are dropped, and
// the next line starts at the byte 0x89. In DYUV the bytes 0x21 0x30 hold steps for U, Y, V and Y:
// the first pixel is (145, 132, 128) and the second (145, 132, 137), V having moved by 9.
const CodingCase coding_cases[] = {
    {"clut8 on plane A, no bank offset", 0, 1, 0, 0, {{0, counting(384)}, {384, repeated(384, 200)}},
     {{0, 0, colour_of(0)}, {255, 0, colour_of(255)}, {300, 0, colour_of(44)}, {0, 1, colour_of(200)}}},
    {"clut8 on plane B, no bank offset", 1, 1, 0, 0, {{0, counting(384)}},
     {{5, 0, colour_of(5)}, {200, 0, colour_of(200)}}},
    {"7-bit on plane A", 0, 3, 0, 0, {{0, {0x85, 0x05, 0x7F, 0xFF}}},
     {{0, 0, colour_of(5)}, {1, 0, colour_of(5)}, {2, 0, colour_of(127)}, {3, 0, colour_of(127)}}},
    {"7-bit on plane B adds 128", 1, 4, 0, 0, {{0, {0x85, 0x05, 0x00}}, {384, {0x11}}},
     {{0, 0, colour_of(133)}, {1, 0, colour_of(133)}, {2, 0, colour_of(128)}, {0, 1, colour_of(145)}}},
    {"4-bit on plane A, high nibble first, 192 bytes a line", 0, 11, 0, 0,
     {{0, repeated(192, 0x3C)}, {192, repeated(192, 0x71)}},
     {{0, 0, colour_of(3)}, {1, 0, colour_of(12)}, {383, 0, colour_of(12)}, {0, 1, colour_of(7)}, {1, 1, colour_of(1)}}},
    {"4-bit on plane B adds 128", 1, 11, 0, 0, {{0, {0x3C}}},
     {{0, 0, colour_of(131)}, {1, 0, colour_of(140)}, {2, 0, colour_of(128)}}},
    {"DYUV all-zero deltas give the start colour", 0, 5, 0, 0x908080, {},
     {{0, 0, 0x909090}, {383, 0, 0x909090}, {0, 239, 0x909090}}},
    {"DYUV deltas accumulate and restart every line", 1, 5, 0, 0x908080, {{0, {0x21, 0x30}}, {382, {0xFF, 0xFF}}},
     {{0, 0, 0x919097}, {1, 0, 0x9D8A97}, {2, 0, 0x9D8A97}, {0, 1, 0x909090}}},
    {"run-length: 0x85 0x00 fills the line with colour 5", 0, 3, 2, 0,
     {{0, {0x85, 0x00, 0x07, 0x81, 0x03, 0x82, 0x00}}},
     {{0, 0, colour_of(5)}, {383, 0, colour_of(5)}, {0, 1, colour_of(7)}, {1, 1, colour_of(1)},
      {3, 1, colour_of(1)}, {4, 1, colour_of(2)}, {383, 1, colour_of(2)}, {0, 2, colour_of(0)}}},
    {"run-length: a run past the end of the line is cut there", 0, 3, 2, 0,
     {{0, {0x81, 200, 0x82, 250, 0x89, 0x00}}},
     {{199, 0, colour_of(1)}, {200, 0, colour_of(2)}, {383, 0, colour_of(2)}, {0, 1, colour_of(9)}, {383, 1, colour_of(9)}}},
    {"run-length with clut8 takes no offset on plane B", 1, 1, 2, 0, {{0, {0x85, 0x00}}}, {{10, 0, colour_of(5)}}},
    {"run-length with 7-bit adds 128 on plane B", 1, 3, 2, 0, {{0, {0x85, 0x00}}}, {{10, 0, colour_of(133)}}},
    {"run-length whatever the coding", 0, 11, 2, 0, {{0, {0x85, 0x00, 0x86, 0x00}}},
     {{10, 0, colour_of(5)}, {10, 1, colour_of(6)}}},
    {"run-length with coding 7, transparent without it", 0, 7, 2, 0, {{0, {0x85, 0x00, 0x86, 0x00}}},
     {{10, 0, colour_of(5)}, {10, 1, colour_of(6)}}},
    {"run-length with coding 8 adds 128 on plane B", 1, 8, 2, 0, {{0, {0x85, 0x00}}}, {{10, 0, colour_of(133)}}},
    {"DYUV is never run-length", 0, 5, 2, 0x908080, {{0, {0x85, 0x00}}, {384, {0x01}}},
     {{0, 0, 0xABD600}, {383, 0, 0xABD600}, {0, 1, 0x919191}}},
    {"unknown coding is transparent", 0, 2, 0, 0, {{0, repeated(384, 9)}}, {{0, 0, 0}, {383, 239, 0}}},
    {"coding 0 turns the plane off", 1, 0, 0, 0, {{0, repeated(384, 9)}}, {{0, 0, 0}, {100, 100, 0}}},
};

// GoogleTest finds this function by the argument's type and prints the name in place of the raw
// bytes of the struct.
void PrintTo(const CodingCase& c, std::ostream* os) { *os << c.name; }

class CodingTest : public ComposeTest, public testing::WithParamInterface<CodingCase> {};

TEST_P(CodingTest, DecodesTheLines) {
    const CodingCase& c = GetParam();
    u8* picture = this->picture(384 * 241);
    for (const auto& [offset, bytes] : c.bytes) std::copy(bytes.begin(), bytes.end(), picture + offset);
    // Plane A's coding is in the lowest nibble of the coding word and plane B's eight bits higher.
    // The other plane's nibble stays 0, which turns it off.
    u32 shift = c.plane * 8;
    // In order: the coding, the transparency control with 8 (no pixel transparent) for both
    // planes, the display parameter, and the DYUV start colour of the plane under test, 0xCA for A
    // and 0xCB for B.
    plane_from_field_table(c.plane,
                           {0xC0000000 | c.coding << shift, 0xC1000008 | 0x808, 0x78000000 | c.display_parameter,
                            (c.plane ? 0xCB000000 : 0xCA000000) | c.dyuv_start},
                           picture);
    settings.fill_top_lines = 0;
    compose();
    expect_pixels(c.expected);
}

// The names contain spaces and punctuation, which GoogleTest does not accept in test names, so the
// index is used. Adding a case in the middle therefore renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Codings, CodingTest, testing::ValuesIn(coding_cases),
                         [](const testing::TestParamInfo<CodingCase>& info) { return "case_" + std::to_string(info.index); });

TEST(DyuvToRgb, IntegerArithmeticTruncatedTowardZeroAndClamped) {
    // The second and third rows show that raising V by 9 adds 12 to red, so one step is worth more
    // than 1. In the last row V is one step below the middle, and red drops from 200 to 199: the
    // part below one is cut toward zero, where rounding down would give 198.
    const struct {
        int y, u, v;
        u32 rgb;
    } cases[] = {
        {0x90, 0x80, 0x80, 0x909090}, {145, 132, 128, 0x919097}, {145, 132, 137, 0x9D8A97},
        {255, 255, 255, 0xFF7CFF},    {0, 128, 128, 0x000000},   {100, 0, 255, 0xFF3700},
        {100, 255, 0, 0x0092FF},      {200, 128, 127, 0xC7C8C8},
    };
    for (const auto& c : cases) EXPECT_EQ(video_dyuv_to_rgb(c.y, c.u, c.v), c.rgb) << c.y << " " << c.u << " " << c.v;
}

// ---- Transparency and mixing -----------------------------------------------------------------

struct TransparencyCase {
    const char* name;
    bool plane_b_in_front;
    u32 control;    // the whole transparency control word
    u32 mask;       // the front plane's mask colour
    bool shows_front[4]; // for the pixels of entries 5 (the key), 7 (key but low bits), 6, 8
};

// Entry 7 differs from the key only in the two low bits of each channel, entry 8 in bit 2 of
// red, entry 6 in every channel.
u32 key_colour() { return colour_of(5); }
// With the key at 0x05FA5A, entry 7 is 0x06F959 and entry 8 is 0x01FA5A. The first differs in bits
// that the comparison ignores, the second in a bit that it uses unless the mask covers it.
u32 keyed_colour(int i) {
    switch (i) {
    case 6: return 0x406080;
    case 7: return colour_of(5) ^ 0x030303;
    case 8: return colour_of(5) ^ 0x040000;
    default: return colour_of(i);
    }
}

// In the control word plane A's condition is the lowest nibble and plane B's is bits 8 to 11; the
// top bit of the 24 selects overlay in place of mixing. Adding 8 inverts a condition: 0 is every
// pixel and 8 none, 1 is the key and 9 all but the key, 2 is never and 10 always. With mask
// 0x040000 the one bit that sets entry 8 apart from the key is ignored, so entry 8 turns
// transparent as well.
const TransparencyCase transparency_cases[] = {
    {"t=0: every pixel transparent", false, 0x800800, 0, {false, false, false, false}},
    {"t=8: no pixel transparent", false, 0x800808, 0, {true, true, true, true}},
    {"t=1: the key is transparent, low bits ignored", false, 0x800801, 0, {false, false, true, true}},
    {"t=5 is the key too", false, 0x800805, 0, {false, false, true, true}},
    {"t=6 is the key too", false, 0x800806, 0, {false, false, true, true}},
    {"t=9: all but the key", false, 0x800809, 0, {true, true, false, false}},
    {"t=1 with a mask ignores its bits", false, 0x800801, 0x040000, {false, false, true, false}},
    {"t=2 never", false, 0x800802, 0, {true, true, true, true}},
    {"t=7 never", false, 0x800807, 0, {true, true, true, true}},
    {"t=10: always", false, 0x80080A, 0, {false, false, false, false}},
    {"plane B's nibble and key", true, 0x800108, 0, {false, false, true, true}},
    {"plane B's nibble, inverted", true, 0x800908, 0, {true, true, false, false}},
};

void PrintTo(const TransparencyCase& c, std::ostream* os) { *os << c.name; }

class TransparencyTest : public ComposeTest, public testing::WithParamInterface<TransparencyCase> {};

TEST_P(TransparencyTest, OverlayShowsTheBackWhereTheFrontIsTransparent) {
    const TransparencyCase& c = GetParam();
    int front = c.plane_b_in_front ? 1 : 0, back = 1 - front;
    u8* front_picture = picture(384 * 240);
    u8* back_picture = picture(384 * 240);
    const u8 entries[4] = {5, 7, 6, 8};
    // The order 5, 7, 6, 8 matches the columns of shows_front.
    for (int i = 0; i < 4; i++) front_picture[i] = entries[i];
    std::memset(back_picture, 20, 384 * 240);

    std::vector<u32> words = load_all_colours(keyed_colour);
    // Plane B's codes carry 128, so its entries sit in banks 2 and 3: give them the same colours.
    for (int bank = 2; bank < 4; bank++) {
        // The 0xC3 word selects a bank, and the 64 colour loads after it fill that bank. Bank 2
        // repeats the colours of bank 0 and bank 3 those of bank 1, so a picture byte shows the
        // same colour on either plane.
        words.push_back(0xC3000000u | static_cast<u32>(bank));
        for (int i = 0; i < 64; i++) words.push_back(colour_load(i, keyed_colour((bank - 2) * 64 + i)));
    }
    std::vector<u32> front_words = words, back_words = words;
    u32 key = key_colour();
    // Both planes use 7-bit codes. The front plane's table also carries the shared words: the
    // control, the order of the planes (0xC2), and its own key and mask, which are 0xC4 and 0xC7
    // for plane A, 0xC6 and 0xC9 for plane B.
    front_words.insert(front_words.end(), {0xC0000303, 0xC1000000 | c.control, c.plane_b_in_front ? 0xC2000001u : 0xC2000000u,
                                           (front ? 0xC6000000 : 0xC4000000) | key,
                                           (front ? 0xC9000000 : 0xC7000000) | c.mask, line_word(front_picture)});
    back_words.push_back(line_word(back_picture));
    ids[front] = field_table(front_words);
    ids[back] = field_table(back_words);
    video_set_plane_tables(0, ids[0], ids[1]);
    compose(); // plane A's lines of the first frame ran before plane B's table set the codings
    compose();
    for (int i = 0; i < 4; i++) {
        u32 front_colour = keyed_colour(entries[i]);
        // Entry 20 has no special colour in keyed_colour, so a transparent front shows
        // colour_of(20) whichever plane is at the back.
        EXPECT_EQ(pixel(i, 0), c.shows_front[i] ? front_colour : colour_of(20)) << "entry " << int{entries[i]};
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, TransparencyTest, testing::ValuesIn(transparency_cases),
                         [](const testing::TestParamInfo<TransparencyCase>& info) {
                             return "case_" + std::to_string(info.index);
                         });

struct WeightCase {
    const char* name;
    u32 control;
    // Plane A is the front and plane B the back throughout these cases.
    u32 front_colour, back_colour;
    // Weights run from 0, black, to 63, the full colour.
    int front_weight, back_weight;
    u32 expected;
};

// A channel is multiplied by its weight and divided by 63, dropping the fraction: 0x80 at weight
// 32 is 128 x 32 / 63 = 65, or 0x41. Mixing adds the scaled planes, so with 0x40 at full weight
// the sum is 0x81, and sums above 255 stay at 255. Overlay takes the scaled colour of a single
// plane instead.
const WeightCase weight_cases[] = {
    {"mix adds", 0x000808, 0x808080, 0x404040, 63, 63, 0xC0C0C0},
    {"mix saturates at 255", 0x000808, 0xC0C080, 0x808080, 63, 63, 0xFFFFFF},
    {"mix with the front at weight 0", 0x000808, 0x808080, 0x404040, 0, 63, 0x404040},
    {"mix scales each plane", 0x000808, 0x800000, 0x400000, 32, 63, 0x810000},
    {"mix of a transparent front", 0x000800, 0x808080, 0x404040, 63, 63, 0x404040},
    {"overlay shows the opaque front scaled", 0x800808, 0x808080, 0x404040, 32, 63, 0x414141},
    {"overlay shows the back where the front is transparent", 0x800800, 0x808080, 0x404040, 63, 10, 0x0A0A0A},
    {"both transparent is black", 0x800000, 0x808080, 0x404040, 63, 63, 0x000000},
    {"weight 0 blacks a plane out", 0x800808, 0xFFFFFF, 0x404040, 0, 63, 0x000000},
};

void PrintTo(const WeightCase& c, std::ostream* os) { *os << c.name; }

class WeightTest : public ComposeTest, public testing::WithParamInterface<WeightCase> {};

TEST_P(WeightTest, MixesOrOverlaysByWeight) {
    const WeightCase& c = GetParam();
    u8* a = picture(384 * 240);
    u8* b = picture(384 * 240);
    std::memset(a, 1, 384 * 240);
    std::memset(b, 2, 384 * 240);
    // Plane A runs first, so the shared words come from plane B's table, which runs last.
    ids[0] = field_table({0xC3000000, colour_load(1, c.front_colour), 0xDB000000u | c.front_weight, line_word(a)});
    // Clut8 has no bank offset on plane B, so its byte 2 reads entry 2 of bank 0, next to plane
    // A's entry 1, and both colours fit in one bank.
    ids[1] = field_table({0xC0000101, 0xC1000000 | c.control, 0xC3000000, colour_load(2, c.back_colour),
                          0xDC000000u | c.back_weight, line_word(b)});
    video_set_plane_tables(0, ids[0], ids[1]);
    compose(); // the first frame of plane A ran before plane B set the shared registers
    compose();
    // The first and the last pixel are compared, so the result has to hold from the top line to
    // the bottom one.
    EXPECT_EQ(pixel(0, 0), c.expected);
    EXPECT_EQ(pixel(383, 239), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Weights, WeightTest, testing::ValuesIn(weight_cases),
                         [](const testing::TestParamInfo<WeightCase>& info) { return "case_" + std::to_string(info.index); });

TEST_F(ComposeTest, ASharedRegisterSetByPlaneBReachesPlaneANextFrame) {
    u8* a = picture(384 * 240);
    std::memset(a, 1, 384 * 240);
    ids[0] = field_table({0xC3000000, colour_load(1, 0x123456), 0xC1000008, line_word(a)});
    // Plane B's own nibble is 0 in this word, so plane B shows nothing and its table serves only
    // to set the register.
    ids[1] = field_table({0xC0000001}); // coding 1 for plane A
    video_set_plane_tables(0, ids[0], ids[1]);
    compose();
    // Plane A's lines ran while its coding was still 0. The value set afterwards stays in the
    // register, and the second frame starts with it.
    EXPECT_EQ(pixel(0, 0), 0u);
    compose();
    EXPECT_EQ(pixel(0, 0), 0x123456u);
}

TEST_F(ComposeTest, NoPlaneTablesShowBlackAndTheCursor) {
    // One set bit, the leftmost of the first row. Cursor positions count in half pixels of the
    // frame, so (20, 10) lands on pixel (10, 5).
    cursor_state.pattern[0] = 0x8000;
    cursor_show(0);
    cursor_set_position(0, 20, 10);
    compose();
    for (int y = 0; y < frame_height; y++)
        for (int x = 0; x < frame_width; x++) ASSERT_EQ(pixel(x, y), x == 10 && y == 5 ? 0xF0F0F0u : 0u);
}

TEST_F(ComposeTest, StopWordsEndTheFieldTableAndTheLine) {
    u8* a = picture(384 * 240);
    std::memset(a, 1, 384 * 240);
    i32 lines = video_line_table_create(0, 0, 240);
    for (int j = 0; j < 240; j++) video_line_table_write_one(0, lines, j, 0, line_word(a));
    video_line_table_write_one(0, lines, 3, 0, 0x50000000 | game_offset(a));   // address, then stop
    video_line_table_write_one(0, lines, 3, 1, 0xDB000000);                    // never runs
    video_line_table_write_one(0, lines, 4, 0, 0x08000000);                    // stop
    video_line_table_write_one(0, lines, 4, 1, 0xDB000000);                    // never runs
    video_line_table_write_one(0, lines, 5, 1, 0xDB00001F);
    ids[0] = field_table({0xC0000001, 0xC1000008, 0xC3000000, colour_load(1, 0xFCFCFC), 0x00000000,
                          colour_load(1, 0x000000)},
                         lines, 0);
    video_set_plane_tables(0, ids[0], -1);
    settings.fill_top_lines = 0;
    compose();
    EXPECT_EQ(pixel(0, 3), 0xFCFCFCu);
    EXPECT_EQ(pixel(0, 4), 0xFCFCFCu);
    EXPECT_EQ(pixel(0, 5), 0x7C7C7Cu); // 252 x 31 / 63
}

// ---- Line chains -------------------------------------------------------------------------------

class ChainTest : public ComposeTest {
protected:
    // Picture line n is filled with byte n (shown as colour n), and line j of the main table
    // points at picture line (239 - j), so that an output line tells which table line ran.
    void SetUp() override {
        // The base fixture is set up first, since the picture and the table are made in the game
        // memory it prepares.
        ComposeTest::SetUp();
        pic = picture(384 * 256);
        for (int n = 0; n < 256; n++) std::memset(pic + 384 * n, n, 384);
        main = video_line_table_create(0, 0, 480);
        // The reversed order tells two things apart: from one table line to the next the picture
        // line goes down by one, while a line without an address of its own goes up by one. The
        // table has 480 lines, and those from 240 on stay without words.
        for (int j = 0; j < 240; j++) video_line_table_write_one(0, main, j, 0, line_word(pic + 384 * (239 - j)));
    }

    void show(i32 table, i32 start) {
        std::vector<u32> words = load_all_colours(colour_of);
        words.insert(words.end(), {0xC0000001, 0xC1000008});
        // The field table hands over to the given line table at the given start line.
        ids[0] = field_table(words, table, start);
        video_set_plane_tables(0, ids[0], -1);
        compose();
    }

    // The picture line shown on output line k.
    int shown(int k) {
        u32 c = pixel(0, k);
        // colour_of gives each byte value its own colour, so at most one n matches; -1 means a
        // colour that is in none of the lines, such as black.
        for (int n = 0; n < 256; n++)
            if (colour_of(n) == c) return n;
        return -1;
    }

    u8* pic = nullptr;
    i32 main = 0;
};

TEST_F(ChainTest, FillTopLinesDropsTheFirstTwoLines) {
    settings.fill_top_lines = 0;
    show(main, 0);
    EXPECT_EQ(shown(0), 239);
    EXPECT_EQ(shown(239), 0);
    settings.fill_top_lines = 1;
    // The tables are unchanged and are simply composed again: only the setting differs between the
    // two frames.
    compose();
    EXPECT_EQ(shown(0), 237);
    EXPECT_EQ(shown(237), 0);
    EXPECT_EQ(shown(238), 1); // the tables ran out: the lines go on from the last line's end
}

TEST_F(ChainTest, AChainedLineIsReplacedByItsTarget) {
    i32 head = video_line_table_create(0, 0, 4);
    video_line_table_write_one(0, head, 0, 0, line_word(pic + 384 * 250));
    video_line_table_write_one(0, head, 1, 0, line_word(pic + 384 * 251));
    video_line_table_write_one(0, head, 2, 0, line_word(pic + 384 * 252)); // replaced, never runs
    video_line_table_chain(0, head, 2, main, 10);
    settings.fill_top_lines = 0;
    show(head, 0);
    EXPECT_EQ(shown(0), 250);
    EXPECT_EQ(shown(1), 251);
    EXPECT_EQ(shown(2), 229);
    EXPECT_EQ(shown(3), 228);
}

TEST_F(ChainTest, AChainLoopIsFollowedEightTimes) {
    video_line_table_chain(0, main, 5, main, 6);
    video_line_table_chain(0, main, 6, main, 5);
    settings.fill_top_lines = 0;
    show(main, 0);
    // Eight hops from line 5 land on line 5 again, and from line 6 on line 6.
    EXPECT_EQ(shown(5), 234);
    EXPECT_EQ(shown(6), 233);
    EXPECT_EQ(shown(7), 232);
}

TEST_F(ChainTest, AChainToNoTableEndsTheTablesForTheFrame) {
    for (i32 target : {0, 20}) {
        video_line_table_chain(0, main, 10, target, 0);
        settings.fill_top_lines = 0;
        show(main, 0);
        EXPECT_EQ(shown(9), 230);
        EXPECT_EQ(shown(10), 231); // the lines continue from line 9's data
        EXPECT_EQ(shown(20), 241);
    }
}

TEST_F(ChainTest, StartLinesOutsideTheTableRunNoWords) {
    settings.fill_top_lines = 0;
    show(main, 100000);
    EXPECT_EQ(pixel(0, 0), colour_of(0)); // the line address stayed 0: the bottom of game memory
}

// ---- The cursor ---------------------------------------------------------------------------------

struct CursorCase {
    const char* name;
    // The position is in half pixels of the frame, but the hot spot is in pattern pixels: 8 at
    // position 0 moves the pattern by 8 and not by 4.
    int x, y, hotspot_x, hotspot_y;
    u16 row0; // the other rows are full
    // Frame pixels that the cursor must cover and must leave black.
    std::vector<std::pair<int, int>> lit, dark;
};

const CursorCase cursor_cases[] = {
    {"top-left at the origin", 0, 0, 0, 0, 0xFFFF, {{0, 0}, {15, 15}}, {{16, 0}, {0, 16}}},
    {"the far corner shows one pixel", 767, 479, 0, 0, 0xFFFF, {{383, 239}}, {{382, 239}, {383, 238}}},
    {"clipped at the left edge", -20, 40, 0, 0, 0xFFFF, {{0, 20}, {5, 20}}, {{6, 20}}},
    {"clipped at the top edge", 40, -30, 0, 0, 0xFFFF, {{20, 0}}, {{20, 1}}},
    {"clipped at the right edge", 760, 100, 0, 0, 0xFFFF, {{380, 50}, {383, 50}}, {{379, 50}}},
    {"clipped at the bottom edge", 100, 470, 0, 0, 0xFFFF, {{50, 235}, {50, 239}}, {{50, 234}}},
    {"the hot spot moves the pattern", 0, 0, 8, 8, 0xFFFF, {{0, 0}, {7, 7}}, {{8, 0}, {0, 8}}},
    {"halving truncates toward zero", -3, 0, 0, 0, 0x4000, {{0, 0}}, {{1, 0}}},
    {"only set bits are drawn", 100, 100, 0, 0, 0xA000, {{50, 50}, {52, 50}}, {{51, 50}, {53, 50}}},
};

void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.name; }

class CursorTest : public ComposeTest, public testing::WithParamInterface<CursorCase> {};

TEST_P(CursorTest, DrawsThePatternClipped) {
    const CursorCase& c = GetParam();
    // Sixteen rows of two bytes, the leftmost pixel in the top bit of a row's first byte, hence
    // the big-endian store of row 0.
    u8 pattern[32];
    std::memset(pattern, 0xFF, sizeof pattern);
    store_be16(pattern, c.row0);
    cursor_set_pattern(0, 0, 0, 16, 16, 0, pattern);
    cursor_set_hotspot(0, c.hotspot_x, c.hotspot_y);
    cursor_set_position(0, c.x, c.y);
    cursor_show(0);
    compose();
    for (auto [x, y] : c.lit) EXPECT_EQ(pixel(x, y), 0xF0F0F0u) << x << ", " << y;
    for (auto [x, y] : c.dark) EXPECT_EQ(pixel(x, y), 0u) << x << ", " << y;
    // Hiding takes effect with the next composed frame, and the pixels that were lit must then be
    // black again.
    cursor_hide(0);
    compose();
    for (auto [x, y] : c.lit) EXPECT_EQ(pixel(x, y), 0u) << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(Positions, CursorTest, testing::ValuesIn(cursor_cases),
                         [](const testing::TestParamInfo<CursorCase>& info) { return "case_" + std::to_string(info.index); });

// ---- Addresses that no picture has -----------------------------------------------------------

TEST_F(ComposeTest, LinesAtTheTopOfGameMemoryReadNoFurther) {
    u8* top = game_memory_base + game_memory_size;
    std::memset(top - 256, 0x11, 256);
    settings.fill_top_lines = 0;
    // The first line has 256 of its 384 bytes inside game memory, so columns 256 and up are the
    // part with nothing to read.
    plane_from_field_table(0, {0xC0000001, 0xC1000008}, top - 256);
    compose();
    EXPECT_EQ(pixel(0, 0), colour_of(0x11));
    EXPECT_EQ(pixel(255, 0), colour_of(0x11));
    EXPECT_EQ(pixel(256, 0), colour_of(0)); // past the end reads as zeros

    // A run-length line whose count byte would lie past the end.
    top[-1] = 0x85;
    ids[0] = -1;
    plane_from_field_table(0, {0xC0000003, 0xC1000008, 0x78000002}, top - 1);
    compose();
    EXPECT_EQ(pixel(383, 0), colour_of(5));

    // Table records from a broken file: addresses beyond 24 bits and counts beyond memory.
    LineTableSlot& broken = line_tables[1];
    broken = {1, 0, 0x7FFFFFFF, 0xFFFFFFF0, 0x7FFFFFF8, 0xABFFFFFC};
    // The table's words lie in the last 16 bytes of game memory, room for four, while its count
    // claims far more. Reading stops at the fourth word.
    field_tables[1] = {1, 0, 0x7FFFFFFF, to_game_addr(top - 16), 1, 0};
    // DYUV for plane A; the next word sets its start colour to 0x908080.
    store_u32(top - 16, 0xC0000005);
    store_u32(top - 12, 0xCA908080);
    store_u32(top - 8, 0x40000000 | (game_memory_size - 1)); // the very last byte
    // Stored with the low byte first, so the byte at the very top of memory is 0x01: a Y step of 1
    // on the first pixel. The bytes after it read as zero steps, so the line stays at 0x919191 to
    // its end.
    store_u32(top - 4, 0x01000000); // a stop word, whose top byte is that line's first
    // The plane is pointed at the damaged record by writing the register directly, without
    // video_set_plane_tables.
    display_registers.field_table[0] = 1;
    compose();
    EXPECT_EQ(pixel(0, 0), 0x919191u);
    EXPECT_EQ(pixel(383, 0), 0x919191u);
}

// The game stack is the run's first allocation: its guard page, which cannot be read, lies
// just above the first lines of game memory. Lines that meet it read zeros there.
struct GuardCase {
    const char* name;
    u32 coding; // plane A's nibble
    u32 display_parameter;
    // An empty list places the line start inside the guard page instead.
    std::vector<u8> bytes; // the last bytes before the guard page, where the line starts
    std::vector<Expect> expected;
};

// The eight bytes before the guard give 8 pixels in clut8 and 7-bit, and 16 in 4-bit codes, and
// the next pixel is already entry 0. For DYUV the two steps of 1 bring Y to 0x92, zero steps hold
// it there, and the following line, wholly past the bytes given, starts again at 0x90.
const GuardCase guard_cases[] = {
    {"clut8", 1, 0, repeated(8, 0x11), {{7, 0, colour_of(0x11)}, {8, 0, colour_of(0)}, {383, 239, colour_of(0)}}},
    {"seven bits", 3, 0, repeated(8, 0x92), {{7, 0, colour_of(0x12)}, {8, 0, colour_of(0)}, {383, 0, colour_of(0)}}},
    {"four bits", 11, 0, repeated(8, 0x34), {{14, 0, colour_of(3)}, {15, 0, colour_of(4)}, {16, 0, colour_of(0)}}},
    {"DYUV", 5, 0, {0x01, 0x00, 0x01, 0x00},
     {{0, 0, 0x919191}, {2, 0, 0x929292}, {383, 0, 0x929292}, {0, 1, 0x909090}}},
    {"run length", 3, 2, {0x85, 0x00}, {{383, 0, colour_of(5)}, {0, 1, colour_of(0)}, {383, 239, colour_of(0)}}},
    {"run length with its count byte in the guard page", 3, 2, {0x85},
     {{0, 0, colour_of(5)}, {383, 0, colour_of(5)}, {0, 1, colour_of(0)}}},
    {"a line inside the guard page", 1, 0, {}, {{0, 0, colour_of(0)}, {383, 239, colour_of(0)}}},
};

void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class GuardTest : public ComposeTest, public testing::WithParamInterface<GuardCase> {};

TEST_P(GuardTest, TheGameStacksGuardPageReadsAsZeros) {
    const GuardCase& c = GetParam();
    // The guard page has to exist before its address is used to place the bytes.
    game_stack_create();
    // The bytes end exactly where the guard page begins, so the first read past them would hit it.
    u8* start = game_stack_guard - c.bytes.size();
    std::copy(c.bytes.begin(), c.bytes.end(), start);
    plane_from_field_table(0, {0xC0000000 | c.coding, 0xC1000008, 0x78000000 | c.display_parameter, 0xCA908080},
                           c.bytes.empty() ? game_stack_guard + 100 : start);
    compose();
    expect_pixels(c.expected);
}

INSTANTIATE_TEST_SUITE_P(Codings, GuardTest, testing::ValuesIn(guard_cases),
                         [](const testing::TestParamInfo<GuardCase>& info) { return test_case_name(info.param.name); });

TEST_F(ComposeTest, APlaneWithoutALineAddressReadsUpToTheGuardPage) {
    // The game sets its plane tables before it writes a line address: its lines run from
    // game memory's start, 384 bytes each, through the guard page.
    game_stack_create();
    // The screen covers 240 x 384 = 92160 bytes from the start of memory. If the guard page lay
    // beyond that, the lines would not reach it and the test would prove nothing.
    ASSERT_LT(game_stack_guard - game_memory_base, 240 * 384);
    ids[0] = field_table({0xC0000003, 0xC1000808});
    video_set_plane_tables(0, ids[0], -1);
    compose();
    // Getting this far shows that the guard page was not read; the pixel itself is black because
    // no colours were loaded.
    EXPECT_EQ(pixel(383, 239), 0u);
}

// ---- A whole screen as the game lays it out --------------------------------------------------

// Run-length codes of one line of 7-bit indexes.
void encode_run_length(const u8* line, std::vector<u8>& out) {
    // Codes must be below 128, since the top bit marks a run. A run is cut at 255, the largest
    // count a byte can hold, and one that reaches the end of the line gets the count 0. A line of
    // 384 equal pixels becomes a run of 255 and then one with count 0 for the remaining 129, four
    // bytes in all.
    for (int i = 0; i < 384;) {
        int run = 1;
        while (i + run < 384 && line[i + run] == line[i] && run < 255) run++;
        // A lone pixel needs no count, even in the last column.
        if (run == 1) {
            out.push_back(line[i]);
        } else {
            out.push_back(static_cast<u8>(0x80 | line[i]));
            out.push_back(i + run == 384 ? 0 : static_cast<u8>(run));
        }
        i += run;
    }
}

u64 checksum(const std::vector<u32>& pixels) {
    // The bytes of each pixel go in from the lowest up, each combined before the multiplication,
    // so the result depends on the order of the pixels but not on the byte order of the machine.
    u64 h = 0xCBF29CE484222325ull;
    for (u32 p : pixels)
        for (int b = 0; b < 4; b++) h = (h ^ (p >> (8 * b) & 255)) * 0x100000001B3ull;
    return h;
}

TEST_F(ComposeTest, GoldenTwoPlaneScreen) {
    // Tables as the game creates them: two field tables of 150 words, two long line tables and
    // two 4-line head tables whose line 2 chains into them.
    i32 field_a = video_field_table_create(0, 0, 150), field_b = video_field_table_create(0, 1, 150);
    i32 lines_a = video_line_table_create(0, 0, 480), lines_b = video_line_table_create(0, 1, 480);
    i32 head_a = video_line_table_create(0, 0, 4), head_b = video_line_table_create(0, 1, 4);

    // Plane B: a 384 x 240 sky-and-hills picture of 7-bit codes (banks 2 and 3).
    u8* back = picture(384 * 240);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 384; x++) {
            int hill = 150 + static_cast<int>(30 * std::sin(x / 40.0) + 12 * std::sin(x / 13.0 + 1));
            // Sky codes stay below 64 and so use bank 2 on plane B. The ground starts at 64, in
            // bank 3, with a checker of 8 x 8 squares and a shade that changes every 12 lines
            // below the hill's edge.
            back[y * 384 + x] = static_cast<u8>(y < hill ? y * 48 / 240 : 64 + ((x / 8 + y / 8) % 2) * 8 + (y - hill) / 12);
        }
    // Plane A: a framed panel with a round sprite over the key colour 0, run-length coded.
    std::vector<u8> a_lines(384 * 240, 0), a_codes;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 384; x++) {
            u8& c = a_lines[y * 384 + x];
            // 127 is the frame and 69 the inside of the panel: entries 63 and 5 of bank 1.
            if (y >= 200 && y < 236 && x >= 8 && x < 376) c = (y == 200 || y == 235 || x == 8 || x == 375) ? 127 : 69;
            int dx = x - 192, dy = y - 100;
            // A disc of radius 30 about (192, 100), with codes from 16 in the middle to 30 at the
            // rim, well clear of the key colour 0.
            if (dx * dx + dy * dy < 900) c = static_cast<u8>(16 + (dx * dx + dy * dy) / 60);
        }
    // The codes of all lines are joined without padding, so the length of a line in memory varies
    // and only the decoder can tell where the next one begins.
    for (int y = 0; y < 240; y++) encode_run_length(&a_lines[y * 384], a_codes);
    u8* front = picture(static_cast<u32>(a_codes.size()));
    std::copy(a_codes.begin(), a_codes.end(), front);

    auto palette = [](int bank, int i) -> u32 {
        if (bank == 0) return static_cast<u32>(i * 4) << 16 | static_cast<u32>(i * 3) << 8 | static_cast<u32>(255 - i * 4);
        if (bank == 1) return 0x202020u * static_cast<u32>(i % 8);
        if (bank == 2) return static_cast<u32>(40 + i * 2) << 16 | static_cast<u32>(80 + i * 3) << 8 | 0xF0;
        return static_cast<u32>(20 + i) << 16 | static_cast<u32>(120 + i * 2) << 8 | 0x30;
    };
    auto field_words = [&](int first_bank, const std::vector<u32>& header) {
        // The layout is fixed: up to 12 header words, a bank select at 12 with its colours at 13
        // to 76, and a second at 77 with colours at 78 to 141. A longer header would be
        // overwritten by the first bank select. The unused words do nothing.
        std::vector<u32> words(150, display_noop_word);
        std::copy(header.begin(), header.end(), words.begin());
        words[12] = 0xC3000000u | static_cast<u32>(first_bank);
        words[77] = 0xC3000000u | static_cast<u32>(first_bank + 1);
        for (int i = 0; i < 64; i++) {
            words[13 + i] = colour_load(i, palette(first_bank, i));
            words[78 + i] = colour_load(i, palette(first_bank + 1, i));
        }
        return words;
    };
    // Plane A's table runs first and sets the shared registers for both planes, 7-bit codes and
    // overlay with A in front and transparent at its key, so one compose() is enough here.
    std::vector<u32> words_a = field_words(0, {0xC0000303, 0xC1800801, 0xC4000000 | palette(0, 0), 0xC7000000,
                                               0xC9000000, 0xC2000000, 0x78000402});
    // Plane B's own display parameter lacks the run-length bit that plane A's has, so its picture
    // is read as plain bytes.
    std::vector<u32> words_b = field_words(2, {0x10000000, 0x10000000, 0x10000000, 0x10000000, 0x10000000,
                                               0x10000000, 0x78000400});
    video_field_table_write(0, field_a, 0, 150, words_a.data());
    video_field_table_write(0, field_b, 0, 150, words_b.data());
    video_field_table_chain(0, field_a, head_a, 0);
    video_field_table_chain(0, field_b, head_b, 0);

    // Heads: two black lines, then line 2 hands over to the picture's table.
    video_line_table_write_one(0, head_a, 0, 0, line_word(front));
    video_line_table_write_one(0, head_a, 0, 1, 0xDB000000);
    video_line_table_write_one(0, head_b, 0, 0, line_word(back));
    video_line_table_write_one(0, head_b, 0, 1, 0xDC000000);
    video_line_table_chain(0, head_a, 2, lines_a, 0);
    video_line_table_chain(0, head_b, 2, lines_b, 0);
    // Plane A's run-length lines follow each other from the first; plane B names each line.
    video_line_table_write_one(0, lines_a, 0, 0, line_word(front));
    video_line_table_write_one(0, lines_a, 0, 1, 0xDB00003F);
    std::vector<u32> b_words(240);
    for (int j = 0; j < 240; j++) b_words[j] = line_word(back + 384 * j);
    // Writes one word, the address, into position 0 of each of the 240 lines.
    video_line_table_write_block(0, lines_b, 0, 0, 240, 1, b_words.data());
    video_line_table_write_one(0, lines_b, 0, 1, 0xDC000030);
    video_line_table_write_one(0, lines_b, 120, 1, 0xDC00003F); // the lower half brighter
    video_line_table_chain(0, lines_a, 478, lines_a, 478);
    video_line_table_chain(0, lines_b, 478, lines_b, 478);
    video_set_plane_tables(0, field_a, field_b);

    // The array lists ten rows; the remaining six are filled with zeros and draw nothing.
    const u8 arrow[32] = {0xC0, 0, 0xE0, 0, 0xF0, 0, 0xF8, 0, 0xFC, 0, 0xFE, 0, 0xFF, 0, 0xF8, 0, 0xD8, 0, 0x8C, 0};
    cursor_set_pattern(0, 0, 0, 16, 16, 0, arrow);
    cursor_set_position(0, 500, 260);
    cursor_show(0);
    settings.fill_top_lines = 1;
    compose();

    // Where plane A holds the key, plane B shows, scaled by its line's weight.
    u32 sky = palette(2, 10 * 48 / 240);
    // Each channel is scaled and cut by itself: 44, 86 and 240 at 48 / 63 become 33, 65 and 182.
    u32 sky_at_48 = ((sky >> 16 & 255) * 48 / 63) << 16 | ((sky >> 8 & 255) * 48 / 63) << 8 | (sky & 255) * 48 / 63;
    EXPECT_EQ(pixel(0, 10), sky_at_48);
    EXPECT_EQ(pixel(20, 210), palette(1, 5));     // the panel
    EXPECT_EQ(pixel(8, 220), palette(1, 63));     // its frame
    EXPECT_EQ(pixel(192, 100), palette(0, 16));   // the sprite's middle
    EXPECT_EQ(pixel(250, 130), 0xF0F0F0u);        // the cursor's tip
    // Covers the whole frame, where the checks above cover single points. On a mismatch the new
    // value is printed in hexadecimal.
    EXPECT_EQ(checksum(frame), 0xE227DCB29F58CA11ull) << std::hex << checksum(frame);

    std::string folder = std::string(TIVOR_BIN_DIR) + "/../test_output";
    // The result is not checked, since the folder may exist from an earlier run; if it could not
    // be made, writing the picture below fails the test.
    mkdir(folder.c_str(), 0755);
    EXPECT_TRUE(present_write_png((folder + "/golden_two_planes.png").c_str(), frame.data(), 384, 240, 384 * 4));
}

} // namespace
