// The actors built from their records: presence, kill flags, spawn modes, the types that
// switch themselves off, the boxes by facing, the clamps and rewrites, the demo's rooms and
// room 45; the frames from the banks and a bank the room lacks; the terrain marks of
// platforms, wall pairs and gates, put back where they were laid; the shooters' frame lists.
#include "game/effect.h"
#include "game/story.h"
#include "tests/game/actor_fixture.h"
#include "tests/test_support.h"

#include <functional>

using fixture::ObjectRecord;

namespace {

// Left and right limits 30 and 50 lie on either side of the start at column 40, so the two facings
// give different targets; bank_id stays at the fixture's 1.
ObjectRecord walker(int16_t facing = 2) { return fixture::walker_record(40, 30, {facing, 30, 50, 0}); }

// One record and what build() must make of it as actor 1. The test calls before and check only
// when they are set, so {} means nothing to prepare or nothing more to look at.
struct BuildCase {
    const char* name;
    ObjectRecord record;
    std::function<void()> before;
    bool built, active, pending;
    std::function<void(i32)> check; // of actor 1
};
void PrintTo(const BuildCase& c, std::ostream* out) { *out << c.name; }

// Takes the record by value, so each table entry changes its own copy and can be written as a
// single expression.
ObjectRecord with(ObjectRecord r, const std::function<void(ObjectRecord&)>& change) {
    change(r);
    return r;
}

// Kill flag 9 is bit 1 of byte 1 in progress_flags (9 / 8 = 1, 9 % 8 = 1), hence set(1, 0x02) in
// the cases that raise it. Kinds 1 and 2 heed the flag, kind 3 builds in spite of it. In the
// waiting cases built is true while active is false: the set-up is done and only the spawn is
// outstanding.
const BuildCase build_cases[] = {
    {"not present", with(walker(), [](ObjectRecord& r) { r.present = 0; }), {}, false, false, false, {}},
    {"kill flag kind 1 set", with(walker(), [](ObjectRecord& r) { r.kill_kind = 1, r.kill_flag = 9; }),
     [] { g::progress_flags.set(1, 0x02); }, false, false, false, {}},
    {"kill flag kind 2 set", with(walker(), [](ObjectRecord& r) { r.kill_kind = 2, r.kill_flag = 9; }),
     [] { g::progress_flags.set(1, 0x02); }, false, false, false, {}},
    {"kill flag kind 1 clear", with(walker(), [](ObjectRecord& r) { r.kill_kind = 1, r.kill_flag = 9; }), {}, true,
     true, false, {}},
    {"kill flag kind 3 set still builds", with(walker(), [](ObjectRecord& r) { r.kill_kind = 3, r.kill_flag = 9; }),
     [] { g::progress_flags.set(1, 0x02); }, true, true, false, {}},
    {"mode A 0 without a delay: active", with(walker(), [](ObjectRecord& r) { r.mode_a = 0; }), {}, true, true,
     false, {}},
    {"mode A 0 with a delay waits", with(walker(), [](ObjectRecord& r) { r.mode_a = 0, r.delay_a = 7; }), {}, true,
     false, true, [](i32 i) { EXPECT_EQ(actor_state(i)->spawn_countdown, 7); }},
    {"mode A 1 waits for its box", with(walker(), [](ObjectRecord& r) { r.mode_a = 1, r.delay_a = 7; }), {}, true,
     false, true, [](i32 i) { EXPECT_EQ(actor_state(i)->spawn_countdown, 0); }},
    {"mode A 2 waits", with(walker(), [](ObjectRecord& r) { r.mode_a = 2, r.delay_a = 5; }), {}, true, false, true,
     [](i32 i) { EXPECT_EQ(actor_state(i)->spawn_countdown, 5); }},
    {"mode A other: at once", with(walker(), [](ObjectRecord& r) { r.mode_a = 9, r.delay_a = 5; }), {}, true, true,
     false, {}},
    {"walker facing right", walker(2), {}, true, true, false,
     [](i32 i) {
         // From the record's cell (40, 30) the box starts 8 columns left and 14 rows up. Facing
         // left it starts 9 columns left, so the left-facing cases expect 31.
         EXPECT_EQ(g::actor_box_x.get(i), 32);
         EXPECT_EQ(g::actor_box_y.get(i), 16);
         EXPECT_EQ(g::actor_anim_index.get(i), 1);
         EXPECT_EQ(g::actor_frame.get(i), 4);
         // The 16-bit word at kind byte 4 is the column the walker heads for: 50 when it starts to
         // the right, 30 when it starts to the left.
         EXPECT_EQ(load_i16(actor_state(i)->kind_bytes + 4), 50) << "target: the right limit";
     }},
    {"walker facing left", walker(6), {}, true, true, false,
     [](i32 i) {
         EXPECT_EQ(g::actor_box_x.get(i), 31);
         EXPECT_EQ(g::actor_anim_index.get(i), 0);
         EXPECT_EQ(g::actor_frame.get(i), 0);
         EXPECT_EQ(load_i16(actor_state(i)->kind_bytes + 4), 30) << "target: the left limit";
     }},
    {"scripted marker 6 faces left with base 3", fixture::scripted_record(40, 30, 1, 2, 6), {}, true, true, false,
     [](i32 i) {
         EXPECT_EQ(g::actor_box_x.get(i), 31);
         EXPECT_EQ(actor_state(i)->facing, 6);
         // The base is added to each frame number read from the list: base 3 and a first word of 2
         // show frame 5.
         EXPECT_EQ(actor_state(i)->kind_bytes[4], 3);
         EXPECT_EQ(g::actor_frame.get(i), 3 + 2) << "the list's first word, frame 2";
     }},
    {"scripted marker 10 starts facing right", fixture::scripted_record(40, 30, 1, 2, 10), {}, true, true, false,
     [](i32 i) {
         EXPECT_EQ(g::actor_box_x.get(i), 32);
         EXPECT_EQ(actor_state(i)->facing, 2);
     }},
    {"scripted marker 7 is rewritten to 2", fixture::scripted_record(40, 30, 1, 2, 7), {}, true, true, false,
     [](i32 i) {
         // The rewrite reaches both copies, the record's byte 16 and the state's kind byte 3, so
         // the two must agree after the build.
         EXPECT_EQ(actor_record(i)[16], 2);
         EXPECT_EQ(actor_state(i)->kind_bytes[3], 2);
     }},
    {"scripted with 0 passes is off", fixture::scripted_record(40, 30, 1, 0, 2), {}, false, false, false, {}},
    {"scripted with script 0 is off", fixture::scripted_record(40, 30, 0, 2, 2), {}, false, false, false, {}},
    {"scripted with script 51 (no script) is off", fixture::scripted_record(40, 30, 51, 2, 2), {}, false, false,
     false, {}},
    {"scripted with an empty entry is off", fixture::scripted_record(40, 30, 9, 2, 2), {}, false, false, false, {}},
    {"platform with base script 0 is off", fixture::platform_record(40, 30, {2, 30, 50, 0}), {}, false, false, false,
     {}},
    {"walls with script 0 are off", fixture::walls_record(40, 30, 0), {}, false, false, false, {}},
    {"gate with script 255 is off", fixture::gate_record(40, 30, 255), {}, false, false, false, {}},
    {"timer period 0 counts as 1", with(walker(), [](ObjectRecord& r) { r.timer_period = 0; }), {}, true, true, false,
     [](i32 i) { EXPECT_EQ(actor_state(i)->timer_period, 1); }},
    {"timer period 9 counts as 8", with(walker(), [](ObjectRecord& r) { r.timer_period = 9; }), {}, true, true, false,
     [](i32 i) { EXPECT_EQ(actor_state(i)->timer_period, 8); }},
    {"attacker's speed and direction clamped", fixture::attacker_record(40, 30, {2, 30, 50, 0}, {1, 2, 5, 4, 12}),
     {}, true, true, false,
     [](i32 i) {
         // Of the parameters {1, 2, 5, 4, 12} the first three arrive unchanged in bytes 8 to 10.
         // The 4 is cut to 2 and the 12 to 8, and the record's bytes 25 and 26 are overwritten
         // with the same clamped values.
         const u8* k = actor_state(i)->kind_bytes;
         EXPECT_EQ(k[10], 5);
         EXPECT_EQ(k[8], 1);
         EXPECT_EQ(k[9], 2);
         EXPECT_EQ(k[11], 2);
         EXPECT_EQ(k[12], 8);
         EXPECT_EQ(actor_record(i)[25], 2);
         EXPECT_EQ(actor_record(i)[26], 8);
     }},
    {"the demo's room 18 makes actor 1 stand and attack",
     fixture::attacker_record(40, 30, {2, 30, 50, 0}, {1, 2, 5, 2, 1}),
     [] {
         // Both conditions are set: the demo running and room 18 current. They have to be in place
         // before build(), which applies the rule.
         g::attract_mode.set(1);
         res_set(res_current_room, 18);
     },
     true, true, false,
     [](i32 i) {
         const u8* k = actor_state(i)->kind_bytes;
         // The limits 30 and 50 and the target all collapse to the actor's own column 40, which
         // leaves it nowhere to walk. Kind byte 10 becomes 10 although the record asked for 5.
         EXPECT_EQ(load_i16(k), 40);
         EXPECT_EQ(load_i16(k + 2), 40);
         EXPECT_EQ(load_i16(k + 4), 40);
         EXPECT_EQ(k[10], 10);
     }},
    {"faller: bit 0 faces it left", fixture::faller_record(40, 30, 0x5), {}, true, true, false,
     [](i32 i) {
         EXPECT_EQ(actor_state(i)->facing, 6);
         // The parameter 0x5 has bits 0 and 2 set. Bit 0 went into the facing, so the mask for
         // landings starts one bit higher, at 2.
         EXPECT_EQ(load_u16(actor_state(i)->kind_bytes + 2), 2) << "the mask for the first landing";
     }},
};

class ActorBuild : public ActorRoom, public testing::WithParamInterface<BuildCase> {};

TEST_P(ActorBuild, FromItsRecord) {
    const BuildCase& c = GetParam();
    // Script 1 is the only one with words; 2 to 8 have entries but no content. The "off" cases for
    // scripts 9 and 51 depend on this layout.
    scripts({{fixture::script_word(2, 0, 0), fixture::script_end_word}, {}, {}, {}, {}, {}, {}, {}, {}});
    // Scripts are numbered from 1 and the table's entries from 0, so script n sits at
    // res_script_table + n - 1.
    res_set(res_script_table + 8, 0); // script 9: an empty entry
    // Has to run ahead of build(), which reads the flags, the demo switch and the room number that
    // a case sets here.
    if (c.before) c.before();
    records({c.record});
    build();
    EXPECT_EQ(g::actor_built.get(1), c.built);
    EXPECT_EQ(g::actor_active.get(1), c.active);
    EXPECT_EQ(g::actor_spawn_pending.get(1), c.pending);
    if (c.check) c.check(1);
    // Only one record was given, so the slots from 2 up must be neither awake nor waiting.
    for (i32 i = 2; i < actor_count; i++) EXPECT_FALSE(g::actor_active.get(i) || g::actor_spawn_pending.get(i)) << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, ActorBuild, testing::ValuesIn(build_cases), CaseName());

// Two walkers that differ in bank and layer show that each actor gets its pictures through its own
// bank id and not through its position in the list.
TEST_F(ActorRoom, FramesComeFromTheBankOfItsId) {
    ObjectRecord second = walker();
    second.bank_id = 2;
    second.layer = 4;
    records({walker(), second});
    build();
    const u8* pictures = from_game_addr<u8>(g::frame_picture_table.get());
    for (i32 k = 0; k < 24; k++) {
        // Each bank fills 24 consecutive entries, bank 1 from 24 and bank 2 from 48. An entry is
        // four bytes, so frame 3 of bank 2 is read at byte 4 * 51 = 204.
        EXPECT_EQ(load_u32(pictures + 4 * (24 + k)), picture_of(1, k));
        EXPECT_EQ(load_u32(pictures + 4 * (48 + k)), picture_of(2, k));
        EXPECT_EQ(res_ptr(res_actor_lines_b)[48 + k], k) << "first lines at entry 53";
        EXPECT_EQ(res_ptr(res_actor_lines_a)[48 + k], 20 + k) << "counts at entry 54";
    }
    EXPECT_EQ(g::actor_frame_bank.get(2), 2);
    // Both walkers face right and so start on frame 4; for the second that must be the picture of
    // bank 2.
    EXPECT_EQ(g::actor_frame_picture.get(2), picture_of(2, 4));
    EXPECT_EQ(state(2)->layer, 4);
    // The box starts at (32, 16), and the drawn position is expected 16 less across and 20 less
    // down, which makes the y negative here.
    EXPECT_EQ(g::actor_drawn_x.get(2), 32 - 16);
    EXPECT_EQ(g::actor_drawn_y.get(2), 16 - 20);
}

TEST_F(ActorRoom, ABankTheRoomLacksLeavesTheActorAwayWithOneLine) {
    ObjectRecord r = walker();
    r.bank_id = 3;
    ObjectRecord zero = walker();
    zero.bank_id = 0; // the ids of entries the load left empty are 0: they match nothing
    records({r, zero, walker()});
    build();
    std::string log = read_file("tivor_port.log");
    EXPECT_FALSE(g::actor_active.get(1));
    EXPECT_FALSE(g::actor_built.get(1));
    EXPECT_FALSE(g::actor_active.get(2));
    // The third walker has a bank the room holds: two failed actors before it must not stop the
    // rest from being built.
    EXPECT_TRUE(g::actor_active.get(3));
    EXPECT_NE(log.find("room 7: actor 1's sprite bank 3 is not the room's\n"), std::string::npos);
    EXPECT_NE(log.find("room 7: actor 2's sprite bank 0 is not the room's\n"), std::string::npos);
}

TEST_F(ActorRoom, APictureOutsideTheSpriteDataIsNone) {
    u8* bank = from_game_addr<u8>(g::room_sprite_banks.get(0).data);
    // Picture offsets are big-endian 32-bit words from byte 12 of the bank, so 12 + 4 * 4 is the
    // word of frame 4, the one a walker facing right starts on.
    store_be32(bank + 12 + 4 * 4, 81920);
    records({walker()});
    build();
    // The frame number is kept even though there is no picture for it; only the picture address
    // becomes 0.
    EXPECT_EQ(g::actor_frame.get(1), 4);
    EXPECT_EQ(g::actor_frame_picture.get(1), 0u);
}

TEST_F(ActorRoom, AFrameOutsideTheRowKeepsThePreviousOne) {
    // A row has 24 frames, 0 to 23, so 30 and -2 fall outside it and 5 is the only entry that can
    // be shown.
    set_frames(g::walker_frames_right, {30, -2, 5});
    records({walker()});
    build();
    EXPECT_EQ(g::actor_frame.get(1), 0) << "frame 0 at the set-up";
    EXPECT_EQ(g::actor_frame_picture.get(1), picture_of(1, 0));
    // The build already used up the entry 30. The first step meets -2 and keeps frame 0, the
    // second shows 5, and the step past the end of the list leaves 5 on show.
    for (i32 expected : {0, 5, 5}) {
        actor_frame_list_step(1);
        EXPECT_EQ(g::actor_frame.get(1), expected);
    }
}

// All ten records are identical, so any difference between the actors comes from the demo's rule
// for the room. Record 8 counts from 0, which makes it actor 9.
TEST_F(ActorRoom, TheDemosRoom17SwitchesTwoActorsOffAndMakesRecord8AGuard) {
    res_set(res_current_room, 17);
    g::attract_mode.set(1);
    records(std::vector<ObjectRecord>(10, walker()));
    build();
    for (i32 i = 1; i <= 10; i++) EXPECT_EQ(g::actor_active.get(i), i != 5 && i != 10) << i;
    EXPECT_EQ(actor_record(9)[80], 1);
    // With the demo off, a second build brings actor 5 back: it was switched off for that build
    // only, and its record still allows it.
    g::attract_mode.set(0);
    build();
    EXPECT_TRUE(g::actor_active.get(5));
}

TEST_F(ActorRoom, Room45WakesItsPairOnlyWhenBuilt) {
    res_set(res_current_room, 45);
    // Flag f is bit f % 8 of byte f / 8: 15 is bit 7 of byte 1, while 16 and 17 are bits 0 and 1
    // of byte 2. The OR keeps flag 16 when 17 is added to the same byte.
    for (i32 f : {15, 16, 17}) g::progress_flags.set(f / 8, static_cast<u8>(g::progress_flags.get(f / 8) | 1 << (f % 8)));
    ObjectRecord pending = walker();
    // Mode 1 would normally leave actor 4 waiting for its box, so finding it active after the
    // build shows that the room woke it.
    pending.mode_a = 1;
    ObjectRecord away = pending;
    away.present = 0;
    records({walker(), walker(), walker(), pending, away});
    build();
    EXPECT_TRUE(g::actor_active.get(4));
    EXPECT_FALSE(g::actor_spawn_pending.get(4));
    EXPECT_FALSE(g::actor_active.get(5)) << "an absent actor has nothing to run";
    // A direct wake must refuse the absent actor as well, not just the room's own rule during the
    // build.
    actor_wake(5);
    EXPECT_FALSE(g::actor_active.get(5));
}

} // namespace

namespace {

using fixture::script_end_word;
using fixture::script_word;

// Adds a painted map and two scripts to the room. The tests copy the map before build() and
// compare it byte for byte after the marks are taken back, so a single cell left behind fails
// them.
class ActorMarks : public ActorRoom {
protected:
    void SetUp() override {
        ActorRoom::SetUp();
        // Script 1 stands still; script 2 moves a cell right and a row down, then back.
        scripts({{script_word(0, 0, 0), script_end_word},
                 {script_word(1, 1, 1), script_word(2, -1, -1), script_end_word}});
        // A track along row 30 from 30 to 50, an exit row above a gate at (70, 30).
        paint_at(30, 30, {std::string(21, 'E')});
        // Mixes walls, open cells and several exit codes in one row, so a gate that cleared too
        // much or too little shows up in the comparison.
        paint_at(61, 29, {"#OT.M#Y[^^...##..."});
        paint_at(20, 35, {std::string(60, '#')});
    }
    // The fourth parameter is the base script; it is 1 here because a platform with 0 is switched
    // off and would lay no marks.
    static fixture::ObjectRecord platform(fixture::PlatformParams p = {2, 30, 50, 1}) {
        return fixture::platform_record(40, 30, p);
    }
    static bool row_is(i32 x, i32 y, i32 n, u8 code) {
        for (i32 k = 0; k < n; k++)
            if (terrain_cell_at(x + k, y) != code) return false;
        return true;
    }
};

TEST_F(ActorMarks, APendingPlatformLeavesTheMapAloneUntilItSpawns) {
    std::vector<u8> loaded = map_bytes();
    fixture::ObjectRecord r = platform();
    r.mode_a = 1;
    records({r});
    build();
    EXPECT_EQ(map_bytes(), loaded);
    // Does the spawn by hand: the waiting flag is cleared and the actor made active, after which
    // its first tick has to lay the marks.
    g::actor_spawn_pending.set(1, 0);
    g::actor_active.set(1, 1);
    actor_platform_tick(1);
    // The platform's marks are 12 cells of code 3 in the row above its own, starting 8 columns
    // left of it when it faces right. The column is read after the tick, since that may have moved
    // it.
    EXPECT_TRUE(row_is(pos(1)->map_x - 8, 29, 12, 3));
}

TEST_F(ActorMarks, AGateShutsOnlyTheExitsOfItsRow) {
    std::vector<u8> loaded = map_bytes();
    records({fixture::gate_record(70, 30, 1)});
    build();
    const u8* row = res_ptr(res_terrain_map) + 29 * map_width + 61;
    // The explicit length 18 is needed because the literal contains zero bytes, at the first of
    // which a plain conversion would stop. Walls stay 1 and each exit letter of the painted row
    // has become 0.
    EXPECT_EQ(std::string(row, row + 18), std::string("\x01\0\0\0\0\x01\0\0\0\0\0\0\0\x01\x01\0\0\0", 18));
    actor_terrain_restore_all();
    EXPECT_EQ(map_bytes(), loaded);
}

TEST_F(ActorMarks, RestoreRebuildRestoreGivesBackTheLoadedMap) {
    std::vector<u8> loaded = map_bytes();
    fixture::ObjectRecord gate = fixture::gate_record(70, 30, 1);
    gate.mode_a = 1; // pending: it marks all the same
    records({platform(), fixture::walls_record(25, 34, 1), gate, walker()});
    build();
    EXPECT_NE(map_bytes(), loaded);
    EXPECT_TRUE(row_is(61, 29, 1, 1) && row_is(62, 29, 2, 0)) << "the pending gate shuts its exits";
    actor_terrain_restore_all();
    EXPECT_EQ(map_bytes(), loaded);
    // The second round catches saved cells that are stale: if this build took marked cells for the
    // terrain beneath, the restore after it would write marks back and the exits would be lost.
    build();
    actor_terrain_restore_all();
    EXPECT_EQ(map_bytes(), loaded) << "the exits came back after the continue";
}

TEST_F(ActorMarks, ARespawnMarksOverTheMarksItHolds) {
    std::vector<u8> loaded = map_bytes();
    records({fixture::walls_record(60, 34, 1)});
    build();
    // The pair stands two columns either side of x 60: column 58 holds code 37 and column 62 holds
    // 86. Row 25 is nine above the record's row 34.
    EXPECT_EQ(terrain_cell_at(58, 25), 37);
    EXPECT_EQ(terrain_cell_at(62, 34), 86);
    // Two resets with no release between them, so each finds the actor's own marks on the map.
    // Were those saved as terrain, the release would put 37 and 86 back in place of the loaded
    // cells.
    actor_reset_for_spawn(1);
    actor_reset_for_spawn(1);
    actor_terrain_release(1);
    EXPECT_EQ(map_bytes(), loaded);
}

TEST_F(ActorMarks, After200PlatformTicksOnlyTheCurrentRowIsMarked) {
    std::vector<u8> loaded = map_bytes();
    fixture::PlatformParams p = {2, 30, 50, 1, 2, 1, 1, 10, 3};
    records({platform(p)});
    build();
    for (i32 t = 0; t < 200; t++) actor_platform_tick(1);
    std::vector<u8> expected = loaded;
    // The 12 cells start 8 columns left of the platform when it faces right and 3 when it faces
    // left: at column 45 that is 37 to 48 or 42 to 53. Expecting the loaded map plus this one row
    // means a mark left at any earlier position fails.
    i32 x = pos(1)->map_x - (state(1)->facing == facing_right ? 8 : 3), y = pos(1)->map_y - 1;
    for (i32 k = 0; k < 12; k++) expected[static_cast<size_t>(y * map_width + x + k)] = 3;
    EXPECT_EQ(map_bytes(), expected);
    actor_terrain_restore_all();
    EXPECT_EQ(map_bytes(), loaded);
}

TEST_F(ActorMarks, MarksAtTheMapsEdgeStayInsideIt) {
    std::vector<u8> loaded = map_bytes();
    u8* map = res_ptr(res_terrain_map);
    // The terrain resource is longer than the map's rows. These trailing bytes are where a mark
    // below the last row would land, so they are copied and compared separately.
    std::vector<u8> after(map + map_width * map_rows, map + terrain_map_size);
    // The first pair's columns reach nine rows up from row 5, to row -4, and its left column is 0.
    // The other two records stand near the right and lower edges.
    records({fixture::walls_record(2, 5, 1), fixture::gate_record(94, 59, 1), fixture::walls_record(90, 64, 1)});
    build();
    EXPECT_EQ(terrain_cell_at(0, 0), 37) << "the columns' tops above the map are left out";
    EXPECT_EQ(std::vector<u8>(map + map_width * map_rows, map + terrain_map_size), after);
    actor_terrain_restore_all();
    EXPECT_EQ(map_bytes(), loaded);
}

struct ShotCase {
    const char* name;
    i16 frames;
    std::vector<i32> right, left; // the slots of the lists, then the frames of the slots
    std::vector<std::pair<i32, i32>> slot_frames;
};
void PrintTo(const ShotCase& c, std::ostream* out) { *out << c.name; }

// The bank has 24 frames and the thrown ones are its last. With six, 18 to 20 go right and 21 to
// 23 left. Five is halved to two each way, so 20 to 23 are used and the odd frame is dropped. With
// two, both directions share 22 and 23.
const ShotCase shot_cases[] = {
    {"two frames", 2, {54, 55}, {54, 55}, {{54, 22}, {55, 23}}},
    {"five frames: two each way", 5, {54, 55}, {56, 57}, {{54, 20}, {55, 21}, {56, 22}, {57, 23}}},
    {"six frames", 6, {54, 55, 56}, {57, 58, 59}, {{54, 18}, {57, 21}, {59, 23}}},
};

class ActorShots : public ActorRoom, public testing::WithParamInterface<ShotCase> {};

TEST_P(ActorShots, TakeTheLastFramesOfTheBank) {
    const ShotCase& c = GetParam();
    scripts({{script_word(0, 0, 0), script_end_word}});
    fixture::ObjectRecord r = fixture::scripted_record(40, 30, 1, 1, 2);
    r.bank_id = 2;
    // The record's first word is the number of frames thrown. The record also needs script 1 and
    // at least one pass, or the actor would be switched off.
    r.words[0] = c.frames;
    records({r});
    build();
    // Bank 2 feeds effect kind 3; the test of rejected counts below uses bank 1 and watches kind
    // 2.
    EffectKind& kind = effect_kinds()[3];
    // A list lies in game memory as one slot number a byte and ends at 255, which is not itself a
    // slot.
    auto list = [](u32 address) {
        std::vector<i32> slots;
        for (const u8* p = from_game_addr<u8>(address); *p != 255; p++) slots.push_back(*p);
        return slots;
    };
    EXPECT_EQ(list(kind.right_frames), c.right);
    EXPECT_EQ(list(kind.left_frames), c.left);
    for (auto [slot, frame] : c.slot_frames) {
        EXPECT_EQ(g::effect_frame_pictures.get(slot), picture_of(2, frame)) << slot;
        // Collision records are 58 bytes each from the start of the bank, so frame 22 is at offset
        // 58 * 22 = 1276.
        EXPECT_EQ(g::effect_frame_collisions.get(slot), g::frame_bank_table.get(2) + 58u * static_cast<u32>(frame));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ActorShots, testing::ValuesIn(shot_cases), CaseName());

TEST_F(ActorRoom, ShotListsOutsideOneToSixStay) {
    scripts({{script_word(0, 0, 0), script_end_word}});
    // Counts on both sides of the accepted range 1 to 6. The marker values 1234 and 99 are laid
    // again for each count, so a write by any one of the builds is seen.
    for (i16 n : {0, -3, 7, 30}) {
        for (i32 s = 0; s < 72; s++) g::effect_frame_pictures.set(s, 1234);
        EffectKind& kind = effect_kinds()[2];
        kind.left_frames = kind.right_frames = 99;
        fixture::ObjectRecord r = fixture::scripted_record(40, 30, 1, 1, 2);
        r.words[0] = n;
        records({r});
        build();
        EXPECT_EQ(kind.left_frames, 99u) << n;
        EXPECT_EQ(kind.right_frames, 99u) << n;
        for (i32 s = 0; s < 72; s++) EXPECT_EQ(g::effect_frame_pictures.get(s), 1234u) << n << " slot " << s;
    }
    // Looks only for the last count's line, which names the actor, the frames asked for and the
    // limit.
    EXPECT_NE(read_file("tivor_port.log").find("room 7: actor 1 throws 30 frames; its bank holds 6\n"),
              std::string::npos);
}

} // namespace
