// Spawning into the effect pool: the area's layout, the class ranges and a full one, the
// start cell and velocities, the frame list by the direction and its last frame, the start
// delay, kinds outside the table, and the spark.
#include "tests/game/hero_fixture.h"

namespace {

using EffectPool = HeroRoom;

TEST_F(EffectPool, KindsThenSlotsInTheAreaAtEntry64) {
    EXPECT_EQ(reinterpret_cast<u8*>(effect_kinds()), res_ptr(res_effect_kinds));
    EXPECT_EQ(reinterpret_cast<u8*>(effect_slots()), res_ptr(res_effect_kinds) + 30 * 12);
    EXPECT_EQ(offsetof(EffectSlot, frames), 28u);
    EXPECT_EQ(offsetof(EffectSlot, damage), 39u);
}

// Each class takes the first free slot of its range and no other; a full range drops the
// spawn.
TEST_F(EffectPool, EachClassKeepsToItsRange) {
    const struct {
        i32 kind, first, last;
    } cases[] = {{0, 0, 9}, {2, 10, 19}, {9, 20, 49}, {28, 20, 49}};
    for (const auto& c : cases) {
        for (i32 i = 0; i < effect_slot_count; i++) effect_slots()[i].state = effect_free;
        effect_slots()[c.first + 1].state = effect_active;
        effect_slots()[c.first + 1].kind = 99;
        for (i32 n = 0; n < c.last - c.first + 3; n++) effect_spawn(c.kind, 50, 30, 0, 0, 0, 1, 0, 0, 0, 1);
        for (i32 i = 0; i < effect_slot_count; i++) {
            bool in_range = i >= c.first && i <= c.last;
            EXPECT_EQ(effect_slots()[i].state, in_range ? effect_active : effect_free)
                << "kind " << c.kind << " slot " << i;
            if (in_range && i != c.first + 1) EXPECT_EQ(effect_slots()[i].kind, c.kind) << "slot " << i;
        }
        EXPECT_EQ(effect_slots()[c.first + 1].kind, 99);
    }
}

TEST_F(EffectPool, ASpawnFillsItsSlot) {
    static const u8 right[] = {4, 5, 6, 255}, left[] = {7, 255};
    u8* lists = res_ptr(res_interface);
    std::memcpy(lists, right, sizeof right);
    std::memcpy(lists + 8, left, sizeof left);
    effect_kinds()[5].right_frames = to_game_addr(lists);
    effect_kinds()[5].left_frames = to_game_addr(lists + 8);
    effect_spawn(5, 40, 30, -9, 17, 3, 2, 0, 6, 12, 4);
    const EffectSlot& s = effect_slots()[0];
    EXPECT_EQ(s.kind, 5);
    EXPECT_EQ(s.state, effect_active);
    EXPECT_EQ(s.delay_count, 6);
    EXPECT_EQ(s.screen_x, 40 - origin_x);
    EXPECT_EQ(s.previous_y, 30 - origin_y);
    // The start is one velocity back, truncated: -9 / 8 is -1, 17 / 8 is 2.
    EXPECT_EQ(s.start_x, 41);
    EXPECT_EQ(s.start_y, 28);
    EXPECT_EQ(s.position_x, 41 * 8);
    EXPECT_EQ(s.position_y, 28 * 8);
    EXPECT_EQ(s.velocity_x, -9);
    EXPECT_EQ(s.initial_velocity_y, 17);
    EXPECT_EQ(s.gravity, 3);
    EXPECT_EQ(s.frames, to_game_addr(lists + 8));
    EXPECT_EQ(s.frame_position, 0);
    EXPECT_EQ(s.repeats, 2);
    EXPECT_EQ(s.delay_reload, 6);
    EXPECT_EQ(s.lifetime, 12);
    EXPECT_EQ(s.lifetime_left, 12);
    EXPECT_EQ(s.damage, 4);
    EXPECT_EQ(s.visible + s.visible_before, 0);
    // Moving right it takes the other list, starting at its last frame; a start delay waits.
    effect_spawn(5, 40, 30, 8, 0, 0, 1, 3, 6, 0, 1);
    const EffectSlot& t = effect_slots()[1];
    EXPECT_EQ(t.frames, to_game_addr(lists));
    EXPECT_EQ(t.frame_position, 2);
    EXPECT_EQ(t.state, effect_waiting);
    EXPECT_EQ(t.delay_count, 3);
    EXPECT_EQ(t.start_x, 39);
}

TEST_F(EffectPool, KindsOutsideTheTableSpawnNothing) {
    for (i32 kind : {-1, 30, 255}) effect_spawn(kind, 40, 30, 0, 0, 0, 1, 0, 0, 0, 1);
    for (i32 i = 0; i < effect_slot_count; i++) EXPECT_EQ(effect_slots()[i].state, effect_free) << i;
}

// A list's last frame is found within 256 bytes.
TEST_F(EffectPool, TheLastFrameIsFoundWithinTheListsBytes) {
    u8* list = res_ptr(res_interface);
    std::memset(list, 3, 300);
    EXPECT_EQ(effect_last_frame_index(to_game_addr(list)), 255);
    list[255] = 255;
    EXPECT_EQ(effect_last_frame_index(to_game_addr(list)), 254);
    list[0] = 255;
    EXPECT_EQ(effect_last_frame_index(to_game_addr(list)), 0);
    EXPECT_EQ(effect_last_frame_index(0), 0);
}

TEST_F(EffectPool, ASparkIsShortAndSitsBesideItsScreenCell) {
    effect_spawn_spark(10, 6);
    const EffectSlot& s = effect_slots()[20];
    EXPECT_EQ(s.kind, effect_kind_spark);
    EXPECT_EQ(s.screen_x, 7);
    EXPECT_EQ(s.screen_y, 4);
    EXPECT_EQ(s.start_x, 10 + origin_x - 3);
    EXPECT_EQ(s.start_y, 6 + origin_y - 2);
    EXPECT_EQ(s.lifetime, 3);
    EXPECT_EQ(s.damage, 0);
    EXPECT_EQ(s.repeats, 1);
}

} // namespace
