// The display mode from the video device's parameter text, which a link-time stand-in for
// the runtime's device_parameters supplies (the runtime's own is always empty): the first
// pattern chooses the 280-line mode with its two tall tables and chains, anything else the
// 240-line mode, and an empty pattern is never found.
#include "runtime/disc/paths.h"
#include "tests/game/screen_fixture.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::string parameter_text, asked_for;

} // namespace

extern "C" char* __wrap__Z17device_parametersPKc(const char* device) {
    asked_for = device;
    char* text = static_cast<char*>(mem_alloc(static_cast<u32>(parameter_text.size() + 1)));
    std::memcpy(text, parameter_text.c_str(), parameter_text.size() + 1);
    return text;
}

namespace {

// The set-up, with the patterns in their globals.
class DisplayMode : public ScreenTest {
protected:
    void SetUp() override {}
    void set_up(const std::string& text, const char* tall_pattern, const char* pattern) {
        parameter_text = text;
        fixture::set_global_text(game, "tall_display_pattern", tall_pattern);
        fixture::set_global_text(game, "display_pattern", pattern);
        ScreenTest::SetUp();
    }
};

TEST_F(DisplayMode, TheFirstPatternChoosesThe280LineChains) {
    set_up("SIZE TALL=1", "TALL", "NORM");
    EXPECT_EQ(asked_for, "/video");
    EXPECT_EQ(res(res_tall_display), 1);
    EXPECT_EQ(res(res_tall_lines_a), 7);
    EXPECT_EQ(res(res_tall_lines_b), 8);
    EXPECT_EQ(line_tables[7].lines, 40);
    const i32 tall_a = res(res_tall_lines_a), tall_b = res(res_tall_lines_b);
    EXPECT_EQ(field_tables[res(res_field_table_a)].chained_table, tall_a);
    EXPECT_EQ(field_tables[res(res_field_table_b)].chained_table, tall_b);
    EXPECT_EQ(next_table(tall_a, 38), res(res_head_lines_a));
    EXPECT_EQ(next_table(tall_b, 38), res(res_head_lines_b));
    for (i32 table : {res(res_lines_a0), res(res_lines_a1)}) EXPECT_EQ(next_table(table, 478), tall_a);
    for (i32 table : {res(res_lines_b0), res(res_lines_b1)}) EXPECT_EQ(next_table(table, 478), tall_b);
    EXPECT_EQ(line_cell(tall_a, 0, 0), display_line_word(static_cast<u32>(res(res_picture_a0))));
    EXPECT_EQ(line_cell(tall_b, 0, 0), display_line_word(static_cast<u32>(res(res_background_picture))));
    EXPECT_EQ(line_cell(tall_a, 0, 1), 0xDB000000u);
    EXPECT_EQ(line_cell(tall_b, 0, 1), 0xDC000000u);

    // 38 black lines of the tall table and the two of the head before the picture.
    u8* a0 = res_ptr(res_picture_a0);
    std::memset(a0, 0x05, 99872);
    compose();
    for (int k = 0; k < 240; k++) EXPECT_EQ(pixel(100, k), k < 40 ? 0u : base_colour(5)) << k;
}

struct ModeCase {
    const char* name;
    const char* text;
    const char* tall_pattern;
    const char* pattern;
};

class The240LineMode : public DisplayMode, public testing::WithParamInterface<ModeCase> {};

TEST_P(The240LineMode, HasSixLineTables) {
    const ModeCase& c = GetParam();
    set_up(c.text, c.tall_pattern, c.pattern);
    EXPECT_EQ(res(res_tall_display), 0);
    EXPECT_EQ(res(res_tall_lines_a), 0);
    EXPECT_EQ(res(res_tall_lines_b), 0);
    EXPECT_FALSE(line_tables[7].used);
    EXPECT_EQ(field_tables[res(res_field_table_a)].chained_table, res(res_head_lines_a));
    EXPECT_EQ(field_tables[res(res_field_table_b)].chained_table, res(res_head_lines_b));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, The240LineMode,
    testing::Values(ModeCase{"the second pattern", "SIZE NORM", "TALL", "NORM"},
                    ModeCase{"neither", "SIZE", "TALL", "NORM"},
                    ModeCase{"empty patterns are not looked for", "SIZE", "", ""},
                    ModeCase{"an empty first pattern, in an empty text", "", "", "NORM"}),
    CaseName());

} // namespace
