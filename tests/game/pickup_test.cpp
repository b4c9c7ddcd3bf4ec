// Pickups and the shop: the 20 slots full and their reuse after the erases, the placed
// pickups a room spawns and the rules that hide them, the drops, the timers (a ware back
// after a purchase, a bomb's blast, a coin's end, the lure's countdown), the touch of the
// hero's strike on both facings with a drop on level ground, collecting, buying, and the
// bomb's losses (the room's start, a bomb bought, a landing with no slot).
#include "game/inv.h"
#include "game/pickup.h"
#include "game/room_view.h"
#include "game/story_flags.h"
#include "tests/game/hero_fixture.h"

#include <map>
#include <vector>

// What the neighbours were asked, in place of (or on the way to) their own work.
struct Calls {
    std::vector<i32> sounds, flags_set, awards, draws;
    std::vector<std::vector<i32>> added, blasts;
    i32 award_result = 1;
    std::vector<i32> random_values; // handed out in turn, then 0
};
Calls calls;

extern "C" {
void __wrap__Z15snd_effect_playi(i32 n) { calls.sounds.push_back(n); }
void __real__Z14story_flag_seti(i32 n);
void __wrap__Z14story_flag_seti(i32 n) {
    calls.flags_set.push_back(n);
    __real__Z14story_flag_seti(n);
}
i32 __wrap__Z17story_event_awardi(i32 a) {
    calls.awards.push_back(a);
    return calls.award_result;
}
void __real__Z14inv_add_cappediii(i32 i, i32 n, i32 max);
void __wrap__Z14inv_add_cappediii(i32 i, i32 n, i32 max) {
    calls.added.push_back({i, n, max});
    __real__Z14inv_add_cappediii(i, n, max);
}
void __real__Z17combat_bomb_blastii(i32 x, i32 y);
void __wrap__Z17combat_bomb_blastii(i32 x, i32 y) {
    calls.blasts.push_back({x, y});
    __real__Z17combat_bomb_blastii(x, y);
}
i32 __wrap__Z16main_random_nextv() {
    size_t n = calls.draws.size();
    i32 v = n < calls.random_values.size() ? calls.random_values[n] : 0;
    calls.draws.push_back(v);
    return v;
}
}

namespace {

constexpr i32 shop = pickup_shop_room, elsewhere = 5;
constexpr i32 strip_row = 9, strip_column = 12, strip_length = 4;

class Pickups : public HeroRoom {
public:
    void SetUp() override {
        HeroRoom::SetUp();
        calls = Calls{};
        main_frame_banks_layout();
        // Frame 0 strikes with a strip in row 9 from column 12 over 4 cells; frame 1 strikes
        // nothing.
        u8* bank = from_game_addr<u8>(g::frame_bank_table.get(0));
        bank[56] = strip_row * 18 + strip_column;
        bank[57] = strip_length;
        bank[58 + 56] = 40;
        bank[58 + 57] = 0;
        placements_away();
        res_set(res_current_room, elsewhere);
        pickup_init_room(elsewhere);
    }

    // Every placement elsewhere until a test puts one in a room.
    static void placements_away() {
        for (i32 n = 0; n < pickup_placement_count; n++)
            g::pickup_placements.set(n, PickupPlacement{1, 99, static_cast<u16>(n), 30});
    }
    static PickupSlot at(i32 i) { return g::pickup_slots.get(i); }
    // The slot holding that code, or -1.
    static i32 slot_of(i32 code) {
        for (i32 i = 0; i < pickup_slot_count; i++)
            if (at(i).code == code) return i;
        return -1;
    }
    static i32 used() {
        i32 n = 0;
        for (i32 i = 0; i < pickup_slot_count; i++) n += at(i).code != pickup_code_free;
        return n;
    }
    static void fill_slots() {
        for (i32 i = 0; i < pickup_slot_count; i++) ASSERT_EQ(pickup_spawn(1, 30 + i, 20 + 2 * i, 40, 2, 0), 1);
    }
    static void enter(i32 room) {
        res_set(res_current_room, room);
        pickup_init_room(room);
    }
    static void ticks(i32 n) {
        for (i32 k = 0; k < n; k++) pickup_timers_tick();
    }
    // The hero at screen cell (40, 40), his feet at map (56, 60), armed to strike.
    static void hero_striking(i32 facing) {
        place(40, 40);
        player_face(facing);
        g::actor_frame.set(0, 0);
        g::actor_attack_damage.set(0, 1);
    }
};

// ---- Slots --------------------------------------------------------------------------------

TEST_F(Pickups, ASpawnFillsTheFirstFreeSlot) {
    ASSERT_EQ(pickup_spawn(1, 6, 50, 33, 6, 32), 1);
    PickupSlot s = at(0);
    EXPECT_EQ(s.code, 106);
    EXPECT_EQ(s.map_x, 50);
    EXPECT_EQ(s.map_y, 33);
    EXPECT_EQ(s.screen_x, 50 - origin_x);
    EXPECT_EQ(s.previous_y, 33 - origin_y);
    EXPECT_EQ(s.kind, 6);
    EXPECT_EQ(s.timer, 32);
    EXPECT_EQ(s.visible + s.visible_before + s.erase_state, 0);
}

// With all 20 in use nothing is spawned and nothing else changes.
TEST_F(Pickups, TwentySlotsFullTakeNothingMore) {
    fill_slots();
    std::vector<u8> before(g::pickup_slots.bytes(), g::pickup_slots.bytes() + g::pickup_slots.size());
    EXPECT_EQ(pickup_spawn(1, 2, 40, 40, 2, 80), 0);
    pickup_drop_from_actor(1, 40, 40);
    pickup_drop_from_actor(9, 40, 40);
    pickup_shop_ware6();
    pickup_place_lure(40, 40);
    EXPECT_EQ(pickup_place_bomb(40, 40), 0);
    EXPECT_EQ(g::bomb_on_ground.get(), 0);
    std::vector<u8> after(g::pickup_slots.bytes(), g::pickup_slots.bytes() + g::pickup_slots.size());
    EXPECT_EQ(after, before);
}

// A slot freed while it shows is reused once the erases have brought its state back to 0:
// one erase after a removal (state 2), two after collecting (state 1).
TEST_F(Pickups, AFreedSlotWaitsForItsErases) {
    for (bool collected : {false, true}) {
        SCOPED_TRACE(collected ? "collected" : "removed");
        enter(elsewhere);
        fill_slots();
        room_draw_pickups(picture_a1_offset); // they show
        i32 erases = collected ? 2 : 1;
        if (collected)
            pickup_collect(3, 0);
        else
            pickup_remove(3);
        EXPECT_EQ(at(3).code, pickup_code_free);
        EXPECT_EQ(at(3).erase_state, collected ? 1 : 2);
        for (i32 k = 0; k < erases; k++) {
            EXPECT_EQ(pickup_spawn(1, 2, 40, 40, 2, 0), 0) << "erase " << k;
            room_erase_pickups(picture_a1_offset);
        }
        EXPECT_EQ(pickup_spawn(1, 2, 40, 40, 2, 0), 1);
        EXPECT_EQ(at(3).code, 102);
    }
    // One not showing is free at once.
    enter(elsewhere);
    fill_slots();
    pickup_remove(7);
    EXPECT_EQ(at(7).erase_state, 0);
    EXPECT_EQ(pickup_spawn(1, 2, 40, 40, 2, 0), 1);
    EXPECT_EQ(at(7).code, 102);
}

// ---- The room's start ----------------------------------------------------------------------

TEST_F(Pickups, ARoomStartsWithItsPlacementsInOrderAndTheShopWithItsWares) {
    g::pickup_placements.set(40, PickupPlacement{9, 12, 70, 31});
    g::pickup_placements.set(3, PickupPlacement{11, 12, 20, 44});
    g::pickup_placements.set(4, PickupPlacement{11, 12, 21, 44}); // taken
    story_flag_set(133);
    fill_slots();
    enter(12);
    EXPECT_EQ(used(), 2);
    EXPECT_EQ(at(0).code, 3);
    EXPECT_EQ(at(0).kind, 11);
    EXPECT_EQ(at(0).map_x, 20);
    EXPECT_EQ(at(0).map_y, 44);
    EXPECT_EQ(at(0).timer, 0);
    EXPECT_EQ(at(1).code, 40);
    for (i32 i = 2; i < pickup_slot_count; i++) EXPECT_EQ(at(i).code, pickup_code_free) << i;

    g::pickup_placements.set(40, PickupPlacement{9, shop, 70, 31});
    enter(shop);
    const struct {
        i32 code, kind, x, y;
    } wares[] = {{106, 6, 22, 41}, {108, 8, 57, 14}, {107, 7, 42, 14}, {40, 9, 70, 31}};
    EXPECT_EQ(used(), 4);
    for (i32 i = 0; i < 4; i++) {
        EXPECT_EQ(at(i).code, wares[i].code) << i;
        EXPECT_EQ(at(i).kind, wares[i].kind) << i;
        EXPECT_EQ(at(i).map_x, wares[i].x) << i;
        EXPECT_EQ(at(i).map_y, wares[i].y) << i;
        EXPECT_EQ(at(i).timer, 0) << i;
    }
}

// A few rows of the hiding rules, each with what hides the placement and what shows it.
TEST_F(Pickups, HiddenPlacements) {
    struct Case {
        i32 placement;
        std::vector<i32> flags, items;
        bool hidden;
    };
    const Case cases[] = {
        {0, {}, {}, false},
        {0, {129}, {}, true},
        {1, {164}, {}, false},
        {1, {}, {}, true},          // not dropped yet
        {1, {164, 130}, {}, true},  // taken
        {17, {176}, {}, false},
        {18, {}, {}, true},
        {18, {177}, {}, false},
        {19, {148}, {0, 24, 25}, false}, // never hidden
        {52, {162}, {}, false},
        {52, {}, {}, true},
        {52, {162}, {17}, true},
        {52, {162}, {24}, true},
        {53, {}, {1}, true},
        {54, {163}, {}, false},
        {54, {163}, {10}, true},
        {54, {}, {}, true},
        {47, {}, {24}, true},
        {47, {}, {}, false},
    };
    for (const Case& c : cases) {
        g::progress_flags.clear();
        g::item_counts.clear();
        for (i32 f : c.flags) story_flag_set(f);
        for (i32 item : c.items) g::item_counts.set(item, 1);
        EXPECT_EQ(pickup_placement_hidden(c.placement), c.hidden ? 1 : 0) << "placement " << c.placement;
    }
}

// ---- Drops --------------------------------------------------------------------------------

TEST_F(Pickups, DropsByKind) {
    struct Case {
        i32 drop;
        std::vector<i32> draws; // the generator's values, all of them taken
        i32 code, kind, timer, flag, placement;
    };
    const Case cases[] = {
        {1, {}, 102, 2, 80, -1, -1},
        {3, {}, 104, 4, 80, -1, -1},
        {24, {}, 104, 4, 80, -1, -1},
        {200, {}, 104, 4, 80, -1, -1},
        {4, {7}, 102, 2, 80, -1, -1},
        {4, {8}, 103, 3, 80, -1, -1},
        {5, {8}, 104, 4, 80, -1, -1},
        {6, {11}, 104, 4, 80, -1, -1},       // 11 mod 5 is 1: one draw
        {6, {12, 5}, 102, 2, 80, -1, -1},    // a second draw, odd
        {6, {12, 6}, 103, 3, 80, -1, -1},
        {7, {}, 54, 16, 0, 163, 54},
        {9, {}, 1, 5, 0, 164, 1},
        {10, {}, 5, 5, 0, 165, 5},
        {11, {}, 7, 5, 0, 166, 7},
        {20, {}, 16, 5, 0, 175, 16},
        {21, {}, 18, 21, 0, 177, 18},
        {23, {}, 17, 5, 0, 176, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("drop kind " + std::to_string(c.drop));
        placements_away();
        enter(elsewhere);
        calls = Calls{};
        calls.random_values = c.draws;
        pickup_drop_from_actor(c.drop, 30, 36);
        EXPECT_EQ(calls.draws, c.draws);
        ASSERT_EQ(used(), 1);
        EXPECT_EQ(at(0).code, c.code);
        EXPECT_EQ(at(0).kind, c.kind);
        EXPECT_EQ(at(0).timer, c.timer);
        EXPECT_EQ(at(0).map_x, 37);
        EXPECT_EQ(at(0).map_y, 43);
        EXPECT_EQ(calls.flags_set, c.flag < 0 ? std::vector<i32>{} : std::vector<i32>{c.flag});
        if (c.placement >= 0) {
            EXPECT_EQ(g::pickup_placements.get(c.placement).room, elsewhere);
        }
    }
}

// The unique item is found again in the room where its actor died, until it is taken.
TEST_F(Pickups, ADroppedItemLiesWhereItsActorDied) {
    res_set(res_current_room, 31);
    pickup_drop_from_actor(9, 30, 36);
    EXPECT_NE(story_flag_test(164), 0);
    enter(31);
    EXPECT_EQ(slot_of(1), 0);
    story_flag_set(130);
    enter(31);
    EXPECT_EQ(slot_of(1), -1);
}

// ---- Timers -------------------------------------------------------------------------------

TEST_F(Pickups, TimersActWhenTheyHaveBecomeOne) {
    // A coin lasts 79 ticks.
    pickup_drop_from_actor(2, 30, 36);
    ticks(78);
    EXPECT_EQ(at(0).code, 103);
    EXPECT_EQ(at(0).timer, 2);
    ticks(1);
    EXPECT_EQ(at(0).code, pickup_code_free);

    // A bomb goes off 31 ticks after its landing: at its cell + (2, 2), sound 8.
    enter(elsewhere);
    g::bomb_active.set(1);
    ASSERT_EQ(pickup_place_bomb(44, 50), 1);
    EXPECT_EQ(g::bomb_on_ground.get(), 1);
    ticks(30);
    EXPECT_TRUE(calls.blasts.empty());
    EXPECT_EQ(g::bomb_on_ground.get(), 1);
    ticks(1);
    EXPECT_EQ(calls.blasts, (std::vector<std::vector<i32>>{{46, 52}}));
    EXPECT_EQ(calls.sounds, std::vector<i32>{8});
    EXPECT_EQ(g::bomb_on_ground.get(), 0);
    EXPECT_EQ(at(0).code, pickup_code_free);
    ticks(40);
    EXPECT_EQ(calls.blasts.size(), 1u);
}

// The ware is back at its cell 15 ticks after its purchase; meanwhile its marker holds it.
TEST_F(Pickups, AWareIsBackFifteenTicksAfterItsPurchase) {
    enter(shop);
    g::item_counts.set(item_money, 40);
    i32 ware = slot_of(107);
    pickup_collect(ware, 0);
    EXPECT_EQ(at(ware).code, pickup_code_free);
    i32 marker = slot_of(127);
    ASSERT_GE(marker, 0);
    EXPECT_EQ(at(marker).kind, 27);
    EXPECT_EQ(at(marker).map_x, 42);
    EXPECT_EQ(at(marker).map_y, 14);
    ticks(14);
    EXPECT_EQ(slot_of(107), -1);
    EXPECT_EQ(slot_of(127), marker);
    ticks(1);
    EXPECT_EQ(slot_of(127), -1);
    i32 back = slot_of(107);
    ASSERT_GE(back, 0);
    EXPECT_EQ(at(back).map_x, 42);
    EXPECT_EQ(at(back).timer, 0);
}

// The lure draws the jumpers for 240 ticks, counted down once a tick, and no longer.
TEST_F(Pickups, TheLureCountsDown) {
    pickup_place_lure(61, 47);
    EXPECT_EQ(g::lure_countdown.get(), 240);
    EXPECT_EQ(g::lure_cell_x.get(), 61);
    EXPECT_EQ(g::lure_cell_y.get(), 47);
    EXPECT_EQ(at(0).code, pickup_code_lure);
    ticks(10);
    EXPECT_EQ(g::lure_countdown.get(), 230);
    ticks(229);
    EXPECT_EQ(g::lure_countdown.get(), 1);
    EXPECT_EQ(at(0).code, pickup_code_free) << "the lure itself goes after 239";
    ticks(5);
    EXPECT_EQ(g::lure_countdown.get(), 0);
}

// ---- The touch of the strike ---------------------------------------------------------------

// Strip row 9 of the box, columns 12..15 facing right (map x 60..63) and 2..5 facing left (box
// one cell further left: 49..52); the strike's row is map y 55. A pickup at (px, py) covers
// px..px + 3 and is touched from py - 2 to py + 5.
TEST_F(Pickups, TheTouchOfTheStrikeOnBothFacings) {
    struct Case {
        i32 facing, px, py;
        bool touched;
    };
    const Case cases[] = {
        {facing_right, 63, 55, true},  {facing_right, 64, 55, false}, {facing_right, 57, 55, true},
        {facing_right, 56, 55, false}, {facing_right, 60, 57, true},  {facing_right, 60, 58, false},
        {facing_right, 60, 50, true},  {facing_right, 60, 49, false}, {facing_left, 52, 55, true},
        {facing_left, 53, 55, false},  {facing_left, 46, 55, true},   {facing_left, 45, 55, false},
        {facing_left, 50, 57, true},   {facing_left, 50, 58, false},  {facing_left, 50, 50, true},
        {facing_left, 50, 49, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("facing " + std::to_string(c.facing) + " at " + std::to_string(c.px) + ", " +
                     std::to_string(c.py));
        enter(elsewhere);
        calls = Calls{};
        hero_striking(c.facing);
        pickup_spawn(1, 2, c.px, c.py, 2, 80);
        pickup_collect_touching();
        EXPECT_EQ(at(0).code, c.touched ? pickup_code_free : 102);
        EXPECT_EQ(calls.sounds, c.touched ? std::vector<i32>{3} : std::vector<i32>{});
    }
}

// A coin that an actor standing on the hero's ground drops lies 4 to 7 rows above their
// feet, where his strike reaches.
TEST_F(Pickups, ADropOnLevelGroundIsTaken) {
    for (i32 facing : {facing_right, facing_left}) {
        enter(elsewhere);
        calls = Calls{};
        hero_striking(facing);
        i32 feet = hero_at().map_y;
        i32 box_x = facing == facing_right ? 55 : 41;
        pickup_drop_from_actor(1, box_x, feet - 14);
        ASSERT_EQ(at(0).map_y, feet - 7);
        pickup_collect_touching();
        EXPECT_EQ(at(0).code, pickup_code_free) << facing;
        EXPECT_EQ(at(0).erase_state, 1);
        EXPECT_EQ(calls.added, (std::vector<std::vector<i32>>{{item_money, 1, 999}}));
    }
}

// The first touched slot only; the strike ends with it while the attack button is pending.
TEST_F(Pickups, OneTouchATickAndTheStrikeEnds) {
    for (i32 action : {0, 1}) {
        enter(elsewhere);
        hero_striking(facing_right);
        g::pending_action.set(action);
        pickup_spawn(1, 2, 70, 55, 2, 80);
        pickup_spawn(1, 3, 60, 55, 3, 80);
        pickup_spawn(1, 4, 61, 55, 4, 80);
        pickup_collect_touching();
        EXPECT_EQ(at(0).code, 102);
        EXPECT_EQ(at(1).code, pickup_code_free);
        EXPECT_EQ(at(2).code, 104);
        EXPECT_EQ(g::actor_attack_damage.get(0), action == 1 ? 0 : 1);
    }
}

TEST_F(Pickups, NoStrikeNoTouch) {
    hero_striking(facing_right);
    pickup_spawn(1, 2, 60, 55, 2, 80);
    g::actor_attack_damage.set(0, 0);
    pickup_collect_touching();
    EXPECT_EQ(at(0).code, 102) << "unarmed";
    g::actor_attack_damage.set(0, 1);
    g::actor_frame.set(0, 1);
    pickup_collect_touching();
    EXPECT_EQ(at(0).code, 102) << "a frame without a strip";
    g::actor_frame.set(0, 24);
    pickup_collect_touching();
    EXPECT_EQ(at(0).code, 102) << "a frame outside the bank";
    EXPECT_TRUE(calls.sounds.empty());
}

// Markers are never struck; bombs and lures only in the shop.
TEST_F(Pickups, WhatTheStrikeSkips) {
    struct Case {
        i32 room, kind;
        bool struck;
    };
    const Case cases[] = {{elsewhere, 25, false}, {elsewhere, 26, false}, {elsewhere, 27, false},
                          {shop, 25, false},      {shop, 27, false},      {elsewhere, 6, false},
                          {elsewhere, 18, false}, {shop, 6, true},        {shop, 18, true},
                          {elsewhere, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("room " + std::to_string(c.room) + " kind " + std::to_string(c.kind));
        enter(c.room);
        for (i32 i = 0; i < pickup_slot_count; i++) pickup_remove(i);
        g::item_counts.set(item_money, 50);
        calls = Calls{};
        hero_striking(facing_right);
        pickup_spawn(1, c.kind, 60, 55, c.kind, 0);
        pickup_collect_touching();
        EXPECT_EQ(calls.sounds.size(), c.struck ? 1u : 0u);
    }
}

// ---- Collecting ---------------------------------------------------------------------------

TEST_F(Pickups, CollectingAPlacedPickupGivesItsEvent) {
    for (i32 award : {0, 1}) {
        enter(elsewhere);
        calls = Calls{};
        calls.award_result = award;
        g::actor_damage.set(0, 3);
        g::life_containers.set(4);
        pickup_spawn(0, 22, 40, 40, 0, 0);
        pickup_collect(0, 0);
        EXPECT_EQ(calls.awards, std::vector<i32>{22});
        EXPECT_EQ(g::actor_damage.get(0), 0);
        EXPECT_EQ(g::life_containers.get(), 5);
        // One that ends the room stays where it is.
        EXPECT_EQ(at(0).code, award ? pickup_code_free : 22);
    }
    pickup_spawn(0, 30, 40, 40, 9, 0);
    pickup_collect(slot_of(30), 1);
    EXPECT_NE(slot_of(30), -1) << "skipped";
}

TEST_F(Pickups, CollectingElsewhere) {
    struct Case {
        i32 kind, damage, damage_after;
        std::vector<std::vector<i32>> added;
    };
    const Case cases[] = {
        {0, 3, 1, {}},
        {0, 1, 0, {}},
        {2, 0, 0, {{21, 1, 999}}},
        {3, 0, 0, {{21, 5, 999}}},
        {4, 0, 0, {{21, 10, 999}}},
        {7, 0, 0, {{22, 1, 99}}},
        {8, 2, 2, {}},
        {10, 5, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        enter(elsewhere);
        calls = Calls{};
        g::actor_damage.set(0, c.damage);
        pickup_spawn(1, c.kind, 40, 40, c.kind, 0);
        pickup_collect(0, 0);
        EXPECT_EQ(g::actor_damage.get(0), c.damage_after);
        EXPECT_EQ(calls.added, c.added);
        EXPECT_EQ(at(0).code, pickup_code_free);
    }
    // Healing upgrades an owned item 12.
    for (bool twelve : {false, true}) {
        g::item_counts.clear();
        g::item_counts.set(12, twelve);
        pickup_spawn(1, 10, 40, 40, 10, 0);
        pickup_collect(slot_of(110), 0);
        EXPECT_EQ(g::item_counts.get(11), twelve ? 1 : 0);
    }
}

// ---- The shop -----------------------------------------------------------------------------

TEST_F(Pickups, TheShopsWares) {
    const struct {
        i32 code, item, price, marker, x, y;
    } wares[] = {{106, 7, 20, 125, 22, 41}, {107, 22, 5, 127, 42, 14}, {108, 8, 10, 126, 57, 14}};
    for (const auto& w : wares) {
        SCOPED_TRACE("ware " + std::to_string(w.code));
        enter(shop);
        calls = Calls{};
        g::item_counts.set(item_money, 40);
        pickup_collect(slot_of(w.code), 0);
        EXPECT_EQ(calls.added, (std::vector<std::vector<i32>>{{w.item, 3, 99}}));
        EXPECT_EQ(g::item_counts.get(item_money), 40 - w.price);
        EXPECT_EQ(g::item_counts.get(w.item), 3);
        EXPECT_EQ(slot_of(w.code), -1);
        i32 m = slot_of(w.marker);
        ASSERT_GE(m, 0);
        EXPECT_EQ(at(m).map_x, w.x);
        EXPECT_EQ(at(m).map_y, w.y);
        EXPECT_EQ(at(m).timer, 16);
    }
}

// Item 7 at 98 is bought up to 99; at 99, or above from a loaded game, the shop is full; 19 money is short of 20: dialogue 3, and no short-of-money box.
TEST_F(Pickups, BuyingBombs) {
    struct Case {
        i32 bombs, money, result, money_after, bombs_after;
        bool bought;
    };
    const Case cases[] = {{98, 40, 2, 20, 99, true},    {99, 40, 3, 40, 99, false}, {150, 40, 3, 40, 150, false},
                          {0, 19, 4, 19, 0, false}, {0, 20, 2, 0, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("bombs " + std::to_string(c.bombs) + " money " + std::to_string(c.money));
        enter(shop);
        calls = Calls{};
        g::item_counts.set(7, static_cast<u16>(c.bombs));
        g::item_counts.set(item_money, static_cast<u16>(c.money));
        g::pending_dialogue.set(-1);
        g::funds_box_requested.set(0);
        EXPECT_EQ(pickup_shop_buy(7, 20, 99), c.result);
        EXPECT_EQ(g::item_counts.get(item_money), c.money_after);
        EXPECT_EQ(g::item_counts.get(7), c.bombs_after);
        EXPECT_EQ(calls.added.size(), c.bought ? 1u : 0u);
        EXPECT_EQ(slot_of(125) >= 0, c.bought);

        enter(shop);
        g::item_counts.set(7, static_cast<u16>(c.bombs));
        g::item_counts.set(item_money, static_cast<u16>(c.money));
        pickup_collect(slot_of(106), 0);
        EXPECT_EQ(slot_of(106) >= 0, !c.bought) << "the ware stays unless bought";
        EXPECT_EQ(g::pending_dialogue.get(), c.result == 4 ? 3 : -1);
        EXPECT_EQ(g::funds_box_requested.get(), 0);
    }
}

// ---- The bomb's losses --------------------------------------------------------------------

// Each way a bomb leaves the world without its blast leaves no bomb behind: the hero can
// throw the next.
TEST_F(Pickups, ARoomStartLeavesNoBombOrLure) {
    g::bomb_active.set(1);
    g::bomb_on_ground.set(1);
    g::lure_countdown.set(100);
    enter(elsewhere);
    EXPECT_EQ(g::bomb_active.get(), 0);
    EXPECT_EQ(g::bomb_on_ground.get(), 0);
    EXPECT_EQ(g::lure_countdown.get(), 0);
}

TEST_F(Pickups, ABombBoughtInTheShopLeavesNoBomb) {
    enter(shop);
    g::item_counts.set(item_money, 40);
    g::bomb_active.set(1);
    ASSERT_EQ(pickup_place_bomb(30, 41), 1);
    hero_striking(facing_right);
    // The bomb lands in the strike's reach.
    PickupSlot bomb = at(3);
    ASSERT_EQ(bomb.code, pickup_code_bomb);
    bomb.map_x = 60;
    bomb.map_y = 55;
    g::pickup_slots.set(3, bomb);
    pickup_collect_touching();
    EXPECT_EQ(at(3).code, pickup_code_free);
    EXPECT_EQ(g::item_counts.get(item_money), 20);
    EXPECT_EQ(g::bomb_active.get(), 0);
    EXPECT_EQ(g::bomb_on_ground.get(), 0);
    EXPECT_TRUE(calls.blasts.empty());

    // The ware, a code 106 too, leaves a bomb in flight alone.
    g::bomb_active.set(1);
    pickup_collect(slot_of(pickup_code_bomb), 0);
    EXPECT_EQ(slot_of(pickup_code_bomb), -1);
    EXPECT_EQ(g::item_counts.get(item_money), 0);
    EXPECT_EQ(g::bomb_active.get(), 1);
}

TEST_F(Pickups, ALandingWithNoSlotSaysSo) {
    fill_slots();
    g::bomb_active.set(1);
    EXPECT_EQ(pickup_place_bomb(30, 41), 0);
    EXPECT_EQ(g::bomb_on_ground.get(), 0);
    pickup_remove(0);
    EXPECT_EQ(pickup_place_bomb(30, 41), 1);
    EXPECT_EQ(g::bomb_on_ground.get(), 1);
}

} // namespace
