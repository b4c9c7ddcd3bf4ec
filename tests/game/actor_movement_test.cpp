// The sideways step that the actors and the hero share, on small drawn maps: floors, walls,
// stacks with and without a wall on top, ledges, steps down, slopes, the careful stop, the
// actor marks and the platform surface; the on-screen tests: where the view's edges lie for
// an actor's map cell and for the cell it was drawn at, and the jumpers the dark rooms hide.
#include "game/actor_movement.h"
#include "tests/game/hero_fixture.h"
#include "tests/test_support.h"

namespace {

struct StepCase {
    const char* name;
    std::vector<std::string> map; // the actor stands at (10, 5)
    i32 actor, dx, careful, kind;
    i32 x, y, stepped, list_started;
};

void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }

const std::string ground(20, '#');
std::string at(i32 x, const std::string& text) { return std::string(x, '.') + text; }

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

class ActorStep : public HeroRoom, public testing::WithParamInterface<StepCase> {};

TEST_P(ActorStep, FollowsTheTerrain) {
    const StepCase& c = GetParam();
    paint(c.map);
    i32 i = c.actor;
    auto* state = from_game_addr<ActorState>(g::state_table.get(i));
    auto* at = from_game_addr<ActorPosition>(g::position_table.get(i));
    state->kind = static_cast<u8>(c.kind);
    state->list_started = 1;
    state->stepped = 7;
    *at = ActorPosition{10, 5, origin_x + 10, origin_y + 5};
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

class ActorOnScreen : public HeroRoom {
protected:
    void SetUp() override {
        HeroRoom::SetUp();
        g::view_x.set(40);
        g::view_y.set(30);
    }
    static void at(i32 i, i32 map_x, i32 map_y) {
        ActorPosition* p = from_game_addr<ActorPosition>(g::position_table.get(i));
        p->map_x = map_x;
        p->map_y = map_y;
    }
    static u8* record(i32 i) { return res_ptr(res_object_records) + 176 * (i - 1); }
};

TEST_F(ActorOnScreen, ItsBoxLiesWithinTheView) {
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

TEST_F(ActorOnScreen, TheDarkRoomsHideTheirActiveJumpersWithoutItem2) {
    at(5, 80, 60);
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
