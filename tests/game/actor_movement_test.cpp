// The sideways step that the actors and the hero share, on small drawn maps: floors, walls,
// stacks with and without a wall on top, ledges, steps down, slopes, the careful stop, the
// actor marks and the platform surface; the on-screen tests: where the view's edges lie for
// an actor's map cell and for the cell it was drawn at, and the jumpers the dark rooms hide.
#include "game/actor_movement.h"
#include "tests/game/hero_fixture.h"
#include "tests/test_support.h"

namespace {

// The expected cell x, y is in painted coordinates, with the start at (10, 5). Row 5 is the floor
// row itself: an actor's y names the floor cell under it, so a wall ahead is painted in row 4.
struct StepCase {
    const char* name;
    std::vector<std::string> map; // the actor stands at (10, 5)
    i32 actor, dx, careful, kind;
    i32 x, y, stepped, list_started;
};

// GoogleTest finds this by the argument's namespace and prints the case's name in a failure
// instead of the struct's raw bytes.
void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }

const std::string ground(20, '#');
// Pads with x empty cells, so that text starts at column x; at(11, "W") puts a wall directly ahead
// of the actor at column 10.
std::string at(i32 x, const std::string& text) { return std::string(x, '.') + text; }

// The last two numbers tell the ways of stopping apart. A wall or a slope gives stepped 0 and
// clears list_started, while a careful stop at a drop or a mark 53 or 93 gives stepped 0 and
// leaves list_started at 1. A blocked step may still change the row: the stack topped by a wall
// lifts the actor from 5 to 3, and the slope below lowers it to 6, both with x still 10.
const StepCase step_cases[] = {
    {"walks on along a floor", {"", "", "", "", "", ground}, 1, 1, 0, 1, 11, 5, 1, 1},
    {"walks left along a floor", {"", "", "", "", "", ground}, 1, -1, 0, 1, 9, 5, 1, 1},
    {"a wall ahead stops it", {"", "", "", "", at(11, "W"), ground}, 1, 1, 0, 1, 10, 5, 0, 0},
    {"a slope ahead is a wall", {"", "", "", "", at(11, "/"), ground}, 1, 1, 0, 1, 10, 5, 0, 0},
    {"climbs a stack of two rows", {"", "", "", at(11, "#"), at(11, "#"), ground}, 1, 1, 0, 1, 11, 3, 1, 1},
    {"a stack topped by a wall is climbed, not stepped onto",
     {"", "", at(11, "W"), at(11, "#"), at(11, "#"), ground}, 1, 1, 0, 1, 10, 3, 0, 0},
    {"steps up onto a ledge", {"", "", "", "", at(11, ">"), ground}, 1, 1, 0, 1, 11, 4, 1, 1},
    {"steps up onto an exit trigger", {"", "", "", "", at(11, "E"), ground}, 1, 1, 0, 1, 11, 4, 1, 1},
    {"steps up onto a lethal cell", {"", "", "", "", at(11, "X"), ground}, 1, 1, 0, 1, 11, 4, 1, 1},
    {"steps down a row", {"", "", "", "", "", std::string(11, '#'), at(11, "#########")}, 1, 1, 0, 1, 11, 6, 1, 1},
    {"a slope a row down: down, and no step", {"", "", "", "", "", std::string(11, '#'), at(11, "\\")}, 1, 1, 0,
     1, 10, 6, 0, 0},
    {"a wall a row down: no step", {"", "", "", "", "", std::string(11, '#'), at(11, "W")}, 1, 1, 0, 1, 10, 5, 0,
     0},
    {"careful: a drop ahead stops it", {"", "", "", "", "", std::string(11, '#')}, 1, 1, 1, 1, 10, 5, 0, 1},
    {"not careful: it steps down into the drop", {"", "", "", "", "", std::string(11, '#')}, 1, 1, 0, 1, 11, 6, 1,
     1},
    {"careful: a floor a row down is no drop", {"", "", "", "", "", std::string(11, '#'), at(11, "#")}, 1, 1, 1, 1,
     11, 6, 1, 1},
    {"a mark 53 a row down stops an actor", {"", "", "", "", "", std::string(11, '#'), at(11, "+")}, 1, 1, 0, 1,
     10, 5, 0, 1},
    {"a mark 93 a row down stops an actor", {"", "", "", "", "", std::string(11, '#'), at(11, "~")}, 1, 1, 0, 1,
     10, 5, 0, 1},
    {"a mark a row down does not stop a platform", {"", "", "", "", "", std::string(11, '#'), at(11, "+")}, 1, 1, 0,
     5, 11, 6, 1, 1},
    {"a platform's surface is no floor for an actor", {"", "", "", "", "", std::string(11, '#') + "="}, 1, 1, 0, 1,
     11, 6, 1, 1},
    {"a platform's surface is floor for the hero", {"", "", "", "", "", std::string(11, '#') + "="}, 0, 1, 0, 0, 11,
     5, 1, 1},
};

// HeroRoom already brings the test base class, so the parameter comes through WithParamInterface;
// TestWithParam would add a second copy of that base.
class ActorStep : public HeroRoom, public testing::WithParamInterface<StepCase> {};

TEST_P(ActorStep, FollowsTheTerrain) {
    const StepCase& c = GetParam();
    paint(c.map);
    i32 i = c.actor;
    auto* state = from_game_addr<ActorState>(g::state_table.get(i));
    // This local hides the row builder of the same name for the rest of the test.
    auto* at = from_game_addr<ActorPosition>(g::position_table.get(i));
    state->kind = static_cast<u8>(c.kind);
    // Starts at 1 so that a case expecting 0 proves the step cleared it.
    state->list_started = 1;
    // 7 is neither of the expected results, so a step that forgot to write the field would fail in
    // any case.
    state->stepped = 7;
    *at = ActorPosition{10, 5, origin_x + 10, origin_y + 5};
    // The box starts far from where the position would put it. The checks below therefore hold
    // only if the step shifts the box by the same cells as the actor, and fail if it works the box
    // out afresh from the position.
    g::actor_box_x.set(i, 1000);
    g::actor_box_y.set(i, 2000);
    actor_step_x(i, c.dx, c.careful);
    EXPECT_EQ(at->screen_x, c.x);
    EXPECT_EQ(at->screen_y, c.y);
    EXPECT_EQ(at->map_x, origin_x + c.x);
    EXPECT_EQ(at->map_y, origin_y + c.y);
    EXPECT_EQ(g::actor_box_x.get(i), 1000 + c.x - 10);
    EXPECT_EQ(g::actor_box_y.get(i), 2000 + c.y - 5);
    EXPECT_EQ(state->stepped, c.stepped);
    EXPECT_EQ(state->list_started, c.list_started);
}

INSTANTIATE_TEST_SUITE_P(Cases, ActorStep, testing::ValuesIn(step_cases), CaseName());

} // namespace

namespace {

// Moves the view to cell (40, 30), so that a test that left the view out of its sum would give
// wrong edges.
class ActorOnScreen : public HeroRoom {
protected:
    void SetUp() override {
        HeroRoom::SetUp();
        g::view_x.set(40);
        g::view_y.set(30);
    }
    // Sets the map cell alone; the screen cell and the box keep their old values, so the on-screen
    // test has to work from the map cell and the view.
    static void at(i32 i, i32 map_x, i32 map_y) {
        ActorPosition* p = from_game_addr<ActorPosition>(g::position_table.get(i));
        p->map_x = map_x;
        p->map_y = map_y;
    }
    // Records are 176 bytes long and actor numbers start at 1, so actor 1's record is at offset 0.
    // An index of 0 would point before the block.
    static u8* record(i32 i) { return res_ptr(res_object_records) + 176 * (i - 1); }
};

TEST_F(ActorOnScreen, ItsBoxLiesWithinTheView) {
    // With the view at (40, 30) the visible cells are x 41..133 and y 44..89, that is 1..93 and
    // 14..59 from the view's corner. The 14 is the box's height above the feet: at y 44 the box
    // top is 30, the view's first row.
    struct {
        i32 x, y;
        bool on;
    } cases[] = {{41, 44, true},  {40, 44, false}, {133, 44, true}, {134, 44, false},
                 {41, 89, true},  {41, 90, false}, {41, 43, false}, {80, 60, true}};
    for (const auto& c : cases) {
        at(3, c.x, c.y);
        EXPECT_EQ(actor_on_screen(3), c.on) << c.x << ", " << c.y;
    }
    EXPECT_FALSE(actor_on_screen(0)) << "actors 1..20 only";
    EXPECT_FALSE(actor_on_screen(21));
}

// The cases pin the room range at both ends: 67 and 75 hide the jumper, 66 and 76 do not. Holding
// item 2 or being inactive shows it again in room 70.
TEST_F(ActorOnScreen, TheDarkRoomsHideTheirActiveJumpersWithoutItem2) {
    at(5, 80, 60);
    // Byte 80 of the record holds the behaviour; 4 is the one hidden in the dark, and the last
    // check changes it to 3 to show that the room alone hides nothing.
    record(5)[80] = 4;
    g::actor_active.set(5, 1);
    struct {
        i32 room, item_2;
        bool active, on;
    } cases[] = {{67, 0, true, false}, {75, 0, true, false}, {66, 0, true, true},
                 {76, 0, true, true},  {70, 1, true, true},  {70, 0, false, true}};
    for (const auto& c : cases) {
        res_set(res_current_room, c.room);
        g::item_counts.set(2, static_cast<u16>(c.item_2));
        g::actor_active.set(5, c.active);
        EXPECT_EQ(actor_on_screen(5), c.on) << c.room << ", " << c.item_2 << ", " << c.active;
    }
    record(5)[80] = 3;
    res_set(res_current_room, 70);
    g::item_counts.set(2, 0);
    g::actor_active.set(5, 1);
    EXPECT_TRUE(actor_on_screen(5)) << "other behaviours show";
}

TEST_F(ActorOnScreen, ItWasOnTheScreenWhenItsDrawnBoxWas) {
    // These are box cells relative to the view, not map cells, so the view's position plays no
    // part. The range is x -8..85 and y 0..45, with both ends on the screen.
    struct {
        i32 x, y;
        bool on;
    } cases[] = {{-8, 0, true}, {-9, 0, false}, {85, 45, true}, {86, 45, false}, {0, -1, false}, {0, 46, false}};
    for (const auto& c : cases) {
        g::actor_drawn_x.set(7, c.x);
        g::actor_drawn_y.set(7, c.y);
        EXPECT_EQ(actor_was_on_screen(7), c.on) << c.x << ", " << c.y;
    }
}

} // namespace

#include "tests/game/actor_fixture.h"

namespace {

using fixture::ObjectRecord;
using fixture::script_end_word;
using fixture::script_word;

// ---- Scripts --------------------------------------------------------------------------

struct WordCase {
    // frame is the number the word and the base add up to, before the limit of 24 frames is
    // applied; dx and dy are the signed steps expected.
    u16 word;
    i32 base, frame, dx, dy;
};

// The low bits hold the frame, bits 8..11 the sideways step, bits 12..15 the vertical one; bit 6
// negates the first and bit 7 the second. Base 3 is added to the frame and negates the sideways
// step once more. So 0x0F14 with base 3 gives frame 20 + 3 = 23 and a step of -15.
TEST_F(ActorRoom, ScriptWordsGiveTheFrameAndTheSteps) {
    const WordCase cases[] = {
        {0x0145, 3, 8, 1, 0},   // bit 6 and the base both negate
        {0x0145, 0, 5, -1, 0},  {0x0105, 0, 5, 1, 0},  {0x0105, 3, 8, -1, 0}, {0x2003, 0, 3, 0, 2},
        {0x2083, 0, 3, 0, -2},  {0xFFC0, 0, 0, -15, -15}, {0x0F14, 3, 23, -15, 0}, {0x001F, 0, 31, 0, 0},
    };
    records({fixture::walker_record(40, 30, {2, 30, 50, 0})});
    build();
    for (const WordCase& c : cases) {
        *pos(1) = ActorPosition{0, 0, 40, 30};
        g::actor_box_x.set(1, 32);
        g::actor_box_y.set(1, 16);
        // A known frame to fall back on: word 0x001F asks for frame 31, which is past the bank's
        // 24, and the actor must keep frame 1.
        g::actor_frame.set(1, 1);
        actor_apply_script_word(1, c.base, c.word);
        EXPECT_EQ(g::actor_frame.get(1), c.frame < 24 ? c.frame : 1) << std::hex << c.word;
        EXPECT_EQ(pos(1)->map_x, 40 + c.dx) << std::hex << c.word;
        EXPECT_EQ(g::actor_box_x.get(1), 32 + c.dx);
        EXPECT_EQ(pos(1)->map_y, 30 + c.dy) << std::hex << c.word;
        EXPECT_EQ(g::actor_box_y.get(1), 16 + c.dy);
    }
}

TEST_F(ActorRoom, ScriptStartsRefused) {
    // Nine scripts are given so that number 9 has a table entry, which the next line then empties.
    // Script 1 is valid, so its refusal below comes from its 0 passes alone.
    scripts({{script_word(1, 0, 0), script_end_word}, {}, {}, {}, {}, {}, {}, {}, {}});
    res_set(res_script_table + 8, 0); // script 9's entry is 0
    records({fixture::walker_record(40, 30, {2, 30, 50, 0})});
    build();
    struct {
        i32 script, passes;
    } refused[] = {{1, 0}, {9, 1}, {0, 1}, {51, 1}, {255, 1}, {-1, 1}};
    for (const auto& c : refused) {
        // A return of 1 means refused, and the actor must not be left marked busy, or it would
        // wait on a script that never runs.
        EXPECT_EQ(actor_script_start(1, c.script, c.passes, 2, 1), 1) << c.script << ", " << c.passes;
        EXPECT_EQ(state(1)->script_busy, 0);
    }
}

TEST_F(ActorRoom, AScriptStartTakesItsDirectionAndSpeed) {
    scripts({{script_word(1, 0, 0), script_end_word}});
    records({fixture::walker_record(40, 30, {6, 30, 50, 0})});
    build();
    // Speed is held to 1..8: 0 becomes 1 and 12 becomes 8. Direction 2 gives base 0, and the other
    // directions tried here, 4 among them, give base 3.
    struct {
        i32 dir, speed, base, clamped;
    } cases[] = {{2, 0, 0, 1}, {6, 12, 3, 8}, {10, 3, 3, 3}, {4, 5, 3, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(actor_script_start(1, 1, 2, c.dir, c.speed), 0);
        EXPECT_EQ(state(1)->script_busy, 1);
        // 255 stands for the place before the first word, so the first step shows word 0 and skips
        // nothing.
        EXPECT_EQ(g::actor_script_pos.get(1), 255);
        EXPECT_EQ(g::actor_script_base.get(1), c.base) << c.dir;
        EXPECT_EQ(state(1)->script_speed, c.clamped);
        EXPECT_EQ(state(1)->timer, c.clamped);
    }
}

// Two words of one cell over two passes make four steps, from x 40 to 44. The end word takes no
// tick between passes, which is why the frames run 1, 2, 1, 2 without a gap.
TEST_F(ActorRoom, AScriptRunsItsPassesThenHandsBack) {
    scripts({{script_word(1, 1, 0), script_word(2, 1, 0), script_end_word}, {script_end_word}});
    records({fixture::walker_record(40, 30, {2, 30, 50, 0})});
    build();
    actor_script_start(1, 1, 2, 2, 1);
    std::vector<i32> frames;
    for (i32 k = 0; k < 4; k++) {
        actor_script_step(1);
        frames.push_back(g::actor_frame.get(1));
    }
    EXPECT_EQ(frames, (std::vector<i32>{1, 2, 1, 2}));
    EXPECT_EQ(pos(1)->map_x, 44);
    // The fifth step finds no pass left. It moves nothing, frees the actor and clears
    // list_started, so that its normal frame list begins afresh.
    actor_script_step(1);
    EXPECT_EQ(state(1)->script_busy, 0);
    EXPECT_EQ(state(1)->timer, 1);
    EXPECT_EQ(state(1)->list_started, 0);
    // A script that starts with its end and one pass ends at once.
    actor_script_start(1, 2, 1, 2, 1);
    actor_script_step(1);
    EXPECT_EQ(state(1)->script_busy, 0);
    EXPECT_EQ(pos(1)->map_x, 44);
}

TEST_F(ActorRoom, ScriptWordsPastTheBlockReadAsItsEnd) {
    scripts({{script_word(1, 0, 0)}});
    u32 block = to_game_addr(res_ptr(res_script_block));
    // Offset 2046 is the last whole word of the block: index 0 from there still reads the stored
    // word, and index 1 is already past the end.
    store_u16(res_ptr(res_script_block) + 2046, script_word(3, 0, 0));
    EXPECT_EQ(actor_script_word(block + 2046, 0), script_word(3, 0, 0));
    EXPECT_EQ(actor_script_word(block + 2046, 1), script_end_word);
    EXPECT_EQ(actor_script_word(block, -1), script_end_word);
    EXPECT_EQ(actor_script_word(block, 5000), script_end_word);
    EXPECT_EQ(actor_script_word(0, 0), script_end_word);
}

// With no word before the end mark there is nothing to show in any pass. The step has to give up
// and return 0 rather than go on looking for a word.
TEST_F(ActorRoom, AMoverWhoseListIsOnlyItsEndStandsStill) {
    scripts({{script_end_word}});
    records({fixture::scripted_record(40, 30, 1, 3, 10)});
    build();
    for (i32 t = 0; t < 10; t++) EXPECT_EQ(actor_script_step_turning(1), 0);
    EXPECT_EQ(pos(1)->map_x, 40);
    EXPECT_EQ(pos(1)->map_y, 30);
}

TEST_F(ActorRoom, AScriptedMoverTurnsAtTheEndOfItsPassesWithMarker10) {
    scripts({{script_word(0, 1, 0), script_word(1, 1, 0), script_end_word}});
    records({fixture::scripted_record(40, 30, 1, 2, 10)});
    build();
    std::vector<i32> xs;
    for (i32 t = 0; t < 8; t++) {
        actor_script_step_turning(1);
        xs.push_back(pos(1)->map_x);
        if (t == 3) {
            // Two passes done: it turns, and the next pass runs with base 3, leftwards.
            EXPECT_EQ(state(1)->facing, 6);
            EXPECT_EQ(g::actor_frame.get(1), 3);
            // Facing left, the box lies 9 cells left of the actor instead of 8. The turn at x 43
            // moves it from 35 to 34, and the step to 42 then takes it to 33.
            EXPECT_EQ(g::actor_box_x.get(1), 43 - 9 - 1);
        }
    }
    // Step 0 was shown at the set-up: the first tick applies word 1.
    EXPECT_EQ(xs, (std::vector<i32>{41, 42, 43, 42, 41, 40, 39, 40}));
    EXPECT_EQ(state(1)->facing, 2);
}

// ---- Walkers and fallers ------------------------------------------------------------------

class ActorWalk : public ActorRoom {
protected:
    void SetUp() override {
        ActorRoom::SetUp();
        // Floor from x 10 to 79 in row 30; cells outside it are open, which the falling test uses
        // at x 5.
        paint_at(10, 30, {std::string(70, '#')});
    }
    // n ticks of the walker; the x after each.
    static std::vector<i32> walk(i32 n) {
        std::vector<i32> xs;
        for (i32 t = 0; t < n; t++) {
            actor_walker_tick(1, t & 1);
            xs.push_back(pos(1)->map_x);
        }
        return xs;
    }
};

TEST_F(ActorWalk, EqualLimitsNeverMove) {
    records({fixture::walker_record(40, 30, {2, 40, 40, 5})});
    build();
    EXPECT_EQ(walk(6), std::vector<i32>(6, 40));
}

// The tick after a limit both turns and steps, so 34 and 30 appear once at each visit and the
// walker never pauses there.
TEST_F(ActorWalk, Range0WalksToItsLimits) {
    records({fixture::walker_record(32, 30, {2, 30, 34, 0})});
    build();
    EXPECT_EQ(walk(10), (std::vector<i32>{33, 34, 33, 32, 31, 30, 31, 32, 33, 34}));
    EXPECT_EQ(g::actor_box_x.get(1), 34 - 8);
}

TEST_F(ActorWalk, APatrolPicksItsTargetFromTheSeed) {
    struct {
        i32 seed, target;
    } cases[] = {{0, 31}, {1, 36}};
    for (const auto& c : cases) {
        records({fixture::walker_record(50, 30, {2, 30, 50, 5})});
        build();
        // Set after the build, right before the tick, so that the draw for the target starts from
        // this seed. The walker stands on its right limit, 50, so the first tick has to turn it
        // and pick a target near the left limit, 30.
        g::random_seed.set(c.seed);
        walk(1);
        EXPECT_EQ(state(1)->facing, 6);
        EXPECT_EQ(load_i16(state(1)->kind_bytes + 4), c.target) << c.seed;
    }
}

TEST_F(ActorWalk, AWallTurnsIt) {
    // The wall replaces a floor cell in the walker's own row. The first tick reaches 43; the
    // second is blocked, and turns the walker without moving it.
    paint_at(44, 30, {"W"});
    records({fixture::walker_record(42, 30, {2, 30, 50, 0})});
    build();
    walk(2);
    EXPECT_EQ(pos(1)->map_x, 43);
    EXPECT_EQ(state(1)->facing, 6);
    EXPECT_EQ(g::actor_box_x.get(1), 43 - 9);
    EXPECT_EQ(g::actor_anim_index.get(1), 0);
}

TEST_F(ActorWalk, FallsEndAtTheLastRow) {
    records({fixture::walker_record(5, 50, {2, 0, 20, 0})});
    build();
    walk(1);
    EXPECT_EQ(pos(1)->map_y, map_rows - 1) << "no floor below: down to the last row";
    // Puts the actor below the map, at row 63 of 60. The fall has to bring it back to row 59
    // without reading terrain past the last row; the box rises by one row only.
    pos(1)->map_y = map_rows + 3;
    i32 box_y = g::actor_box_y.get(1), x = pos(1)->map_x;
    actor_fall_to_floor(6, 9, 2, -1, 1);
    EXPECT_EQ(pos(1)->map_y, map_rows - 1);
    EXPECT_EQ(g::actor_box_y.get(1), box_y - 1);
    EXPECT_EQ(pos(1)->map_x, x - 1);
}

TEST_F(ActorWalk, FallersLandAndTurnByTheirBits) {
    records({fixture::faller_record(40, 20, 0x2)});
    build();
    std::vector<i32> ys;
    for (i32 t = 0; t < 4; t++) {
        actor_fall_or_walk(1, 0);
        ys.push_back(pos(1)->map_y);
    }
    // It falls three rows a tick, and the last fall is cut to one row, from 29 to 30, because the
    // floor is met on the way.
    EXPECT_EQ(ys, (std::vector<i32>{23, 26, 29, 30}));
    EXPECT_EQ(state(1)->facing, 6) << "bit 1: left after the first landing";
    // Offset 0 of kind_bytes holds the turn bits and offset 2 the bit to test at the next landing,
    // which moves up one place when the actor lands.
    EXPECT_EQ(load_u16(state(1)->kind_bytes + 2), 4);
    actor_fall_or_walk(1, 0);
    EXPECT_EQ(pos(1)->map_x, 39) << "on the floor it walks";
    // The sixteenth landing leaves the mask 0: from then on it lands facing right.
    store_u16(state(1)->kind_bytes + 2, 0x8000);
    // With all turn bits set, a right turn can only come from the tested bit having run out. From
    // row 25 the fall takes two ticks, to 28 and then 30.
    store_u16(state(1)->kind_bytes, 0xFFFF);
    pos(1)->map_y = 25;
    actor_fall_or_walk(1, 0);
    actor_fall_or_walk(1, 0);
    EXPECT_EQ(state(1)->facing, 6);
    EXPECT_EQ(load_u16(state(1)->kind_bytes + 2), 0);
    pos(1)->map_y = 25;
    actor_fall_or_walk(1, 0);
    actor_fall_or_walk(1, 0);
    EXPECT_EQ(state(1)->facing, 2);
}

TEST_F(ActorWalk, ARemoverTakesAFallersLives) {
    // The remover lies one cell ahead, so the first walking step reaches it. The return value 1
    // tells the caller that the actor was taken away, both when it comes back and when its lives
    // are gone.
    paint_at(41, 30, {"K"});
    ObjectRecord r = fixture::faller_record(40, 30, 0);
    r.lives = 2;
    records({r});
    build();
    EXPECT_EQ(actor_fall_or_walk(1, 0), 1);
    EXPECT_EQ(state(1)->lives, 1);
    EXPECT_TRUE(g::actor_active.get(1)) << "mode B at once: back at its start";
    EXPECT_EQ(pos(1)->map_x, 40);
    EXPECT_EQ(state(1)->second_spawn_mode, 1);
    EXPECT_EQ(actor_fall_or_walk(1, 0), 1);
    EXPECT_EQ(state(1)->lives, 0);
    EXPECT_FALSE(g::actor_active.get(1));
    EXPECT_FALSE(g::actor_spawn_pending.get(1));
}

// ---- Platforms ------------------------------------------------------------------------

class ActorPlatform : public ActorRoom {
protected:
    void SetUp() override {
        ActorRoom::SetUp();
        // Script 1 has no steps of its own, so the platform's movement in these tests comes from
        // its tick and not from the script.
        scripts({{script_word(0, 0, 0), script_end_word}, {script_word(1, 0, 0), script_word(2, 0, 0), script_end_word}});
        paint_at(36, 30, {"EEEEEEEEE"}); // 36..44
        // Keeps the hero off the platform unless a test places him on it.
        hero_at(10, 10);
    }
    static void ticks(i32 n) {
        for (i32 t = 0; t < n; t++) actor_platform_tick(1);
    }
};

// The track ends at 44, short of the limit 50. The fifth tick only pulls the limit in to 44; the
// sixth finds the platform at its limit, turns it and steps to 43.
TEST_F(ActorPlatform, ADeadEndTurnsItOnTheNextTick) {
    records({fixture::platform_record(40, 30, {2, 30, 50, 1})});
    build();
    ticks(4);
    EXPECT_EQ(pos(1)->map_x, 44);
    ticks(1);
    EXPECT_EQ(pos(1)->map_x, 44) << "no track: the limit becomes its cell";
    EXPECT_EQ(state(1)->facing, 2);
    ticks(1);
    EXPECT_EQ(state(1)->facing, 6);
    EXPECT_EQ(pos(1)->map_x, 43);
    EXPECT_EQ(g::actor_box_x.get(1), 43 - 9);
}

TEST_F(ActorPlatform, ItCarriesTheHeroAndPlacesHimAtATurn) {
    records({fixture::platform_record(40, 30, {2, 30, 42, 1})});
    build();
    // One row above the track and one cell right of the platform's origin, which is inside its
    // carry box.
    hero_at(41, 29);
    g::hero_on_platform.set(0);
    ticks(2);
    EXPECT_TRUE(g::hero_on_platform.get());
    EXPECT_EQ(actor_position(0)->map_x, 43) << "his offset kept";
    EXPECT_EQ(actor_position(0)->screen_x, 43 - 16);
    EXPECT_EQ(g::actor_box_x.get(0), 43 - 16 - 8);
    ticks(1); // the turn
    EXPECT_EQ(state(1)->facing, 6);
    // While carried he kept an offset of 1; the turn sets it to 2 and turns him too, so his box
    // offset changes from 8 to 9.
    EXPECT_EQ(actor_position(0)->map_x, pos(1)->map_x + 2);
    EXPECT_EQ(g::actor_box_x.get(0), actor_position(0)->map_x - 16 - 9);
    EXPECT_EQ(actor_state(0)->facing, 6);
    hero_at(10, 10);
    ticks(1);
    EXPECT_EQ(actor_position(0)->map_x, 10) << "not on it: he stays";
}

TEST_F(ActorPlatform, ACode93CellSwitchesItsScript) {
    // The mark replaces a track cell, and the platform still enters it. The script changes on the
    // tick that arrives there, not on the one after.
    paint_at(42, 30, {"~"});
    records({fixture::platform_record(40, 30, {2, 30, 50, 1, 0, 1, 0, 0, 0, 2, 1, 4})});
    build();
    ticks(1);
    EXPECT_EQ(state(1)->kind_bytes[4], 1);
    ticks(1);
    EXPECT_EQ(pos(1)->map_x, 42);
    EXPECT_EQ(state(1)->kind_bytes[4], 2) << "on code 93: script 2";
    EXPECT_EQ(state(1)->kind_bytes[6], 4) << "its passes";
}

TEST_F(ActorPlatform, TheAlternateScriptByItsChance) {
    struct {
        i32 seed;
        bool taken;
    } cases[] = {{0, true}, {1, true}, {2, false}};
    for (const auto& c : cases) {
        records({fixture::platform_record(40, 30, {2, 30, 50, 1, 2, 5, 3, 5, 1})});
        build();
        g::random_seed.set(c.seed);
        ticks(1);
        EXPECT_EQ(state(1)->kind_bytes[4], c.taken ? 2 : 1) << c.seed;
        if (c.taken) EXPECT_EQ(state(1)->timer_period, 5);
        // The draw is made whether or not the alternate script is taken, so the seed has to change
        // in the refused case as well.
        EXPECT_NE(g::random_seed.get(), c.seed) << "one draw";
    }
}

// ---- Boxes and spawning ---------------------------------------------------------------

TEST_F(ActorRoom, BoxEdgesByType) {
    records({fixture::walker_record(40, 30, {2, 30, 50, 0})});
    build();
    // The origin is (box x + 9, box y + 7) = (41, 23); the hero's point is (his x + 1, his y).
    u8 box[8];
    // Edges are left 2, top -3, right 5, bottom 4, stored big-endian as in the object records.
    for (i32 k = 0; k < 4; k++) store_be16(box + 2 * k, static_cast<u16>(std::vector<i16>{2, -3, 5, 4}[k]));
    // Both edges count as inside. Type 0 takes the box as map cells. Type 1 adds the origin: x
    // 43..46, so the hero's x 42..45. Type 2 mirrors it when facing is 6: x 36..39, so his x
    // 35..38. Type 3 mirrors it when facing is 2 instead. Facing 0 mirrors neither.
    struct {
        i32 type, facing, x, y;
        bool in;
    } cases[] = {
        {0, 2, 1, -3, true},   {0, 2, 4, 4, true},    {0, 2, 0, 0, false},  {0, 2, 5, 0, false},
        {0, 2, 1, 5, false},   {1, 2, 42, 20, true},  {1, 2, 45, 27, true}, {1, 2, 41, 20, false},
        {1, 2, 42, 19, false}, {2, 6, 35, 23, true},  {2, 6, 38, 23, true}, {2, 6, 39, 23, false},
        {2, 2, 42, 23, true},  {2, 0, 42, 23, true},  {3, 2, 35, 23, true}, {3, 6, 42, 23, true},
        {3, 0, 35, 23, false}, {1, 6, 46, 27, false},
    };
    for (const auto& c : cases) {
        hero_at(c.x, c.y);
        EXPECT_EQ(actor_box_touches_hero(box, c.type, 1, c.facing), c.in)
            << c.type << " " << c.facing << " (" << c.x << ", " << c.y << ")";
    }
    hero_at(42, 20);
    // (42, 20) is inside this box by the table above, so the refusal comes from the flicker alone.
    g::hero_hit_flicker.set(1);
    EXPECT_FALSE(actor_box_touches_hero_guarded(box, 1, 1, 2));
}

TEST_F(ActorRoom, CarryBoxEdges) {
    records({fixture::walker_record(40, 30, {2, 30, 50, 0})});
    build();
    const i16 box[4] = {-2, -1, 2, 1};
    // The relative box about the origin (41, 23) is x 39..43, y 22..24. The hero's point is x + 1
    // when he faces right and x when he faces left, so x 38 is inside facing right and outside
    // facing left.
    struct {
        bool relative;
        i32 x, y, facing;
        bool in;
    } cases[] = {{true, 38, 22, 2, true},  {true, 42, 24, 2, true},  {true, 43, 24, 2, false}, {true, 39, 22, 6, true},
                 {true, 38, 22, 6, false}, {true, 40, 25, 2, false}, {false, 1, 1, 2, true},   {false, 2, 1, 2, false}};
    for (const auto& c : cases) {
        hero_at(c.x, c.y);
        // hero_at turns him right, so the facing has to be set after it.
        actor_state(0)->facing = c.facing;
        EXPECT_EQ(actor_box_touches_hero_cell(box, c.relative, 1), c.in) << c.x << ", " << c.y << " " << c.facing;
    }
}

TEST_F(ActorRoom, OffsetsByType) {
    // The third argument, 11, is a box x; the origin is 9 further, at 20. Type 1 gives 20 + 5 =
    // 25, and types 2 and 3 give 20 - 5 = 15 when mirrored, for facing 6 and facing 2. Type 0
    // returns the value as it is, and type 4 gives 0.
    struct {
        i32 type, value, facing, expected;
    } cases[] = {{0, 5, 2, 5}, {1, 5, 6, 25}, {2, 5, 2, 25}, {2, 5, 6, 15}, {3, 5, 6, 25}, {3, 5, 2, 15}, {4, 5, 2, 0}};
    for (const auto& c : cases) EXPECT_EQ(actor_offset_by_type(c.type, c.value, 11, c.facing), c.expected) << c.type;
}

class ActorSpawn : public ActorRoom {
protected:
    // Fills the first set of spawn fields, the ones used until the actor has been reset once; the
    // box spans x 30..50 and y 20..40, around the actor's start.
    static ObjectRecord pending(u8 mode, i16 delay, u8 chance) {
        ObjectRecord r = fixture::walker_record(40, 30, {2, 30, 50, 0});
        r.mode_a = mode;
        r.delay_a = delay;
        r.chance_a = chance;
        r.trigger_a = {30, 20, 50, 40};
        return r;
    }
    static void tick() { actor_spawn_triggers(); }
};

TEST_F(ActorSpawn, Mode0SpawnsOnTheTickItsCountReaches0) {
    records({pending(0, 3, 10)});
    build();
    tick();
    tick();
    EXPECT_TRUE(g::actor_spawn_pending.get(1));
    tick();
    EXPECT_FALSE(g::actor_spawn_pending.get(1));
    EXPECT_TRUE(g::actor_active.get(1));
}

TEST_F(ActorSpawn, ChancesOfTheRoll) {
    // A delay of 1 brings the roll on the first tick. Chance 0 is refused without a draw, so the
    // seed stays; 10 and more still draw.
    struct {
        u8 chance;
        i32 seed;
        bool spawns, draws;
    } cases[] = {{5, 0, true, true}, {5, 2, false, true}, {0, 0, false, false}, {200, 0, true, true},
                 {10, 2, true, true}};
    for (const auto& c : cases) {
        records({pending(0, 1, c.chance)});
        build();
        g::random_seed.set(c.seed);
        tick();
        EXPECT_EQ(g::actor_active.get(1), c.spawns) << +c.chance << " " << c.seed;
        EXPECT_EQ(g::random_seed.get() != c.seed, c.draws) << +c.chance;
        if (!c.spawns) EXPECT_EQ(state(1)->spawn_countdown, 1) << "the countdown reloaded";
    }
}

TEST_F(ActorSpawn, ATriggerBoxSpawnsAndHoldsUntilTheHeroLeaves) {
    ObjectRecord r = pending(1, 0, 10);
    // The second set has the same mode and box, so after the reset the actor waits on the very box
    // the hero is standing in.
    r.mode_b = 1;
    r.chance_b = 10;
    r.trigger_b = r.trigger_a;
    records({r});
    build();
    hero_at(10, 10);
    tick();
    EXPECT_TRUE(g::actor_spawn_pending.get(1));
    hero_at(40, 30);
    tick();
    EXPECT_TRUE(g::actor_active.get(1));
    EXPECT_EQ(state(1)->hero_in_trigger, 1);
    // The reset keeps hero_in_trigger at 1. Without that the actor would come back at once, again
    // and again, while the hero stood in its box.
    actor_reset_for_spawn(1);
    EXPECT_TRUE(g::actor_spawn_pending.get(1));
    for (i32 t = 0; t < 3; t++) tick();
    EXPECT_TRUE(g::actor_spawn_pending.get(1)) << "the hero never left the box";
    hero_at(10, 10);
    tick();
    EXPECT_EQ(state(1)->hero_in_trigger, 0);
    hero_at(40, 30);
    tick();
    EXPECT_TRUE(g::actor_active.get(1));
}

TEST_F(ActorSpawn, Mode2ArmsThenCountsDown) {
    records({pending(2, 2, 10)});
    build();
    tick();
    EXPECT_EQ(state(1)->spawn_armed, 0);
    hero_at(40, 30);
    // The tick that arms does not count down: with a delay of 2 the actor appears on the second
    // tick after it.
    tick();
    EXPECT_EQ(state(1)->spawn_armed, 1);
    tick();
    EXPECT_TRUE(g::actor_spawn_pending.get(1));
    tick();
    EXPECT_TRUE(g::actor_active.get(1));
    EXPECT_EQ(state(1)->spawn_armed, 0);
    EXPECT_EQ(state(1)->hero_in_trigger, 1);
}

TEST_F(ActorSpawn, ARespawnFollowsModeB) {
    struct {
        u8 mode;
        i16 delay;
        bool pending;
        // Mode 1 waits for the box and ignores its delay, so the countdown is 0. Mode 0 with no
        // delay and the unlisted mode 7 bring the actor back at once.
        i16 countdown;
    } cases[] = {{0, 2, true, 2}, {0, 0, false, 0}, {1, 4, true, 0}, {2, 3, true, 3}, {7, 3, false, 0}};
    for (const auto& c : cases) {
        ObjectRecord r = pending(3, 0, 10);
        r.mode_b = c.mode;
        r.delay_b = c.delay;
        r.lives = 3;
        records({r});
        build();
        // Moves it away from 40 so that the last check proves the reset puts it back at its start.
        pos(1)->map_x = 77;
        actor_reset_for_spawn(1);
        EXPECT_EQ(g::actor_spawn_pending.get(1), c.pending) << +c.mode;
        EXPECT_EQ(g::actor_active.get(1), !c.pending) << +c.mode;
        EXPECT_EQ(state(1)->spawn_countdown, c.countdown) << +c.mode;
        EXPECT_EQ(state(1)->second_spawn_mode, 1);
        // The reset takes no life; in the remover's case the count drops before the actor is
        // reset.
        EXPECT_EQ(state(1)->lives, 3);
        EXPECT_EQ(pos(1)->map_x, 40);
    }
}

} // namespace
