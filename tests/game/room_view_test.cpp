// The dark rooms' light as the display uses it: the light level over a light's whole time.
#include "game/places.h"
#include "game/room_view.h"
#include "runtime/system/log.h"

#include <gtest/gtest.h>

namespace {

class RoomLight : public testing::Test {
protected:
    void SetUp() override {
        log_open();
        game_memory_create();
        game_places_bind();
    }
};

// A fresh light of item 0 (total 320, the timer from 0 to 352) rises from level 1 by 2 a
// tick to 61, holds 63, falls by 2 a tick from 62 over its last 32 ticks and stays at 0.
TEST_F(RoomLight, AFreshLightRisesHoldsAndFalls) {
    g::room_light_total.set(320);
    g::room_light_timer.set(352);
    std::vector<i32> levels;
    for (int tick = 0; tick < 360; tick++) {
        room_light_level_step();
        levels.push_back(g::room_light_level.get());
    }
    for (int t = 0; t < 31; t++) EXPECT_EQ(levels[t], 1 + 2 * t) << t;
    for (int t = 31; t < 320; t++) EXPECT_EQ(levels[t], 63) << t;
    for (int t = 320; t < 351; t++) EXPECT_EQ(levels[t], 2 * (351 - t)) << t;
    for (int t = 351; t < 360; t++) EXPECT_EQ(levels[t], 0) << t;
    EXPECT_EQ(g::room_light_timer.get(), 0);
}

} // namespace
