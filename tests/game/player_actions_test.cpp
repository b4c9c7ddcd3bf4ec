// The hero's actions: every equipped item through the use button (conditions in their order,
// counts, money and the short-of-money request, states and flags), the weapon button, the
// shots' geometry into the effect pool, the grappling line tick by tick and its anchor scan,
// the attack's start, damage and life.
#include "game/inv.h"
#include "game/player_movement.h"
#include "game/story.h"
#include "runtime/additions/companion.h"
#include "tests/game/hero_fixture.h"
#include "tests/test_support.h"

#include <functional>

// The sound effects played, in place of the engine's.
std::vector<i32> sounds;
// The name is what the linker's --wrap option looks for: __wrap_ followed by the mangled form of
// snd_effect_play(int). A change to the parameter's type changes the mangled name, and this
// function has to be renamed with it. Nothing is played. The number is appended, so the vector
// also keeps the order of the calls.
extern "C" void __wrap__Z15snd_effect_playi(i32 n) { sounds.push_back(n); }

namespace {

// Painted from column 0 this covers columns 0 to 39, so a hero at column 20 has floor under him
// and on both sides.
const std::string floor40(40, '#');

// The slot of the pool that holds an active effect of kind, or -1.
i32 slot_of(i32 kind) {
    // The state is tested along with the kind because 0 is a real kind, the weapon's strike: a
    // free slot whose kind reads 0 would otherwise count as one. The lowest matching slot is
    // returned.
    for (i32 i = 0; i < effect_slot_count; i++)
        if (effect_slots()[i].state != effect_free && effect_slots()[i].kind == kind) return i;
    return -1;
}

// Puts an effect of the kind in the air by hand, so that a use meets one already there. State and
// kind are all it fills in, which is enough for slot_of to find it.
void flying(i32 kind) {
    effect_slots()[3].state = effect_active;
    effect_slots()[3].kind = static_cast<u8>(kind);
}

// ---- The use button ---------------------------------------------------------------------

struct UseCase {
    const char* name;
    i32 equipped;
    // Pairs of item number and count. Item 21 is the money and item 22 the oil in the cases below.
    std::vector<std::pair<i32, i32>> items; // counters before
    // Runs after the hero is placed and the counters are set, so a case can move him or change his
    // state without being overwritten.
    std::function<void()> setup;
    bool attack;                                  // an attack started
    // Counters left out here are not compared, so a case has to name an item to prove that nothing
    // was taken from it.
    std::vector<std::pair<i32, i32>> items_after; // counters after (money included)
    bool funds_box;
    std::function<void()> check;
    // A case that leaves this out expects silence, not just an unchecked sound.
    i32 sound = -1; // the effect played, -1 for none
};

// googletest finds this by argument lookup, so it has to stay in the namespace of UseCase. A
// failure then shows the case's name instead of the bytes of the struct.
void PrintTo(const UseCase& c, std::ostream* out) { *out << c.name; }

void nothing() {}
// The light's remaining time decides whether a new one may be lit: the cases accept 31 and refuse
// 32.
void dark(i32 light) {
    g::room_is_dark.set(1);
    g::room_light_timer.set(light);
}
// A restart of the light sets its total (0 before it in each test).
i32 light_restarts() { return g::room_light_total.get() != 0; }

// A row reads: name, equipped item, counters before, setup, attack expected, counters after, money
// box asked for, further check, sound. For item 3 with 4 money, the price of 5 isn't met: the
// counter stays at 4, the box is asked for, and with no sound given the sound list must be empty.
const UseCase use_cases[] = {
    {"0: a light lit in the dark with oil", 0, {{0, 1}, {22, 2}}, [] { dark(31); }, true, {{22, 1}}, false,
     [] { EXPECT_EQ(light_restarts(), 1); }, 3},
    {"1: the same", 1, {{1, 1}, {22, 1}}, [] { dark(0); }, true, {{22, 0}}, false,
     [] { EXPECT_EQ(light_restarts(), 1); }, 3},
    {"0: the light still burning", 0, {{0, 1}, {22, 2}}, [] { dark(32); }, false, {{22, 2}}, false,
     [] { EXPECT_EQ(light_restarts(), 0); }},
    {"0: no oil", 0, {{0, 1}}, [] { dark(0); }, false, {{22, 0}}, false, [] { EXPECT_EQ(light_restarts(), 0); }},
    {"0: a lit room", 0, {{0, 1}, {22, 2}}, nothing, false, {{22, 2}}, false,
     [] { EXPECT_EQ(light_restarts(), 0); }},
    {"0: no attack, so no oil taken", 0, {{0, 1}, {22, 2}},
     [] {
         // Darkness and oil both allow the light here, so the rope, which forbids the attack, is
         // the one reason left for the refusal. The oil has to stay at 2.
         dark(0);
         hero().on_rope = 1;
     },
     false, {{22, 2}}, false, [] { EXPECT_EQ(light_restarts(), 0); }},
    {"2: lit without oil", 2, {{2, 1}, {22, 2}}, [] { dark(10); }, true, {{22, 2}}, false,
     [] { EXPECT_EQ(light_restarts(), 1); }, 3},
    {"3: the special jump for 5", 3, {{3, 1}, {21, 5}}, nothing, false, {{21, 0}}, false,
     [] {
         // The jump begins in its rising phase and starts no attack, unlike most other items that
         // succeed.
         EXPECT_TRUE(hero().special_jump);
         EXPECT_TRUE(hero().rising);
     }, 3},
    {"3: short of money asks for the box", 3, {{3, 1}, {21, 4}}, nothing, false, {{21, 4}}, true,
     [] { EXPECT_FALSE(hero().special_jump); }},
    {"3: pays last: while rising nothing is asked", 3, {{3, 1}, {21, 4}}, [] { hero().rising = 1; }, false,
     {{21, 4}}, false, [] { EXPECT_FALSE(hero().special_jump); }},
    {"3: not from a free cell", 3, {{3, 1}, {21, 9}}, [] { hero_at().map_y -= 3; }, false, {{21, 9}}, false,
     [] { EXPECT_FALSE(hero().special_jump); }},
    {"4: the freeze for 5", 4, {{4, 1}, {21, 5}}, nothing, true, {{21, 0}}, false,
     [] { EXPECT_EQ(g::actor_freeze_timer.get(), 80); }, 3},
    {"4: short of money and free asks for the box", 4, {{4, 1}, {21, 4}}, nothing, false, {{21, 4}}, true,
     [] { EXPECT_EQ(g::actor_freeze_timer.get(), 0); }},
    {"4: short of money on a ladder asks nothing", 4, {{4, 1}, {21, 4}}, [] { hero().on_ladder = 1; }, false,
     {{21, 4}}, false, nothing},
    {"4: the freeze still running", 4, {{4, 1}, {21, 9}}, [] { g::actor_freeze_timer.set(3); }, false, {{21, 9}},
     false, [] { EXPECT_EQ(g::actor_freeze_timer.get(), 3); }},
    {"5: the flash for 20", 5, {{5, 1}, {21, 20}}, [] { g::hero_flash_count.set(7); }, true, {{21, 0}}, false,
     [] {
         // The setup leaves 7 in the flash count, so the 0 below shows that the use itself
         // restarts it.
         EXPECT_EQ(g::hero_hit_flicker.get(), 1);
         EXPECT_EQ(g::hero_flash_count.get(), 0);
     }, 3},
    {"5: short of money asks for the box", 5, {{5, 1}, {21, 19}}, nothing, false, {{21, 19}}, true,
     [] { EXPECT_EQ(g::hero_hit_flicker.get(), 0); }},
    {"5: the flash on already asks nothing", 5, {{5, 1}, {21, 19}}, [] { g::hero_hit_flicker.set(1); }, false,
     {{21, 19}}, false, nothing},
    {"6: its shot, one taken", 6, {{6, 2}}, nothing, true, {{6, 1}}, false,
     [] { EXPECT_GE(slot_of(7), 0); }, 9},
    {"6: one shot of its kind at a time", 6, {{6, 2}}, [] { flying(7); }, false, {{6, 2}}, false, nothing},
    {"6: none left", 6, {{6, 0}}, nothing, false, {{6, 0}}, false, [] { EXPECT_EQ(slot_of(7), -1); }},
    {"6: no attack on a rope, nothing taken", 6, {{6, 2}}, [] { hero().on_rope = 1; }, false, {{6, 2}}, false,
     [] { EXPECT_EQ(slot_of(7), -1); }},
    {"7: a bomb, one taken", 7, {{7, 3}}, nothing, true, {{7, 2}}, false,
     [] {
         // The bomb is tracked twice, by its effect in the pool and by its own flag. The next case
         // sets the flag alone, and that is enough to refuse a second bomb.
         EXPECT_GE(slot_of(25), 0);
         EXPECT_EQ(g::bomb_active.get(), 1);
     }, 9},
    {"7: one bomb at a time", 7, {{7, 3}}, [] { g::bomb_active.set(1); }, false, {{7, 3}}, false,
     [] { EXPECT_EQ(slot_of(25), -1); }},
    {"8: the line thrown, the item kept", 8, {{8, 2}}, nothing, false, {{8, 2}}, false,
     [] { EXPECT_EQ(hero().line_state, 1); }, 3},
    {"8: not while rising", 8, {{8, 2}}, [] { hero().rising = 1; }, false, {{8, 2}}, false,
     [] { EXPECT_EQ(hero().line_state, 0); }},
    {"9: the palette flash for 10", 9, {{9, 1}, {21, 10}}, nothing, true, {{21, 0}}, false,
     [] { EXPECT_EQ(g::palette_flash_count.get(), 5); }, 8},
    {"9: short of money asks for the box", 9, {{9, 1}, {21, 9}}, nothing, false, {{21, 9}}, true,
     [] { EXPECT_EQ(g::palette_flash_count.get(), 0); }},
    {"10: its shot, nothing taken", 10, {{10, 1}}, nothing, true, {{10, 1}}, false,
     [] { EXPECT_GE(slot_of(5), 0); }, 9},
    {"10: one shot of its kind at a time", 10, {{10, 1}}, [] { flying(5); }, false, {{10, 1}}, false, nothing},
    {"11: heals and becomes 12", 11, {{11, 1}}, [] { g::actor_damage.set(0, 3); }, true, {{11, 0}}, false,
     [] {
         // Three points of damage go to 0 in one use. Item 11's counter drops to 0 and the
         // equipped slot moves on to 12, so a second press finds item 12, which does nothing.
         EXPECT_EQ(g::actor_damage.get(0), 0);
         EXPECT_EQ(g::equipped_item.get(), 12);
     }, 3},
    {"11: nothing to heal", 11, {{11, 1}}, nothing, false, {{11, 1}}, false,
     [] { EXPECT_EQ(g::equipped_item.get(), 11); }},
    {"12: nothing", 12, {{12, 1}}, nothing, false, {{12, 1}}, false, nothing},
    {"13: its shot, one taken, no damage", 13, {{13, 2}}, nothing, true, {{13, 1}}, false,
     [] {
         // The assertion comes first because slot_of gives -1 when nothing matches, and that would
         // index before the pool. Inside a lambda it leaves the lambda alone, not the test that
         // called it.
         ASSERT_GE(slot_of(6), 0);
         EXPECT_EQ(effect_slots()[slot_of(6)].damage, 0);
     }, 9},
    {"13: blocked", 13, {{13, 2}}, [] { g::lure_blocked.set(1); }, false, {{13, 2}}, false, nothing},
    {"14: nothing", 14, {{14, 1}}, nothing, false, {{14, 1}}, false, nothing},
    {"99: the inventory equips the first listed item, then it is used", 99, {{6, 2}, {3, 0}}, nothing, true,
     {{6, 1}}, false,
     [] {
         // Item 3 has a count of 0 and so isn't listed, which makes 6 the first. The same press
         // equips it and fires it, taking its counter from 2 to 1.
         EXPECT_EQ(g::equipped_item.get(), 6);
         EXPECT_GE(slot_of(7), 0);
     }, 9},
    {"99: nothing listed, nothing used", 99, {}, nothing, false, {}, false,
     [] { EXPECT_EQ(g::equipped_item.get(), 99); }},
};

class UseButton : public HeroRoom, public testing::WithParamInterface<UseCase> {};

TEST_P(UseButton, UsesTheEquippedItem) {
    const UseCase& c = GetParam();
    // The vector is global and outlives a test, so sounds from the case before would fail the
    // exact comparison at the end.
    sounds.clear();
    paint({floor40}, 0, 12);
    place(20, 12);
    g::equipped_item.set(static_cast<u8>(c.equipped));
    for (const auto& [i, n] : c.items) g::item_counts.set(i, static_cast<u16>(n));
    c.setup();
    // 2 asks for the use button's action; the weapon cases further down use 1.
    g::pending_action.set(2);
    player_action_dispatch();
    EXPECT_EQ(hero().attacking, c.attack);
    for (const auto& [i, n] : c.items_after) EXPECT_EQ(g::item_counts.get(i), n) << "item " << i;
    EXPECT_EQ(g::funds_box_requested.get(), c.funds_box);
    // The request is consumed even when the use is refused, so one press can't act again on a
    // later tick.
    EXPECT_EQ(g::pending_action.get(), 0);
    // player_attack_start by itself leaves 1 here, as AnAttackStartsByThePose checks. After a
    // dispatch it must be 0, whether or not the use started an attack.
    EXPECT_EQ(g::actor_attack_damage.get(0), 0);
    // Comparing the whole list also catches a second sound, or a sound on a refused use.
    EXPECT_EQ(sounds, c.sound < 0 ? std::vector<i32>{} : std::vector<i32>{c.sound});
    c.check();
}

INSTANTIATE_TEST_SUITE_P(Items, UseButton, testing::ValuesIn(use_cases), CaseName());

// ---- The weapon button ------------------------------------------------------------------

struct WeaponCase {
    const char* name;
    // The starting values: the item owned (0 for none), the hero's damage, his attack damage and
    // his line state.
    i32 item, damage, armed, line;
    bool strikes;
    std::vector<i32> sounds;
};

void PrintTo(const WeaponCase& c, std::ostream* out) { *out << c.name; }

// Item 24 strikes even with damage 3, while item 25 needs damage 0. An armed press without a
// fitting item plays sound 0 in place of the strike's 4; unarmed or on the line there is no sound
// at all.
const WeaponCase weapon_cases[] = {
    {"item 24 strikes", 24, 3, 1, 0, true, {4}},
    {"item 25 at full life strikes", 25, 0, 1, 0, true, {4}},
    {"item 25 hurt does not", 25, 1, 1, 0, false, {0}},
    {"neither item does not", 0, 0, 1, 0, false, {0}},
    {"unarmed does not", 24, 0, 0, 0, false, {}},
    {"on the line does not", 24, 0, 1, 3, false, {}},
};

class WeaponButton : public HeroRoom, public testing::WithParamInterface<WeaponCase> {};

TEST_P(WeaponButton, StrikesWithItem24OrWith25AtFullLife) {
    const WeaponCase& c = GetParam();
    sounds.clear();
    place(20, 12);
    // Item 0 has a counter of its own, so the case without an item must not write to it.
    if (c.item) g::item_counts.set(c.item, 1);
    g::actor_damage.set(0, c.damage);
    g::actor_attack_damage.set(0, static_cast<u8>(c.armed));
    hero().line_state = static_cast<u8>(c.line);
    g::pending_action.set(1);
    player_action_dispatch();
    EXPECT_EQ(slot_of(0) >= 0, c.strikes);
    EXPECT_EQ(sounds, c.sounds);
    // This holds for refusals too: the case on the line starts with 1 and still has to end at 0.
    EXPECT_EQ(g::actor_attack_damage.get(0), 0);
    EXPECT_EQ(g::pending_action.get(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, WeaponButton, testing::ValuesIn(weapon_cases), CaseName());

// ---- Shots --------------------------------------------------------------------------------

// The hero stands at screen (20, 12), map (36, 32), his box at (12 or 11, -2): the shots' row
// is map 26 + dy. Cells are map cells.
struct ShotCase {
    const char* name;
    i32 shot; // 0 the item shot (kind 7, damage 1), 1 the weapon's strike (kind 0), 2 the bomb
    // Facing 2 is right and 6 is left. The lunge moves the starting cell: the shot to the right
    // appears at 43 with it and at 39 without.
    i32 facing, lunge, pose; // pose 0 standing, 1 crouching, 2 rising
    // A map column, like the expected cells; the test converts it to a screen column before
    // painting.
    i32 wall_x;              // a wall in the shot's row at this map x, 0 for none
    // The effect: kind, its cell, velocity, gravity, damage, lifetime; or a spark.
    i32 kind, x, y, vx, vy, gravity, damage, lifetime;
};

void PrintTo(const ShotCase& c, std::ostream* out) { *out << c.name; }

// With the wall at 46 the shot is replaced by a spark (kind 28) at 42, four cells short of it;
// with the wall at 47 it flies from 43 as usual. The bomb has no spark: a wall at 39 makes it
// start at 38 instead of 41, with its velocity unchanged.
const ShotCase shot_cases[] = {
    {"shot right with the lunge", 0, 2, 1, 0, 0, 7, 43, 24, 20, -10, 2, 1, 0},
    {"shot right without", 0, 2, 0, 0, 0, 7, 39, 24, 20, -10, 2, 1, 0},
    {"shot left with the lunge", 0, 6, 1, 0, 0, 7, 23, 24, -20, -10, 2, 1, 0},
    {"shot left without", 0, 6, 0, 0, 0, 7, 27, 24, -20, -10, 2, 1, 0},
    {"shot crouching", 0, 2, 1, 1, 0, 7, 43, 26, 20, -10, 2, 1, 0},
    {"shot rising", 0, 2, 1, 2, 0, 7, 43, 20, 20, -10, 2, 1, 0},
    {"shot at a wall 10 ahead: a spark before it", 0, 2, 1, 0, 46, 28, 42, 24, 0, 0, 0, 0, 3},
    {"shot at a wall 11 ahead flies", 0, 2, 1, 0, 47, 7, 43, 24, 20, -10, 2, 1, 0},
    {"shot left at a wall 10 ahead", 0, 6, 1, 0, 26, 28, 24, 24, 0, 0, 0, 0, 3},
    {"strike right", 1, 2, 1, 0, 0, 0, 39, 23, 32, 0, 0, 1, 0},
    {"strike left", 1, 6, 1, 0, 0, 0, 27, 23, -32, 0, 0, 1, 0},
    {"strike crouching", 1, 2, 1, 1, 0, 0, 39, 24, 32, 0, 0, 1, 0},
    {"strike at a wall 9 ahead: a spark", 1, 2, 1, 0, 41, 28, 37, 23, 0, 0, 0, 0, 3},
    {"strike at a wall 10 ahead: a spark", 1, 2, 1, 0, 42, 28, 38, 23, 0, 0, 0, 0, 3},
    {"strike at a wall 11 ahead flies", 1, 2, 1, 0, 43, 0, 39, 23, 32, 0, 0, 1, 0},
    {"strike left at a wall", 1, 6, 1, 0, 31, 28, 29, 23, 0, 0, 0, 0, 3},
    {"bomb right with the lunge", 2, 2, 1, 0, 0, 25, 41, 24, 16, -14, 2, 1, 0},
    {"bomb right without", 2, 2, 0, 0, 0, 25, 37, 24, 16, -14, 2, 1, 0},
    {"bomb left with the lunge", 2, 6, 1, 0, 0, 25, 30, 24, -16, -14, 2, 1, 0},
    {"bomb left without", 2, 6, 0, 0, 0, 25, 34, 24, -16, -14, 2, 1, 0},
    {"bomb at a wall: no spark, before it", 2, 2, 1, 0, 39, 25, 38, 24, 16, -14, 2, 1, 0},
    {"bomb rising", 2, 2, 1, 2, 0, 25, 41, 20, 16, -14, 2, 1, 0},
};

class Shots : public HeroRoom, public testing::WithParamInterface<ShotCase> {};

TEST_P(Shots, LeaveTheBoxForTheFirstWallAhead) {
    const ShotCase& c = GetParam();
    place(20, 12);
    player_face(c.facing);
    hero().lunge_allowed = static_cast<u8>(c.lunge);
    hero().crouching = c.pose == 1;
    hero().rising = c.pose == 2;
    // The row a shot looks along for walls depends on the pose: crouching lowers it, rising lifts
    // it by 4, and the strike runs one row above the shot when standing and two above when
    // crouching. Row 26 + dy is two below the expected y of the effect: a standing shot has y 24
    // and looks along row 26.
    i32 dy = c.pose == 1 ? (c.shot == 1 ? 0 : 2) : c.pose == 2 ? -4 : (c.shot == 1 ? -1 : 0);
    // paint works in screen cells, so the origin is taken off. Screen 20 is map 36 here, which
    // makes the origin 16 and puts a wall at map column 46 in screen column 30.
    if (c.wall_x) paint({"W"}, c.wall_x - origin_x, 26 + dy - origin_y);
    // These calls go straight to the functions, past the button's dispatch, so no item, money or
    // attack is needed.
    if (c.shot == 0) player_fire_projectile(7, 1);
    if (c.shot == 1) player_strike(0, 1);
    if (c.shot == 2) player_throw_bomb();
    i32 k = slot_of(c.kind);
    ASSERT_GE(k, 0);
    const EffectSlot& s = effect_slots()[k];
    // The hero's own effects take slots 0-9, a spark the neutral ones.
    EXPECT_EQ(k, c.kind == 28 ? 20 : 0);
    EXPECT_EQ(s.state, effect_active);
    // The effect keeps its cell in screen coordinates but its start in map coordinates, so the
    // origin is added here and not below.
    EXPECT_EQ(s.screen_x + origin_x, c.x);
    EXPECT_EQ(s.screen_y + origin_y, c.y);
    // Velocities are in eighths of a cell, and the start lies one tick's movement behind the first
    // cell. Integer division cuts toward zero: for the shot right, 43 - 20 / 8 is 41, and 24 -
    // (-10) / 8 is 25.
    EXPECT_EQ(s.start_x, c.x - c.vx / 8);
    EXPECT_EQ(s.start_y, c.y - c.vy / 8);
    // The running position is in eighths as well, so a start of 41 is held as 328.
    EXPECT_EQ(s.position_x, 8 * s.start_x);
    EXPECT_EQ(s.velocity_x, c.vx);
    EXPECT_EQ(s.velocity_y, c.vy);
    EXPECT_EQ(s.gravity, c.gravity);
    EXPECT_EQ(s.damage, c.damage);
    EXPECT_EQ(s.lifetime, c.lifetime);
    EXPECT_EQ(s.repeats, 1);
    i32 others = 0;
    // A spark has to replace the shot, not join it, so the rest of the pool must still be free.
    for (i32 i = 0; i < effect_slot_count; i++) others += i != k && effect_slots()[i].state != effect_free;
    EXPECT_EQ(others, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Shots, testing::ValuesIn(shot_cases), CaseName());

using HeroActions = HeroRoom;

TEST_F(HeroActions, ASecondBombWaitsForTheFirst) {
    place(20, 12);
    player_throw_bomb();
    ASSERT_EQ(slot_of(25), 0);
    // A marker: a second throw that got as far as resetting this flag would be seen by the last
    // check, even if it added no effect.
    g::bomb_deflected.set(1);
    player_throw_bomb();
    EXPECT_EQ(effect_slots()[1].state, effect_free);
    EXPECT_EQ(g::bomb_deflected.get(), 1);
}

// ---- The grappling line -------------------------------------------------------------------

struct LineTick {
    // What one player_tick must leave behind. The rows of tip and hero are screen rows.
    i32 state, tip_y, hero_y, anim;
};

// The line from a hero standing at screen (20, 30): it leaves his hand at row 20.
void run_line(const std::vector<LineTick>& ticks) {
    // A failed ASSERT ends this helper but not the test that called it, whose own checks still
    // run.
    ASSERT_EQ(player_line_start(), 1);
    EXPECT_EQ(hero().line_state, 1);
    EXPECT_EQ(g::line_base_y.get() - HeroRoom::origin_y, 20);
    for (size_t n = 0; n < ticks.size(); n++) {
        // The first row of the table is the state after one tick, not the state at the start.
        player_tick();
        const LineTick& want = ticks[n];
        EXPECT_EQ(hero().line_state, want.state) << "tick " << n + 1;
        EXPECT_EQ(g::line_tip_y.get() - HeroRoom::origin_y, want.tip_y) << "tick " << n + 1;
        EXPECT_EQ(hero_at().screen_y, want.hero_y) << "tick " << n + 1;
        EXPECT_EQ(player_anim_id(), want.anim) << "tick " << n + 1;
    }
}

TEST_F(HeroActions, ALineWithNoAnchorRisesThroughWallsToTheScreensTopAndFallsBack) {
    // This wall is no anchor: the tip passes its row between 11 and 8 without stopping. The tip
    // moves 3 rows a tick, but its last step up is cut from 2 to 1, and its last step down from 19
    // to 20, the row it left from.
    paint({"W"}, 20, 10);
    paint({floor40}, 0, 30);
    place(20, 30);
    g::item_counts.set(8, 2);
    player_face(facing_left);
    run_line({{1, 17, 30, 15},
              {1, 14, 30, 15},
              {1, 11, 30, 15},
              {1, 8, 30, 15},
              {1, 5, 30, 15},
              {1, 2, 30, 15},
              {3, 1, 30, 15},
              {3, 4, 30, 15},
              {3, 7, 30, 15},
              {3, 10, 30, 15},
              {3, 13, 30, 15},
              {3, 16, 30, 15},
              {3, 19, 30, 15},
              {6, 20, 30, 0},
              {0, 20, 30, 0}});
    // A line that catches nothing costs nothing; the next test, which does catch, ends with 1.
    EXPECT_EQ(g::item_counts.get(8), 2);
    EXPECT_EQ(hero().facing, facing_left);
    // Facing left the box starts 9 columns left of the hero, facing right 8. The 11 here shows
    // that the line left his direction alone.
    EXPECT_EQ(g::actor_box_x.get(0), 20 - 9);
}

TEST_F(HeroActions, AnAnchorTwoBelowTheTipIsCaughtThatTickAndClimbed) {
    // The tip goes from 14 toward 11 on the third tick and so jumps over row 13. The rows it
    // crosses have to be looked at too, and the tip is set back to the anchor's row. The hero then
    // climbs one row a tick from 30 to 24, three a tick after that, and the last pull is cut from
    // 15 to 13.
    paint({"@"}, 20, 13);
    paint({floor40}, 0, 30);
    place(20, 30);
    g::item_counts.set(8, 2);
    run_line({{1, 17, 30, 15},
              {1, 14, 30, 15},
              {2, 13, 30, 15},
              {4, 13, 30, 11},
              {4, 13, 29, 11},
              {4, 13, 28, 11},
              {4, 13, 27, 11},
              {4, 13, 26, 11},
              {4, 13, 25, 11},
              {4, 13, 24, 11},
              {5, 13, 21, 14},
              {5, 13, 18, 14},
              {5, 13, 15, 14},
              {5, 13, 13, 14},
              {6, 13, 13, 0},
              {0, 13, 13, 0}});
    EXPECT_EQ(g::item_counts.get(8), 1);
    // The base ends at row 11, two rows above the tip, although the hero himself has risen 17
    // rows.
    EXPECT_EQ(g::line_base_y.get() - origin_y, 20 - 6 - 3);
}

TEST_F(HeroActions, TheLineStartsOnlyFromFooting) {
    const struct {
        const char* name;
        // Two rows in one column, painted at rows 11 and 12. The cell above matters as well: a
        // ladder under a free cell is its head and gives footing, while the same ladder under
        // another ladder cell doesn't.
        std::vector<std::string> cells; // the hero's cell at the bottom, the one above it first
        i32 started;
    } cases[] = {
        {"floor", {".", "#"}, 1},      {"wall", {".", "W"}, 1},      {"exit trigger", {"O", "E"}, 1},
        {"a ladder's head", {".", "H"}, 1}, {"a rope's end", {".", "|"}, 1}, {"mid-ladder", {"H", "H"}, 0},
        {"a rope under a ladder", {"H", "|"}, 0}, {"slope", {".", "/"}, 0}, {"other slope", {".", "\\"}, 0},
        {"free cell", {".", "."}, 0},  {"lethal cell", {".", "X"}, 0},
    };
    // A started case leaves the line state at 1 and later refused cases expect 0, so the loop
    // relies on place to put the line away.
    for (const auto& c : cases) {
        paint(c.cells, 20, 11);
        place(20, 12);
        EXPECT_EQ(player_line_start(), c.started) << c.name;
        EXPECT_EQ(hero().line_state, c.started) << c.name;
    }
}

// From x itself, left first, then right, through ladders, ropes and their ledges only.
TEST_F(HeroActions, TheAnchorScanWalksThroughTheSixCodes) {
    for (char code : std::string("H}{><|")) {
        const struct {
            std::string row;
            // x is an index into the row. The scan gives 1 if an anchor can be reached from there
            // without crossing a cell outside the six codes: "@#H" from 2 fails at the '#', and a
            // lone "@" is found in the starting cell itself.
            i32 x, found;
        } cases[] = {
            {std::string("@") + code + code, 2, 1},
            {std::string(".") + code + code + "@", 1, 1},
            {std::string("@#") + code, 2, 0},
            {std::string(1, code) + "#@", 0, 0},
            {"@#", 1, 0},
            {"@", 0, 1},
        };
        for (const auto& c : cases) {
            // The rows are one to four cells long, so the longest reach is wiped first. Otherwise
            // the '@' ending the second row would stay in column 13 and could be found by a later
            // case.
            paint({std::string(8, '.')}, 10, 5);
            paint({c.row}, 10, 5);
            // A find moves the state to 2, so it goes back to 1 before the next scan.
            hero().line_state = 1;
            EXPECT_EQ(player_line_scan_anchor(origin_x + 10 + c.x, origin_y + 5), c.found) << c.row << " at " << c.x;
            EXPECT_EQ(hero().line_state, c.found ? 2 : 1) << c.row;
        }
    }
}

// ---- The attack's start -------------------------------------------------------------------

TEST_F(HeroActions, AnAttackStartsByThePose) {
    // On footing the attack plays animation 6, or 10 when crouching, and allows the lunge. In the
    // air or on a slope it plays 7 without the lunge. A refusal leaves the animation at 0.
    const struct {
        const char* name;
        std::function<void()> setup;
        i32 started, anim, lunge;
    } cases[] = {
        {"standing", [] {}, 1, 6, 1},
        {"crouching", [] { hero().crouching = 1; }, 1, 10, 1},
        {"rising", [] { hero().rising = 1; }, 1, 7, 0},
        {"falling", [] { hero().falling = 1; }, 1, 7, 0},
        {"on a free cell", [] { hero_at().map_y -= 2; }, 1, 7, 0},
        {"on a slope", [] { HeroRoom::paint({"/"}, 20, 12); }, 1, 7, 0},
        {"already attacking", [] { hero().attacking = 1; }, 0, 0, 0},
        {"on a ladder", [] { hero().on_ladder = 1; }, 0, 0, 0},
        {"on a rope", [] { hero().on_rope = 1; }, 0, 0, 0},
        {"on the line", [] { hero().line_state = 4; }, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The slope case paints over the hero's cell, so the floor is laid again for each case.
        paint({floor40}, 0, 12);
        place(20, 12);
        g::actor_attack_damage.set(0, 0);
        c.setup();
        // A value other than 0, to tell a start, which resets the idle count, from a refusal,
        // which must leave it at 3.
        g::hero_idle_ticks.set(3);
        EXPECT_EQ(player_attack_start(), c.started) << c.name;
        EXPECT_EQ(player_anim_id(), c.anim) << c.name;
        EXPECT_EQ(hero().lunge_allowed, c.lunge) << c.name;
        EXPECT_EQ(g::actor_attack_damage.get(0), c.started) << c.name;
        EXPECT_EQ(g::hero_idle_ticks.get(), c.started ? 0 : 3) << c.name;
        EXPECT_EQ(g::actor_anim_step.get(0), 0) << c.name;
        // Cleared by hand, because an attack still running would make the next case a refusal.
        hero().attacking = 0;
    }
}

// ---- Life ---------------------------------------------------------------------------------

TEST_F(HeroActions, DamageUpToFullKillsUnlessTheReviveBitIsSet) {
    // A container holds two points, so 3 containers are full at 6. Damage is cut to that: 5 + 3
    // gives 6, not 8, and the hero dies. With bit 0 of the revive flags set (values 1 and 3, not
    // 2), the damage returns to 0 and the call gives 1.
    const struct {
        i32 containers, damage, n, revive;
        i32 result, after, killed;
    } cases[] = {
        {3, 0, 1, 0, 1, 1, 0}, {3, 4, 1, 0, 5, 5, 0}, {3, 5, 1, 0, 6, 6, 1}, {3, 5, 3, 0, 6, 6, 1},
        {3, 5, 1, 1, 1, 0, 0}, {3, 2, 9, 3, 1, 0, 0}, {3, 5, 1, 2, 6, 6, 1}, {4, 6, 1, 0, 7, 7, 0},
        {4, 7, 1, 0, 8, 8, 1},
    };
    for (const auto& c : cases) {
        place(20, 12);
        // The killing cases leave both flags set, and the cases after them expect 0.
        g::hero_dead.set(0);
        g::actor_dying.set(0, 0);
        g::life_containers.set(c.containers);
        g::actor_damage.set(0, c.damage);
        g::revive_flags.set(static_cast<u8>(c.revive));
        EXPECT_EQ(player_add_damage(c.n), c.result) << c.containers << " " << c.damage << " " << c.n;
        EXPECT_EQ(g::actor_damage.get(0), c.after);
        EXPECT_EQ(g::hero_dead.get(), c.killed);
        EXPECT_EQ(g::actor_active.get(0), !c.killed);
        EXPECT_EQ(g::actor_dying.get(0), c.killed);
        // The call reads the revive flags but doesn't use them up.
        EXPECT_EQ(g::revive_flags.get(), c.revive);
    }
}

TEST_F(HeroActions, LifeIsThreeHeartsAndOneForEachContainerWon) {
    // Flags 158 and 162 border the three that count and must add nothing.
    const struct {
        std::vector<i32> flags;
        i32 containers;
    } cases[] = {{{}, 3}, {{159}, 4}, {{160, 161}, 5}, {{159, 160, 161}, 6}, {{158, 162}, 3}};
    for (const auto& c : cases) {
        g::progress_flags.clear();
        // Flag f is bit f % 8 of byte f / 8: 159 is bit 7 of byte 19, 160 is bit 0 of byte 20. The
        // old byte is kept in the OR because 160 and 161 share one.
        for (i32 f : c.flags) g::progress_flags.set(f / 8, static_cast<u8>(g::progress_flags.get(f / 8) | 1 << f % 8));
        player_life_max_compute();
        EXPECT_EQ(g::life_containers.get(), c.containers);
    }
}

TEST_F(HeroActions, HealingUpgradesAnOwnedItem12) {
    // Owning item 12 is what gives item 11 back; the equipped slot changes only if it held 12.
    // Item 12's own counter stays as it was.
    const struct {
        i32 owned_12, equipped, item_11, equipped_after;
    } cases[] = {{1, 12, 1, 11}, {1, 5, 1, 5}, {0, 12, 0, 12}};
    for (const auto& c : cases) {
        g::item_counts.set(11, 0);
        g::item_counts.set(12, static_cast<u16>(c.owned_12));
        g::equipped_item.set(static_cast<u8>(c.equipped));
        g::actor_damage.set(0, 4);
        player_heal_and_refill();
        EXPECT_EQ(g::item_counts.get(11), c.item_11);
        EXPECT_EQ(g::item_counts.get(12), c.owned_12);
        EXPECT_EQ(g::equipped_item.get(), c.equipped_after);
        EXPECT_EQ(g::actor_damage.get(0), 0);
    }
}

// ---- Entry and animation ------------------------------------------------------------------

TEST_F(HeroActions, EntryPlacesTheHeroStandingWithHisPictures) {
    // Leftovers of a previous room, set so that the zeros checked below must come from the entry
    // itself.
    hero().special_jump = hero().rising = hero().on_rope = hero().line_state = 1;
    hero().facing = facing_left;
    terrain_hero_probe()->exit_trigger = 79;
    EXPECT_EQ(player_place_at_entry(origin_x + 20, origin_y + 12), 0);
    EXPECT_EQ(hero_at().screen_x, 20);
    EXPECT_EQ(hero_at().map_y, origin_y + 12);
    EXPECT_EQ(g::actor_box_x.get(0), 12);
    EXPECT_EQ(g::actor_box_y.get(0), -2);
    EXPECT_EQ(g::actor_drawn_x.get(0), 12);
    EXPECT_EQ(g::actor_drawn_y.get(0), -2);
    EXPECT_EQ(g::actor_active.get(0), 1);
    EXPECT_EQ(hero().facing, facing_right);
    EXPECT_EQ(hero().jump_cooldown, 10);
    EXPECT_EQ(hero().crouch_cooldown, 10);
    EXPECT_EQ(hero().list_started, 1);
    // A special jump left over from the last room would hold him with neither phase.
    EXPECT_EQ(hero().special_jump, 0);
    EXPECT_EQ(hero().rising + hero().on_rope + hero().line_state, 0);
    EXPECT_EQ(terrain_hero_probe()->exit_trigger, 0);
    // The table is kept as a 32-bit game address and holds such addresses, four bytes for each of
    // the 24 frames, so it has to be translated before it can be read.
    const u8* pictures = from_game_addr<u8>(g::frame_picture_table.get());
    for (i32 f = 0; f < 24; f++) EXPECT_EQ(load_u32(pictures + 4 * f), picture_of(f)) << f;
    EXPECT_EQ(g::actor_frame_picture.get(0), picture_of(0));
    // Ids and table positions differ: there is no id 1 or 3, so id 4 sits at position 2.
    const i32 ids[15] = {0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (i32 k = 0; k < 15; k++) EXPECT_EQ(g::hero_anim_table.get(k).id, ids[k]);
    // Ids 4 and 5 share one frame list, so a change to it shows in both.
    EXPECT_EQ(g::hero_anim_table.get(2).frames, g::hero_anim_table.get(3).frames);
    EXPECT_EQ(g::hero_anim_table.get(1).frames, g::hero_frames_walking.addr());
}

// A frame offset that would leave the picture data is taken as 0, logged once.
TEST_F(HeroActions, AFramePictureOffsetPastThePictureDataIsTakenAsZero) {
    // The 24 big-endian offsets start at byte 12, and the pictures they count from at 12 + 4 * 24
    // = 108. Offset 24576 - 109 therefore reaches byte 24575, the last one, and is kept; 24576 -
    // 108 is one past it and becomes 0. 0xFFFFFFFF would wrap in a 32-bit sum and look small.
    u8* data = res_ptr(res_hero_pictures);
    store_be32(data + 12 + 4 * 5, 24576 - 108);
    store_be32(data + 12 + 4 * 6, 24576 - 109);
    store_be32(data + 12 + 4 * 7, 0xFFFFFFFF);
    // The second placing meets the same bad offsets again, and the log mark must still be 1 at the
    // end.
    place(20, 12);
    place(20, 12);
    const u8* pictures = from_game_addr<u8>(g::frame_picture_table.get());
    EXPECT_EQ(load_u32(pictures + 4 * 5), picture_of(0));
    EXPECT_EQ(load_u32(pictures + 4 * 6), to_game_addr(data) + 24575);
    EXPECT_EQ(load_u32(pictures + 4 * 7), picture_of(0));
    EXPECT_EQ(load_u32(pictures + 4 * 8), picture_of(8));
    EXPECT_EQ(g::hero_offset_logged.get(), 1);
}

// The picture always stays one of the hero's 24: entries outside 0..23 keep it, the list's
// storage ends like 999, and no entry is read without an animation.
TEST_F(HeroActions, FrameListsKeepThePictureAmongTheHerosOwn) {
    place(20, 12);
    set_list(0, {3, 24, -1, 5});
    player_anim_at(0, 0);
    player_show_frame();
    EXPECT_EQ(g::actor_frame_picture.get(0), picture_of(3));
    // Positions 1 and 2 hold 24 and -1, just outside the hero's frames on either side, so frame 3
    // stays from position 0.
    for (i32 position : {1, 2}) {
        g::actor_anim_step.set(0, position);
        player_show_frame();
        EXPECT_EQ(g::actor_frame_picture.get(0), picture_of(3));
        EXPECT_EQ(g::actor_frame.get(0), 3);
    }
    g::actor_anim_step.set(0, 3);
    player_show_frame();
    EXPECT_EQ(g::actor_frame.get(0), 5);
    // A list with no 999 in its storage wraps at its end.
    std::vector<i32> full(32, 9);
    set_list(0, full);
    // The last of the 32 places: a step from here would read past the list, so it has to go back
    // to 0 as if an end mark stood there.
    g::actor_anim_step.set(0, 31);
    hero().stepped = 1;
    hero().list_started = 1;
    player_anim_step();
    EXPECT_EQ(g::actor_anim_step.get(0), 0);
    EXPECT_EQ(player_frame_entry(32), frame_list_end);
    // No animation of the id: nothing read.
    EXPECT_EQ(player_anim_set(3), anim_none);
    EXPECT_EQ(player_frame_entry(0), frame_list_end);
    player_show_frame();
    EXPECT_EQ(g::actor_frame.get(0), 9);
}

// The menu's hero swap rebuilds the frame pictures under the game: the picture shown stays
// the hero's frame, and his next frames come from the bank swapped in.
TEST_F(HeroActions, TheHeroSwapKeepsTheShownFrameAmongHisOwn) {
    paint({floor40}, 0, 12);
    place(20, 12);
    set_list(0, {5, 6, 7, 8});
    player_anim_at(0, 0);
    player_show_frame();
    // The hero's own bank has to be saved before another is applied, since the swap overwrites the
    // picture data and companion_apply_bank(0) needs the saved copy to restore it.
    companion_save_own_bank();
    ASSERT_EQ(own_bank_saved.load(), 1);
    std::memcpy(companion_bank, res_ptr(res_hero_pictures), sprite_bank_bytes);
    // The copied bank gets offsets of its own, so an address tells which bank it came from. Frame
    // 5 lies at 32 * 5 + 2 = 162 past the pictures' start.
    for (u32 f = 0; f < 24; f++) store_be32(companion_bank + 12 + 4 * f, 32 * f + 2);
    companion_apply_bank(1);
    const u8* pictures = from_game_addr<u8>(g::frame_picture_table.get());
    u32 swapped_5 = to_game_addr(res_ptr(res_hero_pictures)) + 108 + 32 * 5 + 2;
    EXPECT_EQ(load_u32(pictures + 4 * 5), swapped_5);
    // The shown picture is redirected by the swap itself, before the animation steps again.
    EXPECT_EQ(g::actor_frame_picture.get(0), swapped_5);
    hero().stepped = 1;
    hero().list_started = 1;
    player_anim_step();
    EXPECT_EQ(g::actor_frame_picture.get(0), load_u32(pictures + 4 * 6));
    companion_apply_bank(0);
    // The step moved from frame 5 to 6 in between, so the return must look up the current frame,
    // not bring back the address held before the swap.
    EXPECT_EQ(g::actor_frame_picture.get(0), picture_of(6));
}

// The continue screen's get-up: started once, its end marked while the hero attacks.
TEST_F(HeroActions, TheGetUpRunsOnceToItsEnd) {
    place(20, 12);
    player_pose_once();
    EXPECT_EQ(player_anim_id(), 6);
    EXPECT_TRUE(hero().attacking);
    EXPECT_EQ(g::continue_getup_started.get(), 1);
    hero().attacking = 0;
    // The started mark refuses a second run, so attacking stays at the 0 just set.
    player_pose_once();
    EXPECT_FALSE(hero().attacking);
    hero().attacking = 1;
    // The first step stays at position 0, the next three advance, and the fifth meets the end of
    // the list. The done mark must appear at that step and not earlier.
    const i32 positions[] = {0, 1, 2, 3, 0};
    for (i32 n = 0; n < 5; n++) {
        player_anim_step();
        EXPECT_EQ(g::actor_anim_step.get(0), positions[n]) << n;
        EXPECT_EQ(g::continue_getup_done.get(), n == 4) << n;
    }
    // The position is back at 0, but the picture is still the last frame, so the hero doesn't drop
    // back to the start of the get-up.
    EXPECT_EQ(g::actor_frame_picture.get(0), picture_of(3));
}

// ---- The components' small parts the hero uses --------------------------------------------

TEST_F(HeroActions, ItemsAreTakenOneByOneAndPaidForWithMoney) {
    g::item_counts.set(6, 1);
    EXPECT_EQ(inv_take_one(6), 1);
    EXPECT_EQ(inv_take_one(6), 0);
    EXPECT_EQ(g::item_counts.get(6), 0);
    g::item_counts.set(item_money, 20);
    // The exact price is enough. One short, with 19, takes nothing and asks for the box.
    EXPECT_EQ(inv_pay_money(20), 1);
    EXPECT_EQ(g::funds_box_requested.get(), 0);
    g::item_counts.set(item_money, 19);
    EXPECT_EQ(inv_pay_money(20), 0);
    EXPECT_EQ(g::item_counts.get(item_money), 19);
    EXPECT_EQ(g::funds_box_requested.get(), 1);
}

TEST_F(HeroActions, AFlagTestGivesTheFlagsBitInItsByte) {
    // Bit 7 of byte 0 is flag 7, and bit 1 of byte 20 is flag 161. The test returns the bit in
    // place, 0x80 or 0x02, so callers may compare it with 0 but not with 1.
    g::progress_flags.set(0, 0x80);
    g::progress_flags.set(20, 0x02);
    EXPECT_EQ(story_flag_test(7), 0x80);
    EXPECT_EQ(story_flag_test(6), 0);
    EXPECT_EQ(story_flag_test(161), 0x02);
    EXPECT_EQ(story_flag_test(160), 0);
    // Numbers past either end read as unset. In C++ -1 / 8 is 0, so without a range check -1 would
    // land in byte 0, which isn't empty here.
    EXPECT_EQ(story_flag_test(256), 0);
    EXPECT_EQ(story_flag_test(-1), 0);
}

} // namespace
