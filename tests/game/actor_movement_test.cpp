// The actors' on-screen tests: where the view's edges lie for an actor's map cell and for the
// cell it was drawn at, and the jumpers that the dark rooms hide.
#include "game/actor_movement.h"
#include "game/main_memory.h"
#include "game/places.h"
#include "game/screen.h"
#include "runtime/system/log.h"

#include <gtest/gtest.h>

namespace {

class ActorOnScreen : public testing::Test {
protected:
    void SetUp() override {
        log_open();
        game_memory_create();
        game_places_bind();
        screen_open_and_create();
        screen_setup_chains();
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
