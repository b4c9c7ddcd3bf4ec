// The drawing primitives, each checked byte for byte against an expected picture with guard
// bytes on both sides.
#include "runtime/system/game_memory.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/global_places.h"
#include "runtime/video/draw.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <functional>
#include <vector>

namespace {

// Wide enough to hold almost ten picture lines on each side, so a write that misses the picture by
// a few lines still lands where check() looks.
constexpr u32 guard = 4096;
// Differs from each value the tests draw, so that a stray write shows.
constexpr u8 background = 0xEE;

// Row and position count within the image, before it is placed, mirrored or clipped.
struct Pixel {
    int row, position;
    u8 value;
};

// Rows of a RunLengthImage: a skipped row, a full literal row, short runs between skips, a
// literal run that passes column 72, a skip of 0, and skipped rows after them.
std::vector<u8> test_image() {
    // A control byte with the top bit set skips as many columns as its low seven bits say; without
    // it, that number plus one literal bytes follow. So 0xC8 skips 72 columns, a whole row, and
    // 0x47 announces 72 literals.
    std::vector<u8> image = {0xC8, 0x47};
    for (int i = 1; i <= 72; i++) image.push_back(static_cast<u8>(i));
    // Skip 2, three literals, skip 67: together 72 columns, which ends the row.
    for (u8 b : {0x82, 0x02, 0xA1, 0xA2, 0xA3, 0xC3}) image.push_back(b);
    // Skip 70, then five literals for columns 70 to 74. The run is drawn in full although the row
    // is over at 72, and the next control byte begins a new row.
    for (u8 b : {0xC6, 0x04, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5}) image.push_back(b);
    // A skip of 0, one literal and a skip of 71.
    for (u8 b : {0x80, 0x00, 0x11, 0xC7}) image.push_back(b);
    for (int row = 5; row < run_length_rows; row++) image.push_back(0xC8);
    return image;
}

// What test_image decodes to, in the order in which it is drawn. The cycling test steps its colour
// along this list, so the order must stay.
std::vector<Pixel> test_pixels() {
    std::vector<Pixel> pixels;
    for (int i = 0; i < 72; i++) pixels.push_back({1, i, static_cast<u8>(i + 1)});
    for (int i = 0; i < 3; i++) pixels.push_back({2, 2 + i, static_cast<u8>(0xA1 + i)});
    for (int i = 0; i < 5; i++) pixels.push_back({3, 70 + i, static_cast<u8>(0xB1 + i)});
    pixels.push_back({4, 0, 0x11});
    return pixels;
}

class DrawTest : public testing::Test {
public:
    static void SetUpTestSuite() {
        // Game memory may already exist from another suite in the same process; it is created only
        // once.
        if (!game_memory_base) game_memory_create();
    }

    // Also called by tests that loop over several boxes, to get a fresh picture and a fresh
    // expectation for each round.
    void SetUp() override {
        region = static_cast<u8*>(mem_alloc(plane_picture_bytes + 2 * guard));
        picture = region + guard;
        std::memset(region, background, plane_picture_bytes + 2 * guard);
        expected.assign(region, region + plane_picture_bytes + 2 * guard);
        offsets = static_cast<u8*>(mem_alloc(4 * plane_lines));
        // The table holds the byte offset of each line in the picture; the primitives look their
        // first line up here.
        for (int i = 0; i < plane_lines; i++) store_u32(offsets + 4 * i, static_cast<u32>(i * plane_line_bytes));
        store_u32(resources + 4 * resource_line_offsets, to_game_addr(offsets));
        global_places.resource_table = resources;
        global_places.actor_frame_picture = frame_pictures;
        global_places.actor_box_x = box_x;
        global_places.actor_box_y = box_y;
        global_places.flash_colour = &flash;
        global_places.draw_target = target;
        // The target goes through one more step than the other places: draw_target points at a
        // cell that holds the game address of the picture.
        store_u32(target, to_game_addr(picture));
        std::vector<u8> bytes = test_image();
        image = static_cast<u8*>(mem_alloc(static_cast<u32>(bytes.size())));
        std::memcpy(image, bytes.data(), bytes.size());
    }

    // Each table has four bytes per slot. Cells are four pixels wide and high, and a negative cell
    // is stored as its two's complement: -3 becomes 0xFFFFFFFD.
    void place_actor(int slot, int x_cell, int y_cell, const u8* frame) {
        store_u32(frame_pictures + 4 * slot, to_game_addr(frame));
        store_u32(box_x + 4 * slot, static_cast<u32>(x_cell));
        store_u32(box_y + 4 * slot, static_cast<u32>(y_cell));
    }

    // Expects value at (line, column) of the picture when that lies inside it.
    void expect_pixel(long line, long column, u8 value) {
        if (line >= 0 && line < plane_lines && column >= 0 && column < plane_line_bytes)
            expected[guard + line * plane_line_bytes + column] = value;
    }
    void expect_box(long top, long left, long lines, long width, u8 value) {
        for (long y = top; y < top + lines; y++)
            for (long x = left; x < left + width; x++) expect_pixel(y, x, value);
    }

    // Compares the guards too, so a test passes only if nothing but the expected pixels changed
    // anywhere in the region.
    void check() {
        ASSERT_EQ(expected.size(), plane_picture_bytes + 2 * guard);
        for (size_t i = 0; i < expected.size(); i++)
            if (expected[i] != region[i]) {
                long at = static_cast<long>(i) - guard;
                FAIL() << "first difference at line " << at / plane_line_bytes << " column " << at % plane_line_bytes
                       << " (offset " << at << "): " << int(region[i]) << " instead of " << int(expected[i]);
            }
    }

    u8* region;
    u8* picture;
    u8* offsets;
    u8* image;
    std::vector<u8> expected;
    u8 resources[4 * 105] = {};
    u8 frame_pictures[4 * 21] = {};
    u8 box_x[4 * 21] = {};
    u8 box_y[4 * 21] = {};
    u8 flash = 0;
    u8 target[4] = {};
};

TEST_F(DrawTest, ImageAtAPixelPosition) {
    sprite_draw_image_at(picture, 13, 17, image);
    for (const Pixel& p : test_pixels()) expect_pixel(17 + p.row, 13 + p.position, p.value);
    check();
}

struct ActorCase {
    const char* name;
    void (*draw)(u8* buffer, i32 slot, i32 stride);
    bool mirrored, cycling;
};

const ActorCase actor_cases[] = {
    {"plain", sprite_draw_actor, false, false},
    {"mirrored", sprite_draw_actor_mirrored, true, false},
    {"cycling", sprite_draw_actor_cycling, false, true},
    {"cycling_mirrored", sprite_draw_actor_cycling_mirrored, true, true},
};

// Box positions in cells: inside, and past every edge of the picture.
struct BoxPosition {
    int x_cell, y_cell;
};
// Cell 95 is column 380, where 36 of 72 columns still fit. The last two boxes lie wholly outside,
// so nothing at all may be drawn for them.
const BoxPosition box_positions[] = {{5, 7}, {-3, 10}, {95, 10}, {20, -4}, {20, 50}, {-10, -20}, {110, 70}};

class ActorDrawTest : public DrawTest, public testing::WithParamInterface<ActorCase> {};

TEST_P(ActorDrawTest, DrawsTheFramePictureAtTheBoxClipped) {
    const ActorCase& c = GetParam();
    for (const BoxPosition& box : box_positions) {
        SCOPED_TRACE(testing::Message() << "box " << box.x_cell << ", " << box.y_cell);
        SetUp();
        flash = 6;
        place_actor(3, box.x_cell, box.y_cell, image);
        c.draw(picture, 3, plane_line_bytes);
        u8 colour = 6;
        for (const Pixel& p : test_pixels()) {
            // Mirroring turns position 0 into the box's last column, 71. With the box at column
            // 20, position 0 lands on 91 and position 74, past the row's end, on 17, left of the
            // box.
            long column = c.mirrored ? 4 * box.x_cell + 71 - p.position : 4 * box.x_cell + p.position;
            expect_pixel(4 * box.y_cell + p.row, column, c.cycling ? colour : p.value);
            // The colour runs 6, 7, 0, 1 and so on, and moves on for clipped pixels as well;
            // otherwise the visible part would change colours at the picture's edge.
            colour = (colour + 1) & 7;
        }
        // The drawing counts in a copy: the shared flash colour stays as it was.
        EXPECT_EQ(flash, 6);
        check();
    }
}

INSTANTIATE_TEST_SUITE_P(Blitters, ActorDrawTest, testing::ValuesIn(actor_cases),
                         CaseName());

TEST_F(DrawTest, MirroredRowStartsAtTheBoxRightColumn) {
    // One literal at position 0, then a skip over the other 71 columns. In a box at column 40 the
    // mirrored pixel belongs at 111.
    std::vector<u8> one = {0x00, 0x55, 0xC7};
    for (int row = 1; row < run_length_rows; row++) one.push_back(0xC8);
    u8* frame = static_cast<u8*>(mem_alloc(static_cast<u32>(one.size())));
    std::memcpy(frame, one.data(), one.size());
    place_actor(0, 10, 5, frame);
    sprite_draw_actor_mirrored(picture, 0, plane_line_bytes);
    expect_pixel(20, 40 + 71, 0x55);
    check();
}

TEST_F(DrawTest, CorruptImagesStayBounded) {
    // Skips of 0 advance nothing; a row takes at most 72 control bytes.
    u8* zeros = static_cast<u8*>(mem_alloc(0x10000));
    // 0x80 is a skip of 0, so no row would ever fill up by its columns alone.
    std::memset(zeros, 0x80, 0x10000);
    sprite_draw_image_at(picture, 0, 0, zeros);
    // An image that runs into the end of game memory stops there.
    u8* last = game_memory_base + game_memory_size - 3;
    // Announces 128 literals where only two bytes of game memory are left; those two are drawn.
    last[0] = 0x7F;
    last[1] = 1;
    last[2] = 2;
    sprite_draw_image_at(picture, 100, 100, last);
    expect_pixel(100, 100, 1);
    expect_pixel(100, 101, 2);
    // An image outside game memory draws nothing.
    sprite_draw_image_at(picture, 0, 0, reinterpret_cast<const u8*>(&flash));
    check();
}

TEST_F(DrawTest, ImagesStopAtTheGameStackBlock) {
    u8* block = stack_block_watch();
    u8* below = block - 2;
    // Again 128 literals announced, but only one byte lies before the block. That one is drawn,
    // while images that start in the block or in the guard page draw nothing.
    below[0] = 0x7F;
    below[1] = 0x33;
    sprite_draw_image_at(picture, 0, 0, below);
    sprite_draw_image_at(picture, 0, 0, block + 0x2000);
    sprite_draw_image_at(picture, 0, 0, game_stack_guard + 100);
    expect_pixel(0, 0, 0x33);
    check();
}

// Primitives whose picture, rows or tables reach into the game stack's block (an offset from
// its start): none reads or writes any of it, and none does part of its work elsewhere.
struct StackDrawCase {
    const char* name;
    // Takes the test object because its picture and image exist only once SetUp has run, long
    // after this table is built.
    std::function<void(DrawTest&, u8* block)> draw;
};

// All or nothing is the rule: the paste that starts at b - 9 * map_line_bytes - 32 has nine rows
// wholly below the block and only the second half of its tenth row inside, yet none of the ten may
// be drawn.
const StackDrawCase stack_draw_cases[] = {
    {"image into a picture inside", [](DrawTest& t, u8* b) { sprite_draw_image_at(b + 0x2000, 5, 5, t.image); }},
    {"image into a picture across the start",
     [](DrawTest& t, u8* b) { sprite_draw_image_at(b - 4 * plane_line_bytes, 0, 10, t.image); }},
    {"actor into a picture across the end",
     [](DrawTest& t, u8* b) {
         t.place_actor(0, 2, 3, t.image);
         sprite_draw_actor(b + game_stack_size - plane_line_bytes * 20, 0, plane_line_bytes);
     }},
    {"whole clear across the end", [](DrawTest&, u8* b) { picture_clear_416x240(b + game_stack_size - 100); }},
    {"work picture clear inside", [](DrawTest&, u8* b) { picture_clear_384x240(b + 0x2000); }},
    {"box clear inside", [](DrawTest&, u8* b) { picture_clear_box32(3, 4, b + 0x2000); }},
    {"box clear with the line offsets in the guard page",
     [](DrawTest& t, u8*) {
         // Here the picture is an ordinary one; it is the table of line offsets that can't be
         // read.
         store_u32(t.resources + 4 * resource_line_offsets, to_game_addr(game_stack_guard));
         picture_clear_rows72(0, 0, t.picture, 0, 55);
     }},
    {"line into a target inside",
     [](DrawTest& t, u8* b) {
         // picture_draw_line takes no buffer argument, so the target cell has to be redirected.
         store_u32(t.target, to_game_addr(b + 0x2000));
         picture_draw_line(0, 0, 300, 100, 9);
     }},
    {"paste into rows inside", [](DrawTest& t, u8* b) { picture704_paste(b + 0x2000, t.picture, 64, 10); }},
    {"paste whose last row reaches the start",
     [](DrawTest& t, u8* b) { picture704_paste(b - 9 * map_line_bytes - 32, t.picture, 64, 10); }},
    {"paste from the guard page", [](DrawTest& t, u8*) { picture704_paste(t.picture, game_stack_guard, 64, 2); }},
    {"paste saving into the block",
     [](DrawTest& t, u8* b) { picture704_paste_saving(t.image, t.picture, b + 0x2000, 64, 3); }},
};

void PrintTo(const StackDrawCase& c, std::ostream* out) { *out << c.name; }

class StackDrawTest : public DrawTest, public testing::WithParamInterface<StackDrawCase> {};

TEST_P(StackDrawTest, DrawsNothing) {
    u8* block = stack_block_watch();
    // Below the block lie the test's picture and images.
    u8* low = game_memory_base + game_memory_heap_offset;
    // A copy of the whole heap below the block, taken just before the call, to catch a primitive
    // that skips the block but draws the rest of its work.
    std::vector<u8> below(low, block);
    GetParam().draw(*this, block);
    EXPECT_EQ(stack_block_first_change(), std::nullopt);
    EXPECT_TRUE(std::equal(below.begin(), below.end(), low)) << "drew below the block";
    check();
}

INSTANTIATE_TEST_SUITE_P(Primitives, StackDrawTest, testing::ValuesIn(stack_draw_cases), CaseName());

TEST_F(DrawTest, PictureAtTheEndOfGameMemoryIsClippedThere) {
    u8* end = game_memory_base + game_memory_size;
    // Two lines and 10 bytes, 842 in all, remain for clears that would cover 240 and 32 lines.
    // They must stop at the end and still zero its last byte.
    u8* tail = end - 2 * plane_line_bytes - 10;
    std::memset(tail, background, end - tail);
    sprite_draw_image_at(tail, 0, 0, image);
    picture_clear_416x240(tail);
    picture_clear_box32(0, 0, tail);
    EXPECT_EQ(tail[0], 0);
    EXPECT_EQ(end[-1], 0);
}

struct BoxCase {
    const char* name;
    // Brings the clears, whose arguments differ, to one order: buffer, x, y.
    std::function<void(u8*, int, int)> clear;
    int lines, width, first;
};

// The last argument of picture_clear_rows72 is one less than the number of rows: 55 clears 56 and
// 1 clears 2. Yet 0 clears none rather than one, just as a negative number does.
const BoxCase box_cases[] = {
    {"box32", [](u8* b, int x, int y) { picture_clear_box32(x, y, b); }, 32, 32, 0},
    {"box16", [](u8* b, int x, int y) { picture_clear_box16(x, y, b); }, 16, 16, 0},
    {"box16x4", [](u8* b, int x, int y) { picture_clear_box16x4(x, y, b); }, 4, 16, 0},
    {"rows72 hero box", [](u8* b, int x, int y) { picture_clear_rows72(x, y, b, 0, 55); }, 56, 72, 0},
    {"rows72 n 1 from line 3", [](u8* b, int x, int y) { picture_clear_rows72(x, y, b, 3, 1); }, 2, 72, 3},
    {"rows72 n 0", [](u8* b, int x, int y) { picture_clear_rows72(x, y, b, 3, 0); }, 0, 72, 3},
    {"rows72 n -5", [](u8* b, int x, int y) { picture_clear_rows72(x, y, b, 0, -5); }, 0, 72, 0},
};

class BoxClearTest : public DrawTest, public testing::WithParamInterface<BoxCase> {};

TEST_P(BoxClearTest, ZeroesTheBoxClipped) {
    const BoxCase& c = GetParam();
    for (const BoxPosition& box : box_positions) {
        SCOPED_TRACE(testing::Message() << "box " << box.x_cell << ", " << box.y_cell);
        SetUp();
        c.clear(picture, box.x_cell, box.y_cell);
        expect_box(4 * box.y_cell + c.first, 4 * box.x_cell, c.lines, c.width, 0);
        check();
    }
}

INSTANTIATE_TEST_SUITE_P(Clears, BoxClearTest, testing::ValuesIn(box_cases), CaseName());

TEST_F(DrawTest, BoxLinesStartFromTheLineOffsets) {
    // The first line comes from the table; the rest follow it 416 bytes apart.
    store_u32(offsets + 4 * 8, 3 * plane_line_bytes);
    picture_clear_box16x4(1, 2, picture);
    expect_box(3, 4, 4, 16, 0);
    check();
}

TEST_F(DrawTest, WholePictureClears) {
    picture_clear_384x240(picture);
    // The smaller picture is one unbroken run of bytes from the start, not the first 384 columns
    // of each 416-byte line.
    std::fill(expected.begin() + guard, expected.begin() + guard + work_picture_bytes, 0);
    check();
    picture_clear_416x240(picture);
    std::fill(expected.begin() + guard, expected.begin() + guard + plane_picture_bytes, 0);
    check();
}

struct LineCase {
    const char* name;
    int x0, y0, x1, y1;
    std::vector<std::pair<int, int>> pixels; // (x, y)
};

// Where a line rises by half a pixel per step, the first step stays on its row and the second
// moves: from 100, 100 to 104, 102 the row changes at x 102 and 104. Clipped lines keep the pixels
// they would have had unclipped.
const LineCase line_cases[] = {
    {"one pixel", 10, 10, 10, 10, {{10, 10}}},
    {"horizontal leftwards", 10, 5, 3, 5, {{3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}, {10, 5}}},
    {"vertical upwards", 4, 9, 4, 6, {{4, 6}, {4, 7}, {4, 8}, {4, 9}}},
    {"diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    {"octant x+ y+", 100, 100, 104, 102, {{100, 100}, {101, 100}, {102, 101}, {103, 101}, {104, 102}}},
    {"octant y+ x+", 100, 100, 102, 104, {{100, 100}, {100, 101}, {101, 102}, {101, 103}, {102, 104}}},
    {"octant y+ x-", 100, 100, 98, 104, {{100, 100}, {100, 101}, {99, 102}, {99, 103}, {98, 104}}},
    {"octant x- y+", 100, 100, 96, 102, {{100, 100}, {99, 100}, {98, 101}, {97, 101}, {96, 102}}},
    {"octant x- y-", 100, 100, 96, 98, {{100, 100}, {99, 100}, {98, 99}, {97, 99}, {96, 98}}},
    {"octant y- x-", 100, 100, 98, 96, {{100, 100}, {100, 99}, {99, 98}, {99, 97}, {98, 96}}},
    {"octant y- x+", 100, 100, 102, 96, {{100, 100}, {100, 99}, {101, 98}, {101, 97}, {102, 96}}},
    {"octant x+ y-", 100, 100, 104, 98, {{100, 100}, {101, 100}, {102, 99}, {103, 99}, {104, 98}}},
    {"clipped at the left", -5, 10, 2, 10, {{0, 10}, {1, 10}, {2, 10}}},
    {"clipped at the top", 3, -2, 3, 1, {{3, 0}, {3, 1}}},
    {"clipped at the right", 413, 50, 420, 50, {{413, 50}, {414, 50}, {415, 50}}},
    {"clipped at the bottom", 7, 237, 7, 245, {{7, 237}, {7, 238}, {7, 239}}},
    {"clipped corner to corner", -2, -2, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class LineTest : public DrawTest, public testing::WithParamInterface<LineCase> {};

TEST_P(LineTest, SetsExactlyThesePixels) {
    const LineCase& c = GetParam();
    picture_draw_line(c.x0, c.y0, c.x1, c.y1, 9);
    // The pairs are x first, while expect_pixel takes the line first.
    for (auto [x, y] : c.pixels) expect_pixel(y, x, 9);
    check();
}

INSTANTIATE_TEST_SUITE_P(Lines, LineTest, testing::ValuesIn(line_cases), CaseName());

TEST_F(DrawTest, LineOvershootStaysInThePicture) {
    // 1030 * 64 / 1 truncated to 16 bits steps a line every 6 pixels instead of once:
    // it runs on far below its end, past the last line of the picture.
    picture_draw_line(0, 200, 1030, 201, 9);
    for (int i = 0; i < static_cast<int>(guard); i++) {
        EXPECT_EQ(region[i], background);
        EXPECT_EQ(region[guard + plane_picture_bytes + i], background);
    }
    EXPECT_EQ(picture[239 * plane_line_bytes + 39 * 6], 9); // line 239 is reached at x 234
}

TEST_F(DrawTest, MapPastesSaveAndRestore) {
    constexpr int width = 100, rows = 20;
    u8* map = static_cast<u8*>(mem_alloc(map_line_bytes * rows));
    u8* source = static_cast<u8*>(mem_alloc(width * rows));
    u8* save = static_cast<u8*>(mem_alloc(width * rows));
    // Neighbouring bytes differ, and so do the starts of neighbouring rows, so a paste that is
    // shifted or takes the wrong row is noticed.
    for (int i = 0; i < map_line_bytes * rows; i++) map[i] = static_cast<u8>(i * 13);
    for (int i = 0; i < width * rows; i++) source[i] = static_cast<u8>(i * 7 + 1);
    std::vector<u8> before(map, map + map_line_bytes * rows);

    picture704_paste_saving(source, map + 50, save, width, rows);
    for (int k = 0; k < rows; k++) {
        EXPECT_EQ(std::memcmp(map + k * map_line_bytes + 50, source + k * width, width), 0) << k;
        // The saved rows are packed 100 bytes apart, not 704 as in the map, so the saved block can
        // serve as the source of the paste that restores it.
        EXPECT_EQ(std::memcmp(save + k * width, before.data() + k * map_line_bytes + 50, width), 0) << k;
    }
    picture704_paste(map + 50, save, width, rows);
    // Compares the whole map, which also shows that nothing beside the rectangle was touched.
    EXPECT_EQ(std::memcmp(map, before.data(), before.size()), 0);
    picture704_paste(map, source, width, 0);
    picture704_paste(map, source, width, -3);
    EXPECT_EQ(std::memcmp(map, before.data(), before.size()), 0);
}

TEST_F(DrawTest, MapPastesStayInTheirRowsAndInGameMemory) {
    // A width past 704 stops at the row's end; rows past the end of game memory are cut.
    u8* map = static_cast<u8*>(mem_alloc(map_line_bytes * 3));
    std::vector<u8> source(1000 * 3, 0x42);
    u8* src = static_cast<u8*>(mem_alloc(static_cast<u32>(source.size())));
    std::memcpy(src, source.data(), source.size());
    picture704_paste(map, src, 1000, 2);
    for (int i = 0; i < map_line_bytes * 2; i++) ASSERT_EQ(map[i], 0x42) << i;
    // Uncut, the second row would run from 704 to 1704 and overwrite this byte at 1408.
    EXPECT_EQ(map[2 * map_line_bytes], 0);

    u8* end = game_memory_base + game_memory_size;
    // The first row starts 714 bytes before the end and fits; the second starts 10 bytes before it
    // and is cut to those 10; the other three lie outside.
    picture704_paste(end - map_line_bytes - 10, src, 100, 5);
    EXPECT_EQ(end[-map_line_bytes - 10], 0x42);
    EXPECT_EQ(end[-1], 0x42);
}

} // namespace
