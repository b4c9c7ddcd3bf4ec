/*
 * Runs the room's actors in two passes: actor_timers_all moves and animates the active actors
 * whose timers run out, and actor_behaviour_all lets them sense the hero, attack, lose lives or
 * die. behaviour_step picks a behaviour by the record's kind byte. The larger behaviours are state
 * machines whose state number lies in actor_behaviour_state, while their counters sit in the
 * actor's record beside its settings. Attacks go through start_script, and while script_busy is
 * set the timer pass plays the script in place of the actor's own motion. Slot 0 is the hero, so
 * the loops start at 1.
 */
#include "game/actor_behaviour.h"

#include "game/actor_movement.h"
#include "game/actor_setup.h"
#include "game/effect.h"
#include "game/main.h"
#include "game/main_memory.h"
#include "game/movie.h"
#include "game/pickup.h"
#include "game/snd.h"
#include "game/story.h"
#include "runtime/system/game_memory.h"

#include <cstdlib>

namespace {

// The record's byte of a melee hit's damage (the low byte of W108).
constexpr u32 rec_melee_damage = 109;
constexpr i32 state_idle = 0;
// The shooter's vertical speeds that aim at the hero instead of throwing.
constexpr i32 aim_bent = 998, aim_straight = 999;

// Behaviour word Wn: the big-endian word at byte n of the record.
i32 word(const u8* r, u32 n) { return static_cast<i16>(load_be16(r + n)); }
// Keeps the low 16 bits; word reads them back with their sign, so -1 goes in as 0xFFFF and comes
// out as -1.
void set_word(u8* r, u32 n, i32 v) { store_be16(r + n, static_cast<u16>(v)); }
// Counts word n down by one; the value after.
i32 count_down(u8* r, u32 n) {
    // A counter already at 0 goes on to -1, which is why the callers test for < 1 or <= 0 and not
    // for 0 alone.
    set_word(r, n, word(r, n) - 1);
    return word(r, n);
}

i32 behaviour_state(i32 i) { return g::actor_behaviour_state.get(i); }
void set_behaviour_state(i32 i, i32 s) { g::actor_behaviour_state.set(i, s); }

// The hero's drawn box corner in map cells.
i32 hero_x() { return g::actor_box_x.get(0) + g::view_x.get(); }
// Slot 0's box is held in screen cells, the other slots' boxes in map cells, so the view is added
// before the two are compared.
i32 hero_y() { return g::actor_box_y.get(0) + g::view_y.get(); }
bool hero_airborne() { return actor_state(0)->rising || actor_state(0)->falling; }
// The side the hero stands on, as a facing.
i32 facing_to_hero(i32 i) { return hero_x() < g::actor_box_x.get(i) ? facing_left : facing_right; }

// box and type are byte offsets into the record. The answer is also false while hero_hit_flicker
// is set, so a flickering hero counts as out of sight.
bool sees_hero(i32 i, const u8* r, u32 box, u32 type) {
    return actor_box_touches_hero_guarded(r + box, r[type], i, actor_state(i)->facing);
}

// The actor dies when its health word is below its damage; true when it did.
bool killed_by_damage(i32 i, const u8* r, u32 health) {
    // Health equal to the damage still survives: with health 3 the actor dies at damage 4.
    if (word(r, health) >= g::actor_damage.get(i)) return false;
    actor_mark_killed(i);
    return true;
}

// Starts script s and takes its first step; true when it started.
bool start_script(i32 i, i32 s, i32 passes, i32 dir, i32 speed) {
    // actor_script_start answers 1 on failure, so the sense is turned round here. The first step
    // is made at once; otherwise the timer just set would hold back the first frame.
    if (actor_script_start(i, s, passes, dir, speed)) return false;
    actor_script_step(i);
    return true;
}

// A strike's push on the hero: away from the actor.
void arm_strike(i32 i, const u8* r, i32 knockback, i32 facing) {
    g::actor_attack_damage.set(i, r[rec_melee_damage]);
    g::actor_knockback.set(i, facing == facing_left ? -knockback : knockback);
}

// ---- Guard --------------------------------------------------------------------------------

void guard_step(i32 i, u8* r) {
    if (killed_by_damage(i, r, 114)) return;
    if (!sees_hero(i, r, record_sight_box, record_sight_type)) {
        // Out of sight the wait goes back to W110, so a returning hero has that long before the
        // first strike. With W110 at 3, three ticks in sight count it to 0 and the fourth can
        // strike.
        set_word(r, 172, word(r, 110));
        g::actor_attack_damage.set(i, 0);
        return;
    }
    if (word(r, 172) > 0) {
        count_down(r, 172);
        return;
    }
    // The wait may run out while the last script still plays; the next strike then holds until it
    // ends.
    if (actor_state(i)->script_busy) return;
    i32 facing = actor_state(i)->facing;
    start_script(i, word(r, 116), word(r, 120), facing, word(r, 118));
    // W112 spaces the later strikes. It is set even when the script did not start, so with W112
    // above 0 a failed start is not retried on the very next tick.
    set_word(r, 172, word(r, 112));
    arm_strike(i, r, word(r, 122), facing);
}

// ---- Wall and gate -------------------------------------------------------------------------

void wall_step(i32 i, u8* r) {
    if (word(r, 108) >= g::actor_damage.get(i)) return;
    actor_mark_killed(i);
    if (r[record_kill_kind] == 1 || r[record_kill_kind] == 2) story_flag_set(r[record_kill_flag]);
    // A wall pair holds two columns, a gate one row; only what it laid goes back.
    bool columns = word(r, 110) != 0;
    for (i32 buffer = 0; buffer < 2; buffer++)
        if (g::actor_mark_column.get(2 * i + buffer) == columns) actor_mark_put_back(i, buffer);
}

// ---- Chaser --------------------------------------------------------------------------------

// Turns to the sight box's edge on the side of facing W166.
void chaser_turn(i32 i, u8* r) {
    // The facing also picks the edge: the box's first word is its left x, the word at byte 4 its
    // right x. actor_offset_by_type turns that into the map column that actor_face_towards
    // expects.
    i32 facing = word(r, 166);
    i32 edge = word(r, record_sight_box + (facing == facing_left ? 0 : 4));
    actor_face_towards(i, actor_offset_by_type(r[record_sight_type], edge, g::actor_box_x.get(i), facing));
}

// States: 0 patrols, 1 waits after the first sight, 2 pursues and strikes. W172 is the wait in
// state 1 and the pause between strikes in state 2; W166 holds the facing of the pursuit.
void chaser_step(i32 i, u8* r) {
    if (killed_by_damage(i, r, 114)) return;
    ActorState* st = actor_state(i);
    if (sees_hero(i, r, record_sight_box, record_sight_type)) {
        if (behaviour_state(i) == state_idle) {
            set_behaviour_state(i, 1);
            set_word(r, 172, word(r, 110));
        }
    } else if (behaviour_state(i) != state_idle && !hero_airborne()) {
        // Back to a patrol point; with no room between the limits, the left one.
        i32 left = load_i16(st->kind_bytes), right = load_i16(st->kind_bytes + 2);
        // A draw of 27 between 40 and 50 gives 27 % 10 + 40 = 47, and the right limit itself is
        // not drawn. The test of span also keeps the remainder from dividing by 0.
        i32 span = right - left;
        actor_face_towards(i, span > 0 ? main_random_next() % span + left : left);
        // A strike under way is cut off, because the timer pass would play it out before any
        // patrol motion.
        if (st->script_busy) actor_script_done(i);
        set_behaviour_state(i, state_idle);
    }

    if (behaviour_state(i) == 1) {
        if (count_down(r, 172) < 1) {
            set_word(r, 166, facing_to_hero(i));
            // W172 is below 1 here, so state 2 begins ready to strike.
            set_behaviour_state(i, 2);
            chaser_turn(i, r);
        }
    } else if (behaviour_state(i) == 2 && !st->script_busy) {
        g::actor_attack_damage.set(i, 0);
        bool ready = word(r, 172) < 1;
        // The facing follows the hero only once the pause is over; until then the chaser runs on
        // in its old direction, even past him.
        if (ready) {
            set_word(r, 166, facing_to_hero(i));
            chaser_turn(i, r);
        }
        if (ready && sees_hero(i, r, record_attack_box, record_attack_type)) {
            arm_strike(i, r, word(r, 122), word(r, 166));
            set_word(r, 172, word(r, 112));
            start_script(i, word(r, 116), word(r, 120), word(r, 166), word(r, 118));
            return;
        }
        // Goes on below 0 while the hero is out of reach, which keeps ready true on the following
        // ticks.
        count_down(r, 172);
        i32 dx = word(r, 166) == facing_left ? -1 : 1;
        actor_step_x(i, dx, 1);
        // The box (map cells) against the cell last drawn (screen cells), as the game compares them.
        bool same_x = g::actor_box_x.get(i) == g::actor_drawn_x.get(i);
        if (!(same_x && g::actor_box_y.get(i) != g::actor_drawn_y.get(i))) actor_step_x(i, dx, 1);
        // A chaser still on its last drawn cell has its pause cut to 1: the next tick counts it to
        // 0, and the one after may turn or strike.
        if (g::actor_box_x.get(i) == g::actor_drawn_x.get(i) && g::actor_box_y.get(i) == g::actor_drawn_y.get(i) &&
            !st->script_busy && word(r, 172) > 0)
            set_word(r, 172, 1);
    }
}

// ---- Jumper --------------------------------------------------------------------------------

// The jump's horizontal part: W146 eighths of a cell a tick in the direction W166, the
// eighths left over carried in W162. The flight goes over the terrain, not along it.
void jumper_fly(i32 i, u8* r) {
    // With W146 at 13 and nothing carried, the first tick moves 13 / 8 = 1 cell and carries 5; the
    // next has 18, moves 2 cells and carries 2.
    i32 eighths = word(r, 146) + word(r, 162);
    i32 cells = eighths / 8;
    set_word(r, 162, eighths - 8 * cells);
    i32 dx = word(r, 166) == facing_left ? -cells : cells;
    ActorPosition* at = actor_position(i);
    at->map_x += dx;
    at->screen_x += dx;
    g::actor_box_x.set(i, g::actor_box_x.get(i) + dx);
}

// One row a tick towards the target row W160; true once there.
bool jumper_rise(i32 i, u8* r) {
    ActorPosition* at = actor_position(i);
    i32 target = word(r, 160);
    if (at->map_y == target) return true;
    i32 dy = at->map_y > target ? -1 : 1;
    at->map_y += dy;
    at->screen_y += dy;
    g::actor_box_y.set(i, g::actor_box_y.get(i) + dy);
    return at->map_y == target;
}

// The strike of a jump: the second attack script when it is there and its draw succeeds.
void jumper_strike(i32 i, u8* r) {
    // State 3 lasts as long as the script. With no script running, because W122 is not 1 or the
    // start failed, the next step goes straight on to state 4.
    set_behaviour_state(i, 3);
    set_word(r, 170, 0);
    // A fixed 1, not the record's damage byte that arm_strike uses.
    g::actor_attack_damage.set(i, 1);
    if (word(r, 122) != 1) return;
    bool second = false;
    if (word(r, 130) != 0 && word(r, 114) >= 1) {
        // Either way the odds are even: an even draw for W114 at 1, a remainder of 50 to 99 above
        // that. No random number is spent when the second script is ruled out.
        i32 draw = main_random_next();
        second = word(r, 114) == 1 ? draw % 2 == 0 : draw % 100 > 49;
    }
    if (second)
        start_script(i, word(r, 130), word(r, 134), word(r, 166), word(r, 132));
    else
        start_script(i, word(r, 124), word(r, 128), word(r, 166), word(r, 126));
}

// States: 0 loads the wait, 1 watches, 2 flies towards the hero's row, 3 strikes, 4 flies on until
// out of view. Death is tested before the freeze, so a frozen jumper can still be killed.
void jumper_step(i32 i, u8* r) {
    if (killed_by_damage(i, r, 112)) return;
    if (g::actor_freeze_timer.get()) {
        g::actor_attack_damage.set(i, 0);
        return;
    }
    bool lure = g::lure_countdown.get() != 0;
    if (lure) {
        // The tests below look at the lure in place of the hero.
        g::actor_box_x.set(0, g::lure_cell_x.get() - g::view_x.get() - 5);
        // hero_x() and hero_y() add the view back and give the lure's cell with -5 and +3. The
        // hero's real box is overwritten here, so this step relies on actor_behaviour_all to
        // restore it and the flicker afterwards.
        g::actor_box_y.set(0, g::lure_cell_y.get() - g::view_y.get() + 3);
        g::hero_hit_flicker.set(0);
    }
    switch (behaviour_state(i)) {
    case 0:
        set_behaviour_state(i, 1);
        set_word(r, 170, word(r, 108));
        break;
    case 1:
        if (!lure && !sees_hero(i, r, record_sight_box, record_sight_type)) break;
        // The wait is kept when the hero slips out of sight and goes on from the same count when
        // he returns.
        if (count_down(r, 170) >= 1) break;
        set_behaviour_state(i, 2);
        // Direction and target row are fixed at take-off; the flight does not follow the hero's
        // later moves.
        set_word(r, 166, facing_to_hero(i));
        set_word(r, 160, hero_y() + 14);
        set_word(r, 162, 0);
        actor_face_towards(i, hero_x() + 9);
        break;
    case 2: {
        jumper_fly(i, r);
        // Both moves come before the test, so the attack box is checked at the jumper's new place.
        bool there = jumper_rise(i, r);
        if (sees_hero(i, r, record_attack_box, record_attack_type))
            jumper_strike(i, r);
        else if (there)
            set_behaviour_state(i, 4);
        break;
    }
    case 3:
        if (!actor_state(i)->script_busy) {
            g::actor_attack_damage.set(i, 0);
            set_behaviour_state(i, 4);
        }
        break;
    default: {
        jumper_fly(i, r);
        i32 x = g::actor_box_x.get(i), vx = g::view_x.get();
        // With the view at 100, a box x below 91 or above 187 is out of view.
        if (x < vx - 9 || x > vx + 87) actor_lose_life(i);
        break;
    }
    }
}

// ---- Shooter -------------------------------------------------------------------------------

void shooter_aim(i32 i, u8* r) {
    start_script(i, word(r, 134), word(r, 146), word(r, 166), word(r, 140));
}

// The projectile from the muzzle: thrown with fixed speeds, or aimed at the hero.
void shooter_shot(i32 i, const u8* r) {
    bool right = word(r, 166) == facing_right;
    i32 box_x = g::actor_box_x.get(i);
    // With the box at 40 and W112 at 15, the muzzle is at 55 facing right and at 35 facing left.
    i32 mx = right ? box_x + word(r, 112) : box_x - word(r, 112) + 10;
    i32 my = g::actor_box_y.get(i) + word(r, 114);
    i32 speed = word(r, 116), lift = word(r, 118), gravity = word(r, 120);
    i32 vx, vy;
    if (lift < aim_bent) {
        vx = speed;
        vy = -lift;
    } else {
        i32 q = (hero_x() - mx + 5) * 8;
        // The flight time in ticks at full speed across: 40 cells are 320 eighths, which at speed
        // 16 take 20 ticks. It is kept from being 0 because the height is divided by it.
        i32 t = speed ? std::abs(q) / speed : 1;
        if (t == 0) t = 1;
        // The speed that covers the height in t ticks, less (t + 1) * gravity / 2, the mean of
        // gravity, 2 * gravity and so on up to t * gravity. Ten rows down in 20 ticks with gravity
        // 2 give 80 / 20 - 21 = -17.
        i32 u = (hero_y() - my + 6) * 8 / t - (t + 1) * gravity / 2;
        i32 v = speed;
        // The products in 64 bits: a bent shot's first quotient may be near 2^30, and |u| > v
        // keeps the second within the speed.
        if (u > speed) {
            if (lift == aim_bent && u) v = static_cast<i32>(i64{speed} * speed / u);
            u = speed;
        }
        // At speed 16, a u of -17 is cut to -16. A bent shot then goes 16 * 16 / 17 = 15 across,
        // keeping roughly its slope; a straight one stays at 16 across.
        if (u < -v) {
            if (lift == aim_bent && u) v = static_cast<i32>(-i64{speed} * v / u);
            u = -speed;
        }
        vx = v;
        vy = u;
    }
    // The aim used the distance without its sign, so the facing alone decides left or right.
    if (!right) vx = -vx;
    effect_spawn(g::actor_frame_bank.get(i) + 1, mx, my, vx, vy, r[121], 1, 0, 0, r[123], r[125]);
}

bool shooter_sees(i32 i, const u8* r) {
    if (!sees_hero(i, r, record_sight_box, record_sight_type)) return false;
    if (word(r, 118) != aim_straight) return true;
    // Aimed straight, the hero must stand clear of the muzzle.
    i32 clear = word(r, 112) - 5, hx = hero_x(), x = g::actor_box_x.get(i);
    // With W112 at 15, the hero must be 10 cells or more away on either side.
    return hx - x >= clear || x - hx >= clear;
}

// States: 1 waits after the first sight, 2 aims and fires, 3 recovers, 4 rests between bursts.
// W170 counts the shots left, W172 the gap between shots, W174 the rest. W166 is the facing, taken
// afresh for each burst and held through it.
void shooter_step(i32 i, u8* r) {
    if (killed_by_damage(i, r, 132)) return;
    ActorState* st = actor_state(i);
    if (shooter_sees(i, r)) {
        if (behaviour_state(i) == state_idle) {
            set_behaviour_state(i, 1);
            set_word(r, 170, 0);
            set_word(r, 172, word(r, 126));
            set_word(r, 174, 0);
        }
    } else if (behaviour_state(i) != state_idle && (word(r, 118) == aim_straight || !hero_airborne())) {
        // Aimed straight, the shooter gives up as soon as sight is lost. The others hold on while
        // the hero is in the air, so a jump out of the box does not end a burst.
        if (st->script_busy) actor_script_done(i);
        set_behaviour_state(i, state_idle);
    }

    switch (behaviour_state(i)) {
    case 1:
        if (count_down(r, 172) >= 1) break;
        set_word(r, 166, facing_to_hero(i));
        set_behaviour_state(i, 2);
        set_word(r, 170, word(r, 110));
        set_word(r, 172, word(r, 128));
        set_word(r, 174, word(r, 130));
        shooter_aim(i, r);
        break;
    case 2:
        // The shot waits for the aiming script to end; if that script could not start, it leaves
        // on the next step.
        if (st->script_busy) break;
        shooter_shot(i, r);
        start_script(i, word(r, 136), word(r, 148), word(r, 166), word(r, 142));
        set_behaviour_state(i, 3);
        // W110 at 3 gives three shots: the count goes to 2, 1, 0, and at 0 the gap is dropped, so
        // state 3 waits for the script alone.
        set_word(r, 172, count_down(r, 170) <= 0 ? 0 : word(r, 128));
        break;
    case 3:
        // The count comes first in the test, so the gap runs down while the script plays, not
        // after it.
        if (count_down(r, 172) >= 1 || st->script_busy) break;
        if (word(r, 170) > 0) {
            set_behaviour_state(i, 2);
            shooter_aim(i, r);
        } else {
            set_behaviour_state(i, 4);
            set_word(r, 174, word(r, 130));
            start_script(i, word(r, 138), word(r, 150), word(r, 166), word(r, 144));
        }
        break;
    case 4:
        if (count_down(r, 174) >= 1 || st->script_busy) break;
        set_word(r, 166, facing_to_hero(i));
        // Back to state 2, not 1, so later bursts skip the first wait W126.
        set_behaviour_state(i, 2);
        set_word(r, 170, word(r, 110));
        shooter_aim(i, r);
        break;
    default:
        break;
    }
}

void behaviour_step(i32 i) {
    u8* r = actor_record_mut(i);
    switch (r[record_behaviour_kind]) {
    case behaviour_shooter: shooter_step(i, r); break;
    case behaviour_chaser: chaser_step(i, r); break;
    case behaviour_jumper: jumper_step(i, r); break;
    case behaviour_guard: guard_step(i, r); break;
    case behaviour_vanishing:
        if (word(r, 108) < g::actor_damage.get(i)) actor_mark_removed(i);
        break;
    case behaviour_wall: wall_step(i, r); break;
    default: break;
    }
}

// The drop of actor i, at its box.
void drop_at_box(i32 i, const u8* r) {
    if (r[record_drop_kind]) pickup_drop_from_actor(r[record_drop_kind], g::actor_box_x.get(i), g::actor_box_y.get(i));
}

} // namespace

void actor_timers_all() {
    actor_spawn_triggers();
    // Cleared before the loop, because actor_platform_tick only ever sets it.
    g::hero_on_platform.set(0);
    i32 half = g::actor_half_tick.get();
    for (i32 i = 1; i < actor_count; i++) {
        if (!g::actor_active.get(i)) continue;
        // A frozen jumper keeps its timer and goes on from there after the freeze.
        if (actor_record(i)[record_behaviour_kind] == behaviour_jumper && g::actor_freeze_timer.get()) continue;
        ActorState* st = actor_state(i);
        st->timer = static_cast<u8>(st->timer - 1);
        if (st->timer) continue;
        if (st->script_busy) {
            // Reloaded before the step, because a step that ends the script sets the timer to 1
            // and that value must stand.
            st->timer = st->script_speed;
            actor_script_step(i);
            continue;
        }
        st->timer = st->timer_period;
        switch (st->kind) {
        case kind_walker:
        case kind_attacker:
            if (!actor_walker_tick(i, half)) {
                // Undoes the frame hold that actor_walker_tick sets on every other tick. After an
                // attack has started this branch is skipped, since the script has already shown
                // its own frame.
                if (st->timer_period > 1) st->list_started = 1;
                actor_frame_list_step(i);
            }
            break;
        case kind_scripted: actor_script_step_turning(i); break;
        case kind_faller:
            if (!actor_fall_or_walk(i, half)) actor_frame_list_step(i);
            break;
        case kind_platform: actor_platform_tick(i); break;
        default: break;
        }
    }
    g::actor_half_tick.set(1 - half);
}

i32 actor_try_attack(i32 i, i32 dir) {
    if (i < 1 || i >= actor_count) return 0;
    ActorState* st = actor_state(i);
    // The attack bytes: script, passes, chance, direction, speed.
    const u8* b;
    if (st->kind == kind_attacker)
        b = st->kind_bytes + (42 - 34);
    else if (st->kind == kind_scripted)
        b = st->kind_bytes + (39 - 34);
    else
        return 0;
    if (!actor_chance(b[2], false)) return 0;
    // The script's own direction byte wins over the caller's dir unless it is facing_own.
    if (b[3] != facing_own) dir = b[3];
    return start_script(i, b[0], b[1], dir, b[4]) ? 1 : 0;
}

void actor_behaviour_all() {
    u8 freeze = g::actor_freeze_timer.get();
    // Counted before the loop, so a freeze of 1 no longer holds the jumpers in this pass.
    if (freeze) g::actor_freeze_timer.set(static_cast<u8>(freeze - 1));
    for (i32 i = 1; i < actor_count; i++) {
        const u8* r = actor_record(i);
        // Settled before the active test, so that an actor no longer active still leaves its drop.
        if (g::actor_drop_pending.get(i)) {
            drop_at_box(i, r);
            u8 kill = r[record_kill_kind];
            if (kill == 3) actor_lose_life(i);
            if (kill == 1 || kill == 2) story_flag_set(r[record_kill_flag]);
            g::actor_drop_pending.set(i, 0);
        }
        if (!g::actor_active.get(i)) continue;
        // Kept for each step because a jumper under a lure overwrites them; the next actor must
        // see the real hero.
        i32 box_x = g::actor_box_x.get(0), box_y = g::actor_box_y.get(0);
        u8 flicker = g::hero_hit_flicker.get();
        behaviour_step(i);
        g::actor_box_x.set(0, box_x);
        g::actor_box_y.set(0, box_y);
        g::hero_hit_flicker.set(flicker);
    }
}

void actor_lose_life(i32 i) {
    if (i < 1 || i >= actor_count) return;
    ActorState* st = actor_state(i);
    // Lives of 3 allow two returns, 3 to 2 and 2 to 1, and the third loss ends the actor. Lives of
    // 0 are not counted, so that actor comes back each time.
    if (st->lives == 1) {
        st->lives = 0;
        g::actor_active.set(i, 0);
        return;
    }
    if (st->lives) st->lives--;
    set_behaviour_state(i, state_idle);
    actor_reset_for_spawn(i);
}

void actor_remove_dead(i32 deaths) {
    for (i32 i = 1; i < actor_count; i++) {
        bool dying = g::actor_dying.get(i) != 0;
        // Both marks are settled in one visit, so an actor that is dying and also has a drop due
        // leaves it only once.
        if (!dying && !g::actor_drop_pending.get(i)) continue;
        const u8* r = actor_record(i);
        drop_at_box(i, r);
        if (r[record_kill_kind] == 1 || r[record_kill_kind] == 2) story_flag_set(r[record_kill_flag]);
        g::actor_drop_pending.set(i, 0);
        g::actor_dying.set(i, 0);
        if (!dying) continue;
        story_event_for_actor(res(res_current_room), i, story_cause_strike);
        // Below 0 there is no dialogue to play. The number goes back to -1 after the movie, so the
        // next dying actor does not play it again.
        if (g::pending_dialogue.get() < 0) continue;
        snd_effects_stop();
        movie_play(g::pending_dialogue.get());
        g::pending_dialogue.set(-1);
        if (deaths <= 1) snd_music_start(res(res_music_track));
        if (g::dialogue_grants_container.get()) g::life_containers.set(g::life_containers.get() + 1);
        g::dialogue_grants_container.set(0);
        // This request and the next are dropped here without being carried out.
        g::dialogue_refills_life.set(0);
        g::dialogue_wakes_pair.set(0);
    }
}
