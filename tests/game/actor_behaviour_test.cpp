// The actors' behaviours on small fixture rooms: a trace per behaviour kind (guard, chaser,
// shooter, jumper, vanishing actor, wall), the shooter's muzzle and speeds, the attack chances
// of walkers and movers, lost lives and respawns, the tick driver's freeze and timers, and the
// settling of deaths and drops after the hero's death.
#include "game/actor_behaviour.h"
#include "game/actor_movement.h"
#include "game/actor_setup.h"
#include "game/main.h"
#include "tests/game/hero_fixture.h"
#include "tests/test_support.h"

namespace {

// What the behaviours asked of the story, the pickups, the movies and the sound.
struct Call {
    std::string name;
    i32 a, b, c;
    // Lets a test compare the whole call list with one EXPECT_EQ, so the order of the calls counts
    // as much as their arguments.
    bool operator==(const Call&) const = default;
};
std::vector<Call> calls;
// The dialogue a death's story event leaves pending, -1 for none.
i32 death_dialogue = -1;

} // namespace

extern "C" {
// The linker's wrap option sends calls of a symbol to its __wrap_ twin. The rest of each name is
// the C++ mangled one (_Z14story_flag_seti is story_flag_set(int)), so a changed name or parameter
// list needs a new name here, and extern "C" keeps the compiler from mangling it a second time.
void __wrap__Z14story_flag_seti(i32 n) { calls.push_back({"flag", n, 0, 0}); }
void __wrap__Z22pickup_drop_from_actoriii(i32 kind, i32 x, i32 y) { calls.push_back({"drop", kind, x, y}); }
// Besides recording the call, it leaves death_dialogue pending, which is how a test chooses
// whether the code under test finds a dialogue after a death.
void __wrap__Z21story_event_for_actoriii(i32 room, i32 actor, i32 cause) {
    calls.push_back({"event", room, actor, cause});
    g::pending_dialogue.set(death_dialogue);
}
i32 __wrap__Z10movie_playi(i32 n) {
    calls.push_back({"movie", n, 0, 0});
    return 0;
}
void __wrap__Z16snd_effects_stopv() { calls.push_back({"stop", 0, 0, 0}); }
void __wrap__Z15snd_music_starti(i32 track) { calls.push_back({"music", track, 0, 0}); }
}

namespace {

// GoogleTest finds PrintTo by argument lookup and uses it in failure messages; without it a Call
// would print as raw bytes.
void PrintTo(const Call& c, std::ostream* out) { *out << c.name << "(" << c.a << ", " << c.b << ", " << c.c << ")"; }

// The base of all the tests here. Slot 0 is the hero and the other slots are free for a test to
// fill. The hero's box is held in screen cells and the other actors' boxes in map cells, so a
// comparison between them needs origin_x or origin_y.
class Behaviours : public HeroRoom {
public:
    static constexpr i32 script_one = 1;

    void SetUp() override {
        HeroRoom::SetUp();
        // With the records zeroed, a test writes just the words it cares about, and whatever else
        // a behaviour reads from them is 0.
        std::memset(res_ptr(res_object_records), 0, 20 * object_record_bytes);
        for (i32 i = 0; i < actor_count; i++) {
            *actor_state(i) = ActorState{};
            g::actor_active.set(i, 0);
            g::actor_damage.set(i, 0);
            g::actor_behaviour_state.set(i, 0);
            g::actor_attack_damage.set(i, 0);
            g::actor_knockback.set(i, 0);
            g::actor_drop_pending.set(i, 0);
            g::actor_dying.set(i, 0);
        }
        g::actor_active.set(0, 1);
        g::hero_hit_flicker.set(0);
        g::actor_freeze_timer.set(0);
        g::lure_countdown.set(0);
        // A fixed seed makes the draws repeatable. The chaser tests also compare with 1234 to tell
        // whether a draw was taken, so the number must stay the same in both places.
        g::random_seed.set(1234);
        // Script 1: frame 1, then the end of its pass.
        u16* words = reinterpret_cast<u16*>(res_ptr(res_script_block) + 1024);
        // Script words are stored in the host's byte order, unlike the record words, which set_w
        // stores big-endian.
        words[0] = 1;
        words[1] = 0xFFFF;
        // The resource entry holds a game address, not a host pointer, hence the conversion.
        res_set(script_one, static_cast<i32>(to_game_addr(words)));
        // The hero's drawn box at screen cell (40, 20): his point at map (16 + 49, 20 + 34).
        hero_box(40, 20);
    }

    static u8* rec(i32 i) { return actor_record_mut(i); }
    // n is a byte offset, so neighbouring words are 2 apart. The cast to i16 brings the sign back:
    // -5 is stored as 0xFFFB and read as -5 again.
    static i32 w(i32 i, u32 n) { return static_cast<i16>(load_be16(rec(i) + n)); }
    static void set_w(i32 i, u32 n, i32 v) { store_be16(rec(i) + n, static_cast<u16>(v)); }
    // Writes the corners as four words in a row, in the order x1, y1, x2, y2, at offsets at, at +
    // 2, at + 4 and at + 6.
    static void set_box(i32 i, u32 at, i32 x1, i32 y1, i32 x2, i32 y2) {
        for (i32 k = 0; k < 4; k++) set_w(i, at + 2 * static_cast<u32>(k), std::vector<i32>{x1, y1, x2, y2}[k]);
    }
    // Takes screen cells and moves the box alone; the hero's ActorPosition stays as it was.
    static void hero_box(i32 x, i32 y) {
        g::actor_box_x.set(0, x);
        g::actor_box_y.set(0, y);
    }
    // The hero's point in map cells.
    static i32 hero_point_x() { return g::actor_box_x.get(0) + origin_x + 9; }

    // Actor i active with its feet at map cell (x, y), facing right, of type and behaviour kind.
    static void actor_at(i32 i, u8 type, u8 behaviour, i32 x, i32 y, i32 facing = facing_right) {
        // Type and behaviour go into the record, and the type into the running state as well, so
        // that code reading either one sees the same actor.
        rec(i)[record_type] = type;
        set_w(i, record_start_x, x);
        set_w(i, record_start_y, y);
        rec(i)[record_behaviour_kind] = behaviour;
        ActorState* st = actor_state(i);
        st->kind = type;
        st->facing = facing;
        st->timer = st->timer_period = 1;
        *actor_position(i) = ActorPosition{x - origin_x, y - origin_y, x, y};
        // The box lies one column further left when the actor faces left: feet at column 48 give
        // 40 facing right and 39 facing left. The top row is 14 above the feet, so row 44 gives
        // 30.
        g::actor_box_x.set(i, facing == facing_right ? x - 8 : x - 9);
        g::actor_box_y.set(i, y - 14);
        g::actor_active.set(i, 1);
    }
    // A sight box (relative) that sees the whole screen, or one that sees nothing.
    static void sight_everything(i32 i) {
        rec(i)[record_sight_type] = 0;
        set_box(i, record_sight_box, -1000, -1000, 1000, 1000);
    }
    static void attack_everything(i32 i) {
        rec(i)[record_attack_type] = 0;
        set_box(i, record_attack_box, -1000, -1000, 1000, 1000);
    }
    static void sight_nothing(i32 i) {
        rec(i)[record_sight_type] = 0;
        // The left edge 1 is past the right edge 0, and the same goes for the rows, so no cell can
        // lie inside.
        set_box(i, record_sight_box, 1, 1, 0, 0);
    }
    // The draws of the game's generator from the seed now, the seed kept.
    static std::vector<i32> next_draws(i32 n) {
        // main_random_next moves the seed on, so it is put back for the code under test to draw
        // the same numbers. Call this just before the step whose draw is predicted.
        i32 seed = g::random_seed.get();
        std::vector<i32> draws;
        for (i32 k = 0; k < n; k++) draws.push_back(main_random_next());
        g::random_seed.set(seed);
        return draws;
    }
};

// ---- The shooter's shot ---------------------------------------------------------------------

struct ShotCase {
    const char* name;
    i32 facing, speed, lift; // W166, W116, W118
    i32 hero_y;              // the hero's box row (screen)
    // The expected speeds come from integer division, which drops the fraction: t = 328 / 12 = 27
    // and 24 / 27 = 0, so u = 0 - 28. For a speed of -5, t = 328 / -5 = -65, rounded towards 0.
    i32 vx, vy;
};
void PrintTo(const ShotCase& c, std::ostream* out) { *out << c.name; }

// The shooter's box at map (40, 30), muzzle W112 = 4, W114 = 3, gravity 2; the hero's box at
// map (80, 30) unless said: q = (80 - 44 + 5) x 8 = 328.
const ShotCase shot_cases[] = {
    {"thrown to the right", facing_right, 12, 20, 10, 12, -20},
    {"thrown to the left", facing_left, 12, 20, 10, -12, -20},
    // t = 27, u = 24 / 27 - 28 = -28 below -12: v = -144 / -28 = 5, u = -12.
    {"998 bends v when u is clipped", facing_right, 12, 998, 10, 5, -12},
    {"998 to the left takes the facing's sign", facing_left, 12, 998, 10, -5, -12},
    {"999 clips u and keeps v", facing_right, 12, 999, 10, 12, -12},
    // W116 = 0: t = 1, u = 24 - 2 = 22 above 0: v = 0 / 22, u = 0.
    {"W116 0: t is 1", facing_right, 0, 998, 10, 0, 0},
    // W116 = -5: t = -65, u = 0 + 64 = 64 above -5: v = 25 / 64 = 0, u = -5; -5 below 0:
    // v = 5 x 0 / -5 = 0, u = 5.
    {"W116 -5", facing_right, -5, 998, 10, 0, 5},
    // The hero 3 rows up, no gravity: u = 0 above -5 leaves v = -5, u = -5; then -5 below 5:
    // v = 5 x -5 / -5 = 5, u = 5.
    {"W116 -5 with u 0 leaves v", facing_right, -5, 998, 7, 5, 5},
};

class ShooterShot : public Behaviours, public testing::WithParamInterface<ShotCase> {};

TEST_P(ShooterShot, LeavesTheMuzzleAtItsSpeeds) {
    const ShotCase& c = GetParam();
    actor_at(1, kind_scripted, behaviour_shooter, 48, 44, c.facing);
    // actor_at puts the box at 39 for a left-facing actor; fixing it at 40 gives both facings the
    // same distance to the hero.
    g::actor_box_x.set(1, 40);
    g::actor_frame_bank.set(1, 1);
    sight_everything(1);
    hero_box(80 - origin_x, c.hero_y);
    set_w(1, 112, 4);
    set_w(1, 114, 3);
    set_w(1, 116, c.speed);
    set_w(1, 118, c.lift);
    // Gravity is chosen by the case's name: just the last case contains "u 0". Renaming a case, or
    // adding one with that text, changes the gravity it runs with.
    bool no_gravity = std::string(c.name).find("u 0") != std::string::npos;
    set_w(1, 120, no_gravity ? 0 : 2);
    // One word carries two bytes: the 1 comes out as the effect's repeats and the 7 as its
    // lifetime. The low byte of the next word, 3, comes out as the damage.
    set_w(1, 122, 0x0107);
    set_w(1, 124, 0x0103);
    set_w(1, 132, 100);
    set_w(1, 166, c.facing);
    set_w(1, 170, 2);
    // Starts in the state that throws, so a single tick is enough: it makes the shot, goes on to
    // state 3 and takes W170 from 2 to 1.
    g::actor_behaviour_state.set(1, 2);
    actor_behaviour_all();

    // The first shot lands in slot 10, which was free; the slots from 10 on are also the ones the
    // round test counts.
    const EffectSlot& s = effect_slots()[10];
    ASSERT_EQ(s.state, effect_active);
    EXPECT_EQ(s.kind, 2) << "the kind after the actor's bank";
    // Facing right, the muzzle is the box's column plus W112: 40 + 4 = 44. Facing left it is 46,
    // not 40 - 4. The row is 30 + 3 = 33 either way.
    i32 mx = c.facing == facing_right ? 44 : 46;
    EXPECT_EQ(s.screen_x, mx - origin_x);
    EXPECT_EQ(s.screen_y, 33 - origin_y);
    EXPECT_EQ(s.velocity_x, c.vx);
    EXPECT_EQ(s.velocity_y, c.vy);
    EXPECT_EQ(s.gravity, no_gravity ? 0 : 2);
    EXPECT_EQ(s.repeats, 1);
    EXPECT_EQ(s.lifetime, 7);
    EXPECT_EQ(s.damage, 3);
    EXPECT_EQ(g::actor_behaviour_state.get(1), 3);
    EXPECT_EQ(w(1, 170), 1);
    EXPECT_EQ(effect_slots()[11].state, effect_free) << "one shot";
}

INSTANTIATE_TEST_SUITE_P(Cases, ShooterShot, testing::ValuesIn(shot_cases));

// From noticing the hero to the shot, the rest and the next round.
TEST_F(Behaviours, ShooterAimsThrowsAndRests) {
    actor_at(1, kind_scripted, behaviour_shooter, 48, 44);
    g::actor_frame_bank.set(1, 1);
    sight_everything(1);
    set_w(1, 110, 1);   // one shot a round
    set_w(1, 112, 4);
    set_w(1, 116, 8);
    set_w(1, 118, 4);
    set_w(1, 126, 2);   // ticks before the first aim
    set_w(1, 128, 2);   // between shots
    set_w(1, 130, 3);   // the rest
    set_w(1, 132, 10);  // health
    set_w(1, 134, script_one);
    set_w(1, 146, 1);
    set_w(1, 138, script_one);
    set_w(1, 150, 1);
    std::vector<i32> states;
    for (i32 t = 0; t < 12; t++) {
        actor_behaviour_all();
        states.push_back(g::actor_behaviour_state.get(1));
        // Each script is ended in the tick that starts it, so the pauses in the trace come from
        // the record's countdowns and not from the length of a script.
        if (actor_state(1)->script_busy) actor_script_done(1);
    }
    // Noticed, counted 2 down, aimed, shot, counted down, rested 3 ticks, aimed again.
    EXPECT_EQ(states, (std::vector<i32>{1, 2, 3, 4, 4, 4, 2, 3, 4, 4, 4, 2}));
    // State 3 is entered with the shot, at ticks 2 and 7 counted from 0. The last tick only gets
    // back to state 2, so two shots are out after twelve ticks.
    i32 shots = 0;
    for (i32 k = 10; k < 20; k++) shots += effect_slots()[k].state == effect_active;
    EXPECT_EQ(shots, 2);
}

TEST_F(Behaviours, ShooterLosesTheHeroUnlessHeIsInTheAir) {
    actor_at(1, kind_scripted, behaviour_shooter, 48, 44);
    sight_nothing(1);
    set_w(1, 132, 10);
    g::actor_behaviour_state.set(1, 3);
    // A hero in the air is not lost even though the sight box is empty, so a jump does not break
    // off the aim. The same tick with him on the ground sends the shooter back to state 0.
    actor_state(0)->falling = 1;
    actor_behaviour_all();
    EXPECT_NE(g::actor_behaviour_state.get(1), 0) << "falling";
    actor_state(0)->falling = 0;
    actor_behaviour_all();
    EXPECT_EQ(g::actor_behaviour_state.get(1), 0);
    // Aimed straight (999) it loses him in the air too, and when he stands too close.
    g::actor_behaviour_state.set(1, 3);
    set_w(1, 118, 999);
    actor_state(0)->rising = 1;
    actor_behaviour_all();
    EXPECT_EQ(g::actor_behaviour_state.get(1), 0);
    actor_state(0)->rising = 0;
    sight_everything(1);
    // A countdown of 5 keeps the shooter in state 1 once it notices the hero, where the last check
    // can see it.
    set_w(1, 126, 5);
    set_w(1, 112, 10); // 5 cells clear needed; the hero's box 1 cell off
    hero_box(g::actor_box_x.get(1) - origin_x + 1, 20);
    actor_behaviour_all();
    EXPECT_EQ(g::actor_behaviour_state.get(1), 0);
    // A gap of exactly 5 cells is enough, so the limit itself counts as clear.
    hero_box(g::actor_box_x.get(1) - origin_x + 5, 20);
    actor_behaviour_all();
    EXPECT_EQ(g::actor_behaviour_state.get(1), 1);
}

// ---- Guard ---------------------------------------------------------------------------------

TEST_F(Behaviours, GuardStrikesAtOnceThenWaitsItsCountdown) {
    actor_at(1, kind_walker, behaviour_guard, 48, 44, facing_left);
    sight_everything(1);
    // W110 is the countdown loaded while the hero is out of sight and W112 the one loaded after a
    // strike; the different values 5 and 3 show in W172 which of them was used.
    set_w(1, 110, 5);
    set_w(1, 112, 3);
    set_w(1, 114, 10);
    set_w(1, 116, script_one);
    set_w(1, 118, 2);
    set_w(1, 120, 1);
    set_w(1, 122, 4);
    // Byte 109 is the strike's damage, read back below as actor_attack_damage.
    rec(1)[109] = 2;
    std::vector<i32> strikes;
    for (i32 t = 0; t < 10; t++) {
        actor_behaviour_all();
        if (actor_state(1)->script_busy) {
            strikes.push_back(t);
            EXPECT_EQ(g::actor_attack_damage.get(1), 2);
            EXPECT_EQ(g::actor_knockback.get(1), -4) << "facing left";
            EXPECT_EQ(w(1, 172), 3);
            actor_script_done(1);
        }
    }
    // W172 starts at 0, so the first strike comes at tick 0 and loads 3. Ticks 1 to 3 count that
    // down to 0 and tick 4 strikes again, a strike every fourth tick.
    EXPECT_EQ(strikes, (std::vector<i32>{0, 4, 8}));
    // Losing sight of the hero must clear the attack damage as well as reload the longer
    // countdown, or the guard would go on hurting with no strike running.
    sight_nothing(1);
    actor_behaviour_all();
    EXPECT_EQ(w(1, 172), 5);
    EXPECT_EQ(g::actor_attack_damage.get(1), 0);
}

TEST_F(Behaviours, GuardWithAScriptNumberOutsideTheTableStartsNothing) {
    actor_at(1, kind_walker, behaviour_guard, 48, 44);
    sight_everything(1);
    set_w(1, 114, 10);
    // The sight box and the empty countdown would allow a strike at once, so the script number is
    // what holds it back.
    set_w(1, 116, 77);
    set_w(1, 120, 1);
    actor_behaviour_all();
    EXPECT_EQ(actor_state(1)->script_busy, 0);
}

// ---- Health checks ---------------------------------------------------------------------------

struct HealthCase {
    u8 behaviour;
    // The offset of the health word differs from kind to kind, so a case has to name the one its
    // behaviour reads.
    u32 health_word;
    bool removed; // vanishes instead of dying
};

void PrintTo(const HealthCase& c, std::ostream* out) { *out << "kind " << int(c.behaviour); }

class HealthCheck : public Behaviours, public testing::WithParamInterface<HealthCase> {};

// The comparison is strict: damage 0 against health 0 leaves the actor alive, damage 1 kills it. A
// dead actor gets either the dying mark or the pending drop, never both, and is inactive in both
// cases.
TEST_P(HealthCheck, DiesOnlyWhenTheDamageExceedsTheHealth) {
    const HealthCase& c = GetParam();
    actor_at(1, kind_walker, c.behaviour, 48, 44);
    sight_nothing(1);
    set_w(1, c.health_word, 0);
    actor_behaviour_all();
    EXPECT_EQ(g::actor_active.get(1), 1) << "health 0, no damage yet";
    g::actor_damage.set(1, 1);
    actor_behaviour_all();
    EXPECT_EQ(g::actor_active.get(1), 0);
    EXPECT_EQ(g::actor_drop_pending.get(1), c.removed ? 1 : 0);
    EXPECT_EQ(g::actor_dying.get(1), c.removed ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, HealthCheck,
                         testing::Values(HealthCase{behaviour_shooter, 132, false},
                                         HealthCase{behaviour_chaser, 114, false},
                                         HealthCase{behaviour_jumper, 112, false},
                                         HealthCase{behaviour_guard, 114, false},
                                         HealthCase{behaviour_vanishing, 108, true},
                                         HealthCase{behaviour_wall, 108, false}));

// ---- Walls and gates ------------------------------------------------------------------------

struct BarrierCase {
    const char* name;
    u8 type;
    i32 columns; // W110
    bool put_back;
};
void PrintTo(const BarrierCase& c, std::ostream* out) { *out << c.name; }

const BarrierCase barrier_cases[] = {
    {"a wall pair puts its columns back", kind_walls, 1, true},
    {"a gate puts its row back, the exit open again", kind_gate, 0, true},
    {"a wall pair told of a row puts nothing back", kind_walls, 0, false},
    {"a gate told of columns puts nothing back", kind_gate, 1, false},
};

class Barrier : public Behaviours, public testing::WithParamInterface<BarrierCase> {};

TEST_P(Barrier, BrokenPutsBackWhatItLaid) {
    const BarrierCase& c = GetParam();
    // Some ground, and an exit letter in the row the gate shuts.
    paint({"", "", "", "", "", "", "", "", "", "", "", "", "", "", std::string(40, '#')}, 0, 10);
    // The map is stored row by row, so a cell is row * map_width + column. The marked cell is in
    // the row just above the ground, and its value 77 must come back when a gate is broken.
    res_ptr(res_terrain_map)[(origin_y + 23) * map_width + origin_x + 20] = 77;
    u8* map = res_ptr(res_terrain_map);
    // A copy of the whole map, so that the last check also catches a cell changed outside the
    // barrier.
    std::vector<u8> before(map, map + map_width * map_rows);
    actor_at(1, c.type, behaviour_wall, origin_x + 22, origin_y + 24);
    rec(1)[14] = script_one;
    set_w(1, 108, 5);
    set_w(1, 110, c.columns);
    rec(1)[record_kill_kind] = 1;
    rec(1)[record_kill_flag] = 40;
    // Starting the actor is what lays the barrier in the map, so the record must be complete by
    // now and the first copy already taken.
    actor_start_from_record(1, rec(1));
    std::vector<u8> built(map, map + map_width * map_rows);
    // If starting laid nothing, the cases that put the map back would pass without testing
    // anything.
    ASSERT_NE(built, before) << "marked";
    g::actor_damage.set(1, 5);
    actor_behaviour_all();
    EXPECT_EQ(g::actor_active.get(1), 1) << "damage 5 is no more than its health";
    g::actor_damage.set(1, 6);
    actor_behaviour_all();
    EXPECT_EQ(g::actor_dying.get(1), 1);
    EXPECT_EQ(calls, (std::vector<Call>{{"flag", 40, 0, 0}}));
    std::vector<u8> after(map, map + map_width * map_rows);
    // When W110 does not fit the type, the laid cells stay: the map must equal the built copy, not
    // merely differ from the first one.
    EXPECT_EQ(after, c.put_back ? before : built);
}

INSTANTIATE_TEST_SUITE_P(Cases, Barrier, testing::ValuesIn(barrier_cases));

// ---- Chaser --------------------------------------------------------------------------------

TEST_F(Behaviours, ChaserNoticesTurnsClosesInAndStrikes) {
    paint({"", "", "", "", "", "", "", "", "", std::string(70, '#')}, 0, 25);
    // On the floor at screen row 34, facing away from the hero.
    actor_at(1, kind_attacker, behaviour_chaser, origin_x + 20, origin_y + 34, facing_left);
    sight_everything(1);
    rec(1)[record_attack_type] = 1;
    set_box(1, record_attack_box, 0, -20, 6, 20);
    // W110 is the delay after noticing. It is loaded and counted once in the same tick, so 2 reads
    // as 1 after the first tick and the chase begins in the second.
    set_w(1, 110, 2);
    set_w(1, 112, 5);
    set_w(1, 114, 10);
    set_w(1, 116, script_one);
    set_w(1, 118, 1);
    set_w(1, 120, 1);
    set_w(1, 122, 3);
    rec(1)[109] = 4;
    hero_box(40, 20); // his point at screen x 49, far right
    actor_behaviour_all();
    EXPECT_EQ(g::actor_behaviour_state.get(1), 1);
    EXPECT_EQ(w(1, 172), 1) << "noticed and counted";
    actor_behaviour_all();
    EXPECT_EQ(g::actor_behaviour_state.get(1), 2);
    EXPECT_EQ(w(1, 166), facing_right);
    EXPECT_EQ(actor_state(1)->facing, facing_right) << "turned to the hero";
    // Steps of two cells a tick until the attack box reaches him.
    i32 x0 = actor_position(1)->map_x;
    i32 ticks = 0;
    // The box has some 22 cells to cover at 2 a tick, about a dozen ticks. The bound of 40 turns a
    // chaser that never arrives into a failed check instead of an endless loop.
    while (!actor_state(1)->script_busy && ticks < 40) {
        actor_behaviour_all();
        ticks++;
    }
    ASSERT_TRUE(actor_state(1)->script_busy) << "struck";
    EXPECT_GT(actor_position(1)->map_x, x0);
    EXPECT_EQ(g::actor_attack_damage.get(1), 4);
    EXPECT_EQ(g::actor_knockback.get(1), 3);
    EXPECT_EQ(w(1, 172), 5);
    // The actor's point is 9 columns right of its box's left edge, and the attack box reaches 6
    // further. At 2 cells a step the hero can be passed by one cell at most, which is why the last
    // check allows less than 2.
    i32 reach = g::actor_box_x.get(1) + 9 + 6;
    EXPECT_LE(hero_point_x(), reach);
    EXPECT_GT(hero_point_x(), reach - 2) << "the strike came as soon as the box reached him";
}

TEST_F(Behaviours, ChaserLosingTheHeroPatrolsAgain) {
    actor_at(1, kind_attacker, behaviour_chaser, 60, 44);
    sight_nothing(1);
    set_w(1, 114, 10);
    auto* limits = actor_state(1)->kind_bytes;
    store_u16(limits, 40);
    store_u16(limits + 2, 70);
    g::actor_behaviour_state.set(1, 2);
    // A strike is set running so that the test can see it cut short when the hero is lost.
    actor_script_start(1, script_one, 1, facing_right, 1);
    // Taken before the tick, because the behaviour uses up this very draw.
    i32 draw = next_draws(1)[0];
    actor_behaviour_all();
    EXPECT_EQ(g::actor_behaviour_state.get(1), 0);
    EXPECT_EQ(actor_state(1)->script_busy, 0) << "its strike ended";
    // The patrol's target is the left limit plus the draw modulo the limits' distance, 70 - 40 =
    // 30, giving columns 40 to 69. From column 60 a draw of 25 gives 65, to the right, and a draw
    // of 5 gives 45, to the left.
    EXPECT_EQ(actor_state(1)->facing, draw % 30 + 40 >= 60 ? facing_right : facing_left);
    EXPECT_NE(g::random_seed.get(), 1234);
}

// Equal limits (a standing walker) would divide by 0: the left limit, and no draw.
TEST_F(Behaviours, ChaserWithEqualLimitsPatrolsToItsLeftLimit) {
    actor_at(1, kind_attacker, behaviour_chaser, 60, 44);
    sight_nothing(1);
    set_w(1, 114, 10);
    auto* limits = actor_state(1)->kind_bytes;
    store_u16(limits, 50);
    store_u16(limits + 2, 50);
    g::actor_behaviour_state.set(1, 1);
    actor_behaviour_all();
    EXPECT_EQ(g::actor_behaviour_state.get(1), 0);
    EXPECT_EQ(actor_state(1)->facing, facing_left);
    EXPECT_EQ(g::random_seed.get(), 1234);
}

// ---- Attack chances -----------------------------------------------------------------------

struct ChanceCase {
    u8 type;
    // draws is used as a yes or no: whether the generator must have moved on.
    i32 chance, draws;
};

void PrintTo(const ChanceCase& c, std::ostream* out) { *out << "type " << int(c.type) << " chance " << c.chance; }

class AttackChance : public Behaviours, public testing::WithParamInterface<ChanceCase> {};

TEST_P(AttackChance, AttacksByTheRecordsChance) {
    const ChanceCase& c = GetParam();
    actor_at(1, c.type, 1, 48, 44, facing_left);
    // The attack bytes start at a different place for each type: 42 - 34 = 8 for an attacker and
    // 39 - 34 = 5 for a scripted actor.
    u8* b = actor_state(1)->kind_bytes + (c.type == kind_attacker ? 42 - 34 : 39 - 34);
    b[0] = script_one;
    b[1] = 1;
    b[2] = static_cast<u8>(c.chance);
    b[3] = 10;
    b[4] = 3;
    for (i32 seed : {1, 2, 3, 4, 5, 6}) {
        g::random_seed.set(seed);
        // A chance of 10 or more attacks without a draw, and 0 refuses without one, which also
        // avoids dividing by 0. Between them the draw is taken modulo 100 / chance: for 5 that is
        // 20, and the remainders 0 to 9 attack, half of them.
        bool expected = c.chance >= 10 || (c.chance > 0 && next_draws(1)[0] % (100 / c.chance) <= 9);
        // A script left running from the previous seed would spoil the check on script_busy below.
        actor_state(1)->script_busy = 0;
        EXPECT_EQ(actor_try_attack(1, facing_right), expected ? 1 : 0) << seed;
        EXPECT_EQ(actor_state(1)->script_busy, expected ? 1 : 0);
        if (expected) EXPECT_EQ(g::actor_script_base.get(1), 0) << "direction 10: the given one";
        EXPECT_EQ(g::random_seed.get() != seed, c.draws > 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Chances, AttackChance,
                         testing::Values(ChanceCase{kind_attacker, 0, 0}, ChanceCase{kind_attacker, 5, 1},
                                         ChanceCase{kind_attacker, 10, 0}, ChanceCase{kind_scripted, 5, 1},
                                         ChanceCase{kind_scripted, 200, 0}));

TEST_F(Behaviours, OnlyWalkersThatAttackAndMoversAttack) {
    for (u8 type : {kind_walker, kind_faller, kind_platform}) {
        actor_at(1, type, 1, 48, 44);
        actor_state(1)->kind_bytes[8] = 10;
        actor_state(1)->kind_bytes[5] = 10;
        EXPECT_EQ(actor_try_attack(1, facing_right), 0) << int(type);
    }
}

// ---- Jumper --------------------------------------------------------------------------------

TEST_F(Behaviours, JumperStandsFrozenAndSeeksTheLure) {
    actor_at(1, kind_faller, behaviour_jumper, 48, 44);
    set_w(1, 112, 10);
    set_w(1, 108, 2);
    sight_nothing(1);
    g::actor_attack_damage.set(1, 1);
    // The timer loses 1 a tick, so the first tick finds the jumper frozen and leaves 1; by the end
    // of the two ticks further down the freeze is over and it has moved to state 1.
    g::actor_freeze_timer.set(2);
    actor_behaviour_all();
    EXPECT_EQ(g::actor_attack_damage.get(1), 0);
    EXPECT_EQ(g::actor_behaviour_state.get(1), 0) << "frozen";
    EXPECT_EQ(g::actor_freeze_timer.get(), 1);
    actor_behaviour_all();
    actor_behaviour_all();
    EXPECT_EQ(g::actor_behaviour_state.get(1), 1);
    EXPECT_EQ(w(1, 170), 2);
    // Nothing seen: it waits; with a lure lying it counts down and jumps towards it.
    actor_behaviour_all();
    EXPECT_EQ(w(1, 170), 2);
    // The sight box is still empty, so it is the lure alone that starts the countdown from W170 =
    // 2; two ticks later the jumper is in state 2.
    g::lure_countdown.set(100);
    g::lure_cell_x.set(20);
    g::lure_cell_y.set(50);
    // A value other than 0, so that the check at the end would notice if the flicker were not
    // restored along with the hero's box.
    g::hero_hit_flicker.set(1);
    actor_behaviour_all();
    actor_behaviour_all();
    EXPECT_EQ(g::actor_behaviour_state.get(1), 2);
    EXPECT_EQ(w(1, 166), facing_left) << "the lure lies left";
    EXPECT_EQ(w(1, 160), 50 + 3 + 14) << "the lure's row";
    EXPECT_EQ(g::actor_box_x.get(0), 40) << "the hero's box back";
    EXPECT_EQ(g::actor_box_y.get(0), 20);
    EXPECT_EQ(g::hero_hit_flicker.get(), 1);
}

TEST_F(Behaviours, JumperStrikesAndLeavesWithALifeLess) {
    actor_at(1, kind_faller, behaviour_jumper, 48, 44);
    actor_state(1)->lives = 3;
    set_w(1, 112, 10);
    sight_everything(1);
    attack_everything(1);
    set_w(1, 122, 1);
    set_w(1, 124, script_one);
    set_w(1, 128, 1);
    set_w(1, 126, 1);
    // The speed is in eighths of a cell: 20 / 8 moves 2 whole cells and carries 4 eighths into the
    // next tick.
    set_w(1, 146, 20);
    g::actor_behaviour_state.set(1, 2);
    set_w(1, 166, facing_right);
    set_w(1, 160, 44);
    actor_behaviour_all();
    EXPECT_EQ(g::actor_behaviour_state.get(1), 3);
    EXPECT_EQ(g::actor_attack_damage.get(1), 1);
    EXPECT_EQ(actor_state(1)->script_busy, 1);
    EXPECT_EQ(g::actor_box_x.get(1), 40 + 2) << "20 eighths: two cells, four carried";
    actor_script_done(1);
    actor_behaviour_all();
    EXPECT_EQ(g::actor_behaviour_state.get(1), 4);
    // State 4 is the way out. The loop ends when the jumper leaves it, or after 40 ticks, in which
    // case the checks below fail.
    for (i32 t = 0; t < 40 && g::actor_behaviour_state.get(1) == 4; t++) actor_behaviour_all();
    EXPECT_EQ(actor_state(1)->lives, 2);
    EXPECT_EQ(g::actor_behaviour_state.get(1), 0);
    // The start column 48 from the record gives the box column 48 - 8 = 40 again.
    EXPECT_EQ(g::actor_box_x.get(1), 40) << "back at its start";
}

// ---- Drops, kill flags and lives ---------------------------------------------------------

TEST_F(Behaviours, KillFlagThreeRespawnsUntilItsLastLife) {
    actor_at(1, kind_walker, 1, 48, 44);
    rec(1)[record_kill_kind] = 3;
    actor_state(1)->lives = 2;
    // Inactive with a drop pending is how a removed actor looks to the next tick, which then
    // settles it.
    g::actor_active.set(1, 0);
    g::actor_drop_pending.set(1, 1);
    g::actor_behaviour_state.set(1, 3);
    actor_behaviour_all();
    EXPECT_EQ(actor_state(1)->lives, 1);
    EXPECT_EQ(g::actor_behaviour_state.get(1), 0);
    EXPECT_EQ(g::actor_drop_pending.get(1), 0);
    EXPECT_EQ(actor_state(1)->second_spawn_mode, 1) << "respawns by its second mode";
    // Removed a second time with one life left: the count reaches 0 and the actor must not come
    // back.
    g::actor_active.set(1, 0);
    g::actor_drop_pending.set(1, 1);
    actor_behaviour_all();
    EXPECT_EQ(actor_state(1)->lives, 0);
    EXPECT_EQ(g::actor_active.get(1), 0) << "gone for good";
}

TEST_F(Behaviours, ADropIsSettledOnce) {
    actor_at(1, kind_walker, 1, 48, 44);
    g::actor_active.set(1, 0);
    rec(1)[record_drop_kind] = 5;
    rec(1)[record_kill_kind] = 1;
    rec(1)[record_kill_flag] = 30;
    g::actor_drop_pending.set(1, 1);
    actor_behaviour_all();
    // The second tick must add no call, so the first one has to clear the pending mark after
    // settling it. The drop is placed at the actor's box (40, 30), not at its feet (48, 44), and
    // comes before the flag.
    actor_behaviour_all();
    EXPECT_EQ(calls, (std::vector<Call>{{"drop", 5, 40, 30}, {"flag", 30, 0, 0}}));
}

struct RemoveCase {
    const char* name;
    // dialogue is what the death's event leaves pending, deaths the count handed to
    // actor_remove_dead, and grants whether that dialogue gives a life container.
    i32 dialogue, deaths, grants;
    std::vector<Call> calls;
    i32 containers;
};
void PrintTo(const RemoveCase& c, std::ostream* out) { *out << c.name; }

// Actor 1 dying, actor 2 awaiting its drop (kill flag 2, flag 9), actor 3 with nothing due;
// each drops kind 5 at its box (40, 30).
const RemoveCase remove_cases[] = {
    {"no dialogue", -1, 1, 1,
     {{"drop", 5, 40, 30}, {"event", 45, 1, 99}, {"drop", 5, 40, 30}, {"flag", 9, 0, 0}}, 3},
    {"a dialogue at the first death: the music again", 12, 1, 1,
     {{"drop", 5, 40, 30}, {"event", 45, 1, 99}, {"stop", 0, 0, 0}, {"movie", 12, 0, 0}, {"music", 30, 0, 0},
      {"drop", 5, 40, 30}, {"flag", 9, 0, 0}},
     4},
    {"a dialogue at the second death: no music", 12, 2, 0,
     {{"drop", 5, 40, 30}, {"event", 45, 1, 99}, {"stop", 0, 0, 0}, {"movie", 12, 0, 0}, {"drop", 5, 40, 30},
      {"flag", 9, 0, 0}},
     3},
};

class RemoveDead : public Behaviours, public testing::WithParamInterface<RemoveCase> {};

TEST_P(RemoveDead, SettlesTheDyingAndTheDrops) {
    const RemoveCase& c = GetParam();
    res_set(res_current_room, 45);
    res_set(res_music_track, 30);
    g::life_containers.set(3);
    g::dialogue_grants_container.set(static_cast<u8>(c.grants));
    g::dialogue_refills_life.set(1);
    // Must be set before the call, since the replaced story_event_for_actor copies it into
    // pending_dialogue.
    death_dialogue = c.dialogue;
    for (i32 i : {1, 2, 3}) {
        actor_at(i, kind_walker, 1, 48, 44);
        // actor_at makes the slot active, so it is switched off again here. All three have a drop
        // kind, and actor 3 shows that this alone causes no drop.
        g::actor_active.set(i, 0);
        rec(i)[record_drop_kind] = 5;
    }
    g::actor_dying.set(1, 4);
    g::actor_drop_pending.set(2, 1);
    rec(2)[record_kill_kind] = 2;
    rec(2)[record_kill_flag] = 9;
    actor_remove_dead(c.deaths);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(g::life_containers.get(), c.containers);
    EXPECT_EQ(g::pending_dialogue.get(), -1);
    // The grant and the refill are used up by a dialogue that plays. With none they stay set for a
    // later one, and the containers remain at 3.
    EXPECT_EQ(g::dialogue_grants_container.get(), c.dialogue >= 0 ? 0 : c.grants);
    EXPECT_EQ(g::dialogue_refills_life.get(), c.dialogue >= 0 ? 0 : 1);
    EXPECT_EQ(g::actor_dying.get(1), 0);
    EXPECT_EQ(g::actor_drop_pending.get(2), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoveDead, testing::ValuesIn(remove_cases));

// ---- The tick driver -------------------------------------------------------------------------

TEST_F(Behaviours, TimersRunScriptsAtTheirSpeedAndSpareFrozenJumpers) {
    actor_at(1, kind_scripted, 1, 48, 44);
    actor_at(2, kind_scripted, behaviour_jumper, 48, 44);
    // The last argument is the speed: the timer starts at 2, so the first tick takes it to 1 and
    // the second steps the script and loads 2 again.
    for (i32 i : {1, 2}) actor_script_start(i, script_one, 3, facing_right, 2);
    g::actor_freeze_timer.set(5);
    g::actor_half_tick.set(0);
    actor_timers_all();
    EXPECT_EQ(actor_state(1)->timer, 1);
    EXPECT_EQ(actor_state(2)->timer, 2) << "frozen";
    EXPECT_EQ(g::actor_half_tick.get(), 1);
    actor_timers_all();
    EXPECT_EQ(actor_state(1)->timer, 2) << "stepped and reloaded with its speed";
    // The first step lands on word 0 of the script, whose value 1 becomes the frame.
    EXPECT_EQ(g::actor_script_pos.get(1), 0) << "its first word";
    EXPECT_EQ(g::actor_frame.get(1), 1);
    EXPECT_EQ(g::actor_half_tick.get(), 0);
}

// Three jumpers look for the lure in one tick. Each has to put the hero's box and flicker back
// before the next one runs, and the checks after the tick see whether anything was left changed.
TEST_F(Behaviours, EachStepSeesTheHeroAsHeIs) {
    g::hero_hit_flicker.set(3);
    g::lure_countdown.set(5);
    for (i32 i = 1; i <= 3; i++) {
        actor_at(i, kind_faller, behaviour_jumper, 48, 44);
        set_w(i, 112, 10);
    }
    actor_behaviour_all();
    EXPECT_EQ(g::actor_box_x.get(0), 40);
    EXPECT_EQ(g::actor_box_y.get(0), 20);
    EXPECT_EQ(g::hero_hit_flicker.get(), 3);
}

} // namespace
