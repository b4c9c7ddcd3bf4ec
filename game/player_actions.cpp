/*
 * Drives the hero through a room: placing him at an entry, his tick, his attacks and items, his
 * damage and his grappling line. player_tick serves one state per call, in a fixed priority, and
 * advances the frame when that state set stepped. Attacks and items arrive apart from it, through
 * g::pending_action and player_action_dispatch; what they start is kept in the hero's state and
 * game globals, which later ticks carry on. Terrain questions share one probe record, so a probe's
 * result holds only until the next probe.
 */
#include "game/player_actions.h"

#include "game/actor_movement.h"
#include "game/actor_setup.h"
#include "game/effect.h"
#include "game/inv.h"
#include "game/main.h"
#include "game/main_memory.h"
#include "game/pad.h"
#include "game/player_movement.h"
#include "game/room_view.h"
#include "game/snd.h"
#include "game/terrain.h"
#include "runtime/additions/companion.h"
#include "runtime/system/log.h"

#include <algorithm>

namespace {

constexpr i32 action_attack = 1, action_use = 2;
constexpr i32 no_item = 99;
// The cells a grappling line's anchor is reached through along its row.
constexpr u8 line_chain_codes[] = {terrain_ladder, terrain_ledge_14, terrain_ledge_31, terrain_ledge_8,
                                   terrain_ledge_5, terrain_rope};

// The reference is to the shared hero probe, not a copy: a second call changes what an earlier
// reference shows.
const TerrainProbe& probe(i32 x, i32 y) {
    TerrainProbe* p = terrain_hero_probe();
    terrain_probe_cell(x, y, p);
    return *p;
}
const TerrainProbe& probe_hero_cell() { return probe(hero_at().map_x, hero_at().map_y); }

bool on_slope(const TerrainProbe& p) { return p.slope_rising_right || p.slope_rising_left; }
bool on_solid_footing(const TerrainProbe& p) {
    return p.ground || p.wall || p.lethal || p.rope || p.ladder || p.exit_trigger;
}

u16 item(i32 i) { return g::item_counts.get(i); }
i32 money() { return item(item_money); }

// On a ladder, a rope or the line.
bool busy() {
    const ActorState& h = hero();
    return h.on_ladder || h.on_rope || h.line_state;
}

// The hero's 24 frame pictures from his picture data: frame k at 108 + its big-endian offset
// at 12 + 4 k. An offset that would leave the data is taken as 0.
void frame_pictures_setup() {
    const u8* data = res_ptr(res_hero_pictures);
    u8* pictures = from_game_addr<u8>(g::frame_picture_table.get());
    for (i32 k = 0; k < frames_per_actor; k++) {
        u32 offset = load_be32(data + 12 + 4 * k);
        // The sum is made in 64 bits, since a huge offset from the data could wrap a 32-bit sum
        // and pass the test.
        if (u64{sprite_bank_pictures} + offset >= sprite_bank_bytes) {
            if (!g::hero_offset_logged.get())
                log_printf("hero: frame %d's picture offset %u lies past the picture data; offset 0 taken\n", k,
                           offset);
            // The flag limits the log to the first bad offset met; later ones are replaced by 0
            // silently.
            g::hero_offset_logged.set(1);
            offset = 0;
        }
        // Entries are game addresses, the form player_show_frame copies into actor_frame_picture.
        store_u32(pictures + 4 * k, to_game_addr(data) + sprite_bank_pictures + offset);
    }
}

// A tick in the air or on a slope; at the third the hero shows in the air.
void count_air_tick() {
    i32 ticks = g::hero_air_ticks.get() + 1;
    g::hero_air_ticks.set(ticks);
    // Tested for equality, so the pose is set once and not restarted on later ticks; ground_tick
    // clears the count on firm ground.
    if (ticks == 3) player_anim_at(4, 1);
}

void walk(i32 dir, i32 anim) {
    player_anim_set(anim);
    player_face(dir > 0 ? facing_right : facing_left);
    g::hero_idle_ticks.set(0);
    player_walk_step(dir);
}

// The hero on his own cell: walking, crawling, climbing on, jumping and crouching on solid
// footing, sliding on a slope, falling through anything else.
void ground_tick(InputRecord& input) {
    ActorState& h = hero();
    ActorPosition& at = hero_at();
    const TerrainProbe& p = probe_hero_cell();
    if (!on_solid_footing(p)) {
        count_air_tick();
        // Falls at most 3 pixels a tick, probing before each one so that he stops on the first
        // footing instead of sinking into it. If footing lies 2 pixels down, he moves 2.
        for (i32 k = 0; k < 3 && !on_solid_footing(probe(at.map_x, at.map_y)); k++) player_move_y(1);
        h.stepped = 1;
        h.list_started = 0;
        g::hero_idle_ticks.set(0);
        return;
    }
    if (p.slope_rising_left) {
        count_air_tick();
        player_slide_step(1, terrain_slope_rising_left);
        return;
    }
    if (p.slope_rising_right) {
        count_air_tick();
        player_slide_step(-1, terrain_slope_rising_right);
        return;
    }
    i32 dir = input.direction;
    if (h.crouching) {
        if (dir == 3 || dir == 4 || dir == 5) {
            // Cleared before the call so that the flag afterwards tells its outcome: if
            // player_down_pressed set it again he may still crawl with a diagonal, else the
            // direction is dropped for this tick.
            h.crouching = 0;
            player_down_pressed(input);
            if (!h.crouching) dir = 0;
        }
        if (dir == 2 || dir == 3) {
            walk(1, 9);
        } else if (dir == 6 || dir == 5) {
            walk(-1, 9);
        } else if (dir == 8 || dir == 1 || dir == 7) {
            // Up or an upward diagonal only stands him up; the jump needs a later tick, because
            // this branch returns without calling player_up_pressed.
            player_anim_at(0, 0);
            h.jump_cooldown = 0;
            h.crouching = 0;
            h.stepped = 1;
        }
        return;
    }
    // Reached only on footing without a slope, so an earlier fall and its air count end here.
    h.falling = 0;
    g::hero_air_ticks.set(0);
    if (dir == 2) {
        walk(1, 2);
    } else if (dir == 6) {
        walk(-1, 2);
    } else if (dir == 8 || dir == 1 || dir == 7) {
        player_up_pressed(input);
    } else if (dir == 4 || dir == 3 || dir == 5) {
        player_down_pressed(input);
        // The crouch has just begun, as the crouching case returned above; clearing list_started
        // shows its first frame before the list advances.
        if (h.crouching) {
            player_anim_at(9, 0);
            h.stepped = 1;
            h.list_started = 0;
            g::hero_idle_ticks.set(0);
        }
    }
}

void fall_tick(InputRecord& input) {
    ActorState& h = hero();
    // In a fall the direction held now replaces the latched one, so he steers with the pad as it
    // is.
    input.direction = input.held;
    i32 dir = input.direction;
    if (dir == 2 || dir == 1) {
        player_face(facing_right);
        player_air_step(1);
    } else if (dir == 6 || dir == 7) {
        player_face(facing_left);
        player_air_step(-1);
    } else {
        player_air_step(0);
    }
    if (h.falling) player_fall_count_down();
    // The flag is read again after the countdown: the landing test below runs only on a tick where
    // the fall has ended.
    if (h.falling) return;
    const TerrainProbe& p = probe_hero_cell();
    // Landing in a free cell or on a slope keeps the air pose, and ground_tick takes over on the
    // next tick.
    if (!p.free && !on_slope(p)) {
        player_anim_at(0, 0);
        h.stepped = 1;
    }
}

// The effect's row: the box's row in map cells, shifted by the pose.
i32 shot_row(i32 dy) { return g::actor_box_y.get(0) + g::view_y.get() + 8 + dy; }
i32 box_map_x() { return g::actor_box_x.get(0) + g::view_x.get(); }
i32 pose_dy(i32 crouching, i32 rising, i32 otherwise) {
    const ActorState& h = hero();
    // Crouching wins over rising when both are set.
    return h.crouching ? crouching : h.rising ? rising : otherwise;
}

void line_end(bool show) {
    // State 6 keeps the line state nonzero until the next player_line_update clears it, so attacks
    // stay refused until then.
    hero().line_state = 6;
    player_face(g::hero_saved_facing.get());
    player_anim_at(0, 0);
    if (show) player_show_frame();
}

// The light item (0, 1 or 2) used in a dark room.
bool light_restarted(bool needs_oil) {
    // The tests run in order and stop at the first refusal. The oil is taken last, so a light that
    // is still strong or an attack that can't start costs none.
    if (!g::room_is_dark.get() || (needs_oil && !item(22)) || g::room_light_timer.get() > 31 ||
        !player_attack_start() || (needs_oil && !inv_take_one(22)))
        return false;
    room_light_range_from_items();
    snd_effect_play(3);
    return true;
}

// Items bought at each use: with the money short the payment is tried all the same (unless
// busy), which asks for the short-of-money box; else, unless held back, the attack decides.
bool bought_attack(i32 price, bool held_back) {
    // On success this only checks the money; the caller takes the price once the effect is set.
    if (money() < price) {
        if (!busy()) inv_pay_money(price);
        return false;
    }
    return !held_back && player_attack_start();
}

void use_item(i32 equipped) {
    ActorState& h = hero();
    switch (equipped) {
    case 0:
    case 1:
        light_restarted(true);
        break;
    case 2:
        light_restarted(false);
        break;
    case 3: {
        if (h.line_state || h.rising || h.falling || h.on_ladder || h.on_rope) break;
        const TerrainProbe& p = probe_hero_cell();
        // Payment is the last test, so a bad footing costs nothing.
        if (on_slope(p) || p.lethal || p.free || !inv_pay_money(5)) break;
        player_special_jump_start();
        snd_effect_play(3);
        break;
    }
    case 4:
        // A freeze still running counts as held back: no attack starts and no money goes.
        if (!bought_attack(5, g::actor_freeze_timer.get())) break;
        g::actor_freeze_timer.set(80);
        snd_effect_play(3);
        inv_pay_money(5);
        break;
    case 5:
        // The flicker is tested first, so using the item again while it lasts neither starts an
        // attack nor asks for money.
        if (g::hero_hit_flicker.get() || !bought_attack(20, false)) break;
        g::hero_hit_flicker.set(1);
        g::hero_flash_count.set(0);
        snd_effect_play(3);
        inv_pay_money(20);
        break;
    case 6:
        // One projectile of this kind flies at a time. The count drops only after the attack has
        // started, so a refused attack keeps the item.
        if (player_projectile_flying(7) || !item(6) || !player_attack_start() || !inv_take_one(6)) break;
        player_fire_projectile(7, 1);
        snd_effect_play(9);
        break;
    case 7:
        // The active bomb is tested here as well as in player_throw_bomb; by the time that
        // function refused, the item would already be gone.
        if (g::bomb_active.get() || h.line_state || !item(7) || !player_attack_start() || !inv_take_one(7)) break;
        player_throw_bomb();
        snd_effect_play(9);
        break;
    case 8:
        // The count is only checked here. player_line_update takes the item once the line has
        // hooked, so a miss costs nothing.
        if (h.line_state || h.rising || h.falling || !item(8)) break;
        if (player_line_start()) snd_effect_play(3);
        break;
    case 9:
        if (!bought_attack(10, false)) break;
        g::palette_flash_count.set(5);
        snd_effect_play(8);
        inv_pay_money(10);
        break;
    case 10:
        if (player_projectile_flying(5) || !item(10) || !player_attack_start()) break;
        player_fire_projectile(5, 1);
        snd_effect_play(9);
        break;
    case 11:
        // With no damage to heal the item is kept. Once used, item 12 takes its place as the
        // equipped one, and player_heal_and_refill can turn it back into 11.
        if (!g::actor_damage.get(0) || !player_attack_start()) break;
        g::item_counts.set(11, 0);
        g::actor_damage.set(0, 0);
        g::equipped_item.set(12);
        snd_effect_play(3);
        break;
    case 13:
        if (player_projectile_flying(6) || g::lure_blocked.get() || !item(13) || !player_attack_start() ||
            !inv_take_one(13))
            break;
        player_fire_projectile(6, 0);
        snd_effect_play(9);
        break;
    default: // 12 and above 13: nothing
        break;
    }
}

} // namespace

i32 player_place_at_entry(i32 x, i32 y) {
    ActorState& h = hero();
    ActorPosition& at = hero_at();
    at.map_x = x;
    at.map_y = y;
    // The view must already be set for the room, since the screen position, and the box and drawn
    // positions after it, derive from it.
    at.screen_x = x - g::view_x.get();
    at.screen_y = y - g::view_y.get();
    g::actor_box_x.set(0, at.screen_x - 8);
    g::actor_box_y.set(0, at.screen_y - 14);
    g::actor_drawn_x.set(0, g::actor_box_x.get(0));
    g::actor_drawn_y.set(0, g::actor_box_y.get(0));
    g::actor_active.set(0, 1);
    g::actor_drawn.set(0, 1);
    h.kind = 0;
    // The special jump too: left set with neither phase, it would hold the hero for good.
    h.rising = h.falling = h.attacking = h.crouching = h.on_ladder = h.on_rope = h.special_jump = 0;
    h.stepped = h.lunge_allowed = h.line_state = 0;
    // Cleared so that a trigger left by an earlier probe does not ask for an exit on arrival.
    terrain_hero_probe()->exit_trigger = 0;
    h.jump_cooldown = h.crouch_cooldown = 10;
    h.facing = facing_right;
    h.list_started = 1;
    // Pictures, then the table, then the current entry: player_show_frame below needs all three.
    frame_pictures_setup();
    player_anim_table_fill();
    i32 standing = player_anim_set(0);
    g::actor_anim_step.set(0, 0);
    player_show_frame();
    return standing;
}

void player_tick() {
    ActorState& h = hero();
    InputRecord& input = hero_in();
    h.jump_cooldown++;
    h.crouch_cooldown++;
    h.stepped = 0;
    // Runs before the states, so a push acts on the position they then work from; the line or jump
    // flags only suppress its movement.
    player_push_tick();
    if (h.line_state) {
        player_line_update();
    } else if (h.special_jump) {
        if (h.rising)
            player_bounce_rise_step();
        else if (h.falling)
            player_bounce_fall_step();
    } else {
        i32 idle = g::hero_idle_ticks.get() + 1;
        g::hero_idle_ticks.set(idle);
        // Attacks, jumps, falls, climbs and walks set the count back to 0, so it reaches 5 only
        // when he is left alone. The equality gives the resting pose once, and that tick does
        // nothing else.
        if (idle == 5) {
            if (h.crouching) {
                player_anim_set(9);
                h.list_started = 0;
            } else {
                player_anim_set(0);
            }
            g::actor_anim_step.set(0, 0);
            player_show_frame();
        } else if (h.attacking) {
            g::hero_idle_ticks.set(0);
            player_scripted_step();
            h.stepped = 1;
            h.list_started = 0;
        } else if (h.rising) {
            h.list_started = 0;
            g::hero_idle_ticks.set(0);
            // The direction is latched before the jump reads it, and fall_tick's input is prepared
            // the same way.
            pad_direction_latch(&input);
            player_jump_tick(input);
        } else if (h.falling) {
            h.list_started = 0;
            g::hero_idle_ticks.set(0);
            pad_direction_latch(&input);
            fall_tick(input);
        } else if (h.on_ladder || h.on_rope) {
            if (h.on_ladder)
                player_climb_move(12, 13, terrain_ladder, input);
            else
                player_climb_move(11, 14, terrain_rope, input);
            g::hero_idle_ticks.set(0);
        } else {
            ground_tick(input);
        }
    }
    if (h.stepped) {
        i32 position = g::actor_anim_step.get(0);
        // A cleared list_started shows the present position for this step; the flag set next makes
        // the following step advance. At the list's end the position wraps to 0.
        if (h.list_started) position++;
        h.list_started = 1;
        if (player_frame_entry(position) == frame_list_end) position = 0;
        g::actor_anim_step.set(0, position);
        player_show_frame();
    }
    // An exit trigger under the last probe asks for the exit named by the cell above the hero.
    TerrainProbe* p = terrain_hero_probe();
    // The flag's nonzero value is replaced by the cell's code. It reads the row above him, not the
    // cell that triggered.
    if (p->exit_trigger) p->exit_trigger = static_cast<u8>(terrain_cell_at(hero_at().map_x, hero_at().map_y - 1));
}

void player_push_tick() {
    const ActorState& h = hero();
    i32 count = g::actor_knockback.get(0);
    // A slope cancels the push outright, which the branch below then treats as its end.
    if (on_slope(probe_hero_cell())) count = 0;
    // In these states the count still runs down, but he is not moved and his pose is not replaced.
    bool held = h.attacking || h.line_state || h.rising || h.falling || h.on_ladder || h.on_rope;
    if (count) {
        i32 d = count > 0 ? 1 : -1;
        if (!held) {
            if (player_anim_id() != 16) player_anim_at(16, 0);
            actor_step_x(0, d, 0);
            g::hero_pushed.set(1);
        }
        // Steps towards 0 from either sign: a count of 3 pushes right on three ticks, and the tick
        // after it restores the standing pose.
        count -= d;
    } else if (g::hero_pushed.get()) {
        g::hero_pushed.set(0);
        if (!held) player_anim_at(0, 0);
    }
    g::actor_knockback.set(0, count);
}

i32 player_attack_start() {
    ActorState& h = hero();
    // A refusal returns before anything is changed, which lets callers test it ahead of taking
    // items or money.
    if (h.attacking || h.on_ladder || h.on_rope || h.line_state) return 0;
    g::hero_idle_ticks.set(0);
    // Marks an attack as begun; player_action_dispatch strikes only when it is nonzero and clears
    // it afterwards.
    g::actor_attack_damage.set(0, 1);
    h.list_started = 0;
    h.attacking = 1;
    h.lunge_allowed = 1;
    g::hero_lunged.set(0);
    // The flags alone miss a drop through free cells that ground_tick handles without setting
    // falling, so the cell is probed too.
    bool in_air = h.rising || h.falling;
    if (!in_air) {
        const TerrainProbe& p = probe_hero_cell();
        in_air = p.free || on_slope(p);
    }
    if (in_air) {
        player_anim_set(7);
        h.lunge_allowed = 0;
    } else {
        player_anim_set(h.crouching ? 10 : 6);
    }
    g::actor_anim_step.set(0, 0);
    return 1;
}

void player_pose_end_action() {
    i32 id = player_anim_id();
    // Other poses are left alone; 6, 7 and 10 are the ones player_attack_start sets.
    if (id != 6 && id != 7 && id != 10) return;
    // Takes a lunge of 4 pixels back out of the box when the action ends at step 1: facing right,
    // box x 104 returns to 100.
    if (g::actor_anim_step.get(0) == 1 && g::hero_lunged.get())
        g::actor_box_x.set(0, g::actor_box_x.get(0) - 4 * player_facing_dx());
    player_pose_standing();
}

void player_action_dispatch() {
    i32 action = g::pending_action.get();
    if (action == action_attack) {
        if (!hero().line_state && g::actor_attack_damage.get(0)) {
            // Item 24 gives the flying strike at any damage, item 25 only while he has none;
            // otherwise just the sound plays.
            if (item(24) || (item(25) && !g::actor_damage.get(0))) {
                player_strike(0, 1);
                snd_effect_play(4);
            } else {
                snd_effect_play(0);
            }
        }
    } else if (action == action_use) {
        // inv_cursor_for_current may change the choice, so the equipped item is read anew for
        // use_item.
        if (g::equipped_item.get() == no_item) inv_cursor_for_current(1);
        use_item(g::equipped_item.get());
    }
    // Both are cleared whatever the action was, so a request is served once.
    g::actor_attack_damage.set(0, 0);
    g::pending_action.set(0);
}

i32 player_add_damage(i32 n) {
    // A heart is two points of damage: with 3 containers, 5 plus 1 reaches the full 6.
    i32 damage = g::actor_damage.get(0) + n, full = 2 * g::life_containers.get();
    if (damage < full) {
        g::actor_damage.set(0, damage);
        return damage;
    }
    // Bit 0 saves him: the damage goes to 0 and he is not marked killed. The 1 returned here is
    // not the damage stored.
    if (g::revive_flags.get() & 1) {
        g::actor_damage.set(0, 0);
        return 1;
    }
    g::actor_damage.set(0, full);
    actor_mark_killed(0);
    return full;
}

void player_heal_and_refill() {
    if (item(12)) {
        // Item 12 held means 11 was emptied, so it is made ready again, and an equipped 12 goes
        // back to 11.
        g::item_counts.set(11, 1);
        if (g::equipped_item.get() == 12) g::equipped_item.set(11);
    }
    g::actor_damage.set(0, 0);
}

void player_life_refill() {
    g::actor_damage.set(0, 0);
    for (i32 j = 0; j < g::life_containers.get(); j++) {
        snd_effect_play(3);
        room_draw_heart(0, j, picture_a0_offset);
        room_draw_heart(0, j, picture_a1_offset);
        // Each heart holds the caller for 20 field waits, so 5 containers take 100.
        for (i32 field = 0; field < 20; field++) main_wait_field();
    }
}

i32 player_projectile_flying(i32 kind) {
    const EffectSlot* slots = effect_slots();
    for (i32 i = 0; i < 10; i++)
        if (slots[i].state == effect_active && slots[i].kind == kind) return 1;
    return 0;
}

void player_fire_projectile(i32 kind, i32 damage) {
    const ActorState& h = hero();
    i32 y = shot_row(pose_dy(2, -4, 0));
    if (h.facing != facing_left) {
        // The start lies 4 pixels further forward when a lunge is allowed. With box x 100 and no
        // lunge the row is scanned from 104; an extent below 114 means a wall is too near, and a
        // spark appears there instead of the projectile.
        i32 x0 = box_map_x() + (h.lunge_allowed ? 8 : 4), e = terrain_row_free_extent(x0, y, 11);
        if (e < x0 + 10)
            effect_spawn_spark(e - g::view_x.get(), y - g::view_y.get());
        else
            effect_spawn(kind, e - 3, y - 2, 20, -10, 2, 1, 0, 0, 0, damage);
    } else {
        // The mirrored case: starts are measured from the box's left edge, so 13 becomes 9 with a
        // lunge, and a larger extent is the blocked one.
        i32 x0 = box_map_x() + (h.lunge_allowed ? 9 : 13), e = terrain_row_free_extent(x0, y, -11);
        if (e > x0 - 10)
            effect_spawn_spark(e - g::view_x.get(), y - g::view_y.get());
        else
            effect_spawn(kind, e - 3, y - 2, -20, -10, 2, 1, 0, 0, 0, damage);
    }
}

void player_strike(i32 kind, i32 damage) {
    i32 y = shot_row(pose_dy(0, -4, -1)), box = box_map_x();
    if (hero().facing != facing_left) {
        // Like the projectile but without the lunge shift: from box x 100 the scan starts at 104
        // and an extent under 114 gives the spark.
        i32 e = terrain_row_free_extent(box + 4, y, 11);
        if (e < box + 14)
            effect_spawn_spark(e - g::view_x.get(), y - g::view_y.get());
        else
            effect_spawn(kind, e - 3, y - 2, 32, 0, 0, 1, 0, 0, 0, damage);
    } else {
        i32 e = terrain_row_free_extent(box + 13, y, -11);
        if (e > box + 3)
            effect_spawn_spark(e - g::view_x.get(), y - g::view_y.get());
        else
            effect_spawn(kind, e - 3, y - 2, -32, 0, 0, 1, 0, 0, 0, damage);
    }
}

void player_throw_bomb() {
    if (g::bomb_active.get()) return;
    const ActorState& h = hero();
    i32 y = shot_row(pose_dy(2, -4, 0));
    if (h.facing != facing_left) {
        // A near wall gives no spark: the bomb is spawned wherever the scan of 6 ends, however
        // short.
        i32 e = terrain_row_free_extent(box_map_x() + (h.lunge_allowed ? 8 : 4), y, 6);
        effect_spawn(25, e, y - 2, 16, -14, 2, 1, 0, 0, 0, 1);
    } else {
        i32 e = terrain_row_free_extent(box_map_x() + (h.lunge_allowed ? 10 : 14), y, -6);
        effect_spawn(25, e - 2, y - 2, -16, -14, 2, 1, 0, 0, 0, 1);
    }
    g::bomb_active.set(1);
    g::bomb_deflected.set(0);
}

void player_special_jump_start() {
    ActorState& h = hero();
    player_anim_at(4, 0);
    player_show_frame();
    h.stepped = 1;
    h.list_started = 0;
    // rising must be set along with special_jump, since player_tick moves a special jump only
    // through its rising or falling phase.
    h.rising = 1;
    h.jump_step = 0;
    h.attacking = 0;
    h.special_jump = 1;
    g::hero_idle_ticks.set(0);
}

i32 player_line_start() {
    ActorState& h = hero();
    ActorPosition& at = hero_at();
    const TerrainProbe& p = probe_hero_cell();
    if (!(p.ground || p.wall || p.exit_trigger || p.rope || p.ladder) || p.lethal || on_slope(p)) return 0;
    // On a rope or ladder the line starts only from the top, where the cell above is neither.
    if (p.rope || p.ladder) {
        i32 above = terrain_cell_at(at.map_x, at.map_y - 1);
        if (above == terrain_rope || above == terrain_ladder) return 0;
    }
    h.line_state = 1;
    g::line_tip_x.set(at.map_x);
    g::line_base_y.set(at.map_y - 10);
    g::line_tip_y.set(at.map_y - 10);
    // Saved before player_face turns him right for the throw; line_end puts it back.
    g::hero_saved_facing.set(h.facing);
    player_face(facing_right);
    h.attacking = 0;
    player_anim_at(15, 0);
    h.stepped = 1;
    h.list_started = 0;
    return 1;
}

void player_line_update() {
    ActorState& h = hero();
    ActorPosition& at = hero_at();
    i32 tip_x = g::line_tip_x.get(), tip_y = g::line_tip_y.get(), base_y = g::line_base_y.get();
    // A hooked line passes through states 1, 2, 4, 5 and 6, a missed one through 1, 3 and 6; 6
    // then returns to 0.
    switch (h.line_state) {
    case 1:
        // The tip rises through anything up to the row below the screen's top, where it is
        // held; the scans at and just below it run that tick all the same.
        tip_y -= 3;
        if (tip_y <= g::view_y.get() + 1) {
            tip_y = g::view_y.get() + 1;
            h.line_state = 3;
        }
        // The tip moves 3 rows a tick, so the rows passed are scanned from the lowest up: from 100
        // it goes to 97 and tries 99, 98 and 97. A hit sets state 2, even over the 3 just set at
        // the screen's top.
        if (player_line_scan_anchor(tip_x, tip_y + 2))
            tip_y += 2;
        else if (player_line_scan_anchor(tip_x, tip_y + 1))
            tip_y += 1;
        else
            player_line_scan_anchor(tip_x, tip_y);
        g::line_tip_y.set(tip_y);
        break;
    case 2:
        inv_take_one(8);
        player_anim_at(11, 0);
        h.line_state = 4;
        h.stepped = 1;
        break;
    case 4:
        // Climbs 1 pixel a tick until he is 11 below the tip. With the tip at 50 that is map y 61;
        // the next tick lifts him to 58 and starts state 5.
        if (tip_y < at.map_y - 11) {
            player_move_y(-1);
            g::line_base_y.set(base_y - 1);
            player_advance_every_other(g::line_climb_toggle);
            h.stepped = 1;
        } else {
            player_move_y(-3);
            g::line_base_y.set(base_y - 3);
            player_anim_at(14, 0);
            h.line_state = 5;
        }
        break;
    case 5:
        if (at.map_y > tip_y)
            player_move_y(-std::min(3, at.map_y - tip_y));
        else
            line_end(false);
        h.stepped = 1;
        break;
    case 3:
        // The tip falls 3 a tick and is held at the base, where the throw ends.
        tip_y = std::min(tip_y + 3, base_y);
        g::line_tip_y.set(tip_y);
        if (tip_y >= base_y) line_end(true);
        break;
    case 6:
        h.line_state = 0;
        break;
    }
}

// Besides answering, a hit moves the line to state 2, so the caller must not set its own state
// afterwards.
i32 player_line_scan_anchor(i32 x, i32 y) {
    auto chain = [&](i32 cx) {
        i32 code = terrain_cell_at(cx, y);
        return std::find(std::begin(line_chain_codes), std::end(line_chain_codes), code) != std::end(line_chain_codes);
    };
    bool hooked = terrain_cell_at(x, y) == terrain_anchor;
    // Along the row from x itself, left first, through the cells of ladders, ropes and their
    // ledges; the map's edge ends a walk, where the cells read 0.
    for (i32 d : {-1, 1}) {
        // Both walks begin at x: with chain cells at 100 and 99 and the anchor at 98, a tip at 100
        // hooks on the left walk. A gap of another code ends the walk.
        i32 cx = x;
        while (!hooked && chain(cx)) cx += d;
        hooked = hooked || terrain_cell_at(cx, y) == terrain_anchor;
    }
    if (!hooked) return 0;
    hero().line_state = 2;
    return 1;
}
