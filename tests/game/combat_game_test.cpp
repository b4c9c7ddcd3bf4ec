// The combat through the game: a room's effect flies at the hero standing in its way, and
// his damage rises on the tick its strip first meets his body (the frames' collision records
// from the base data and the map's data, the mask tables in the game's data); a quick load
// takes the fight back to where it was.
#include "game/combat.h"
#include "game/effect.h"
#include "game/main_memory.h"
#include "game/places.h"
#include "tests/game/game_runner.h"
#include "tests/game/player_fixture.h"
#include "tests/game/room_fixture.h"
#include "tools/game_data_combat.h"
#include "tools/game_data_effect.h"

#include <gtest/gtest.h>

namespace {

constexpr i32 effect_frame = 10; // its record lies past the palette record's colours
constexpr i32 row = 40, damage = 3;

// The hero's room; he stands on its ground near (40, 49), his box 18 x 14 cells, with
// a body in columns 1..16 of every row of every frame. Kind 9 comes along row 40 from cell
// 70, a cell a tick to the left, its strip the first two cells of its frame.
fixture::GameData combat_game() {
    fixture::GameData game = fixture::sample_game("nl");
    game.base_data[2] = {2, fixture::Kind::data, fixture::interface_data_with_pictures(7 * 2048, 6)};
    game.base_data[4] = {4, fixture::Kind::data, fixture::hero_box_bank(120)};
    std::vector<std::string> body(14, ".################");
    std::vector<std::vector<u8>> bodies(24, fixture::frame_collision(body));
    game.base_data[5] = {5, fixture::Kind::data, fixture::frame_collision_bank(bodies)};
    fixture::set_hero_globals(game);
    fixture::RoomShape shape;
    shape.terrain = fixture::hero_room_rows();
    game.rooms = {fixture::room_of(shape)};
    // From the map the room's palette record again, whose first 1392 bytes are frame bank 4:
    // the effect frames' collision records.
    std::vector<u8>& palette = game.rooms[0].map_only[0].bytes;
    std::vector<u8> strip = fixture::frame_collision({}, 0, 0, 2);
    std::copy(strip.begin(), strip.end(), palette.begin() + 58 * effect_frame);
    fixture::set_room_effects(game.rooms[0], {{9, 70, row, -8, 0, 0, 1, 0, 0, 0, damage}});
    fixture::set_effect_frames(game, 9, {effect_frame});
    fixture::set_global_values(game, "combat_mask_bits", fixture::combat_mask_bits());
    fixture::set_global_values(game, "combat_strip_first", fixture::combat_strip_first());
    fixture::set_global_values(game, "combat_strip_last", fixture::combat_strip_last());
    fixture::set_global_values(game, "map_entries", {0, 40, 49, 0, 0});
    return game;
}

void start() { play_into_location_0(combat_game()); }

// What a tick leaves: the hero's damage, the effect's cell and state.
struct Tick {
    i32 tick, damage, x, state;
    bool operator==(const Tick&) const = default;
};
std::vector<Tick> play(i32 fields) {
    std::vector<Tick> ticks;
    i32 last = -1;
    for (i32 field = 0; field < fields; field++) {
        game_runner_run(1);
        i32 tick = g::tick_count.get();
        if (tick == last) continue;
        last = tick;
        const EffectSlot& s = effect_slots()[20];
        ticks.push_back({tick, g::actor_damage.get(0), s.screen_x, s.state});
    }
    return ticks;
}

TEST(CombatGame, TheHerosDamageRisesOnTheTickTheEffectMeetsHisBody) {
    start();
    ASSERT_EQ(effect_slots()[20].kind, 9);
    const i32 box_x = g::actor_box_x.get(0);
    const i32 box_y = g::actor_box_y.get(0) + g::view_y.get();
    ASSERT_TRUE(row >= box_y && row < box_y + 14) << box_y;
    std::vector<Tick> ticks = play(300);
    bool hit = false;
    for (const Tick& t : ticks) {
        if (hit) break;
        // Its strip covers cells x and x + 1: it meets his column 16 once x - box x is 16.
        bool meets = t.x - box_x <= 16;
        if (t.state == effect_active || t.damage == 0) {
            EXPECT_EQ(t.damage, 0) << "tick " << t.tick << " x " << t.x;
            EXPECT_FALSE(meets && t.state == effect_active) << "tick " << t.tick << " x " << t.x;
            continue;
        }
        EXPECT_EQ(t.damage, damage) << "tick " << t.tick;
        EXPECT_EQ(t.x - box_x, 16) << "tick " << t.tick;
        EXPECT_EQ(t.state, effect_hit) << "tick " << t.tick;
        hit = true;
    }
    EXPECT_TRUE(hit);
}

TEST(CombatGame, AQuickLoadTakesTheFightBackToWhereItWas) {
    start();
    game_runner_run(20);
    game_runner_quick_save(1);
    std::vector<Tick> first = play(200);
    game_runner_quick_load(1);
    EXPECT_EQ(play(200), first);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.back().damage, damage);
}

} // namespace
