// A room that fights, through the game: a shooter's projectiles fly at the hero and his damage
// rises on the tick one meets his body; a room effect that repeats for ever strikes an actor
// that comes back with a life less and stays away after its last; and the fight is the same
// tick by tick on two runs and across a quick save and load.
#include "game/actor_behaviour.h"
#include "game/actor_setup.h"
#include "game/effect.h"
#include "game/main_memory.h"
#include "game/places.h"
#include "tests/game/game_runner.h"
#include "tests/game/player_fixture.h"
#include "tests/game/room_fixture.h"
#include "tests/m68k_assembler.h"
#include "tests/test_support.h"
#include "tools/game_data_actors.h"
#include "tools/game_data_combat.h"
#include "tools/game_data_effect.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

using namespace fixture;

constexpr i32 effect_frame = 10; // its record lies past the palette record's colours
constexpr i32 ground = 49, row = 40, fight_ticks = 200, save_tick = 100;
constexpr i32 shooter = 1, target = 2;
constexpr i32 shot_damage = 1, strike_damage = 3, target_health = 2, target_lives = 2, respawn_delay = 30;
constexpr u8 item_10_bit = 32;

// A behaviour word W(108 + 2k) of a record.
void set_word(ObjectRecord& r, i32 w, i16 v) { r.words[static_cast<size_t>((w - 108) / 2)] = v; }

// The hero's room; he stands on its ground near (40, 49). Every frame of the hero and of the
// actors is a body in columns 1..16 of its 14 rows; the projectiles' frames a strip of two
// cells. Actor 1 shoots at him from (70, 49) along row 40, one shot a round, a long rest
// between rounds; actor 2 stands at (24, 49) and vanishes once struck (kill flag kind 3, two
// lives, back after a delay), struck by the room's list's kind 5, one of the hero's kinds,
// along row 40 from cell 2: it ends after 30 cells and starts again after a delay for ever.
GameData fight_game() {
    GameData game = sample_game("nl");
    game.base_data[2] = {2, Kind::data, interface_data_with_pictures(7 * 2048, 6)};
    game.base_data[4] = {4, Kind::data, hero_box_bank(120)};
    std::vector<std::string> body(14, ".################");
    std::vector<std::vector<u8>> bodies(24, frame_collision(body));
    game.base_data[5] = {5, Kind::data, frame_collision_bank(bodies)};
    set_hero_globals(game);
    // Script 1, the actors' own: frame 0 in place.
    game.base_data[3] = {3, Kind::data, script_block({{script_word(0, 0, 0), script_end_word}})};

    RoomShape shape;
    shape.terrain = hero_room_rows();
    // The shooter's bank 1 and the target's bank 2, whose pictures draw nothing.
    shape.bank_ids = {1, 2};
    std::vector<std::vector<u8>> nothing(24, m68k_assemble("    rts\n"));
    shape.sprite_banks = sprite_bank(1, nothing);
    std::vector<u8> second = sprite_bank(2, nothing);
    shape.sprite_banks.insert(shape.sprite_banks.end(), second.begin(), second.end());

    ObjectRecord gun = scripted_record(70, ground, 1, 1, 0);
    gun.behaviour_kind = behaviour_shooter;
    gun.sight_box = {-1000, -1000, 1000, 1000};
    set_word(gun, 108, 1);   // its projectile the bank's last frame
    set_word(gun, 110, 1);   // one shot a round
    set_word(gun, 112, 10);  // the muzzle
    set_word(gun, 114, row - (ground - 14));
    set_word(gun, 116, 8);   // a cell a tick, thrown flat
    set_word(gun, 118, 0);
    set_word(gun, 124, shot_damage);
    set_word(gun, 126, 3);   // before the first aim
    set_word(gun, 130, 50);  // the rest between rounds
    set_word(gun, 132, 100); // health

    ObjectRecord victim = scripted_record(24, ground, 1, 1, 0);
    victim.bank_id = 2;
    victim.behaviour_kind = behaviour_vanishing;
    victim.kill_kind = 3;
    victim.lives = target_lives;
    victim.mode_b = 0;
    victim.delay_b = respawn_delay;
    victim.chance_b = 10; // certain
    set_word(victim, 108, target_health);
    shape.object_records = object_records_bytes({gun, victim});
    game.rooms = {room_of(shape)};
    // Banks 1..3 of the actors' collision records from the room's second part: the
    // shooter's projectile in frame 23 of bank 1.
    std::vector<u8> strip = frame_collision({}, 0, 0, 2);
    std::vector<std::vector<u8>> shooter_frames = bodies;
    shooter_frames[23] = strip;
    std::vector<u8>& banks = game.rooms[0].second[1].bytes;
    banks = frame_collision_bank(shooter_frames);
    std::vector<u8> target_bank = frame_collision_bank(bodies);
    banks.insert(banks.end(), target_bank.begin(), target_bank.end());
    banks.resize(3 * 1392, 0);
    // Bank 4, the effect frames' records, from the map's palette record.
    std::vector<u8>& palette = game.rooms[0].map_only[0].bytes;
    std::copy(strip.begin(), strip.end(), palette.begin() + 58 * effect_frame);
    set_room_effects(game.rooms[0], {{5, 2, row, 8, 0, 0, 0, 0, 10, 30, strike_damage}});
    set_effect_frames(game, 5, {effect_frame});
    std::vector<i64> vulnerable(256, 0);
    vulnerable[kind_scripted] = item_10_bit;
    set_global_values(game, "combat_vulnerability", vulnerable);
    set_global_values(game, "combat_mask_bits", combat_mask_bits());
    set_global_values(game, "combat_strip_first", combat_strip_first());
    set_global_values(game, "combat_strip_last", combat_strip_last());
    set_global_values(game, "map_entries", {0, 40, ground, 0, 0});
    return game;
}

void start() { play_into_location_0(fight_game()); }

template <typename T> void append(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

constexpr size_t tick_bytes = sizeof(i32) + effect_slot_count * sizeof(EffectSlot) +
                              actor_count * (9 * sizeof(i32) + sizeof(ActorState) + sizeof(ActorPosition)) +
                              (actor_count - 1) * 16;

// What a tick leaves of the fight: the slots, and the actors' arrays, states, positions and
// counters.
std::string fight_state() {
    std::string out;
    append(out, g::tick_count.get());
    out.append(reinterpret_cast<const char*>(effect_slots()), effect_slot_count * sizeof(EffectSlot));
    for (i32 i = 0; i < actor_count; i++) {
        for (i32 v : {i32{g::actor_active.get(i)}, i32{g::actor_spawn_pending.get(i)},
                      i32{g::actor_drop_pending.get(i)}, g::actor_dying.get(i), g::actor_damage.get(i),
                      g::actor_behaviour_state.get(i),
                      g::actor_box_x.get(i), g::actor_box_y.get(i), g::actor_frame.get(i)})
            append(out, v);
        append(out, *actor_state(i));
        append(out, *actor_position(i));
        if (i) out.append(reinterpret_cast<const char*>(actor_record(i)) + 160, 16);
    }
    EXPECT_EQ(out.size(), tick_bytes);
    return out;
}

// Runs fields until the room's tick count reaches last, keeping the state of each new tick.
std::vector<std::string> fight_until(i32 last) {
    std::vector<std::string> ticks;
    i32 seen = g::tick_count.get();
    for (i32 field = 0; field < 8 * fight_ticks && seen < last; field++) {
        game_runner_run(1);
        if (g::tick_count.get() == seen) continue;
        seen = g::tick_count.get();
        ticks.push_back(fight_state());
    }
    EXPECT_EQ(seen, last);
    return ticks;
}

i32 tick_of(const std::string& state) {
    i32 tick = 0;
    std::memcpy(&tick, state.data(), sizeof tick);
    return tick;
}

std::string joined(const std::vector<std::string>& ticks) {
    std::string out;
    for (const std::string& t : ticks) out += t;
    return out;
}

TEST(FightGame, TheShotsHitTheHeroAndTheStruckActorReturnsALifeLessUntilItsLast) {
    start();
    ASSERT_TRUE(g::actor_active.get(shooter));
    ASSERT_TRUE(g::actor_active.get(target));
    ASSERT_EQ(effect_slots()[0].kind, 5);
    i32 hits = 0, last_damage = g::actor_damage.get(0);
    // The target's (active, lives) as they change: struck, a life lost and away, back, struck
    // by its last, gone.
    std::vector<std::pair<i32, i32>> target_states = {{1, target_lives}};
    std::vector<i32> target_ticks = {0};
    for (i32 tick = g::tick_count.get(); tick < fight_ticks;) {
        game_runner_run(1);
        if (g::tick_count.get() == tick) continue;
        tick = g::tick_count.get();
        i32 box_x = g::actor_box_x.get(0), damage = g::actor_damage.get(0), hits_now = 0;
        for (i32 k = 10; k < 20; k++) {
            const EffectSlot& s = effect_slots()[k];
            // A shot's strip covers cells x and x + 1: it meets his column 16 once x - box x is 16.
            if (s.state == effect_active) {
                EXPECT_GT(s.screen_x - box_x, 16) << "tick " << tick << " slot " << k;
            }
            if (s.state != effect_hit) continue;
            EXPECT_EQ(s.screen_x - box_x, 16) << "tick " << tick << " slot " << k;
            hits_now++;
        }
        EXPECT_EQ(damage, last_damage + hits_now * shot_damage) << "tick " << tick;
        hits += hits_now;
        last_damage = damage;
        std::pair<i32, i32> now = {g::actor_active.get(target), actor_state(target)->lives};
        if (now != target_states.back()) {
            target_states.push_back(now);
            target_ticks.push_back(tick);
        }
    }
    EXPECT_GE(hits, 3);
    EXPECT_EQ(g::actor_damage.get(0), hits * shot_damage);
    EXPECT_FALSE(g::hero_dead.get());
    EXPECT_EQ(target_states, (std::vector<std::pair<i32, i32>>{
                                 {1, 2}, {0, 2}, {0, 1}, {1, 1}, {0, 1}, {0, 0}}));
    ASSERT_EQ(target_ticks.size(), 6u);
    EXPECT_EQ(target_ticks[2], target_ticks[1] + 1) << "the life is lost on the tick after the strike";
    EXPECT_EQ(target_ticks[3], target_ticks[2] + respawn_delay) << "back after its delay";
    EXPECT_EQ(target_ticks[5], target_ticks[4] + 1);
    EXPECT_FALSE(g::actor_spawn_pending.get(target)) << "gone for good";
    EXPECT_TRUE(g::actor_active.get(shooter));
}

// Each run in a process of its own writes the states of its ticks.
void run_in_child(const std::string& file, bool with_quick_load) {
    int code = game_runner_in_child([&] {
        start();
        std::vector<std::string> ticks = fight_until(save_tick);
        if (with_quick_load) {
            game_runner_quick_save(1);
            std::vector<std::string> after = fight_until(fight_ticks);
            game_runner_quick_load(1);
            EXPECT_EQ(g::tick_count.get(), save_tick);
            std::vector<std::string> again = fight_until(fight_ticks);
            ASSERT_EQ(again.size(), after.size());
            for (size_t t = 0; t < after.size(); t++)
                ASSERT_TRUE(again[t] == after[t]) << "after the load, tick " << tick_of(after[t]);
            ticks.insert(ticks.end(), again.begin(), again.end());
        } else {
            std::vector<std::string> rest = fight_until(fight_ticks);
            ticks.insert(ticks.end(), rest.begin(), rest.end());
        }
        write_file(file, joined(ticks));
    });
    ASSERT_EQ(code, 0) << file;
}

TEST(FightGame, TwoRunsAndAQuickSaveAndLoadAreEqualTickByTick) {
    run_in_child("run1.bin", false);
    run_in_child("run2.bin", false);
    run_in_child("run3.bin", true);
    std::string one = read_file("run1.bin"), two = read_file("run2.bin"), three = read_file("run3.bin");
    ASSERT_FALSE(one.empty());
    ASSERT_EQ(one.size() % tick_bytes, 0u);
    ASSERT_EQ(two.size(), one.size());
    ASSERT_EQ(three.size(), one.size());
    for (size_t t = 0; t < one.size() / tick_bytes; t++) {
        std::string first = one.substr(t * tick_bytes, tick_bytes);
        ASSERT_TRUE(two.substr(t * tick_bytes, tick_bytes) == first) << "the second run, tick " << tick_of(first);
        ASSERT_TRUE(three.substr(t * tick_bytes, tick_bytes) == first)
            << "the quick load's run, tick " << tick_of(first);
    }
}

} // namespace
