// Message boxes, texts and digits: the boxes pixel for pixel in pictures with guard bytes
// (border, fill, texts in the test font, nothing else touched, erased to 0, draw_target put
// back), each build's positions, the digits, the fill's groups; the click wait through the
// game runner, in the demo and outside it.
#include "game/main.h"
#include "game/main_loop.h"
#include "game/pad.h"
#include "game/ui.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/os_services.h"
#include "runtime/system/signals.h"
#include "tests/game/screen_fixture.h"
#include "tests/test_support.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>

void main_game() { game_runner_body(); }

// The music's restarts, counted in place of the engine's (which would start the track).
std::atomic<i32> music_restarts;
extern "C" void __wrap__Z17snd_music_restartv() {
    music_restarts++;
    g::play_done.set(0);
}

namespace {

constexpr int guard = 64;
constexpr u8 untouched = 0xEE;

// ---- Drawing ----------------------------------------------------------------------------

// A 416 x 240 picture with guard bytes on both sides, and what it should hold.
class Boxes : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Picture A1 and the bytes around it in the plane-A block.
        picture = res_ptr(res_picture_a1);
        std::memset(picture - guard, untouched, 99840 + 2 * guard);
        expected.assign(99840 + 2 * guard, untouched);
        offset = static_cast<u32>(picture - res_ptr(res_plane_a_block));
        g::draw_target.set(0x12345678);
    }

    u8& at(int x, int y) { return expected[static_cast<size_t>(guard + y * 416 + x)]; }
    void paint_box(int x0, int y0, int x1, int y1, u8 fill, u8 border) {
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++) {
                bool edge = x <= x0 + 1 || x >= x1 - 1 || y <= y0 + 1 || y >= y1 - 1;
                at(x, y) = edge ? border : fill;
            }
    }
    // The test font's glyphs are solid blocks of their widths.
    void paint_text(int x, int y, const std::string& text, u8 colour) {
        for (char c : text) {
            int w = fixture::font_glyph_width(static_cast<unsigned char>(c));
            if (w == 0) continue;
            for (int r = 0; r < fixture::font_rows; r++)
                for (int k = 0; k < w; k++) at(x + k, y + r) = colour;
            x += w + 1;
        }
    }
    // Erasing draws the box in colour 0 and clears its shown flag.
    void expect_erase(void (*erase)(u32), const g::Global<u8>& shown, int x0, int y0, int x1, int y1) {
        shown.set(1);
        erase(offset);
        paint_box(x0, y0, x1, y1, 0, 0);
        expect_picture();
        EXPECT_EQ(shown.get(), 0);
    }
    void expect_picture() {
        for (size_t i = 0; i < expected.size(); i++) {
            int p = static_cast<int>(i) - guard;
            ASSERT_EQ((picture - guard)[i], expected[i]) << "x " << p % 416 << ", y " << p / 416 << ", byte " << p;
        }
        EXPECT_EQ(g::draw_target.get(), 0x12345678u);
    }

    u8* picture = nullptr;
    u32 offset = 0;
    std::vector<u8> expected;
};

TEST_F(Boxes, AFramedBoxAndItsErase) {
    ui_draw_framed_box(picture, 10, 20, 50, 40, 1, 3);
    paint_box(10, 20, 50, 40, 1, 3);
    expect_picture();
    ui_draw_framed_box(picture, 10, 20, 50, 40, 0, 0);
    paint_box(10, 20, 50, 40, 0, 0);
    expect_picture();
}

TEST_F(Boxes, TheLockedBox) {
    g::locked_text.set_text("Locked ~door");
    ui_locked_box_draw(offset);
    paint_box(128, 100, 256, 138, 1, 3);
    paint_text(152, 104, "Locked ~door", 7);
    expect_picture();
    EXPECT_EQ(g::locked_box_erased.get(), 0);
    ui_locked_box_erase(offset);
    paint_box(128, 100, 256, 138, 0, 0);
    expect_picture();
    EXPECT_EQ(g::locked_box_erased.get(), 1);
}

TEST_F(Boxes, TheItemBoxForNamesOf40And60) {
    const std::string part_1(10, 'A'), part_2(15, 'A');
    ASSERT_EQ(fixture::font_text_width(part_1), 40);
    ASSERT_EQ(fixture::font_text_width(part_2), 60);
    set_item_names({{7, part_1, part_2}});
    ui_item_box_request(7);
    EXPECT_EQ(g::item_box_requested.get(), 1);
    ui_item_box_draw(offset);
    EXPECT_EQ(g::item_box_left.get(), 120);
    EXPECT_EQ(g::item_box_right.get(), 264);
    paint_box(120, 100, 264, 138, 1, 3);
    paint_text(140, 104, part_1, 7);
    paint_text(184, 104, part_2, 7);
    expect_picture();
    expect_erase(ui_item_box_erase, g::item_box_shown, 120, 100, 264, 138);
}

// A long name part is taken whole; an item outside the table has none.
TEST_F(Boxes, ItemNamesAtTheirLimits) {
    std::string full(32, 'B');
    set_item_names({{27, full, ""}});
    ui_item_box_request(27);
    ui_item_box_draw(offset);
    i32 h = (fixture::font_text_width(full) + 44) / 2;
    EXPECT_EQ(g::item_box_left.get(), 192 - h);
    ui_item_box_request(28);
    ui_item_box_draw(offset);
    EXPECT_EQ(g::item_box_left.get(), 170);
    EXPECT_EQ(g::item_box_right.get(), 214);
    ui_item_box_request(-1);
    ui_item_box_draw(offset);
    std::string log = read_file("tivor_port.log");
    EXPECT_NE(log.find("item box: no name for item 28\n"), std::string::npos);
    EXPECT_NE(log.find("item box: no name for item -1\n"), std::string::npos);
}

TEST_F(Boxes, TheFundsBox) {
    g::funds_text_1.set_text("Not enough");
    g::funds_text_2.set_text("gold");
    ui_funds_box_draw(offset);
    paint_box(128, 85, 260, 150, 1, 3);
    paint_text(144, 90, "Not enough", 7);
    paint_text(155, 115, "gold", 7);
    expect_picture();
    expect_erase(ui_funds_box_erase, g::funds_box_shown, 128, 85, 260, 150);
}

// The texts have no known place in the game's data: as zeros they draw nothing.
TEST_F(Boxes, ZeroTextsDrawNothing) {
    ui_locked_box_draw(offset);
    ui_funds_box_draw(offset);
    paint_box(128, 100, 256, 138, 1, 3);
    paint_box(128, 85, 260, 150, 1, 3);
    expect_picture();
    ui_draw_text(10, 10, nullptr, picture);
    ui_draw_text(10, 10, "", picture);
    expect_picture();
}

TEST_F(Boxes, TextsInTheirColours) {
    ui_draw_text(3, 5, "Hi there", picture);
    ui_draw_text_bg(3, 50, "x", picture);
    ui_text_to_buffer(100, 200, "12", picture, 40);
    paint_text(3, 5, "Hi there", 7);
    paint_text(3, 50, "x", 12);
    paint_text(100, 200, "12", 40);
    expect_picture();
}

TEST_F(Boxes, TheFillStoresGroupsOfFour) {
    struct Case {
        i32 x0, x1, last; // the last byte filled
    };
    const Case cases[] = {{10, 17, 17}, {10, 15, 17}, {10, 14, 17}, {10, 13, 13}, {20, 20, 23}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x0) + ".." + std::to_string(c.x1));
        ui_fill_rect(c.x0, 5, c.x1, 6, picture, c.x1);
        for (int y = 5; y <= 6; y++)
            for (int x = c.x0; x <= c.last; x++) at(x, y) = static_cast<u8>(c.x1);
        expect_picture();
    }
    // At the picture's end the group stops there.
    ui_fill_rect(413, 239, 415, 239, picture, 2);
    for (int x = 413; x <= 415; x++) at(x, 239) = 2;
    expect_picture();
}

// ---- Each build's positions and the digits ---------------------------------------------

TEST(BoxPositions, OfEachBuild) {
    struct Case {
        const GamePlaces* build;
        i32 left, right, text_x, funds_1_x, funds_2_x;
    };
    const Case cases[] = {{&game_places_nl, 128, 256, 152, 144, 155},
                          {&game_places_de, 110, 270, 132, 144, 158},
                          {&game_places_fr, 128, 256, 150, 150, 158}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.build->tag);
        const BuildConstants& k = c.build->constants;
        EXPECT_EQ(k.locked_box_left, c.left);
        EXPECT_EQ(k.locked_box_right, c.right);
        EXPECT_EQ(k.locked_text_x, c.text_x);
        EXPECT_EQ(k.funds_text_1_x, c.funds_1_x);
        EXPECT_EQ(k.funds_text_2_x, c.funds_2_x);
    }
}

TEST(Digits, InTheirWidth) {
    struct Case {
        i32 width, value;
        const char* text;
    };
    const Case cases[] = {{3, 7, "  7"},   {3, 0, "  0"},  {3, 120, "120"}, {3, 105, "105"}, {3, 40, " 40"},
                          {2, 5, " 5"},    {2, 0, " 0"},   {2, 99, "99"},   {1, 0, "0"},     {1, 9, "9"},
                          {2, 100, ":0"},  {3, 1000, ":00"}, {1, 12, "<"},  {3, -5, "  0"}};
    for (const Case& c : cases) {
        char buffer[8];
        std::memset(buffer, 'x', sizeof buffer);
        ui_digits_format(buffer, c.width, c.value);
        EXPECT_STREQ(buffer, c.text) << c.width << " digits of " << c.value;
    }
}

// ---- The click wait through the runner -------------------------------------------------

void game_start() {
    os_set_intercept(main_signal_intercept);
    screen_open_and_create();
    screen_setup_chains();
}

std::atomic<i32> result{-1};
std::atomic<i64> done_at{-1};
std::atomic<bool> in_demo;

void click_body() {
    game_start();
    g::attract_mode.set(in_demo);
    g::play_done.set(1);
    main_wait_field();
    result = ui_wait_click();
    done_at = game_runner_fields();
    for (;;) os_sleep_tick();
}

void start_clicking(bool demo, std::vector<std::pair<i64, i64>> held) {
    in_demo = demo;
    game_runner_set_input([held](i64 field) {
        FieldInput in;
        for (auto [first, last] : held)
            if (field >= first && field <= last) in.keys = {SDL_SCANCODE_RETURN};
        return in;
    });
    GameRunnerOptions options;
    options.body = click_body;
    options.before_start = [] { fast_forward_on = 1; };
    game_runner_start(options);
}

TEST(ClickWait, InTheDemoAtMost200Fields) {
    start_clicking(true, {});
    game_runner_run(300);
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(done_at.load(), 201);
    EXPECT_EQ(music_restarts.load(), 0);
}

TEST(ClickWait, InTheDemoAClickEndsIt) {
    start_clicking(true, {{50, 52}});
    game_runner_run(300);
    EXPECT_EQ(result.load(), 1);
    EXPECT_EQ(done_at.load(), 54);
}

// The button held at the start must come up first; the music that ended is restarted, in
// the release wait and in the loop; the dimmer counts the fields without input and the
// click starts its count again.
TEST(ClickWait, OutsideTheDemoAfterARelease) {
    start_clicking(false, {{0, 4}, {40, 41}});
    game_runner_run(20);
    EXPECT_EQ(result.load(), -1);
    EXPECT_EQ(music_restarts.load(), 1);
    EXPECT_GE(g::idle_count.get(), 10);
    g::play_done.set(1);
    game_runner_run(10);
    EXPECT_EQ(music_restarts.load(), 2);
    game_runner_run(40);
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(done_at.load(), 43);
    EXPECT_EQ(g::idle_count.get(), 0);
}

TEST(ClickWait, TheItemBoxWaitsForIt) {
    in_demo = false;
    game_runner_set_input([](i64 field) {
        FieldInput in;
        if (field == 10) in.keys = {SDL_SCANCODE_RETURN};
        return in;
    });
    GameRunnerOptions options;
    options.body = [] {
        game_start();
        g::item_box_requested.set(1);
        main_wait_field();
        ui_item_box_wait();
        done_at = game_runner_fields();
        for (;;) os_sleep_tick();
    };
    options.before_start = [] { fast_forward_on = 1; };
    game_runner_start(options);
    game_runner_run(5);
    EXPECT_EQ(g::item_box_shown.get(), 1);
    EXPECT_EQ(g::item_box_requested.get(), 0);
    game_runner_run(20);
    EXPECT_EQ(done_at.load(), 12);
    EXPECT_EQ(res(res_pad_buttons), 0);
}

} // namespace
