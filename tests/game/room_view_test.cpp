// The room view on the display as main_game sets it up: the room's size from its screen counts,
// the background line words and the plane-B pages, the scroll after the hero, the pickups,
// effects, grappling line and life meter drawn and erased, and the dark rooms' light.
#include "game/effect.h"
#include "game/pickup.h"
#include "game/room_view.h"
#include "runtime/video/video_tables.h"
#include "tests/game/room_fixture.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

namespace {

// ---- The room's size ---------------------------------------------------------------------

struct SizeCase {
    // Shows as the test's suffix as well as in failure output, so it may hold just letters, digits
    // and underscores and must differ from the other cases.
    const char* name;
    i32 across, down;
    // All of these follow from 384 by 240 pixels a screen and 4 pixels a cell. Three screens
    // across give 1152 pixels, a largest view x of 1152 - 384 = 768 and rows of 1152 / 4 = 288
    // cells. extra counts the screens past the first along the way the room scrolls.
    i32 width, height, max_x, max_y, row_width, rows, extra;
    bool scrolls_across;
    // Null means that the message about too many screens must be absent from the log.
    const char* logged;
};
// GoogleTest finds this by argument type and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class RoomSize : public RoomViewTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(RoomSize, ComesFromTheScreenCounts) {
    const SizeCase& c = GetParam();
    // One table holds both counts: the screens down at the room's number, the screens across
    // room_count entries later. Both have to be set before room_size_setup reads them.
    g::room_screen_counts.set(7, static_cast<u8>(c.down));
    g::room_screen_counts.set(7 + room_count, static_cast<u8>(c.across));
    room_size_setup(7);
    EXPECT_EQ(g::room_width_pixels.get(), c.width);
    EXPECT_EQ(g::room_height_lines.get(), c.height);
    EXPECT_EQ(g::view_max_x_pixels.get(), c.max_x);
    EXPECT_EQ(g::view_max_y_pixels.get(), c.max_y);
    EXPECT_EQ(g::terrain_row_width.get(), c.row_width);
    EXPECT_EQ(g::terrain_rows.get(), c.rows);
    EXPECT_EQ(g::room_extra_screens.get(), c.extra);
    EXPECT_EQ(g::room_scrolls_across.get(), c.scrolls_across ? 1 : 0);
    EXPECT_EQ(g::room_width_cells.get(), c.width / 4);
    // The log is searched as a whole. A message left in it by an earlier case would make a case
    // without one fail, so each case needs a log free of that text.
    std::string log = read_file("tivor_port.log");
    if (c.logged)
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    else
        EXPECT_EQ(log.find("screens, 3 taken"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Counts, RoomSize,
    testing::Values(SizeCase{"one_screen", 1, 1, 384, 240, 0, 0, 96, 60, 0, true, nullptr},
                    SizeCase{"three_across", 3, 1, 1152, 240, 768, 0, 288, 60, 2, true, nullptr},
                    SizeCase{"three_down", 1, 3, 384, 720, 0, 480, 96, 180, 2, false, nullptr},
                    // The counts of a room without its table read zeros: one screen.
                    SizeCase{"none_counts_as_one", 0, 0, 384, 240, 0, 0, 96, 60, 0, true, nullptr},
                    // More would run past the room picture, the line words and the terrain map.
                    SizeCase{"four_across_take_three", 4, 1, 1152, 240, 768, 0, 288, 60, 2, true,
                             "room 7: 4 screens, 3 taken\n"},
                    SizeCase{"five_down_take_three", 1, 5, 384, 720, 0, 480, 96, 180, 2, false,
                             "room 7: 5 screens, 3 taken\n"},
                    // Across wins: the height stays as counted, the terrain one screen high.
                    SizeCase{"both_above_one_scrolls_across", 2, 3, 768, 720, 384, 0, 192, 60, 1, true, nullptr}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// ---- Line words and the plane-B pages ----------------------------------------------------

class RoomLines : public RoomViewTest {
protected:
    // The line words lie one after another, 4 bytes each, so word i starts 4 * i bytes into the
    // resource.
    static u32 word(i32 i) { return load_u32(res_ptr(res_background_lines) + 4 * i); }
    // The expected word for a line that starts at pixel (x, y) of the background picture. The
    // picture has one byte a pixel and its rows are as long as the room is wide, so use_room must
    // have set the width before this is called.
    static u32 line_word(i32 x, i32 y) {
        return display_line_word(static_cast<u32>(res(res_background_picture) + y * g::room_width_pixels.get() + x));
    }
    // The table that the plane-B list head leads to. After a flip it has to be the page that was
    // just filled.
    static i32 head_b_next() { return next_table(res(res_head_lines_b), 2); }
};

TEST_F(RoomLines, EachLineOfTheRoomFromTheHorizontalScroll) {
    use_room(3, 1, 200);
    for (i32 i = 0; i < 240; i++) ASSERT_EQ(word(i), line_word(200, i)) << i;
    use_room(1, 3, 0, 400);
    for (i32 i = 0; i < 720; i++) ASSERT_EQ(word(i), line_word(0, i)) << i;
}

TEST_F(RoomLines, TheUploadAndTheFlipsShowTheWindowOnAlternatePages) {
    use_room(1, 3, 0, 100);
    room_lines_upload();
    for (i32 k = 0; k < 240; k++) ASSERT_EQ(line_cell(res(res_lines_b0), k, 0), line_word(0, 100 + k)) << k;
    // With the toggle at 0 the first flip fills b1, the page that the upload above did not write.
    // From there on the flips alternate.
    res_set(res_plane_b_toggle, 0);
    const i32 pages[] = {res(res_lines_b1), res(res_lines_b0), res(res_lines_b1)};
    for (i32 flip = 0; flip < 3; flip++) {
        room_scroll_down();
        room_lines_flip();
        i32 first = 104 + 4 * flip;
        for (i32 k = 0; k < 240; k++)
            ASSERT_EQ(line_cell(pages[flip], k, 0), line_word(0, first + k)) << flip << ", " << k;
        EXPECT_EQ(head_b_next(), pages[flip]) << flip;
        // The toggle changes with each flip: 1 after b1 was filled, 0 after b0, then 1 again.
        EXPECT_EQ(res(res_plane_b_toggle), 1 - flip % 2) << flip;
    }
}

TEST_F(RoomLines, ScrollsShiftTheWordsAcrossAndTheWindowDown) {
    use_room(3, 1, 40);
    // One step is one cell, or 4 pixels: the view goes from cell 10 to 11 and from pixel 40 to 44.
    // The two steps left below then end at pixel 36, and all 240 words have to be rewritten each
    // time.
    room_scroll_right();
    EXPECT_EQ(g::view_x.get(), 11);
    EXPECT_EQ(g::view_x_pixels.get(), 44);
    for (i32 i = 0; i < 240; i++) ASSERT_EQ(word(i), line_word(44, i)) << i;
    room_scroll_left();
    room_scroll_left();
    EXPECT_EQ(g::view_x_pixels.get(), 36);
    for (i32 i = 0; i < 240; i++) ASSERT_EQ(word(i), line_word(36, i)) << i;

    use_room(1, 3, 0, 40);
    // A copy of the words from before the scroll, because room_scroll_up is expected to change the
    // view's y alone. The horizontal scroll is the one that rewrites words.
    std::vector<u32> before;
    for (i32 i = 0; i < 720; i++) before.push_back(word(i));
    room_scroll_up();
    EXPECT_EQ(g::view_y.get(), 9);
    EXPECT_EQ(g::view_y_pixels.get(), 36);
    for (i32 i = 0; i < 720; i++) ASSERT_EQ(word(i), before[static_cast<size_t>(i)]) << "the words stay";
}

// ---- The scroll after the hero ----------------------------------------------------------

class RoomScroll : public RoomViewTest {
protected:
    // A reference into game memory and not a copy, so that what the tests write here is what the
    // scroll code reads, and its corrections show up here in turn.
    static ActorPosition& hero() { return *reinterpret_cast<ActorPosition*>(g::hero_position.bytes()); }
    // The hero at screen cell (x, y) on the last tick too, his box as when facing right.
    static void stand(i32 x, i32 y) {
        // The map cell is worked out from the present view, so the room and its scroll must be set
        // up before the hero is placed.
        hero() = {x, y, x + g::view_x.get(), y + g::view_y.get()};
        g::actor_box_x.set(0, x - 8);
        g::actor_box_y.set(0, y - 14);
        // This comes last because it takes the hero's present cell as that of the last tick.
        // Called before the writes above, it would make the placing itself count as a move.
        room_scroll_follow_hero_reset();
    }
    // Moves the screen cell, the map cell and the box together, as a step in the game would, and
    // leaves the last tick's cell alone. The next room_scroll_follow_hero therefore sees exactly
    // (dx, dy) as the move.
    static void move(i32 dx, i32 dy) {
        hero().screen_x += dx;
        hero().screen_y += dy;
        hero().map_x += dx;
        hero().map_y += dy;
        g::actor_box_x.set(0, g::actor_box_x.get(0) + dx);
        g::actor_box_y.set(0, g::actor_box_y.get(0) + dy);
    }
    // The map cell stays the screen cell plus the view, and the box follows the screen cell.
    static void expect_consistent() {
        // A scroll changes the view and the screen cell in opposite directions, so this sum holds
        // through it. A push back has to change both cells by the same amount, and the box with
        // them.
        EXPECT_EQ(hero().map_x, hero().screen_x + g::view_x.get());
        EXPECT_EQ(hero().map_y, hero().screen_y + g::view_y.get());
        EXPECT_EQ(g::actor_box_x.get(0), hero().screen_x - 8);
        EXPECT_EQ(g::actor_box_y.get(0), hero().screen_y - 14);
        EXPECT_EQ(g::view_x_pixels.get(), 4 * g::view_x.get());
        EXPECT_EQ(g::view_y_pixels.get(), 4 * g::view_y.get());
    }
};

TEST_F(RoomScroll, AOneScreenRoomNeverScrollsAndHoldsTheHeroInside) {
    use_room(1, 1);
    stand(94, 40);
    move(1, 0);
    // The result is 1 when the follow changed the hero's screen cell, here by the push at the
    // edge, and 0 for the free move further down.
    EXPECT_EQ(room_scroll_follow_hero(), 1);
    EXPECT_EQ(hero().screen_x, 94) << "pushed back at 95";
    expect_consistent();
    stand(1, 40);
    move(-1, 0);
    EXPECT_EQ(room_scroll_follow_hero(), 1);
    EXPECT_EQ(hero().screen_x, 1) << "pushed back at 0";
    expect_consistent();
    stand(50, 40);
    move(1, 0);
    EXPECT_EQ(room_scroll_follow_hero(), 0);
    EXPECT_EQ(hero().screen_x, 51);
    EXPECT_EQ(g::view_x_pixels.get(), 0);
    // The follow also stores the cell as the last tick's, ready for the next call. Otherwise the
    // same step would be counted again.
    EXPECT_EQ(g::hero_previous_screen_x.get(), 51);
}

TEST_F(RoomScroll, AWideRoomScrollsRightPast52UntilItsMaximum) {
    use_room(3, 1);
    stand(52, 40);
    EXPECT_EQ(room_scroll_follow_hero(), 0) << "no move";
    i32 scrolls = 0;
    // 300 ticks are more than the walk needs. For 192 ticks each step right to 53 scrolls the view
    // one cell and puts him back at 52; then, with the view at 768, he walks from 52 to 94 in 42
    // ticks and is held there for the rest.
    for (i32 tick = 0; tick < 300; tick++) {
        move(1, 0);
        i32 before = g::view_x_pixels.get();
        room_scroll_follow_hero();
        // Counts the ticks on which the view moved: 768 pixels at 4 a scroll make 192.
        scrolls += g::view_x_pixels.get() != before;
        ASSERT_LE(g::view_x_pixels.get(), 768);
        expect_consistent();
    }
    EXPECT_EQ(scrolls, 192);
    EXPECT_EQ(g::view_x_pixels.get(), 768) << "within 3 pixels of the maximum";
    EXPECT_EQ(hero().screen_x, 94) << "then held at the right edge";
    // Back left: the view follows once he is at 43 or less.
    stand(44, 40);
    // From 44 to 43 reaches the left limit, so the view goes back one cell from 768 to 764 and his
    // screen cell returns to 44.
    move(-1, 0);
    room_scroll_follow_hero();
    EXPECT_EQ(g::view_x_pixels.get(), 764);
    EXPECT_EQ(hero().screen_x, 44);
    expect_consistent();
}

TEST_F(RoomScroll, AMoveOfThreeCellsScrollsThreeTimes) {
    use_room(3, 1, 400);
    stand(52, 40);
    // The step takes him to 55. The scroll repeats until he is back at 52, three cells or 12
    // pixels, all within one call.
    move(3, 0);
    EXPECT_EQ(room_scroll_follow_hero(), 1);
    EXPECT_EQ(g::view_x_pixels.get(), 412);
    EXPECT_EQ(hero().screen_x, 52);
    expect_consistent();
}

struct YRuleCase {
    const char* name;
    // scroll_y is the view's start in pixels, while y and dy are the hero's cell and step.
    i32 scroll_y, y, dy;
    // moved is the value that room_scroll_follow_hero returns, which is not simply whether he
    // moved: the free step and the step undone at the top both give 0.
    i32 screen_y, view_y_pixels, moved;
};
void PrintTo(const YRuleCase& c, std::ostream* out) { *out << c.name; }

class RoomScrollY : public RoomScroll, public testing::WithParamInterface<YRuleCase> {};

TEST_P(RoomScrollY, FollowsItsRule) {
    const YRuleCase& c = GetParam();
    use_room(1, 3, 0, c.scroll_y);
    stand(40, c.y);
    // The room is one screen wide, so the 2 cells sideways cannot scroll it. They are there so
    // that the consistency check also covers x when a y rule acts.
    move(2, c.dy);
    EXPECT_EQ(room_scroll_follow_hero(), c.moved);
    EXPECT_EQ(hero().screen_y, c.screen_y);
    EXPECT_EQ(g::view_y_pixels.get(), c.view_y_pixels);
    expect_consistent();
}

// Scrolling repeats a cell at a time until the rule no longer holds or the view reaches its limit.
// From 45 a step of 2 gives 47: at 100 there is room for two scrolls, to 45 and 108, but at 476
// for just one, to 46 and 480. Upwards, 23 - 3 = 20 is at or above the limit of 21, so two scrolls
// bring him to 22 and the view to 92; from 4 pixels a single scroll is left, which ends at cell
// 20.
INSTANTIATE_TEST_SUITE_P(
    Rules, RoomScrollY,
    testing::Values(YRuleCase{"below_45_scrolls_down", 100, 45, 2, 45, 108, 1},
                    YRuleCase{"down_to_the_maximum", 476, 45, 2, 46, 480, 1},
                    YRuleCase{"below_59_is_pushed_back", 480, 59, 2, 59, 480, 1},
                    YRuleCase{"at_21_scrolls_up", 100, 23, -3, 22, 92, 1},
                    YRuleCase{"up_to_the_top", 4, 22, -3, 20, 0, 1},
                    // Above 14 with nothing left to scroll: back by the whole move, x too.
                    YRuleCase{"above_14_goes_back", 0, 14, -2, 14, 0, 0},
                    YRuleCase{"free_in_the_middle", 100, 30, 3, 33, 100, 0}),
    [](const testing::TestParamInfo<YRuleCase>& info) { return std::string(info.param.name); });

TEST_F(RoomScroll, TheTopRuleUndoesTheWholeMoveOnce) {
    use_room(1, 3);
    stand(40, 14);
    move(3, -2);
    // 14 - 2 = 12 lies above the limit of 14 while the view is already at the top. The whole step
    // is taken back, and the result is 0, unlike a push at the side edges, which gives 1.
    EXPECT_EQ(room_scroll_follow_hero(), 0);
    EXPECT_EQ(hero().screen_x, 40) << "the x move undone too, and no x rule after it";
    EXPECT_EQ(hero().screen_y, 14);
    EXPECT_EQ(hero().map_x, 40);
    expect_consistent();
}

// ---- Pickups ---------------------------------------------------------------------------

class RoomPickups : public RoomViewTest {
protected:
    void SetUp() override {
        RoomViewTest::SetUp();
        use_room(3, 1, 80);
        // Every slot gets a known state, so that whatever a test does not fill with put leaves the
        // checked pictures untouched.
        for (i32 k = 0; k < pickup_slot_count; k++) {
            PickupSlot free = {};
            free.code = pickup_code_free;
            free.kind = 40; // no picture: never drawn nor erased
            g::pickup_slots.set(k, free);
        }
    }
    // Places a pickup by its screen cell but stores the map cell, so the draw has to work out the
    // screen cell from the view itself. Here the view starts at cell 20, so screen x 30 is stored
    // as map x 50. The slot's screen and previous cells start at 0.
    static void put(i32 k, i32 screen_x, i32 screen_y, u8 kind, u8 code = 3, u16 timer = 0) {
        PickupSlot s = {};
        s.map_x = static_cast<i16>(screen_x + g::view_x.get());
        s.map_y = static_cast<i16>(screen_y + g::view_y.get());
        s.kind = kind;
        s.code = code;
        s.timer = timer;
        g::pickup_slots.set(k, s);
    }
    // The pickup pictures follow the two heart pictures in the interface set: kind 2 is picture
    // 26.
    static u8 colour_of(i32 kind) { return static_cast<u8>(fixture::interface_picture_colour(24 + kind)); }
};

TEST_F(RoomPickups, ShowOnTheScreenFromMinus8To99AndFrom0To55) {
    put(0, -8, 10, 2);
    put(1, 100, 10, 3);
    put(2, 99, 20, 4);
    put(3, 30, 55, 5);
    put(4, 40, 56, 6);
    put(5, 50, 0, 7);
    put(6, -3, 30, 8);
    put(7, -9, 10, 2);
    // The pairs sit on both sides of each limit: x -8 and -9, 99 and 100, y 55 and 56. Being
    // visible does not mean that a pixel lands on the picture, since a pickup is 4 cells wide and
    // at x -8 lies wholly to the left of it.
    room_draw_pickups(picture_a1_offset);
    const bool visible[] = {true, false, true, true, false, true, true, false};
    for (i32 k = 0; k < 8; k++) EXPECT_EQ(g::pickup_slots.get(k).visible, visible[k] ? 1 : 0) << k;
    EXPECT_TRUE(box_is(picture_a1_offset, -3, 30, colour_of(8))) << "its part on the picture";
    // The pickup at x -3 covers cells -3 to 0, so just its last cell is on the picture: pixels 0
    // to 3 carry its colour and pixel 4 is already clear.
    EXPECT_EQ(pixel(picture_a1_offset, 3, 120), colour_of(8));
    EXPECT_EQ(pixel(picture_a1_offset, 4, 120), 0);
    EXPECT_TRUE(box_is(picture_a1_offset, 99, 20, colour_of(4)));
    EXPECT_TRUE(box_is(picture_a1_offset, 30, 55, colour_of(5)));
    EXPECT_TRUE(box_is(picture_a1_offset, 50, 0, colour_of(7)));
    EXPECT_EQ(pixel(picture_a1_offset, 4 * 40, 4 * 56 - 1), 0) << "y 56 not drawn";
    EXPECT_EQ(g::pickup_slots.get(0).screen_x, -8);
    // The draw moves the old screen cell into previous_x before it stores the new one. put left
    // the old cell at 0, hence 0 here and not -8.
    EXPECT_EQ(g::pickup_slots.get(0).previous_x, 0) << "the cell before this draw";
}

TEST_F(RoomPickups, CoinsFlickerOverTheirLastTicksAndMarkersNeverShow) {
    struct {
        // Codes 102 to 104 are the flickering ones: hidden at the odd timers 31 and 1, drawn at
        // the even 30, and still drawn at the odd 33. Code 3 at timer 31 is drawn, so the flicker
        // hangs on the code and not on the timer alone. Code 125 at 16 stays hidden although an
        // even timer would show a coin.
        u8 kind, code;
        u16 timer;
        bool drawn;
    } cases[] = {{2, 102, 31, false}, {3, 103, 30, true}, {4, 104, 33, true}, {4, 104, 1, false},
                 {2, 3, 31, true},    {25, 125, 16, false}, {26, 126, 0, false}, {27, 127, 0, false},
                 {0, pickup_code_free, 0, false}};
    i32 k = 0;
    for (const auto& c : cases) {
        // Five cells apart leaves a gap between pictures 4 cells wide, so the pixel tested for one
        // slot cannot come from its neighbour.
        put(k, 4 + 5 * k, 30, c.kind, c.code, c.timer);
        k++;
    }
    room_draw_pickups(picture_a1_offset);
    k = 0;
    for (const auto& c : cases) {
        i32 x = 4 + 5 * k;
        EXPECT_EQ(pixel(picture_a1_offset, 4 * x, 120), c.drawn ? colour_of(c.kind) : 0) << k;
        EXPECT_EQ(g::pickup_slots.get(k).visible, 1) << "visible all the same, " << k;
        k++;
    }
}

TEST_F(RoomPickups, AKindWithoutAPictureIsNeitherDrawnNorErased) {
    put(0, 30, 30, 24);
    put(1, 50, 30, 200);
    // With every byte at 9, both a stray drawing and a stray erase, which writes 0, would show.
    std::memset(picture(picture_a1_offset), 9, plane_picture_bytes);
    room_draw_pickups(picture_a1_offset);
    // The erase works from the cell of the draw before the last one. The second draw gives the
    // slots such a cell, so the erase has something it could wrongly clear.
    room_draw_pickups(picture_a1_offset);
    room_erase_pickups(picture_a1_offset);
    for (u32 i = 0; i < plane_picture_bytes; i++) ASSERT_EQ(picture(picture_a1_offset)[i], 9) << i;
}

TEST_F(RoomPickups, AnEraseClearsWhereTheyWereDrawnAndARemovedOneInBothPictures) {
    put(0, 20, 20, 2);
    put(1, 60, 20, 3);
    // Tick 1 draws into A1, tick 2 into A0; each erases the other after its flip.
    room_draw_pickups(picture_a1_offset);
    // Nothing has been drawn in A0 yet. The call keeps the order of a real tick, a draw into one
    // picture followed by an erase in the other.
    room_erase_pickups(picture_a0_offset);
    room_scroll_right(); // one cell: they are drawn one cell further left
    room_draw_pickups(picture_a0_offset);
    EXPECT_TRUE(box_is(picture_a0_offset, 19, 20, colour_of(2)));
    // By now the slot's screen cell is 19, as drawn in A0. A1 still holds the pickup at 20, so the
    // erase has to use the previous cell; the present one would leave a strip behind.
    room_erase_pickups(picture_a1_offset);
    EXPECT_TRUE(box_is(picture_a1_offset, 20, 20, 0)) << "erased where tick 1 drew it";
    EXPECT_TRUE(box_is(picture_a1_offset, 60, 20, 0));

    // Collected on tick 3: code 255 and erase state 1; the picture drawn before still holds it.
    PickupSlot s = g::pickup_slots.get(1);
    s.code = pickup_code_free;
    s.erase_state = 1;
    g::pickup_slots.set(1, s);
    room_draw_pickups(picture_a1_offset);
    EXPECT_TRUE(box_is(picture_a1_offset, 59, 20, 0)) << "not drawn again";
    // A0 still shows the pickup at 59 from tick 2. This first erase clears it and moves the erase
    // state from 1 to 2, which keeps the slot due for one more erase in the other picture.
    room_erase_pickups(picture_a0_offset);
    EXPECT_TRUE(box_is(picture_a0_offset, 59, 20, 0));
    EXPECT_EQ(g::pickup_slots.get(1).erase_state, 2);
    room_draw_pickups(picture_a0_offset);
    std::memset(picture(picture_a1_offset) + 20 * 4 * plane_line_bytes, 5, 16 * plane_line_bytes);
    room_erase_pickups(picture_a1_offset);
    EXPECT_TRUE(box_is(picture_a1_offset, 59, 20, 0)) << "and in the other picture";
    s = g::pickup_slots.get(1);
    // After both pictures are done the state is back at 0 and the slot no longer counts as
    // visible, now or before, so later erases leave it alone.
    EXPECT_EQ(s.erase_state, 0);
    EXPECT_EQ(s.visible, 0);
    EXPECT_EQ(s.visible_before, 0);
}

// ---- Effects, the line and the life meter -------------------------------------------------

class RoomDrawing : public RoomViewTest {
protected:
    void SetUp() override {
        RoomViewTest::SetUp();
        use_room(1, 1);
        for (i32 k = 0; k < effect_slot_count; k++) effect_slots()[k] = EffectSlot{};
        for (i32 k = 0; k < effect_slot_count; k++) effect_slots()[k].state = effect_free;
        // The table has 72 entries, for frames 0 to 71. With 0 in each, a frame draws nothing
        // until a test gives it a routine.
        for (i32 f = 0; f < 72; f++) g::effect_frame_pictures.set(f, 0);
    }
    // A frame list of bytes in game memory.
    static u32 frame_list(const std::vector<u8>& frames) {
        // A slot keeps its frame list as a 32-bit game address, so the bytes are copied into game
        // memory. The caller's vector may be gone by the time of the draw.
        u8* at = static_cast<u8*>(mem_alloc(static_cast<u32>(frames.size())));
        std::memcpy(at, frames.data(), frames.size());
        return to_game_addr(at);
    }
    // Fills in an active, visible effect and returns the slot itself, so that a test can change
    // single fields afterwards. The previous cell and visible_before keep the zeros from SetUp.
    static EffectSlot& effect(i32 k, i32 x, i32 y, u32 frames, u8 position) {
        EffectSlot& s = effect_slots()[k];
        s.state = effect_active;
        s.visible = 1;
        s.screen_x = static_cast<i16>(x);
        s.screen_y = static_cast<i16>(y);
        s.frames = frames;
        s.frame_position = position;
        return s;
    }
};

TEST_F(RoomDrawing, EffectsShowTheFrameOfTheirListAndWrapAtItsEnd) {
    // Each loaded routine paints its own number as the colour and records where it was run, so a
    // check can tell which frame was drawn, where and into which picture.
    u32 routine_5 = load_routine(55), routine_9 = load_routine(59);
    g::effect_frame_pictures.set(5, routine_5);
    g::effect_frame_pictures.set(71, routine_9);
    u32 list = frame_list({71, 5, 255});
    effect(3, 10, 12, list, 1);
    effect(4, 30, 12, list, 2); // at the end marker: back to the first frame
    effect(5, 50, 12, list, 0).visible = 0;
    effect(6, 70, 12, list, 0).state = effect_waiting;
    effect(7, 80, 12, frame_list({72, 255}), 0); // past the table: nothing
    room_draw_effects(picture_a1_offset);
    u32 a1 = to_game_addr(picture(picture_a1_offset));
    // Position 1 of the list is frame 5, drawn at cell (10, 12), which is pixel (40, 48). Slot 4
    // stands on the 255, wraps to position 0 and draws frame 71 at (120, 48). One run each also
    // shows that the hidden and the waiting effect drew nothing, as both would have run frame 71.
    EXPECT_EQ(recorded_runs(routine_5), (std::vector<RecordedRun>{{40, 48, a1}}));
    EXPECT_EQ(recorded_runs(routine_9), (std::vector<RecordedRun>{{120, 48, a1}}));
    EXPECT_EQ(effect_slots()[4].frame_position, 0);
    EXPECT_EQ(pixel(picture_a1_offset, 40, 48), 55);
    EXPECT_EQ(pixel(picture_a1_offset, 120, 48), 59);
}

TEST_F(RoomDrawing, AnEffectEraseClearsWhereEachWasDrawnBefore) {
    std::memset(picture(picture_a0_offset), 3, plane_picture_bytes);
    EffectSlot& drawn = effect(0, 10, 10, 0, 0);
    // The previous cell differs from the present (10, 10) on purpose: the erase has to clear at
    // (8, 9).
    drawn.previous_x = 8;
    drawn.previous_y = 9;
    drawn.visible_before = 1;
    EffectSlot& unseen = effect(1, 40, 10, 0, 0);
    unseen.previous_x = 40;
    unseen.previous_y = 10;
    // Seen before, but its slot is free by now. The erase goes by the state too and leaves the
    // place as it is.
    EffectSlot& freed = effect(2, 60, 10, 0, 0);
    freed.state = effect_free;
    freed.previous_x = 60;
    freed.previous_y = 10;
    freed.visible_before = 1;
    room_erase_effects(picture_a0_offset);
    EXPECT_TRUE(box_is(picture_a0_offset, 8, 9, 0, 32));
    // The erased box is 32 pixels square from (32, 36), so pixel (64, 68) is the first one past
    // its corner.
    EXPECT_EQ(pixel(picture_a0_offset, 32 + 32, 36 + 32), 3);
    EXPECT_TRUE(box_is(picture_a0_offset, 40, 10, 3, 32));
    EXPECT_TRUE(box_is(picture_a0_offset, 60, 10, 3, 32));
}

TEST_F(RoomDrawing, TheLineIsDrawnFromItsBaseToItsTipBelowTheTopRow) {
    u32 line = load_routine(77);
    g::hook_line_picture.set(line);
    g::view_x.set(0);
    g::view_y.set(0);
    g::line_tip_x.set(30);
    g::line_base_y.set(3);
    g::line_tip_y.set(-1);
    room_draw_hook_line(picture_a1_offset);
    EXPECT_TRUE(recorded_runs(line).empty()) << "not out";
    reinterpret_cast<ActorState*>(g::hero_state.bytes())->line_state = 1;
    room_draw_hook_line(picture_a1_offset);
    u32 a1 = to_game_addr(picture(picture_a1_offset));
    EXPECT_EQ(recorded_runs(line), (std::vector<RecordedRun>{{120, 12, a1}, {120, 8, a1}, {120, 4, a1}}));
    g::hook_line_picture.set(0);
    room_draw_hook_line(picture_a1_offset);
    // Reading the runs also empties the record, or the three from the draw before would still be
    // found here.
    EXPECT_TRUE(recorded_runs(line).empty()) << "no picture, nothing drawn";

    std::memset(picture(picture_a0_offset), 3, plane_picture_bytes);
    g::line_tip_y.set(4);
    g::line_base_y.set(6);
    // The erase does not need the line's picture, which is 0 at this point. It also reaches past
    // the tip: with the tip at 4 and the base at 6, rows 1 to 3 are cleared as well.
    room_erase_hook_line(picture_a0_offset);
    for (i32 row = 1; row <= 6; row++) EXPECT_TRUE(box_is(picture_a0_offset, 30, row, 0, 4)) << row;
    EXPECT_EQ(pixel(picture_a0_offset, 120 + 16, 4), 3) << "16 pixels wide";
    EXPECT_TRUE(box_is(picture_a0_offset, 30, 0, 3, 4)) << "the top row stays";
    EXPECT_TRUE(box_is(picture_a0_offset, 30, 7, 3, 4));
}

TEST_F(RoomDrawing, FiveHalfHeartsInThreeContainersAreTwoFullAndAHalf) {
    for (i32 k = 0; k < 10; k++) g::heart_slot_x.set(k, 10 + 5 * k);
    g::heart_y.set(2);
    g::life_containers.set(3);
    // Damage counts in half hearts: 3 containers hold 6 halves, less 1 leaves 5, so slots 0 and 1
    // are full, slot 2 is half and slot 3 stays empty.
    g::actor_damage.set(0, 1);
    room_draw_life_meter(picture_a1_offset);
    u8 full = fixture::interface_picture_colour(22), half = fixture::interface_picture_colour(23);
    EXPECT_TRUE(box_is(picture_a1_offset, 10, 2, full));
    EXPECT_TRUE(box_is(picture_a1_offset, 15, 2, full));
    EXPECT_TRUE(box_is(picture_a1_offset, 20, 2, half));
    EXPECT_TRUE(box_is(picture_a1_offset, 25, 2, 0));
    room_erase_hearts(picture_a1_offset);
    for (i32 k = 0; k < 4; k++) EXPECT_TRUE(box_is(picture_a1_offset, 10 + 5 * k, 2, 0)) << k;
}

TEST_F(RoomDrawing, AHeartOutsideItsTablesIsNeitherDrawnNorErased) {
    for (i32 k = 0; k < 10; k++) g::heart_slot_x.set(k, 2 + 8 * k);
    g::heart_y.set(40);
    std::memset(picture(picture_a1_offset), 9, plane_picture_bytes);
    // Twelve containers are more than the ten heart slots. Ten hearts are drawn and the other two
    // have no place.
    g::life_containers.set(12);
    g::actor_damage.set(0, 0);
    room_draw_life_meter(picture_a1_offset);
    for (i32 k = 0; k < 10; k++)
        EXPECT_TRUE(box_is(picture_a1_offset, 2 + 8 * k, 40, fixture::interface_picture_colour(22))) << k;
    room_draw_heart(2, 0, picture_a1_offset);
    room_draw_heart(-1, 0, picture_a1_offset);
    room_erase_hearts(picture_a1_offset);
    for (i32 k = 0; k < 10; k++) EXPECT_TRUE(box_is(picture_a1_offset, 2 + 8 * k, 40, 0)) << k;
    // Counts the bytes still at 9: everything except ten boxes of 16 by 16 pixels. This catches a
    // heart drawn or erased anywhere outside its slot, which the box checks alone would miss.
    EXPECT_EQ(std::count(picture(picture_a1_offset), picture(picture_a1_offset) + plane_picture_bytes, 9),
              static_cast<long>(plane_picture_bytes - 10 * 16 * 16));
}

// ---- Dark rooms ------------------------------------------------------------------------

class RoomLight : public RoomViewTest {};

// A fresh light of item 0 (total 320, the timer from 0 to 352) rises from level 1 by 2 a
// tick to 61, holds 63, falls by 2 a tick from 62 over its last 32 ticks and stays at 0.
TEST_F(RoomLight, AFreshLightRisesHoldsAndFalls) {
    g::item_counts.set(0, 1);
    g::room_light_timer.set(0);
    // The timer is total + 32, less what it held before the call: 320 + 32 - 0 = 352. The extra 32
    // ticks are the ones in which the light rises.
    room_light_range_from_items();
    EXPECT_EQ(g::room_light_total.get(), 320);
    EXPECT_EQ(g::room_light_timer.get(), 352);
    std::vector<i32> levels;
    for (int tick = 0; tick < 360; tick++) {
        room_light_level_step();
        levels.push_back(g::room_light_level.get());
    }
    // The level reaches 61 at tick 30 and goes to 63 at tick 31. The fall starts at tick 320 with
    // 2 * 31 = 62 and gets to 0 at tick 351; the ticks after that check that the timer stops at 0
    // and does not run below it.
    for (int t = 0; t < 31; t++) EXPECT_EQ(levels[t], 1 + 2 * t) << t;
    for (int t = 31; t < 320; t++) EXPECT_EQ(levels[t], 63) << t;
    for (int t = 320; t < 351; t++) EXPECT_EQ(levels[t], 2 * (351 - t)) << t;
    for (int t = 351; t < 360; t++) EXPECT_EQ(levels[t], 0) << t;
    EXPECT_EQ(g::room_light_timer.get(), 0);
}

TEST_F(RoomLight, TheBestLightItemGivesTheRange) {
    struct {
        // The 20 is the timer before the call, which is taken off the new range: item 1 gives 640
        // + 32 - 20 = 652.
        i32 item, total, timer;
    } cases[] = {{0, 320, 352 - 20}, {1, 640, 672 - 20}, {2, 1280, 1312 - 20}};
    for (const auto& c : cases) {
        g::item_counts.clear();
        g::item_counts.set(c.item, 1);
        // Item 0 is held in each case, so the cases for items 1 and 2 also show that the better
        // item decides and the ranges are not added up.
        g::item_counts.set(0, 1);
        g::room_light_timer.set(20);
        room_light_range_from_items();
        EXPECT_EQ(g::room_light_total.get(), c.total) << c.item;
        EXPECT_EQ(g::room_light_timer.get(), c.timer) << c.item;
    }
    room_light_timer_reset();
    EXPECT_EQ(g::room_light_timer.get(), 0);
}

TEST_F(RoomLight, ADarkRoomIsOneOfTheListAndKeepsWhatLightItsItemsAllow) {
    // The list holds the room's number plus one, so that 0 can mark an empty entry. Without the
    // offset, room 0 would match every empty entry and be dark.
    g::dark_rooms.set(3, 13); // room 12
    struct {
        const char* name;
        i32 room;
        std::vector<i32> items;
        i32 timer_before;
        bool dark;
        // Bounds and not one value, because with item 0 alone a timer of 500 is cut to somewhere
        // from 32 to 95. A timer already lower, such as 30, is kept, and equal bounds ask for an
        // exact value.
        i32 low, high; // the timer after
    } cases[] = {
        {"lit room", 11, {}, 500, false, 500, 500},
        {"no light item", 12, {}, 500, true, 0, 0},
        {"item 1", 12, {0, 1}, 500, true, 500, 500},
        {"item 2", 12, {2}, 500, true, 500, 500},
        {"only item 0", 12, {0}, 500, true, 32, 95},
        {"only item 0, little light left", 12, {0}, 30, true, 30, 30},
        {"room 0 matches no empty entry", 0, {}, 500, false, 500, 500},
    };
    for (const auto& c : cases) {
        // The counts carry over from one case to the next, so they are cleared first. Otherwise
        // item 1 of an earlier case would keep the timer at 500 in the cases with item 0 alone.
        g::item_counts.clear();
        for (i32 item : c.items) g::item_counts.set(item, 1);
        res_set(res_current_room, c.room);
        g::room_light_timer.set(c.timer_before);
        room_light_update();
        EXPECT_EQ(g::room_is_dark.get(), c.dark ? 1 : 0) << c.name;
        EXPECT_GE(g::room_light_timer.get(), c.low) << c.name;
        EXPECT_LE(g::room_light_timer.get(), c.high) << c.name;
    }
}

} // namespace
