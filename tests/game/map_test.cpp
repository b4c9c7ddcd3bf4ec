// The world map's parts on the display as main_game sets it up: centring as a table, the
// cursor's moves at every edge of its bands and its glide, the lit location (revealed ones,
// the debug switch, two records of one location, none), a marker pasted and taken back byte
// for byte, markers that do not fit, the line words, and the events that reveal locations.
#include "game/map.h"
#include "tests/game/screen_fixture.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Shared ground for these tests: a known map picture and marker block in display memory, and no
// location lit. Tests that need a location's record, picture number or revealed flag set them on
// top, so SetUp must run first.
class Map : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        map = res_ptr(res_background_picture);
        std::vector<u8> picture = fixture::pattern(map_width * map_height, 3);
        std::memcpy(map, picture.data(), picture.size());
        // 81920 bytes hold 35 marker pictures of 2324 bytes each: picture 34 ends at 81340, and
        // the 580 bytes left are too few for another whole one.
        std::vector<u8> markers = fixture::pattern(81920, 4);
        std::memcpy(res_ptr(res_sprite_data), markers.data(), markers.size());
        // -1 stands for no lit location; index 0 is a real record, so a zeroed global would mean
        // that record 0 is lit.
        g::map_hotspot_current.set(-1);
    }

    // Fills record i and its picture number but leaves the revealed flag alone, so a test decides
    // on its own whether the record may light up.
    static void place(i32 i, MapLocation l, i32 picture) {
        g::map_locations.set(i, l);
        g::map_marker_pictures.set(i, picture);
    }
    // With both scrolls at 0 the screen point equals the map point, so hotspot coordinates can be
    // used as they stand.
    static void point_at(i32 x, i32 y) {
        g::map_scroll_x.set(0);
        g::map_scroll_y.set(0);
        g::map_cursor_x.set(x);
        g::map_cursor_y.set(y);
    }
    // The length is given explicitly, so zero bytes in the picture do not cut the copy short and
    // comparisons cover the whole map.
    std::string map_bytes() const { return std::string(reinterpret_cast<const char*>(map), map_width * map_height); }
    // The map with record i's marker picture pasted at its rectangle.
    std::string map_with_marker(const MapLocation& l, i32 picture) const {
        std::string m = map_bytes();
        // Each picture starts at a fixed step of 2324 bytes, but its rows are packed at the
        // marker's own width. Picture 2 starts at 4648, and a 20 by 10 marker reads the 200 bytes
        // from there.
        const u8* src = res_ptr(res_sprite_data) + picture * 2324;
        for (i32 r = 0; r < l.marker_h; r++)
            for (i32 c = 0; c < l.marker_w; c++)
                m[static_cast<size_t>((l.marker_y + r) * map_width + l.marker_x + c)] =
                    static_cast<char>(src[r * l.marker_w + c]);
        return m;
    }

    u8* map = nullptr;
};

// ---- Centring ---------------------------------------------------------------------------

struct CentreCase {
    const char* name;
    i32 x, y, w, h;
    i32 cursor_x, cursor_y, scroll_x, scroll_y;
};

class Centring : public Map, public testing::WithParamInterface<CentreCase> {};

TEST_P(Centring, OnARectangle) {
    const CentreCase& c = GetParam();
    map_centre_on(c.x, c.y, c.w, c.h);
    // The saved view's order is cursor x, cursor y, scroll x, scroll y; other tests here index it
    // the same way.
    const i32 expected[4] = {c.cursor_x, c.cursor_y, c.scroll_x, c.scroll_y};
    for (i32 k = 0; k < 4; k++) {
        EXPECT_EQ(g::map_saved_view.get(k), expected[k]) << "value " << k;
        // Checks the table itself: every position in a saved view is even, so a new case with an
        // odd expectation fails here.
        EXPECT_EQ(expected[k] % 2, 0) << "value " << k;
    }
    EXPECT_EQ(g::map_cursor_x.get(), c.cursor_x);
    EXPECT_EQ(g::map_scroll_y.get(), c.scroll_y);
}

// The rectangle's middle goes to screen point 192, 120 as far as the scroll allows, 0 to 320
// across and 0 to 200 down; the cursor takes up the rest. For 650, 400, 40, 30 the middle is 670,
// 415. The scroll wanted is 478, 295 and is held at 320, 200, which leaves the cursor at 350, 215,
// lowered to 350, 214. For 300 with width 11 the middle is 305, and scroll 113 is lowered to 112.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, Centring,
    testing::Values(CentreCase{"top left, odd values lowered", 10, 10, 20, 11, 20, 14, 0, 0},
                    CentreCase{"at the middle", 182, 110, 20, 20, 192, 120, 0, 0},
                    CentreCase{"past the middle, odd scroll lowered", 300, 200, 11, 1, 192, 120, 112, 80},
                    CentreCase{"near the right and bottom edges", 650, 400, 40, 30, 350, 214, 320, 200},
                    CentreCase{"at the scroll's ends", 496, 304, 32, 32, 192, 120, 320, 200}),
    CaseName());

// ---- The cursor's moves ------------------------------------------------------------------

struct MoveCase {
    const char* name;
    bool vertical;
    // The velocity expected from the move, then the cursor and scroll before it, all on the axis
    // under test.
    i32 velocity, cursor, scroll;
    i32 cursor_after, scroll_after;
};

class Moves : public Map, public testing::WithParamInterface<MoveCase> {};

// A reading one unit on from the last gives the velocity; the other axis stays.
TEST_P(Moves, AtTheBandsEdges) {
    const MoveCase& c = GetParam();
    const g::Global<i32>& cursor = c.vertical ? g::map_cursor_y : g::map_cursor_x;
    const g::Global<i32>& scroll = c.vertical ? g::map_scroll_y : g::map_scroll_x;
    const g::Global<i32>& reading = c.vertical ? g::pad_y : g::pad_x;
    const g::Global<i32>& last = c.vertical ? g::pad_last_y : g::pad_last_x;
    // Gives both axes a known start. It must come before the case's own values, which overwrite
    // the tested axis only; the other one is expected to be at 100 still.
    point_at(100, 100);
    cursor.set(c.cursor);
    scroll.set(c.scroll);
    last.set(150);
    // One unit of reading makes a velocity of 2, so a velocity of -2 needs a reading of 149
    // against the last 150.
    reading.set(150 + c.velocity / 2);
    map_cursor_move();
    EXPECT_EQ((c.vertical ? g::map_velocity_y : g::map_velocity_x).get(), c.velocity);
    EXPECT_EQ(cursor.get(), c.cursor_after);
    EXPECT_EQ(scroll.get(), c.scroll_after);
    EXPECT_EQ((c.vertical ? g::map_cursor_x : g::map_cursor_y).get(), 100);
}

// The band is 128 to 256 across and 80 to 160 down, and it is tested against the cursor before the
// step: 255 still moves the cursor, to 257. At the edge the scroll takes the step until its end,
// and a step cut short there is not passed on: at scroll 319 one unit is used and the cursor stays
// at 256. Only with the scroll already at its end does the cursor go on, to 20 and 354 across or
// 20 and 226 down.
INSTANTIATE_TEST_SUITE_P(
    Edges, Moves,
    testing::Values(MoveCase{"right below 256 moves the cursor", false, 2, 255, 0, 257, 0},
                    MoveCase{"right at 256 moves the scroll", false, 2, 256, 0, 256, 2},
                    MoveCase{"right at 256 scroll 319 stops at 320", false, 2, 256, 319, 256, 320},
                    MoveCase{"right at scroll 320 moves the cursor", false, 2, 256, 320, 258, 320},
                    MoveCase{"right stops at 354", false, 2, 353, 320, 354, 320},
                    MoveCase{"left above 128 moves the cursor", false, -2, 129, 40, 127, 40},
                    MoveCase{"left at 128 moves the scroll", false, -2, 128, 40, 128, 38},
                    MoveCase{"left at 128 scroll 1 stops at 0", false, -2, 128, 1, 128, 0},
                    MoveCase{"left at scroll 0 moves the cursor", false, -2, 128, 0, 126, 0},
                    MoveCase{"left stops at 20", false, -2, 21, 0, 20, 0},
                    MoveCase{"down below 160 moves the cursor", true, 2, 159, 0, 161, 0},
                    MoveCase{"down at 160 moves the scroll", true, 2, 160, 0, 160, 2},
                    MoveCase{"down at 160 scroll 199 stops at 200", true, 2, 160, 199, 160, 200},
                    MoveCase{"down at scroll 200 moves the cursor", true, 2, 160, 200, 162, 200},
                    MoveCase{"down stops at 226", true, 2, 225, 200, 226, 200},
                    MoveCase{"up above 80 moves the cursor", true, -2, 81, 40, 79, 40},
                    MoveCase{"up at 80 moves the scroll", true, -2, 80, 40, 80, 38},
                    MoveCase{"up at 80 scroll 1 stops at 0", true, -2, 80, 1, 80, 0},
                    MoveCase{"up at scroll 0 moves the cursor", true, -2, 80, 0, 78, 0},
                    MoveCase{"up stops at 20", true, -2, 21, 0, 20, 0}),
    CaseName());

// One move of the reading, then a still one: the cursor glides on for 5 more passes.
TEST_F(Map, TheCursorGlidesFivePassesAfterAMove) {
    point_at(100, 100);
    g::pad_last_x.set(150);
    g::pad_x.set(151);
    std::vector<i32> cursor;
    for (i32 pass = 0; pass < 8; pass++) {
        map_cursor_move();
        // The test itself carries the reading over as the last one, so every pass after the first
        // sees a still pad and what moves the cursor is the glide.
        g::pad_last_x.set(g::pad_x.get());
        cursor.push_back(g::map_cursor_x.get());
    }
    EXPECT_EQ(cursor, (std::vector<i32>{102, 104, 106, 108, 110, 112, 112, 112}));
    EXPECT_EQ(g::map_velocity_x.get(), 0);
    // A move back turns it at once.
    g::pad_x.set(149);
    // The last reading is still 151 from the loop, so this is two units back, yet the cursor moves
    // by only 2, from 112 to 110.
    map_cursor_move();
    EXPECT_EQ(g::map_cursor_x.get(), 110);
}

// ---- The lit location --------------------------------------------------------------------

const MapLocation first_place = {100, 50, 20, 10, 90, 40, 40, 30, 7};
// The first four numbers are the marker's rectangle, the next four the hotspot's, the last the
// location. The two hotspots touch without a gap, x 90 to 129 and 130 to 169, so the cursor can
// cross from one to the other with no point between them.
const MapLocation second_place = {200, 60, 16, 8, 130, 40, 40, 30, 7}; // the same location, beside it
const MapLocation third_place = {300, 70, 8, 8, 300, 70, 8, 8, 3};

TEST_F(Map, OnlyARevealedLocationLightsUp) {
    place(0, first_place, 2);
    const std::string clean = map_bytes();
    // Inside the hotspot, which starts at 90, 40, but outside the marker, which starts at 100, 50:
    // the hotspot alone decides what lights up.
    point_at(95, 45);
    map_hotspot_track();
    EXPECT_EQ(g::map_hotspot_current.get(), -1);
    EXPECT_EQ(map_bytes(), clean) << "nothing pasted";
    // The flag is indexed by the record, here 0, and not by the location number 7 that the record
    // carries.
    g::map_location_revealed.set(0, 1);
    map_hotspot_track();
    EXPECT_EQ(g::map_hotspot_current.get(), 0);
    EXPECT_EQ(map_bytes(), map_with_marker(first_place, 2));
}

TEST_F(Map, TheDebugSwitchLightsEveryLocation) {
    place(3, third_place, 1);
    g::debug_switch.set(1);
    // The last pixel of the hotspot in both directions: 300 + 8 - 1 and 70 + 8 - 1. No revealed
    // flag is set, so the switch alone lights it.
    point_at(307, 77);
    map_hotspot_track();
    EXPECT_EQ(g::map_hotspot_current.get(), 3);
    point_at(308, 77);
    map_hotspot_track();
    EXPECT_EQ(g::map_hotspot_current.get(), -1) << "just past the hotspot";
}

// The hotspot's edges: from its x to x + w - 1, the screen point counted with the scroll.
TEST_F(Map, TheScreenPointCountsTheScroll) {
    place(3, third_place, 1);
    g::map_location_revealed.set(3, 1);
    g::map_scroll_x.set(200);
    g::map_scroll_y.set(50);
    // With the scroll this is map point 300, 70, the hotspot's first pixel; cursor y 19 below
    // gives 69, one line above it.
    g::map_cursor_x.set(100);
    g::map_cursor_y.set(20);
    map_hotspot_track();
    EXPECT_EQ(g::map_hotspot_current.get(), 3);
    g::map_cursor_y.set(19);
    map_hotspot_track();
    EXPECT_EQ(g::map_hotspot_current.get(), -1);
}

// Passing from one record of a location to the next of the same one changes nothing: the
// first stays lit, the second is never pasted. Off both, the map is as it was.
TEST_F(Map, TwoRecordsOfOneLocationDoNotFlicker) {
    place(0, first_place, 2);
    // A different picture and rectangle from record 0, so a paste of this one would show in the
    // map's bytes.
    place(1, second_place, 5);
    g::map_location_revealed.set(0, 1);
    g::map_location_revealed.set(1, 1);
    const std::string clean = map_bytes();
    point_at(120, 50);
    map_hotspot_track();
    const std::string lit = map_bytes();
    point_at(140, 50);
    map_hotspot_track();
    EXPECT_EQ(g::map_hotspot_current.get(), 0);
    EXPECT_EQ(map_bytes(), lit);
    point_at(400, 200);
    map_hotspot_track();
    EXPECT_EQ(g::map_hotspot_current.get(), -1);
    EXPECT_EQ(map_bytes(), clean);
}

TEST_F(Map, HighlightThenUnhighlightRestoresTheMap) {
    // The marker ends at 696 + 8 = 704 and 430 + 10 = 440, exactly the map's size, and uses the
    // block's last whole picture: the largest values that must still be accepted.
    place(4, {696, 430, 8, 10, 0, 0, 0, 0, 1}, 34);
    const std::string clean = map_bytes();
    map_marker_highlight(4);
    EXPECT_EQ(map_bytes(), map_with_marker(g::map_locations.get(4), 34)) << "at the map's last bytes";
    map_marker_unhighlight(4);
    EXPECT_EQ(map_bytes(), clean);
    // Index 15 is none.
    map_marker_highlight(15);
    map_marker_unhighlight(15);
    EXPECT_EQ(map_bytes(), clean);
}

struct BadMarker {
    const char* name;
    MapLocation location;
    i32 picture;
};

class BadMarkers : public Map, public testing::WithParamInterface<BadMarker> {};

TEST_P(BadMarkers, PasteNothing) {
    const BadMarker& c = GetParam();
    place(2, c.location, c.picture);
    u8* save = res_ptr(res_map_save_under);
    // A fill that shows any write: a refused marker must leave the save buffer alone as well as
    // the map.
    std::memset(save, 0xEE, 20480);
    const std::string clean = map_bytes();
    map_marker_highlight(2);
    EXPECT_EQ(map_bytes(), clean);
    for (i32 i = 0; i < 20480; i++) ASSERT_EQ(save[i], 0xEE) << i;
    // Taking back a marker that was never pasted must do nothing too; copying the buffer back
    // would put the 0xEE fill on the map.
    map_marker_unhighlight(2);
    EXPECT_EQ(map_bytes(), clean);
}

// Each case breaks one limit and keeps the others. Picture 35 starts at 81340 and its 1600 bytes
// end at 82940, past 81920; 200 by 103 is 20600 bytes against a buffer of 20480; 700 + 5 is 705
// against 704; 436 + 5 is 441 against 440.
INSTANTIATE_TEST_SUITE_P(
    Markers, BadMarkers,
    testing::Values(BadMarker{"a picture before the block", {10, 10, 8, 8, 0, 0, 0, 0, 0}, -1},
                    BadMarker{"a picture past the block", {10, 10, 40, 40, 0, 0, 0, 0, 0}, 35},
                    BadMarker{"more than the save buffer", {10, 10, 200, 103, 0, 0, 0, 0, 0}, 0},
                    BadMarker{"past the map's right edge", {700, 10, 5, 5, 0, 0, 0, 0, 0}, 0},
                    BadMarker{"past the map's bottom", {10, 436, 5, 5, 0, 0, 0, 0, 0}, 0}),
    CaseName());

// ---- Lines and revealing ------------------------------------------------------------------

TEST_F(Map, TheLineWordsAtTheLastScrollEndOnTheMapsLastByte) {
    g::map_scroll_x.set(320);
    g::map_scroll_y.set(200);
    map_lines_build();
    const u8* words = res_ptr(res_background_lines);
    u32 base = static_cast<u32>(res(res_background_picture));
    EXPECT_EQ(load_u32(words), display_line_word(base + 200 * 704 + 320));
    for (i32 k = 1; k < 240; k++) ASSERT_EQ(load_u32(words + 4 * k) - load_u32(words + 4 * (k - 1)), 704u) << k;
    EXPECT_EQ((load_u32(words + 4 * 239) & 0xFFFFFF) + 383, (base & 0xFFFFFF) + 704 * 440 - 1);
}

TEST_F(Map, EventsRevealTheirLocations) {
    // Indexed by event - 18: event 18 reveals location 1, event 20 location 13, event 29 location
    // 7. Locations 0, 11 and 12 have no event here.
    const i32 location_of_event[] = {1, 14, 13, 4, 3, 2, 9, 10, 5, 8, 6, 7};
    // 17 and 30 lie just outside the range and must reveal nothing.
    for (i32 event = 17; event <= 30; event++) {
        SCOPED_TRACE("event " + std::to_string(event));
        g::map_location_revealed.clear();
        map_location_reveal(event, 0);
        for (i32 i = 0; i < 15; i++) {
            // The range tests come first, since events 17 and 30 would index outside the array.
            bool revealed = event >= 18 && event <= 29 && location_of_event[event - 18] == i;
            EXPECT_EQ(g::map_location_revealed.get(i), revealed ? 1 : 0) << "location " << i;
        }
    }
    EXPECT_EQ(g::map_saved_view.get(2), 0) << "no centring without centre";
}

// Centring comes first for a hidden location only.
TEST_F(Map, ARevealWithCentreCentresOnAHiddenLocation) {
    // Event 20 belongs to location 13. Its marker rectangle is empty, so the view expected below
    // can come only from the hotspot: middle 610, 310, scroll 418 held at 320 and 190, cursor 290,
    // 120.
    place(13, {0, 0, 0, 0, 600, 300, 20, 20, 2}, 0);
    map_location_reveal(20, 1);
    EXPECT_EQ(g::map_location_revealed.get(13), 1);
    const i32 centred[4] = {290, 120, 320, 190};
    for (i32 k = 0; k < 4; k++) EXPECT_EQ(g::map_saved_view.get(k), centred[k]) << k;
    // Cleared so that a second centring would show: the four values must stay 0.
    g::map_saved_view.clear();
    map_location_reveal(20, 1);
    for (i32 k = 0; k < 4; k++) EXPECT_EQ(g::map_saved_view.get(k), 0) << "already revealed";
}

} // namespace
