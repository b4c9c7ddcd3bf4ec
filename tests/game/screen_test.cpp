// The display set-up as the composition shows it: the tables and their ids, the pictures in
// the base palette from frame line 2, the plane order both ways, the flips and pages; the
// palettes, the colour-cycle words, the table resets and the uploads as the tables hold them.
#include "game/room_view.h"
#include "tests/game/screen_fixture.h"

#include <gtest/gtest.h>

namespace {

constexpr u32 noop = 0x10000000;

// A colour lets the back plane through when the top six bits of all three channels are zero:
// 0x030303 masks to 0 and is skipped, 0x040000 counts as opaque. If neither plane is opaque the
// result is plain 0, not the near-black value.
u32 overlay(u32 front, u32 back) {
    auto opaque = [](u32 c) { return (c & 0xFCFCFC) != 0; };
    return opaque(front) ? front : opaque(back) ? back : 0;
}

class Screen : public ScreenTest {
protected:
    u8* a0() { return res_ptr(res_picture_a0); }
    u8* a1() { return res_ptr(res_picture_a1); }
    u8* background() { return res_ptr(res_background_picture); }

    // The top bit of a picture byte is dropped, so 0x85 shows colour 5. Plane A is looked up in
    // the base palette and plane B in the room's, so a test that compares plane B calls
    // room_palette() first.
    static u32 a_colour(u8 byte) { return base_colour(byte & 0x7F); }
    static u32 b_colour(u8 byte) { return room_colour(byte & 0x7F); }

    // With with_zeros every fifth byte becomes colour 0. As 384 is not a multiple of 5, these
    // bytes fall in other columns from one line to the next: 0, 5, 10 on the first, 1, 6, 11 on
    // the second.
    void fill(u8* picture, u32 size, u32 seed, bool with_zeros) {
        std::vector<u8> bytes = fixture::pattern(size, seed);
        if (with_zeros)
            for (size_t i = 0; i < bytes.size(); i += 5) bytes[i] = 0;
        std::memcpy(picture, bytes.data(), size);
    }

    void room_palette() {
        std::vector<u8> colours = room_colour_bytes();
        std::memcpy(g::room_colours.bytes(), colours.data(), colours.size());
        screen_palette_load_room();
    }

    // Frame line k from a plane's line table shows the bytes from its line 0's address on,
    // 384 a line (the lines after line 0 continue where it ended).
    void expect_frame(const u8* a, const u8* b, bool a_front, i32 first_line = 2) {
        // A failed ASSERT leaves only this helper; the calling test goes on to its next step.
        for (int k = 0; k < first_line; k++)
            for (int i = 0; i < frame_width; i++) ASSERT_EQ(pixel(i, k), 0u) << "head line " << k;
        for (int k = first_line; k < frame_height; k++)
            for (int i = 0; i < frame_width; i++) {
                size_t at = static_cast<size_t>(k - first_line) * 384 + static_cast<size_t>(i);
                u32 ca = a ? a_colour(a[at]) : 0, cb = b ? b_colour(b[at]) : 0;
                ASSERT_EQ(pixel(i, k), a_front ? overlay(ca, cb) : overlay(cb, ca)) << i << ", " << k;
            }
    }
};

TEST_F(Screen, TheTablesIdsInTheirEntries) {
    const std::pair<i32, i32> ids[] = {{res_field_table_a, 1}, {res_field_table_b, 2}, {res_lines_a0, 1},
                                       {res_lines_a1, 2},      {res_lines_b0, 3},      {res_lines_b1, 4},
                                       {res_head_lines_a, 5},  {res_head_lines_b, 6},  {res_tall_lines_a, 0},
                                       {res_tall_lines_b, 0}};
    for (auto [entry, id] : ids) EXPECT_EQ(res(entry), id) << entry;
    EXPECT_EQ(res(res_tall_display), 0);
    // The 150 words are 12 headers, a bank select and 64 colours, a second select and 64 more,
    // then 8 trailer words.
    EXPECT_EQ(field_tables[1].count, 150);
    EXPECT_EQ(line_tables[1].lines, 480);
    EXPECT_EQ(line_tables[5].lines, 4);
    EXPECT_EQ(display_registers.field_table[0], 1);
    EXPECT_EQ(display_registers.field_table[1], 2);
    EXPECT_EQ(display_registers.frame_signal.load(), 500);
    EXPECT_EQ(res(res_plane_a_shown), 0);
}

TEST_F(Screen, TheFieldTablesHoldTheHeadersPalettesAndTrailer) {
    // The header list holds both planes one after the other: entries 0 to 11 for plane A, 12 to 23
    // for plane B.
    std::vector<u32> headers = fixture::display_headers(true), trailer = fixture::display_trailer();
    for (int i = 0; i < 12; i++) {
        EXPECT_EQ(field_word(1, i), headers[i] == 0xC2000000 ? 0xC2000001 : headers[i]) << "plane A, " << i;
        EXPECT_EQ(field_word(2, i), headers[12 + i]) << "plane B, " << i;
    }
    EXPECT_EQ(field_word(1, 12), 0xC3000000u);
    EXPECT_EQ(field_word(1, 77), 0xC3000001u);
    EXPECT_EQ(field_word(2, 12), 0xC3000002u);
    EXPECT_EQ(field_word(2, 77), 0xC3000003u);
    for (int i = 0; i < 64; i++) {
        // A colour word carries an index within its bank, and the select before it picks the bank.
        // Base colour 70 is thus word 84, written as index 6 after the select at word 77.
        EXPECT_EQ(field_word(1, 13 + i), fixture::colour_load_word(i, base_colour(i)));
        EXPECT_EQ(field_word(1, 78 + i), fixture::colour_load_word(i, base_colour(64 + i)));
    }
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(field_word(1, 142 + i), trailer[i]);
        EXPECT_EQ(field_word(2, 142 + i), trailer[i]);
    }
    // The palette words have the layout of the field table from word 12 on, so the second select
    // is at 65 here and at 77 there.
    EXPECT_EQ(load_u32(palette_words()), 0xC3000000u);
    EXPECT_EQ(load_u32(palette_words() + 4 * 65), 0xC3000001u);
}

TEST_F(Screen, PictureA0ShowsInTheBasePaletteFromLine2) {
    fill(a0() + 32, 99840, 1, true);
    compose();
    expect_frame(a0(), nullptr, true);
}

TEST_F(Screen, WithTheTopLinesFilledItShowsFromLine0) {
    fill(a0() + 32, 99840, 1, false);
    settings.fill_top_lines = 1;
    compose();
    expect_frame(a0(), nullptr, true, 0);
}

TEST_F(Screen, ThePlaneOrderBothWays) {
    fill(a0() + 32, 99840, 1, true);
    fill(background(), 92160, 2, true);
    room_palette();
    // This table starts with level 0 in its column 1 word, where the second page has 0x3F, which
    // is 63. The level is raised so that the background shows in full.
    screen_plane_level_set(res(res_lines_b0), 1, 63);
    compose();
    // No order call has been made yet: the set-up itself leaves plane B in front.
    expect_frame(a0(), background(), false);
    screen_order_a_front();
    compose();
    expect_frame(a0(), background(), true);
    screen_order_b_front();
    compose();
    expect_frame(a0(), background(), false);
}

TEST_F(Screen, OneFlipShowsPictureA1AndTwoTheFirstAgain) {
    fill(a0() + 32, 99840, 1, false);
    fill(a1(), 99840, 3, false);
    // The flip returns the page that was shown before it, not the new one. The two pictures have
    // different seeds, so a flip that changed nothing would fail the comparison.
    EXPECT_EQ(screen_flip_buffers(), 0);
    EXPECT_EQ(res(res_plane_a_shown), 1);
    compose();
    expect_frame(a1(), nullptr, true);
    EXPECT_EQ(screen_flip_buffers(), 1);
    EXPECT_EQ(res(res_plane_a_shown), 0);
    compose();
    expect_frame(a0(), nullptr, true);
}

TEST_F(Screen, TheStillPicturesPages) {
    u8* still = res_ptr(res_still_picture);
    fill(still, 92160, 4, false);
    room_palette();
    const i32 offset = 384 * 10;
    screen_b_show_address(offset);
    EXPECT_EQ(g::plane_b_page.get(), 1);
    EXPECT_EQ(next_table(res(res_head_lines_b), 2), res(res_lines_b1));
    EXPECT_EQ(line_cell(res(res_lines_b1), 0, 0), display_line_word(to_game_addr(still) + offset));
    compose();
    expect_frame(nullptr, still + offset, false);

    screen_b_show_address(0);
    EXPECT_EQ(g::plane_b_page.get(), 0);
    EXPECT_EQ(next_table(res(res_head_lines_b), 2), res(res_lines_b0));
    EXPECT_EQ(line_cell(res(res_lines_b0), 0, 0), display_line_word(to_game_addr(still)));

    // The same pages with line words of their own.
    u8* words = res_ptr(res_background_lines);
    for (int i = 0; i < 240; i++) store_u32(words + 4 * i, display_line_word(to_game_addr(still) + 384 * (239 - i)));
    screen_b_load_lines(words);
    EXPECT_EQ(g::plane_b_page.get(), 1);
    EXPECT_EQ(next_table(res(res_head_lines_b), 2), res(res_lines_b1));
    for (int i = 0; i < 240; i++) ASSERT_EQ(line_cell(res(res_lines_b1), i, 0), load_u32(words + 4 * i)) << i;
}

TEST_F(Screen, TheRoomsPaletteReadsBackFromPlaneBsTable) {
    room_palette();
    for (int i = 0; i < 64; i++) {
        EXPECT_EQ(field_word(2, 13 + i), fixture::colour_load_word(i, room_colour(i)));
        EXPECT_EQ(field_word(2, 78 + i), fixture::colour_load_word(i, room_colour(64 + i)));
        // The stored words are the field table's from word 12 on, which puts the colours at 1 and
        // 66; slots 0 and 65 belong to the bank selects.
        EXPECT_EQ(g::room_clut_words.get(1 + i), field_word(2, 13 + i));
        EXPECT_EQ(g::room_clut_words.get(66 + i), field_word(2, 78 + i));
    }
    EXPECT_EQ(field_word(2, 12), 0xC3000002u) << "the bank selects stay";
    EXPECT_EQ(field_word(2, 77), 0xC3000003u);
}

TEST_F(Screen, TheNegativePaletteOfWhiteBlackAndAColour) {
    const u8 colours[3][3] = {{255, 255, 255}, {0, 0, 0}, {10, 20, 60}};
    // A bank is 64 colours of three bytes, so the second starts at byte 192. The same three
    // colours go into both to show that each bank is converted.
    for (int bank = 0; bank < 2; bank++) std::memcpy(g::room_colours.bytes() + 192 * bank, colours, sizeof colours);
    screen_negative_palette_b();
    const u32 greys[3] = {0x000000, 0xFFFFFF, 0xE1E1E1}; // 255 - 90 / 3 = 225
    for (int bank = 0; bank < 2; bank++)
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(field_word(2, 13 + 65 * bank + i), fixture::colour_load_word(i, greys[i]));
}

// Build A takes room colours 112 to 127, which are indices 48 to 63 of the second bank. Build B
// takes base colours 96 to 127, indices 32 to 63, even though the room's colours are loaded.
TEST_F(Screen, BothCycleBuilds) {
    std::vector<u8> colours = room_colour_bytes();
    std::memcpy(g::room_colours.bytes(), colours.data(), colours.size());
    screen_cycle_build_a();
    for (int j = 0; j < 16; j++)
        EXPECT_EQ(g::cycle_a_words.get(j), fixture::colour_load_word(48 + j, room_colour(112 + j)));
    screen_cycle_build_b();
    for (int j = 0; j < 32; j++)
        EXPECT_EQ(g::cycle_b_words.get(j), fixture::colour_load_word(32 + j, base_colour(96 + j)));
}

TEST_F(Screen, TheTableResetsLeaveTheLevels) {
    screen_a_tables_reset();
    screen_b_tables_reset();
    EXPECT_EQ(field_word(1, 6), 0x78000402u);
    EXPECT_EQ(field_word(2, 6), 0x78000402u);
    const std::pair<i32, i32> tables[] = {{res_lines_a0, res_picture_a0},
                                          {res_lines_a1, res_picture_a1},
                                          {res_lines_b0, res_background_picture},
                                          {res_lines_b1, res_picture_b1}};
    for (auto [table, picture] : tables) {
        EXPECT_EQ(line_cell(res(table), 0, 0), display_line_word(static_cast<u32>(res(picture)))) << table;
        for (int line = 1; line < 240; line++) ASSERT_EQ(line_cell(res(table), line, 0), noop) << table << ", " << line;
    }
    // Column 1 holds the levels, which the resets must not touch: 0x3F is 63, and the background's
    // table keeps its 0.
    EXPECT_EQ(line_cell(res(res_lines_a0), 0, 1), 0xDB00003Fu);
    EXPECT_EQ(line_cell(res(res_lines_b0), 0, 1), 0xDC000000u);
    EXPECT_EQ(line_cell(res(res_lines_b1), 0, 1), 0xDC00003Fu);

    screen_a_params_restore();
    EXPECT_EQ(field_word(1, 6), 0x78000400u);
    for (int line = 0; line < 240; line++) {
        ASSERT_EQ(line_cell(res(res_lines_a0), line, 0), display_line_word(to_game_addr(a0()) + 32 + 416 * line));
        ASSERT_EQ(line_cell(res(res_lines_a1), line, 0), display_line_word(to_game_addr(a1()) + 416 * line));
    }
}

TEST_F(Screen, TheBackgroundLinesFromTheViewsScroll) {
    struct Case {
        const char* name;
        i32 view_y, first; // the first of the room's lines shown
    };
    const Case cases[] = {{"at the top", 0, 0}, {"scrolled", 236, 236}, {"past the room's lines", 600, 480}};
    g::room_width_pixels.set(384);
    g::room_height_lines.set(720);
    g::view_x_pixels.set(8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g::view_y_pixels.set(c.view_y);
        screen_lines_b_upload();
        // Both pages get the same lines, whichever of them is showing.
        for (i32 table : {res(res_lines_b0), res(res_lines_b1)})
            for (int line = 0; line < 240; line++)
                ASSERT_EQ(line_cell(table, line, 0),
                          display_line_word(to_game_addr(background()) + 8 + 384 * (c.first + line)));
    }
}

TEST_F(Screen, TheBuffersClearIncludesTheWorkAreaOfPlaneA) {
    u8* plane_a = res_ptr(res_plane_a_block);
    // The blocks are first filled with 0xAA, so a zero found afterwards can only come from the
    // clear.
    std::memset(plane_a, 0xAA, plane_a_block_size);
    std::memset(res_ptr(res_plane_b_block), 0xAA, plane_b_block_size);
    screen_buffers_clear();
    for (u32 i = 0; i < plane_a_block_size; i++) ASSERT_EQ(plane_a[i], 0) << i;
    u8* plane_b = res_ptr(res_plane_b_block);
    // 276480 bytes are three pictures of 384 by 240. Plane A's block is cleared whole, plane B's
    // only up to here, and the byte just past the end checks that limit.
    for (u32 i = 0; i < 276480; i++) ASSERT_EQ(plane_b[i], 0) << i;
    EXPECT_EQ(plane_b[276480], 0xAA) << "the terrain region stays";
}

} // namespace
