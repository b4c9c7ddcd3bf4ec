/*
 * Moves the hero over the terrain cell by cell: jumps and falls, climbing, slopes and the steps he
 * takes during an attack. The steps look at cells through one shared probe record and often read
 * the last result back from it, so the order of the probes is part of the logic. Flags in the
 * hero's ActorState (rising, falling, jump_step, special_jump, on_ladder, on_rope) carry a move
 * from tick to tick: a jump counts jump_step up from 0 to 3, and the fall counts it down again. By
 * writing input.held a move can steer the tick that follows.
 */
#include "game/player_movement.h"

#include "game/actor_movement.h"
#include "game/player.h"
#include "game/terrain.h"

#include <algorithm>

namespace {

// The hero's probe of cell (x, y).
const TerrainProbe& probe(i32 x, i32 y) {
    // The reference returned is the shared record itself, so a later probe also changes what an
    // earlier reference shows. Copy a flag first if it is needed past the next probe.
    TerrainProbe* p = terrain_hero_probe();
    terrain_probe_cell(x, y, p);
    return *p;
}

// What the last probe left.
const TerrainProbe& last_probe() { return *terrain_hero_probe(); }

bool on_slope(const TerrainProbe& p) { return p.slope_rising_right || p.slope_rising_left; }

// The slope that rises in the direction of a move: 37 moving right, 86 moving left.
bool slope_rising_ahead(const TerrainProbe& p, i32 dir) {
    return (dir > 0 && p.slope_rising_right) || (dir < 0 && p.slope_rising_left);
}

bool is_climbable(const TerrainProbe& p, i32 which) { return which == terrain_ladder ? p.ladder : p.rope; }

// A ladder or rope continues at (x, y) when the cells above and below hold its code.
bool continues_at(i32 x, i32 y) {
    i32 below = terrain_cell_at(x, y + 1);
    return (below == terrain_ladder || below == terrain_rope) && terrain_cell_at(x, y - 1) == below;
}

bool is_up(i32 dir) { return dir == 8 || dir == 1 || dir == 7; }
bool is_down(i32 dir) { return dir == 4 || dir == 3 || dir == 5; }

// The cells a jump step rises, or the most an air step descends: the table's values come
// with the game's data and drive loops through free cells, so each use is kept within the
// room's rows. Only steps 0..3 have one.
i32 jump_height(i32 step) {
    if (step < 0 || step > 3) return 0;
    // In a room of 40 rows a table value of 6 stays 6, -2 becomes 0 and 90 becomes 40.
    i32 height = g::jump_heights.get(step), rows = g::terrain_rows.get();
    return std::max(0, std::min(height, rows));
}

// The rise of one jump step; a wall above the feet turns it to falling (at frame position 1
// when marked so).
void rise(bool mark_frame) {
    ActorState& h = hero();
    ActorPosition& at = hero_at();
    // Each row is tested before it is entered: with a height of 6 and a wall four rows up he rises
    // three rows and turns to falling within the same tick.
    for (i32 n = jump_height(h.jump_step); n > 0; n--) {
        if (probe(at.map_x, at.map_y - 1).wall) {
            h.rising = 0;
            h.falling = 1;
            if (mark_frame) g::actor_anim_step.set(0, 1);
            return;
        }
        player_move_y(-1);
        h.stepped = 1;
    }
}

// Rising goes on to the next step; after step 3 the fall begins with the counter at 3.
void next_rise_step(bool mark_frame) {
    ActorState& h = hero();
    if (!h.rising) return;
    // Steps 0 to 3 get one tick of rising each, and the fall then reads the same height table
    // backwards from 3.
    if (h.jump_step < 3) {
        h.jump_step++;
        return;
    }
    h.rising = 0;
    h.falling = 1;
    h.jump_step = 3;
    if (mark_frame) g::actor_anim_step.set(0, 1);
}

// Off the ladder or rope and facing as before the climb.
void leave_climb() {
    ActorState& h = hero();
    h.on_ladder = h.on_rope = 0;
    player_face(g::hero_saved_facing.get());
}

// The cell above the feet decides whether the climb may go on, and the cell 11 rows up whether the
// ladder or rope still reaches that high. If it does not, the hero is near the top and is lifted
// three rows instead of one.
void climb_up(i32 rise_anim, i32 top_anim, i32 which, InputRecord& input) {
    ActorState& h = hero();
    ActorPosition& at = hero_at();
    if (probe(at.map_x, at.map_y - 1).exit_trigger) {
        player_move_y(-1);
        return;
    }
    if (!is_climbable(last_probe(), which)) return;
    if (is_climbable(probe(at.map_x, at.map_y - 11), which)) {
        player_move_y(-1);
        player_advance_every_other(g::climb_toggle);
    } else {
        // The top: over it in one go.
        player_move_y(-3);
        if (player_anim_id() == rise_anim) {
            player_anim_at(top_anim, 0);
            // player_climb_move copies held into direction, so code 8 carries the climb on upwards
            // in the next tick without the pointer.
            input.held = 8;
        } else {
            h.list_started = 1;
        }
    }
    h.stepped = 1;
    if (!is_climbable(probe(at.map_x, at.map_y - 1), which)) {
        leave_climb();
        // The ground jump needs jump_cooldown above 9, so clearing it keeps an up that is still
        // pressed at the top from becoming a jump at once.
        h.jump_cooldown = 0;
        player_anim_at(0, 0);
    }
}

void climb_down(i32 rise_anim, i32 which, InputRecord& input) {
    ActorState& h = hero();
    ActorPosition& at = hero_at();
    if (probe(at.map_x, at.map_y + 1).exit_trigger) {
        player_move_y(1);
        return;
    }
    if (is_climbable(last_probe(), which)) {
        if (is_climbable(probe(at.map_x, at.map_y - 11), which)) {
            player_anim_set(rise_anim);
            player_move_y(1);
            player_advance_every_other(g::climb_toggle);
            input.held = 0;
        } else {
            // Near the top he goes down up to three rows a tick; each row is tested first so that
            // he does not run past the foot.
            for (i32 k = 0; k < 3 && is_climbable(probe(at.map_x, at.map_y + 1), which); k++) player_move_y(1);
        }
        h.stepped = 1;
    }
    if (is_climbable(probe(at.map_x, at.map_y + 1), which)) return;
    // The foot: a ladder standing free (its seven neighbours empty) lets the hero drop.
    const i32 around[7][2] = {{0, 1}, {1, -1}, {1, 0}, {1, 1}, {-1, -1}, {-1, 0}, {-1, 1}};
    // The cell straight above is left out of the test, since it may belong to the ladder he is
    // leaving.
    bool free_standing = true;
    for (const auto& d : around)
        free_standing = free_standing && terrain_cell_at(at.map_x + d[0], at.map_y + d[1]) == 0;
    if (free_standing) {
        player_move_y(1);
        leave_climb();
    } else {
        leave_climb();
        player_anim_at(0, 0);
        h.crouch_cooldown = 0;
    }
}

// Sideways off a ladder or rope: onto the slope rising that way within 3 cells, or, with no
// wall in them, a jump 3 cells over.
void climb_off(i32 dir, InputRecord& input) {
    ActorState& h = hero();
    ActorPosition& at = hero_at();
    i32 d = dir == 2 ? 1 : -1;
    // The row above the feet is probed because both ways off go up one row: the slope case moves
    // up here, the jump does so in player_jump_start. A slope found at the second cell to the left
    // thus takes him one row up and two cells left.
    for (i32 i = 1; i <= 3; i++) {
        const TerrainProbe& p = probe(at.map_x + d * i, at.map_y - 1);
        if (slope_rising_ahead(p, d)) {
            player_move_y(-1);
            player_shift_x_animated(d * i);
            h.on_ladder = h.on_rope = 0;
            player_anim_at(4, 1);
            return;
        }
        if (p.wall) break;
    }
    // The loop's last probe is still in the record: a wall at any of the three cells cancels the
    // move, and he stays on the ladder or rope.
    if (last_probe().wall) return;
    player_jump_start();
    input.held = input.latched = dir;
    player_shift_x_animated(3 * d);
}

} // namespace

void player_shift_x(i32 dx) {
    player_move_x(dx);
    hero().stepped = 1;
}

// Map and screen are changed directly and the box is left to player_face, so the facing has to be
// set after them. A dx of 0 would turn him right.
void player_shift_x_animated(i32 dx) {
    ActorPosition& at = hero_at();
    at.map_x += dx;
    at.screen_x += dx;
    hero().stepped = 1;
    player_face(dx < 0 ? facing_left : facing_right);
}

void player_walk_step(i32 dir) {
    actor_step_x(0, dir, 0);
    if (!last_probe().wall) player_advance_every_other(g::walk_toggle);
}

void player_jump_start() {
    ActorState& h = hero();
    h.jump_cooldown = 10;
    player_anim_at(5, 0);
    h.list_started = 0;
    h.rising = 1;
    h.jump_step = 0;
    player_move_y(-1);
    h.on_ladder = h.on_rope = 0;
}

void player_up_pressed(InputRecord& input) {
    ActorState& h = hero();
    ActorPosition& at = hero_at();
    player_find_climbable(-1);
    if (h.on_ladder || h.on_rope) {
        player_anim_set(h.on_rope ? 11 : 12);
        input.held = 0;
        // Climbing is done facing right; leave_climb later turns him back to the facing saved
        // here, so it must be saved before player_face.
        g::hero_saved_facing.set(h.facing);
        player_face(facing_right);
        g::actor_anim_step.set(0, 0);
        player_move_y(-1);
        h.stepped = 1;
        return;
    }
    // The jump needs a free row overhead and a cooldown of at least 10; otherwise the press does
    // nothing.
    if (probe(at.map_x, at.map_y - 1).wall || h.jump_cooldown <= 9) return;
    // The ground jump: no row up yet.
    h.jump_cooldown = 10;
    player_anim_at(4, 0);
    h.stepped = 1;
    h.list_started = 0;
    h.rising = 1;
    h.jump_step = 0;
    // player_jump_tick steers by held, so the direction of this press is carried over into the
    // jump.
    input.held = input.latched = input.direction;
}

void player_down_pressed(InputRecord& input) {
    ActorState& h = hero();
    player_find_climbable(1);
    if (h.on_ladder || h.on_rope) {
        player_anim_set(h.on_rope ? 14 : 13);
        g::hero_saved_facing.set(h.facing);
        player_face(facing_right);
        g::actor_anim_step.set(0, 0);
        player_move_y(3);
        h.stepped = 1;
        // Code 4 keeps him climbing down by himself until the ladder or rope also covers the cell
        // 11 rows up, where climb_down clears held. With the top at row 20 he goes to 23 here,
        // then 26, 29 and 32; at 32 the cell in row 21 is found, and he moves on by single rows.
        input.held = 4;
        return;
    }
    if (h.crouch_cooldown > 9) {
        h.crouching = 1;
        h.crouch_cooldown = 10;
    }
}

void player_find_climbable(i32 dy) {
    ActorState& h = hero();
    ActorPosition& at = hero_at();
    const TerrainProbe& p = probe(at.map_x, at.map_y);
    i32 next = terrain_cell_at(at.map_x, at.map_y + dy);
    // His own cell and the next one must hold the same kind; a ladder cell followed by a rope cell
    // sets nothing here.
    if (p.ladder && next == terrain_ladder) {
        h.on_ladder = 1;
        return;
    }
    if (p.rope && next == terrain_rope) {
        h.on_rope = 1;
        return;
    }
    i32 d = 0;
    if ((dy > 0 && p.ledge_8) || (dy < 0 && p.ledge_14)) d = 1;
    if ((dy > 0 && p.ledge_5) || (dy < 0 && p.ledge_31)) d = -1;
    if (!d) return;
    // The slide stops only at a ladder or rope: it goes only where the row holds one.
    i32 width = g::terrain_row_width.get(), target = at.map_x + d;
    // A start outside the row is pulled to the nearer edge before any cell is read: from map_x -5
    // going right the first target is max(-4, 0) = 0.
    target = d > 0 ? std::max(target, 0) : std::min(target, width - 1);
    auto climbable = [&](i32 x) {
        i32 code = terrain_cell_at(x, at.map_y);
        return code == terrain_ladder || code == terrain_rope;
    };
    while (target >= 0 && target < width && !climbable(target)) target += d;
    // The row holds no ladder or rope on that side, so he returns without having moved.
    if (target < 0 || target >= width) return;
    while (at.map_x != target) {
        player_move_x(d);
        // The last probe of this walk is the target cell, and the test below reads its flags from
        // the shared record.
        probe(at.map_x, at.map_y);
    }
    if (last_probe().ladder)
        h.on_ladder = 1;
    else if (last_probe().rope)
        h.on_rope = 1;
}

void player_jump_tick(InputRecord& input) {
    input.direction = input.held;
    // If a wall ends the rise here, rising is already 0: the sideways part then just sets its
    // animation, and next_rise_step does nothing.
    rise(true);
    i32 dir = input.direction;
    if (dir == 2 || dir == 1)
        player_jump_step_x(1);
    else if (dir == 6 || dir == 7)
        player_jump_step_x(-1);
    next_rise_step(true);
}

void player_jump_step_x(i32 dir) {
    ActorState& h = hero();
    ActorPosition& at = hero_at();
    player_anim_set(5);
    // Steps 0 and 1 go two cells and steps 2 and 3 one, so an unhindered jump covers 2 + 2 + 1 + 1
    // = 6 cells sideways.
    i32 cells = h.jump_step == 0 || h.jump_step == 1 ? 2 : 1;
    for (i32 c = 0; c < cells && h.rising; c++) {
        const TerrainProbe& p = probe(at.map_x + dir, at.map_y);
        if (slope_rising_ahead(p, dir)) {
            player_shift_x(dir);
            // Falling is not set here: reaching the slope is a landing, and it ends a special jump
            // too.
            h.rising = 0;
            h.special_jump = 0;
            g::actor_anim_step.set(0, 1);
        } else if (p.wall) {
            h.rising = 0;
            h.falling = 1;
            g::actor_anim_step.set(0, 1);
        } else {
            player_shift_x_animated(dir);
        }
    }
}

// Looks at the cell ahead in the row above the feet, then at the feet, then row by row below; the
// first obstacle or footing found decides how he lands. If falling is still set afterwards, he is
// still in the air. A lethal cell ahead returns at once, with falling unchanged, stepped cleared
// and no sideways move.
void player_air_step(i32 dir) {
    ActorState& h = hero();
    ActorPosition& at = hero_at();
    const TerrainProbe* p = &probe(at.map_x + dir, at.map_y - 1);
    if (p->lethal) {
        h.stepped = 0;
        return;
    }
    if (slope_rising_ahead(*p, dir)) {
        player_move_y(-1);
        h.falling = 0;
        player_shift_x(dir);
        h.list_started = 0;
    } else if (!p->wall) {
        // With solid cells one and two rows above the feet and none in the third, he goes up two
        // rows and ends level with the upper one.
        if (p->solid) {
            // A stack ahead is climbed to its top.
            do player_move_y(-1);
            while (probe(at.map_x + dir, at.map_y - 1).solid);
            h.falling = 0;
        } else if (p->ledge_14 || p->ledge_31 || p->ledge_8 || p->ledge_5 || p->exit_trigger) {
            player_move_y(-1);
            h.falling = 0;
        } else {
            p = &probe(at.map_x + dir, at.map_y);
            if (p->lethal) {
                h.stepped = 0;
                return;
            }
            if (slope_rising_ahead(*p, dir)) {
                h.falling = 0;
                player_shift_x(dir);
                h.list_started = 0;
            } else if (!p->wall && (p->ground || p->exit_trigger ||
                                    ((p->ladder || p->rope) && !continues_at(at.map_x + dir, at.map_y)))) {
                // A ladder or rope counts as footing at its ends; where it runs on both above and
                // below he falls past it.
                h.falling = 0;
            } else {
                // The descent, only for counters 0..3: the slope test one row lower also
                // matches a fall straight down.
                for (i32 n = jump_height(h.jump_step); n > 0; n--) {
                    // The row below is read anew for each row, so he stops at the first footing
                    // even when the table allows a longer drop.
                    p = &probe(at.map_x + dir, at.map_y + 1);
                    if (p->lethal) {
                        h.stepped = 0;
                        return;
                    }
                    if ((dir >= 0 && p->slope_rising_right) || (dir <= 0 && p->slope_rising_left)) {
                        player_move_y(1);
                        h.falling = 0;
                        player_shift_x(dir);
                        h.list_started = 0;
                        break;
                    }
                    if (p->wall) {
                        h.falling = 0;
                        break;
                    }
                    player_move_y(1);
                    if (p->ground || p->exit_trigger) {
                        h.falling = 0;
                        break;
                    }
                    if (p->ladder || p->rope) {
                        if (continues_at(at.map_x + dir, at.map_y)) continue;
                        h.falling = 0;
                        break;
                    }
                    // Another kind of cell ends this tick's descent but leaves falling set, so the
                    // fall can go on in the next tick.
                    if (!p->free) break;
                }
            }
        }
    }
    // A wall as the last probe (a stack topped by one, a slope) keeps him where he is.
    if (!last_probe().wall) player_shift_x(dir);
    // The last counted step of a fall that found no footing goes one cell further sideways,
    // provided the cells ahead at the feet and above them let him in. With dir 0 the shift is 0
    // cells.
    if (h.jump_step == 0 && h.falling && !last_probe().exit_trigger && probe(at.map_x + dir, at.map_y - 1).free) {
        const TerrainProbe& feet = probe(at.map_x + dir, at.map_y);
        if (!feet.wall && !feet.exit && !feet.ladder && !feet.rope) player_shift_x(dir);
    }
}

void player_fall_count_down() {
    ActorState& h = hero();
    // A fall begun at 3 gets four air steps, at 3, 2, 1 and 0; the call made at 0 ends the phase
    // even in free air.
    if (h.jump_step <= 0)
        h.falling = 0;
    else
        h.jump_step--;
}

void player_bounce_rise_step() {
    ActorState& h = hero();
    rise(true);
    player_jump_step_x(player_facing_dx());
    if (h.rising) {
        h.jump_step++;
        if (h.jump_step >= 4) {
            h.rising = 0;
            h.falling = 1;
        }
    }
    // From 9 the fall can last ten steps. jump_height gives 0 for 9 down to 4, so he glides level
    // for six of them, and then descends by the table at 3, 2, 1 and 0.
    if (!h.rising) h.jump_step = 9;
    h.list_started = 0;
    g::hero_idle_ticks.set(0);
}

void player_bounce_fall_step() {
    ActorState& h = hero();
    ActorPosition& at = hero_at();
    h.list_started = 0;
    g::hero_idle_ticks.set(0);
    player_air_step(player_facing_dx());
    if (h.falling) player_fall_count_down();
    if (h.falling) return;
    h.special_jump = 0;
    const TerrainProbe& p = probe(at.map_x, at.map_y);
    // In free air or on a slope the animation is left as it is, since he is not standing yet.
    if (!p.free && !on_slope(p)) {
        player_anim_at(0, 0);
        h.stepped = 1;
    }
}

void player_climb_move(i32 rise_anim, i32 top_anim, i32 which, InputRecord& input) {
    // A code that an earlier step put in held wins over the pointer's direction; 0 lets the
    // pointer through.
    if (input.held) input.direction = input.held;
    i32 dir = input.direction;
    if (is_up(dir))
        climb_up(rise_anim, top_anim, which, input);
    else if (is_down(dir))
        climb_down(rise_anim, which, input);
    else if (dir == 2 || dir == 6)
        climb_off(dir, input);
}

void player_slide_step(i32 dir, i32 stop) {
    ActorState& h = hero();
    ActorPosition& at = hero_at();
    auto is_stop = [&](const TerrainProbe& p) {
        return stop == terrain_slope_rising_left ? p.slope_rising_left : p.slope_rising_right;
    };
    bool stopped = false;
    for (i32 c = 0; c < 2 && !stopped; c++) {
        const TerrainProbe* p = &probe(at.map_x + dir, at.map_y);
        if (p->ground || p->ladder || p->rope || p->lethal || p->exit_trigger || is_stop(*p)) {
            player_shift_x(dir);
        } else {
            // This is read before he moves: when the slope goes on right below his own cell and
            // nothing ahead one row down can carry him, he goes straight down instead of sideways.
            bool own_below_stop = terrain_cell_at(at.map_x, at.map_y + 1) == stop;
            p = &probe(at.map_x + dir, at.map_y + 1);
            if (p->ground || p->ladder || p->rope || p->lethal || p->exit_trigger || is_stop(*p) || !own_below_stop)
                player_shift_x(dir);
            player_move_y(1);
        }
        p = &last_probe();
        // Footing ends the slide after the first cell, so a call covers one or two. A ladder or
        // rope stops him at its end but not in its middle.
        stopped = p->ground || p->exit_trigger || ((p->ladder || p->rope) && !continues_at(at.map_x, at.map_y));
    }
    h.list_started = 0;
    if (stopped && !h.attacking) player_anim_at(0, 0);
}

void player_scripted_step() {
    ActorState& h = hero();
    ActorPosition& at = hero_at();
    const TerrainProbe& cell = probe(at.map_x, at.map_y);
    if (on_slope(cell) || cell.free) h.lunge_allowed = 0;
    if (h.rising) {
        // False leaves actor_anim_step alone: during an attack it counts the attack's frames, and
        // setting it to 1 would upset their order.
        rise(false);
        next_rise_step(false);
    }
    if (h.falling) {
        // Dir 0 makes him fall straight down while he attacks. A rise that ended just above
        // already falls in this same tick.
        player_air_step(0);
        // The counter stops at -1: the tick's fall resumes from there and ends at once.
        if (h.jump_step > -1) h.jump_step--;
        if (!h.falling && !on_slope(probe(at.map_x, at.map_y))) {
            player_anim_set(6);
            player_show_frame();
            g::hero_lunged.set(0);
        }
    }
    if (!h.rising && !h.falling) {
        // The lunge moves only the drawn box, and only where the box stays on the screen.
        i32 position = g::actor_anim_step.get(0), box_x = g::actor_box_x.get(0);
        if (position == 0) {
            g::hero_lunged.set(0);
            bool right = h.facing != facing_left;
            // Facing right, a box at 75 passes (75 + 18 = 93) and goes to 79, while 76 stays.
            // Facing left, 6 goes to 2, while 5 stays.
            if (h.lunge_allowed && (right ? box_x + 18 <= 93 : box_x > 5)) {
                g::actor_box_x.set(0, box_x + (right ? 4 : -4));
                g::hero_lunged.set(1);
            }
        } else if (position == 1 && g::hero_lunged.get()) {
            g::actor_box_x.set(0, box_x - 4 * player_facing_dx());
        }
        // Going down is limited to three free or exit rows a tick. A slope met on the way takes
        // one slide step and ends the loop, as does other footing.
        for (i32 k = 0; k < 3; k++) {
            const TerrainProbe& p = probe(at.map_x, at.map_y);
            if (p.slope_rising_left) {
                player_slide_step(1, terrain_slope_rising_left);
                break;
            }
            if (p.slope_rising_right) {
                player_slide_step(-1, terrain_slope_rising_right);
                break;
            }
            if (!p.free && !p.exit) break;
            player_move_y(1);
        }
    }
    i32 next = g::actor_anim_step.get(0) + 1;
    g::actor_anim_step.set(0, next);
    // The next position is looked up already now, so the standing pose follows in the same tick
    // and no frame past the list's end is used.
    if (player_frame_entry(next) == frame_list_end) player_pose_standing();
}
