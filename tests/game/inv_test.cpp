// Items and the inventory screen: the slot list's order and the equip fixes by owned sets
// (never past ten slots), the cursor's start and moves, capping and payment, the items' names
// read within the global-data block, the screen drawn in each build (slot boxes, amounts,
// counter rows, key items, status pictures, the frame's 16 draws), highlight and unhighlight
// restoring the picture; through the game runner, the screen opened in a room: its 30-field
// wipes, the cursor moved by the pointer with its hold delay, a click equipping the cursor's
// item, and in the demo the script's click leaving it.
#include "game/inv.h"
#include "game/inv_names.h"
#include "game/main.h"
#include "game/main_memory.h"
#include "game/places.h"
#include "runtime/video/draw.h"
#include "game/player.h"
#include "tests/game/player_fixture.h"
#include "tests/game/screen_fixture.h"
#include "tests/test_support.h"
#include "tools/game_data.h"

#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

extern "C" void __real__Z16screen_wipe_downPhS_(u8* upper, u8* lower);
extern "C" void __real__Z14screen_wipe_upPhS_(u8* old_picture, u8* new_picture);

namespace {

constexpr i32 none = 99;

// Counters all 0 but the owned ones (1 each, or the amount given).
void own(const std::vector<std::pair<i32, i32>>& items) {
    g::item_counts.clear();
    for (const auto& [item, n] : items) g::item_counts.set(item, static_cast<u16>(n));
}
void own_items(const std::vector<i32>& items) {
    g::item_counts.clear();
    for (i32 item : items) g::item_counts.set(item, 1);
}

std::vector<i32> slots() {
    std::vector<i32> list;
    for (i32 s = 0; s < g::inv_slot_count.get(); s++) list.push_back(g::inv_slot_items.get(s));
    return list;
}

class Items : public ScreenTest {};

// ---- The slot list --------------------------------------------------------------------------

TEST_F(Items, TheListsOrderAndTheEquipFixes) {
    struct Case {
        const char* name;
        std::vector<i32> owned;
        i32 equipped;
        std::vector<i32> list;
        i32 equipped_after;
    };
    const Case cases[] = {
        {"nothing", {}, none, {}, none},
        {"the order", {10, 9, 3, 8, 5, 13, 7, 4}, none, {8, 7, 13, 3, 4, 5, 9, 10}, none},
        {"lights 0 and 2: only 2, an equipped 0 becomes it", {0, 2}, 0, {2}, 2},
        {"light 1 alone: an equipped 2 becomes it", {1}, 2, {1}, 1},
        {"no light: an equipped light becomes 0, not owned", {8}, 1, {8}, 0},
        {"11 and 12: only 11, an equipped 12 becomes it", {11, 12}, 12, {11}, 11},
        {"12 alone: an equipped 11 becomes it", {12, 8}, 11, {8, 12}, 12},
        {"other items stay equipped", {6, 11}, 6, {6, 11}, 6},
        {"keys, money and status items are not listed", {14, 19, 20, 21, 22, 23, 24, 25, 26, 27}, none, {}, none},
        {"all eleven: ten slots, the pair left out", {8, 7, 13, 2, 6, 3, 4, 5, 9, 10, 11}, none,
         {8, 7, 13, 2, 6, 3, 4, 5, 9, 10}, none},
    };
    u8* first = g::inv_slot_items.bytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        own_items(c.owned);
        g::equipped_item.set(static_cast<u8>(c.equipped));
        // The bytes on both sides of the slots stay as they were.
        u8 before = first[-1], after = first[inv_slots];
        first[-1] = 0xEE;
        first[inv_slots] = 0xEE;
        inv_build_slots();
        EXPECT_EQ(first[-1], 0xEE);
        EXPECT_EQ(first[inv_slots], 0xEE);
        first[-1] = before;
        first[inv_slots] = after;
        EXPECT_EQ(slots(), c.list);
        for (i32 s = static_cast<i32>(c.list.size()); s < inv_slots; s++) EXPECT_EQ(g::inv_slot_items.get(s), none);
        EXPECT_EQ(g::equipped_item.get(), c.equipped_after);
    }
}

// ---- The cursor -------------------------------------------------------------------------------

TEST_F(Items, TheCursorStartsAtTheEquippedItem) {
    struct Case {
        const char* name;
        std::vector<i32> owned;
        i32 equipped, cursor, equipped_after;
    };
    const Case cases[] = {
        {"its slot", {8, 7, 3}, 3, 2, 3},
        {"none equipped: the first, equipped", {7, 3}, none, 0, 7},
        {"nothing listed: none", {}, none, none, none},
        {"nothing listed, keys owned: none", {15}, none, none, none},
        {"an equipped item no longer owned is forgotten", {8, 4}, 7, 0, 8},
        {"an owned item no slot holds is forgotten", {8, 15}, 15, 0, 8},
        {"an item past the counters is forgotten", {5}, 200, 0, 5},
        {"forgotten with nothing listed", {}, 4, none, none},
        {"the light fixed first", {2, 5}, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        own_items(c.owned);
        g::equipped_item.set(static_cast<u8>(c.equipped));
        EXPECT_EQ(inv_cursor_for_current(1), c.cursor);
        EXPECT_EQ(g::equipped_item.get(), c.equipped_after);
    }
    // Without a rebuild the list stands as it was.
    own_items({8, 7});
    inv_build_slots();
    g::item_counts.set(8, 0);
    g::equipped_item.set(7);
    EXPECT_EQ(inv_cursor_for_current(0), 1);
    EXPECT_EQ(slots(), (std::vector<i32>{8, 7}));
}

TEST_F(Items, TheCursorMoves) {
    struct Case {
        const char* name;
        i32 listed, direction, from, to;
    };
    const Case cases[] = {
        {"up from 0 stays", 3, 8, 0, 0},
        {"up", 3, 8, 1, 0},
        {"up-right is up", 3, 1, 2, 1},
        {"up-left is up", 3, 7, 2, 1},
        {"down", 3, 4, 0, 1},
        {"down-right is down", 3, 3, 0, 1},
        {"down-left is down", 3, 5, 1, 2},
        {"down onto an empty slot", 3, 4, 2, none},
        {"left from the left column", 3, 6, 2, none},
        {"right onto an empty 7", 3, 2, 2, none},
        {"direction 9 keeps the slot", 3, 9, 2, 2},
        {"direction 12 keeps the slot", 3, 12, 1, 1},
        {"no direction", 3, 0, 1, none},
        {"from no slot", 3, 4, none, none},
        {"right", 10, 2, 2, 7},
        {"left", 10, 6, 7, 2},
        {"right from the right column", 10, 2, 7, none},
        {"down from 4 stays", 10, 4, 4, 4},
        {"down from 9 stays", 10, 4, 9, 9},
        {"up from 5 stays", 10, 8, 5, 5},
        {"down from 8", 10, 4, 8, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<i32> all = {8, 7, 13, 2, 6, 4, 5, 9, 10, 11};
        own_items(std::vector<i32>(all.begin(), all.begin() + c.listed));
        inv_build_slots();
        ASSERT_EQ(g::inv_slot_count.get(), c.listed);
        EXPECT_EQ(inv_move_cursor(c.direction, c.from), c.to);
    }
}

// ---- Counters ---------------------------------------------------------------------------------

TEST_F(Items, CappingAndPayment) {
    struct Cap {
        const char* name;
        i32 item, before, n, max, after;
    };
    const Cap caps[] = {
        {"below", 21, 10, 5, 999, 15},
        {"up to the cap", 21, 995, 10, 999, 999},
        {"at the cap", 21, 999, 10, 999, 999},
        {"a loaded game's money above it stays", 21, 1500, 1, 999, 1500},
        {"bombs above theirs stay", 7, 150, 1, 99, 150},
        {"oil to 99", 22, 98, 3, 99, 99},
    };
    for (const Cap& c : caps) {
        SCOPED_TRACE(c.name);
        g::item_counts.set(c.item, static_cast<u16>(c.before));
        inv_add_capped(c.item, c.n, c.max);
        EXPECT_EQ(g::item_counts.get(c.item), c.after);
    }

    struct Pay {
        i32 money, price, result, after, box;
    };
    const Pay pays[] = {{19, 20, 0, 19, 1}, {20, 20, 1, 0, 0}, {999, 5, 1, 994, 0}, {0, 0, 1, 0, 0}};
    for (const Pay& p : pays) {
        SCOPED_TRACE(std::to_string(p.price) + " of " + std::to_string(p.money));
        g::item_counts.set(item_money, static_cast<u16>(p.money));
        g::funds_box_requested.set(0);
        EXPECT_EQ(inv_pay_money(p.price), p.result);
        EXPECT_EQ(g::item_counts.get(item_money), p.after);
        EXPECT_EQ(g::funds_box_requested.get(), p.box);
    }
}

// ---- Names ------------------------------------------------------------------------------------

std::string name_of(i32 item, i32 part) {
    char out[item_name_chars + 1];
    inv_item_name(item, part, out, sizeof out);
    return out;
}

TEST_F(Items, NamesAreReadWithinTheGlobalData) {
    set_item_names({{3, "Copper", "lamp"}, {5, "Rope", ""}});
    EXPECT_EQ(name_of(3, 0), "Copper");
    EXPECT_EQ(name_of(3, 1), "lamp");
    EXPECT_EQ(name_of(5, 0), "Rope");
    EXPECT_EQ(name_of(5, 1), "");
    EXPECT_EQ(name_of(4, 0), "") << "no address yet";
    EXPECT_EQ(name_of(28, 0), "");
    EXPECT_EQ(name_of(-1, 0), "");
    EXPECT_EQ(name_of(3, 2), "");

    // An address outside the block is no name, even where game memory holds a text.
    u8* text = res_ptr(res_interface);
    std::memcpy(text, "Stray", 6);
    g::item_name_table.set(2 * 6, to_game_addr(text));
    EXPECT_EQ(name_of(6, 0), "");
    g::item_name_table.set(2 * 6, to_game_addr(game_globals) + globals_layout.size);
    EXPECT_EQ(name_of(6, 0), "");
    g::item_name_table.set(2 * 6, to_game_addr(game_globals) - 1);
    EXPECT_EQ(name_of(6, 0), "");

    // A text without its end stops at the block's end.
    u8* end = game_globals + globals_layout.size;
    std::memcpy(end - 3, "abc", 3);
    std::memset(end, 'x', 8);
    g::item_name_table.set(2 * 6, to_game_addr(end - 3));
    EXPECT_EQ(name_of(6, 0), "abc");
    std::memset(end, 0, 8);

    // At most the buffer given.
    char small[3];
    inv_item_name(3, 0, small, sizeof small);
    EXPECT_STREQ(small, "Co");
}

// ---- Drawing ----------------------------------------------------------------------------------

constexpr u8 border = 24, light = 12, dark = 20, text = 7;
u8 picture_colour(i32 index) { return static_cast<u8>(fixture::interface_picture_colour(index)); }
u8 item_colour(i32 item) { return picture_colour(24 + item); }

struct BuildCase {
    const GamePlaces* build;
    i32 key_x[3];
};
void PrintTo(const BuildCase& c, std::ostream* out) { *out << c.build->tag; }

class Screen : public ScreenTest, public testing::WithParamInterface<BuildCase> {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        use_interface_pictures();
        picture = res_ptr(res_picture_a1);
        g::random_seed.set(1234);
    }
    const InvScreenLayout& layout() const { return inv_screen_layout_of(*GetParam().build); }
    u8 at(i32 x, i32 y) const { return picture[y * plane_line_bytes + x]; }
    // Slot s's box: its left edge and bottom line.
    i32 box_x(i32 s) const { return s < 5 ? layout().slot_left : layout().slot_right_column; }
    i32 box_bottom(i32 s) const { return s < 5 ? 29 * s + 74 : 29 * s - 71; }

    // Ten listed items: 8, 7, 13, 2, 6, 4, 5, 9, 10, 11.
    void own_ten() {
        own({{8, 12}, {7, 5}, {13, 1}, {2, 1}, {6, 1}, {4, 1}, {5, 1}, {9, 1}, {10, 1}, {11, 1}});
        inv_build_slots();
        ASSERT_EQ(g::inv_slot_count.get(), 10);
    }

    u8* picture = nullptr;
};

TEST_P(Screen, TheWholeScreen) {
    const InvScreenLayout& l = layout();
    own_ten();
    for (i32 item : {14, 16, 18, 24, 27}) g::item_counts.set(item, 1);
    g::item_counts.set(21, 345);
    g::item_counts.set(22, 7);
    g::life_containers.set(4);
    std::memset(picture, 0xEE, plane_picture_bytes);
    inv_screen_draw(l, picture);

    EXPECT_EQ(at(0, 0), 0) << "cleared";
    EXPECT_EQ(at(383, 239), 0);
    // Each slot's item picture, 3 in from its box's left edge, 25 up from its bottom.
    for (i32 s = 0; s < 10; s++) {
        SCOPED_TRACE("slot " + std::to_string(s));
        i32 item = g::inv_slot_items.get(s), x = box_x(s) + 3, y = box_bottom(s) - 25;
        EXPECT_EQ(at(x, y), item_colour(item));
        EXPECT_EQ(at(x + 15, y + 15), item_colour(item));
        EXPECT_NE(at(x - 1, y), item_colour(item));
        EXPECT_NE(at(x, y - 1), item_colour(item));
        EXPECT_NE(at(x, y + 16), border) << "no box while not highlighted";
    }
    // The amounts of 8 (12) and 7 (5) beside slots 0 and 1: three digits, the leading ones
    // blank (the test font's blank is a block too).
    for (i32 s : {0, 1}) {
        EXPECT_EQ(at(l.amount_x, 29 * s + 45), text) << s;
        EXPECT_EQ(at(l.amount_x, 29 * s + 45 + fixture::font_rows - 1), text) << s;
    }
    // The counter rows: containers, money, oil.
    for (i32 k = 2; k <= 4; k++) {
        SCOPED_TRACE("row " + std::to_string(k));
        EXPECT_EQ(at(l.pictures_x, 23 * k + 42), item_colour(k == 2 ? 20 : k == 3 ? 21 : 22));
        EXPECT_EQ(at(l.digits_x, 23 * k + 38), text);
    }
    // Key items 14, 16 and 18 where the build puts them, 15, 17 and 19 not owned.
    const i32* key_x = GetParam().key_x;
    EXPECT_EQ(at(key_x[0], 172), item_colour(14));
    EXPECT_EQ(at(key_x[1], 172), light);
    EXPECT_EQ(at(key_x[2], 172), item_colour(16));
    EXPECT_EQ(at(key_x[0], 201), light);
    EXPECT_EQ(at(key_x[1], 201), item_colour(18));
    EXPECT_EQ(at(key_x[2], 201), light);
    // Status pictures: 16 for item 24, 18 for item 27.
    EXPECT_EQ(at(l.status_x, 97), picture_colour(16));
    EXPECT_EQ(at(l.status_x, 126), picture_colour(18));
    // The boxes on the right: borders 24, fills 12 and 20.
    EXPECT_EQ(at(l.boxes_left, 28), border);
    EXPECT_EQ(at(l.boxes_right, 80), border);
    EXPECT_EQ(at(l.boxes_right - 3, 77), light);
    EXPECT_EQ(at(l.boxes_left + 3, 160), dark);
    EXPECT_EQ(at(l.boxes_left + l.counter_width, 165), border);
    EXPECT_EQ(at(l.boxes_left + l.counter_width + 6, 84), border);
    EXPECT_EQ(at(l.boxes_left + l.counter_width + 3, 120), 0) << "between the two middle boxes";
    EXPECT_EQ(at(l.boxes_right - 3, 224), light);
    EXPECT_EQ(at(l.boxes_right, 227), border);
    // The panel's fill behind the slots.
    EXPECT_EQ(at(l.slot_left + 25, 50), dark);
}

TEST_P(Screen, TheStatusPicturesByItem) {
    const InvScreenLayout& l = layout();
    struct Case {
        std::vector<i32> owned;
        i32 first, second;
    };
    const Case cases[] = {{{}, 14, 17}, {{25}, 15, 17}, {{24, 25}, 16, 17}, {{27}, 14, 18}};
    for (const Case& c : cases) {
        own_items(c.owned);
        inv_build_slots();
        inv_screen_draw(l, picture);
        EXPECT_EQ(at(l.status_x, 97), picture_colour(c.first));
        EXPECT_EQ(at(l.status_x + 7, 104), picture_colour(c.first));
        EXPECT_EQ(at(l.status_x, 126), picture_colour(c.second));
    }
}

// The frame takes one draw a row of edge pieces, 16 in all, each choosing the pieces of both
// sides: mostly 7 (and 11), now and then 6, 8 or 9 (and 10, 12, 13).
TEST_P(Screen, TheFrameTakes16DrawsForItsEdges) {
    const InvScreenLayout& l = layout();
    const i32 seed = 4321;
    g::random_seed.set(seed);
    std::vector<i32> pieces;
    for (i32 k = 0; k < 16; k++) {
        i32 r = main_random_next() % 32;
        pieces.push_back(r <= 2 ? 6 : r <= 4 ? 7 : r <= 6 ? 8 : r == 7 ? 9 : 7);
    }
    i32 after = g::random_seed.get();
    g::random_seed.set(seed);
    inv_draw_frame(l, picture);
    EXPECT_EQ(g::random_seed.get(), after);
    for (i32 k = 0; k < 16; k++) {
        i32 y = 40 + 12 * k;
        SCOPED_TRACE("y " + std::to_string(y));
        EXPECT_EQ(at(l.panel_left + 5, y), picture_colour(pieces[k]));
        EXPECT_EQ(at(l.panel_right - 8 + 5, y), picture_colour(pieces[k] + 4));
    }
    // Top and bottom rows and the corners.
    EXPECT_EQ(at(l.panel_left + 8, 28), picture_colour(1));
    EXPECT_EQ(at(l.panel_left, 221), picture_colour(3));
    EXPECT_EQ(at(l.panel_left + 8, 221), picture_colour(4));
    EXPECT_EQ(at(l.panel_left - 12, 28), picture_colour(0));
    EXPECT_EQ(at(l.panel_right, 28), picture_colour(2));
    EXPECT_EQ(at(l.panel_right - 8, 221), picture_colour(5));
    // The panel's fill, between two rows of edge pieces.
    EXPECT_EQ(at(l.panel_left + 3, 50), dark);
    EXPECT_EQ(at(l.panel_right - 8 - 1, 50), dark);
    EXPECT_EQ(at(l.panel_left + 2, 50), 0);
}

TEST_P(Screen, AHighlightedSlot) {
    const InvScreenLayout& l = layout();
    own_ten();
    set_item_names({{4, "Horn", ""}, {2, "Great", "light"}});
    inv_screen_draw(l, picture);
    for (i32 s : {5, 3}) {
        SCOPED_TRACE("slot " + std::to_string(s));
        i32 item = g::inv_slot_items.get(s), x0 = box_x(s), y1 = box_bottom(s);
        inv_slot_highlight(l, picture, s);
        EXPECT_EQ(at(x0, y1 - 28), border);
        EXPECT_EQ(at(x0 + l.slot_width, y1), border);
        EXPECT_EQ(at(x0 + l.slot_width - 2, y1 - 2), light);
        EXPECT_EQ(at(x0 + 3, y1 - 25), item_colour(item));
        EXPECT_NE(at(x0 - 1, y1 - 28), border);
        EXPECT_NE(at(x0 + l.slot_width + 1, y1), border);
        // Its picture in the description box, the name beside it.
        i32 y = (fixture::font_rows + 1) / 2 + 28;
        EXPECT_EQ(at(l.pictures_x, y), item_colour(item));
        inv_slot_unhighlight(l, picture, s);
    }
    // A one-line name in the middle, a two-line name at 28 and h + 25.
    inv_slot_highlight(l, picture, 5);
    EXPECT_EQ(at(l.name_x, 38), text);
    EXPECT_EQ(at(l.name_x, 37), light);
    EXPECT_EQ(at(l.name_x, 38 + fixture::font_rows), light);
    inv_slot_unhighlight(l, picture, 5);
    inv_slot_highlight(l, picture, 3);
    EXPECT_EQ(at(l.name_x, 30), text);
    EXPECT_EQ(at(l.name_x, fixture::font_rows + 25 + fixture::font_rows - 1), text);
}

// Unhighlighting gives the picture back as it was, for each slot.
TEST_P(Screen, HighlightThenUnhighlightRestoresThePicture) {
    const InvScreenLayout& l = layout();
    own_ten();
    std::vector<ItemName> names;
    for (i32 item : {8, 7, 13, 2, 6, 4, 5, 9, 10, 11}) names.push_back({item, "N" + std::to_string(item), ""});
    set_item_names(names);
    inv_screen_draw(l, picture);
    const std::vector<u8> before(picture, picture + plane_picture_bytes);
    for (i32 s = 0; s < 10; s++) {
        SCOPED_TRACE("slot " + std::to_string(s));
        inv_slot_highlight(l, picture, s);
        ASSERT_NE(std::vector<u8>(picture, picture + plane_picture_bytes), before);
        inv_slot_unhighlight(l, picture, s);
        ASSERT_EQ(std::vector<u8>(picture, picture + plane_picture_bytes), before);
    }
}

INSTANTIATE_TEST_SUITE_P(EachBuild, Screen,
                         testing::Values(BuildCase{&game_places_nl, {189, 254, 319}},
                                         BuildCase{&game_places_de, {184, 238, 292}},
                                         BuildCase{&game_places_fr, {182, 231, 281}}),
                         [](const testing::TestParamInfo<BuildCase>& info) { return info.param.build->tag; });

// ---- Through the game runner ----------------------------------------------------------------

// The wipes as the game made them: the fields they began and ended at and their pictures.
struct Wipe {
    i64 start, end;
    u8 *first, *second;
};
std::vector<Wipe> wipes_down, wipes_up;

void record_wipe(std::vector<Wipe>& wipes, void (*real)(u8*, u8*), u8* first, u8* second) {
    Wipe w = {game_runner_fields(), 0, first, second};
    real(first, second);
    w.end = game_runner_fields();
    wipes.push_back(w);
}

} // namespace


extern "C" void __wrap__Z16screen_wipe_downPhS_(u8* upper, u8* lower) {
    record_wipe(wipes_down, __real__Z16screen_wipe_downPhS_, upper, lower);
}
extern "C" void __wrap__Z14screen_wipe_upPhS_(u8* old_picture, u8* new_picture) {
    record_wipe(wipes_up, __real__Z14screen_wipe_upPhS_, old_picture, new_picture);
}

namespace {

constexpr i32 room = 0, ground = 50;

// The game: the interface's pictures, a hero whose every frame is a box, the hero's room
// (where map entry 0 leads, on its ground at x 10); no pickups.
void start_in_the_room() {
    fixture::GameData game = fixture::sample_game("nl");
    game.base_data[2] = {2, fixture::Kind::data, fixture::interface_data_with_pictures(7 * 2048, 6)};
    game.base_data[4] = {4, fixture::Kind::data, fixture::hero_box_bank(120)};
    fixture::set_hero_globals(game);
    game.rooms = {fixture::hero_room(room)};
    fixture::set_global_values(game, "map_entries", {room, 10, ground - 1, 0, 0});
    for (const char* list : {"hero_frames_standing", "hero_frames_walking", "hero_frames_attack"})
        fixture::set_global_values(game, list, {0, 1, 999});
    GameRunnerOptions options;
    options.game = std::move(game);
    start_playing(options);
    new_game_to_the_map();
    choose_location_0();
    ASSERT_TRUE(until(3000, [] {
        return g::room_mode.get() && res(res_current_room) == room && g::tick_count.get() >= 4;
    }));
}

// Items 8 (12), 7 (5), 3 and 4: slots 0 to 3; 8 equipped.
void own_four() {
    own({{8, 12}, {7, 5}, {3, 1}, {4, 1}});
    g::equipped_item.set(8);
}

bool in_inventory() { return wipes_down.size() == 1 && wipes_up.empty(); }

// The slot highlighted in the screen's picture, -1 for none.
i32 highlighted() {
    const u8* picture = wipes_down.at(0).first;
    const InvScreenLayout& l = inv_screen_layout();
    i32 found = -1;
    for (i32 s = 0; s < 10; s++) {
        i32 x0 = s < 5 ? l.slot_left : l.slot_right_column, y1 = s < 5 ? 29 * s + 74 : 29 * s - 71;
        if (picture[(y1 - 28) * plane_line_bytes + x0] == border) found = found < 0 ? s : 99;
    }
    return found;
}

// Button 2 on open ground opens the screen (held over a tick's read).
void open_the_inventory() {
    wipes_down.clear();
    wipes_up.clear();
    hold(SDL_SCANCODE_X, 6);
    ASSERT_TRUE(until(200, [] { return wipes_down.size() == 1; }));
}

// The moves of the highlight while keys are held, each at its tick, until fields have run.
struct Move {
    i32 slot, tick;
};
std::vector<Move> moves_while(const std::vector<int>& keys, i64 fields) {
    std::vector<Move> moves;
    keys_held = keys;
    i32 at = highlighted();
    for (i64 f = 0; f < fields; f++) {
        game_runner_run(1);
        if (highlighted() != at) {
            at = highlighted();
            moves.push_back({at, g::tick_count.get()});
        }
    }
    keys_held.clear();
    return moves;
}

TEST(Inventory, OpensWithItsWipesAndEquipsTheCursorsItemOnAClick) {
    start_in_the_room();
    own_four();
    u8* shown = res_ptr(res_plane_a_block) + (res(res_plane_a_shown) ? 99872 : 32);
    u8* hidden = res_ptr(res_plane_a_block) + (res(res_plane_a_shown) ? 32 : 99872);
    open_the_inventory();
    const Wipe in = wipes_down.at(0);
    EXPECT_EQ(in.end - in.start, 30);
    EXPECT_EQ(in.first, hidden) << "the screen comes down";
    EXPECT_EQ(in.second, shown) << "over the room";
    EXPECT_EQ(highlighted(), 0) << "the equipped item's slot";

    std::vector<Move> moves = moves_while({SDL_SCANCODE_DOWN}, 120);
    ASSERT_EQ(moves.size(), 3u) << "down to slot 3, the last filled";
    for (i32 k = 0; k < 3; k++) EXPECT_EQ(moves[k].slot, k + 1);
    // Held on, each move waits 7 ticks more than the one it follows.
    EXPECT_EQ(moves[1].tick - moves[0].tick, 9);
    EXPECT_EQ(moves[2].tick - moves[1].tick, 9);
    EXPECT_TRUE(in_inventory()) << "a move does not leave";

    // Short moves, each let go before its wait ends, move sooner.
    game_runner_run(8);
    std::vector<Move> taps;
    for (i32 k = 0; k < 2; k++) {
        std::vector<Move> tap = moves_while({SDL_SCANCODE_UP}, 4);
        std::vector<Move> rest = moves_while({}, 14);
        taps.insert(taps.end(), tap.begin(), tap.end());
        taps.insert(taps.end(), rest.begin(), rest.end());
    }
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_EQ(taps[0].slot, 2);
    EXPECT_EQ(taps[1].slot, 1);
    EXPECT_LT(taps[1].tick - taps[0].tick, 9);

    hold(SDL_SCANCODE_RETURN, 6); // a tick's read sees it
    ASSERT_TRUE(until(100, [] { return wipes_up.size() == 1; }));
    const Wipe out = wipes_up.at(0);
    EXPECT_EQ(out.end - out.start, 30);
    EXPECT_EQ(out.first, hidden) << "the screen goes up";
    EXPECT_EQ(out.second, shown);
    EXPECT_EQ(g::equipped_item.get(), 7) << "slot 1's item";
    // The room goes on.
    i32 ticks = g::tick_count.get();
    game_runner_run(20);
    EXPECT_GT(g::tick_count.get(), ticks);
    EXPECT_EQ(res(res_current_room), room);
    EXPECT_EQ(wipes_down.size(), 1u) << "not again without a new press";
}

TEST(Inventory, WithNothingListedNothingIsEquipped) {
    start_in_the_room();
    own({{21, 50}});
    g::equipped_item.set(99);
    open_the_inventory();
    EXPECT_EQ(highlighted(), -1);
    EXPECT_TRUE(moves_while({SDL_SCANCODE_DOWN}, 30).empty());
    hold(SDL_SCANCODE_RETURN, 6); // a tick's read sees it
    ASSERT_TRUE(until(100, [] { return wipes_up.size() == 1; }));
    EXPECT_EQ(g::equipped_item.get(), 99);
}

// In the demo the script drives the screen: button 2 opens it, a move, button 1 leaves it,
// and the demo goes on.
TEST(Inventory, InTheDemoTheScriptsClickLeaves) {
    start_in_the_room();
    own_four();
    std::vector<u8> script;
    for (const fixture::ScriptStep& step :
         {fixture::script_hold(3, 0, 0), fixture::script_hold(1, 0, 2), fixture::script_hold(10, 0, 0),
          fixture::script_hold(1, 4, 0), fixture::script_hold(10, 0, 0), fixture::script_hold(1, 0, 1),
          fixture::script_hold(120, 0, 0)})
        script.insert(script.end(), step.bytes.begin(), step.bytes.end());
    for (size_t k = 0; k < script.size(); k++) g::demo_script.set(static_cast<i32>(k), script[k]);
    g::demo_script_end.set(static_cast<i32>(script.size()));
    g::demo_script_pos.set(0);
    g::demo_hold_count.set(0);
    wipes_down.clear();
    wipes_up.clear();
    g::attract_mode.set(1);
    ASSERT_TRUE(until(400, [] { return wipes_up.size() == 1; }));
    ASSERT_EQ(wipes_down.size(), 1u);
    EXPECT_EQ(g::equipped_item.get(), 7) << "moved down once";
    EXPECT_EQ(g::attract_mode.get(), 1) << "the click only left the screen";
    EXPECT_EQ(g::room_leave_flag.get(), 0);
}

} // namespace
