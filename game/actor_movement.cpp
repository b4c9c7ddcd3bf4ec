/*
 * Moves the actors over the terrain and decides when they spawn. Scripts apply fixed moves word by
 * word, while walkers, fallers and platforms find their way with terrain probes. Each actor has
 * one probe, which every look at the terrain overwrites, so the order of probing matters, and
 * actor_fall_to_floor relies on what actor_step_x left there. Position and box have to move
 * together, because the touch tests measure from the box. An actor out of play waits in
 * actor_spawn_pending until actor_spawn_triggers rolls it back in.
 */
#include "game/actor_movement.h"

#include "game/actor_behaviour.h"
#include "game/actor_setup.h"
#include "game/main.h"
#include "game/main_memory.h"
#include "game/terrain.h"

#include <algorithm>

namespace {

constexpr u8 behaviour_jumper = 4;
constexpr i32 item_light_2 = 2;
constexpr i32 code_track = 12, code_remover = 74;

bool actor_index(i32 i) { return i >= 1 && i < actor_count; }

// The jumpers of the rooms 67..75 show only in the light of item 2.
bool hidden_in_the_dark(i32 i) {
    i32 room = res(res_current_room);
    return g::actor_active.get(i) && actor_record(i)[record_behaviour_kind] == behaviour_jumper && room >= 67 &&
           room <= 75 && !g::item_counts.get(item_light_2);
}

// The kind-specific bytes of the state, by their offset in the state record.
u8& byte_at(ActorState* s, u32 at) { return s->kind_bytes[at - 34]; }
// at counts from the start of the state record and must be 34 or more, since the unsigned
// subtraction would wrap below that. Record words are read with load_be16 instead, so the two
// kinds of access cannot be swapped.
i32 word_at(ActorState* s, u32 at) { return load_i16(s->kind_bytes + (at - 34)); }
void set_word_at(ActorState* s, u32 at, i32 v) { store_u16(s->kind_bytes + (at - 34), static_cast<u16>(v)); }

i32 rows() { return g::terrain_rows.get(); }

// Looks at no terrain and leaves the screen position alone, unlike actor_step_x.
void move_box(i32 i, i32 dx, i32 dy) {
    ActorPosition* at = actor_position(i);
    at->map_x += dx;
    at->map_y += dy;
    g::actor_box_x.set(i, g::actor_box_x.get(i) + dx);
    g::actor_box_y.set(i, g::actor_box_y.get(i) + dy);
}

// A walker's turn to face: its box and animation with it.
void turn_walker(i32 i, i32 facing) {
    // The box corner lies 9 columns left of the position when facing left and 8 when facing right,
    // so a turn shifts the box by one column while the actor stays put. With list_started cleared,
    // the next frame list step shows the current step instead of going on.
    ActorState* s = actor_state(i);
    s->facing = facing;
    s->list_started = 0;
    g::actor_box_x.set(i, actor_position(i)->map_x - (facing == facing_left ? 9 : 8));
    actor_anim_find(i, facing == facing_left ? 2 : 3);
}

// A scripted mover's or platform's turn: facing, box and frame base (base at the given byte).
void turn_mover(i32 i, u32 base_at) {
    ActorState* s = actor_state(i);
    bool to_left = s->facing == facing_right;
    s->facing = to_left ? facing_left : facing_right;
    g::actor_box_x.set(i, actor_position(i)->map_x - (to_left ? 9 : 8));
    // The same bases as in actor_script_start: 3 for the frames facing left, 0 for those facing
    // right.
    byte_at(s, base_at) = to_left ? 3 : 0;
}

bool is_track_mark(const TerrainProbe* p) { return p->mark_53 || p->mark_93; }

} // namespace

// Answers 1 and changes nothing when the slot is out of range, the passes are 0 or the script has
// no address.
i32 actor_script_start(i32 i, i32 s, i32 passes, i32 dir, i32 speed) {
    u32 script = actor_script_address(s);
    if (!actor_index(i) || !passes || !script) return 1;
    ActorState* st = actor_state(i);
    g::actor_script.set(i, script);
    // actor_script_step adds 1 in a u8, so 255 wraps to 0 and the first step reads word 0.
    g::actor_script_pos.set(i, 255);
    g::actor_script_loops.set(i, passes);
    if (dir == facing_own) dir = st->facing;
    // The direction picks the frames and mirrors the motion for this script only; the actor's own
    // facing stays as it is.
    if (dir == facing_right) g::actor_script_base.set(i, 0);
    if (dir == facing_left) g::actor_script_base.set(i, 3);
    st->script_busy = 1;
    // The speed is the number of ticks a word lasts. The clamp to 1..8 keeps the timer from being
    // loaded with 0.
    st->script_speed = st->timer = static_cast<u8>(std::clamp(speed, 1, 8));
    return 0;
}

void actor_script_step(i32 i) {
    if (!actor_index(i)) return;
    u32 script = g::actor_script.get(i);
    u8 pos = static_cast<u8>(g::actor_script_pos.get(i) + 1);
    // With 2 passes, the first end marker leaves 1 and starts over at word 0, the second leaves 0
    // and ends the script. A script that holds nothing but its marker uses up its passes inside
    // this loop and ends too.
    while (actor_script_word(script, pos) == script_pass_end) {
        i32 loops = g::actor_script_loops.get(i) - 1;
        g::actor_script_loops.set(i, loops);
        if (loops <= 0) {
            g::actor_script_pos.set(i, pos);
            actor_script_done(i);
            return;
        }
        pos = 0;
    }
    g::actor_script_pos.set(i, pos);
    actor_apply_script_word(i, g::actor_script_base.get(i), actor_script_word(script, pos));
}

void actor_script_done(i32 i) {
    ActorState* s = actor_state(i);
    s->script_busy = 0;
    // A timer of 1 runs out on the next tick, so the actor's own motion resumes without a gap.
    s->timer = 1;
    s->list_started = 0;
}

// Bits 0 to 4 are the frame, 8 to 11 the columns, 12 to 15 the rows; 0x40 and 0x80 turn columns
// and rows negative. 0x2145 with base 0 shows frame 5 and moves 1 left and 2 down; with base 3 it
// shows frame 8 and moves 1 right and 2 down.
void actor_apply_script_word(i32 i, i32 base, u16 w) {
    actor_show_frame(i, base + (w & 31));
    i32 dx = (w >> 8) & 15, dy = (w >> 12) & 15;
    if (w & 0x40) dx = -dx;
    if (base) dx = -dx;
    if (w & 0x80) dy = -dy;
    move_box(i, dx, dy);
}

void actor_frame_list_step(i32 i) {
    if (!actor_index(i)) return;
    ActorState* s = actor_state(i);
    i32 step = g::actor_anim_step.get(i);
    // With list_started clear the current step is shown once more. It is set again right after, so
    // a caller that wants the frame held must clear it before each call.
    if (s->list_started) step++;
    s->list_started = 1;
    u8 index = g::actor_anim_index.get(i);
    if (index > 1) return;
    const g::Global<i16>& frames = index ? g::walker_frames_right : g::walker_frames_left;
    if (step < 0 || step >= frames.count() || frames.get(step) == frame_list_end) step = 0;
    g::actor_anim_step.set(i, step);
    actor_show_frame(i, frames.get(step));
}

void actor_anim_find(i32 i, i32 id) {
    u8 index = anim_none;
    // The actor's two entries lie at 2 * i and 2 * i + 1; the first with this id wins, and
    // anim_none stays when neither has it.
    for (u8 k = 0; k < 2 && index == anim_none; k++)
        if (g::actor_anim_table.get(2 * i + k).id == id) index = k;
    g::actor_anim_index.set(i, index);
}

void actor_face_towards(i32 i, i32 x) {
    ActorState* s = actor_state(i);
    i32 mx = actor_position(i)->map_x;
    // Standing exactly on x counts as facing right.
    if (x >= mx && s->facing == facing_left)
        turn_walker(i, facing_right);
    else if (x < mx && s->facing == facing_right)
        turn_walker(i, facing_left);
    // x also becomes the walk target that actor_walker_tick compares with the position.
    set_word_at(s, 38, x);
}

void actor_pick_patrol_target(i32 i, i32 dir) {
    ActorState* s = actor_state(i);
    i32 x = actor_position(i)->map_x, range = word_at(s, 40);
    bool left = dir == facing_left;
    i32 limit = word_at(s, left ? 34 : 36), room = left ? x - limit : limit - x;
    i32 target = limit;
    // Going left from 60 with the limit at 40 and a range of 20, room is 20 and the divisor 20 *
    // 100 / 20 = 100. A remainder of 7 stops at 47; remainders of 20 to 99 go all the way to 40. A
    // range of 0 also leaves the limit as the target.
    i32 divisor = range ? room * 100 / range : 0;
    if (divisor) {
        i32 d = main_random_next() % divisor;
        if (d < room) target = left ? limit + d : limit - d;
    }
    set_word_at(s, 38, target);
}

// Moves one column and fits the row to the ground ahead, looking at the row above first, then the
// level one, then the one below. With careful set, a step over an edge into free space is refused.
// Slot 0 is accepted here, unlike in most of the other functions.
void actor_step_x(i32 i, i32 dx, i32 careful) {
    if (i < 0 || i >= actor_count) return;
    TerrainProbe* probe = from_game_addr<TerrainProbe>(g::probe_table.get(i));
    ActorState* state = from_game_addr<ActorState>(g::state_table.get(i));
    ActorPosition* at = from_game_addr<ActorPosition>(g::position_table.get(i));
    auto move_y = [&](i32 dy) {
        at->map_y += dy;
        at->screen_y += dy;
        g::actor_box_y.set(i, g::actor_box_y.get(i) + dy);
    };
    auto probe_ahead = [&](i32 dy) { terrain_probe_cell(at->map_x + dx, at->map_y + dy, probe); };

    probe_ahead(-1);
    if (!probe->wall) {
        if (probe->solid) {
            // A stack of solid cells is climbed to its top.
            do {
                move_y(-1);
                probe_ahead(-1);
            } while (probe->solid);
        } else if (probe->ledge_14 || probe->ledge_31 || probe->ledge_8 || probe->ledge_5 || probe->exit_trigger ||
                   probe->lethal) {
            move_y(-1);
        } else {
            // The row below matters only when the level row has nothing to stand on, hold or
            // trigger.
            probe_ahead(0);
            if (!probe->wall && !probe->ground && !probe->ladder && !probe->rope && !probe->exit_trigger &&
                !probe->lethal) {
                // A wall found here also stops the step, at the shared test after this block.
                probe_ahead(1);
                if (probe->slope_rising_right || probe->slope_rising_left) {
                    move_y(1);
                } else if (!probe->wall) {
                    if ((careful && probe->free) ||
                        ((probe->mark_53 || probe->mark_93) && state->kind != kind_platform)) {
                        // Track marks turn back whatever is not a platform. The row has not
                        // changed yet at this point, so the actor stays exactly where it was.
                        state->stepped = 0;
                        return;
                    }
                    move_y(1);
                }
            }
        }
    }
    // Judges the last probe made, whichever row that was.
    if (probe->wall) {
        state->list_started = 0;
        state->stepped = 0;
        return;
    }
    at->map_x += dx;
    at->screen_x += dx;
    g::actor_box_x.set(i, g::actor_box_x.get(i) + dx);
    state->stepped = 1;
}

// facing, back and id describe the turn away from a wall: the new facing, the box offset that goes
// with it and its animation. push is the column step back from the bottom edge. A caller walking
// right passes left, 9, 2 and -1.
void actor_fall_to_floor(i32 facing, i32 back, i32 id, i32 push, i32 i) {
    ActorState* s = actor_state(i);
    ActorPosition* at = actor_position(i);
    TerrainProbe* probe = actor_probe(i);
    if (probe->wall) {
        s->list_started = 0;
        s->facing = facing;
        g::actor_box_x.set(i, at->map_x - back);
        actor_anim_find(i, id);
    } else if (at->map_y > rows() - 1) {
        // A step goes down by one row at most, so one row up is enough to put the box right as
        // well.
        at->map_y = rows() - 1;
        g::actor_box_y.set(i, g::actor_box_y.get(i) - 1);
        move_box(i, push, 0);
    } else if (terrain_cell_at(at->map_x, at->map_y) == 0) {
        // The last probe, as the step left it, decides the first row.
        while (at->map_y < rows() - 1 && !probe->solid && !probe->wall && !probe->ledge_14 && !probe->ledge_31 &&
               !probe->ledge_8 && !probe->ledge_5 && !probe->ladder && !probe->rope) {
            // The whole drop happens within one tick and ends on the last row at the latest.
            move_box(i, 0, 1);
            terrain_probe_cell(at->map_x, at->map_y, probe);
        }
    }
}

i32 actor_walker_tick(i32 i, i32 half) {
    ActorState* s = actor_state(i);
    const ActorPosition* at = actor_position(i);
    s->list_started = 1;
    bool attacker = s->kind == kind_attacker;
    // Equal limits make a standing post: the actor never walks, and only an attacker does
    // anything.
    if (word_at(s, 34) == word_at(s, 36)) return attacker ? actor_try_attack(i, s->facing) : 0;
    i32 x = at->map_x;
    if (x == word_at(s, 38)) {
        i32 before = s->facing;
        // At its target the walker turns and draws a new one on the other side. If it already
        // stands at that side's limit, the target stays at x and the next turn of its timer sends
        // it back the other way.
        if (before == facing_right) {
            turn_walker(i, facing_left);
            if (x == word_at(s, 34))
                set_word_at(s, 38, x);
            else
                actor_pick_patrol_target(i, facing_left);
        } else {
            turn_walker(i, facing_right);
            if (x == word_at(s, 36))
                set_word_at(s, 38, x);
            else
                actor_pick_patrol_target(i, facing_right);
        }
        if (word_at(s, 38) == x) return 0;
        // The attack goes in the direction walked before the turn. The answer 1 tells the caller
        // to leave the frame to the script.
        if (attacker && actor_try_attack(i, before)) return 1;
    }
    s->list_started = 1;
    if (s->facing == facing_right) {
        actor_step_x(i, 1, 0);
        actor_fall_to_floor(facing_left, 9, 2, -1, i);
    } else {
        actor_step_x(i, -1, 0);
        actor_fall_to_floor(facing_right, 8, 3, 1, i);
    }
    // With half at 0 the frame is held and with half at 1 it goes on, so a walker that moves every
    // tick changes its frame on every other one.
    if (s->list_started && !half) s->list_started = 0;
    return 0;
}

i32 actor_script_step_turning(i32 i) {
    ActorState* s = actor_state(i);
    u32 list = g::actor_move_list.get(i);
    i32 step = g::actor_anim_step.get(i) + 1;
    g::actor_anim_step.set(i, step);
    if (actor_script_word(list, step) == script_pass_end) {
        step = 0;
        g::actor_anim_step.set(i, 0);
        u8& passes = byte_at(s, 36);
        // Byte 36 counts the passes left and byte 35 reloads it. A reload of 0 lasts 256 passes,
        // because the u8 goes from 0 to 255 first.
        passes--;
        if (!passes) {
            passes = byte_at(s, 35);
            i32 before = s->facing;
            // Any other value in byte 37 keeps the mover going the same way. The attack after it
            // uses the facing from before the turn.
            if (byte_at(s, 37) == facing_own) turn_mover(i, 38);
            if (actor_try_attack(i, before)) return 1;
        }
        // A list that holds nothing but its end: the mover stands still.
        if (actor_script_word(list, 0) == script_pass_end) return 0;
    }
    actor_apply_script_word(i, static_cast<i8>(byte_at(s, 38)), actor_script_word(list, step));
    return 0;
}

i32 actor_fall_or_walk(i32 i, i32 half) {
    ActorState* s = actor_state(i);
    ActorPosition* at = actor_position(i);
    TerrainProbe* probe = actor_probe(i);
    bool fell = false;
    terrain_probe_cell(at->map_x, at->map_y, probe);
    if (probe->free) {
        fell = true;
        bool landed = false;
        // At most three rows a tick, so a long fall takes several ticks, and no column is walked
        // in a tick that falls.
        for (i32 k = 0; k < 3 && at->map_y < rows() - 1 && !landed; k++) {
            move_box(i, 0, 1);
            terrain_probe_cell(at->map_x, at->map_y, probe);
            landed = probe->ground || probe->wall || probe->ladder || probe->rope;
        }
        if (landed) {
            // Word 34 is a pattern with one bit for each landing, and word 36 the mask of the next
            // bit. Pattern 5 from mask 1 turns left, right, left, right. Once the mask is shifted
            // out of its 16 bits, landings turn right.
            u16 mask = static_cast<u16>(word_at(s, 36));
            turn_walker(i, word_at(s, 34) & mask ? facing_left : facing_right);
            g::actor_anim_step.set(i, 0);
            set_word_at(s, 36, static_cast<u16>(mask * 2));
        }
        s->list_started = 0;
    } else {
        i32 dx = s->facing == facing_right ? 1 : -1;
        actor_step_x(i, dx, 0);
        if (at->map_y > rows() - 1) {
            // Past the bottom edge the actor goes back to the last row and to the column it came
            // from. The box corner lies 14 rows above the position.
            at->map_y = rows() - 1;
            g::actor_box_y.set(i, at->map_y - 14);
            move_box(i, -dx, 0);
        }
    }
    if (terrain_cell_at(at->map_x, at->map_y) == code_remover) {
        // Lives of 1 end the actor, and lives of 0 are not counted. Clearing the pending mark as
        // well keeps actor_spawn_triggers from bringing it back.
        if (s->lives && !--s->lives) {
            g::actor_active.set(i, 0);
            g::actor_spawn_pending.set(i, 0);
        } else {
            actor_reset_for_spawn(i);
        }
        return 1;
    }
    // A falling actor holds its frame. A walking one holds it on ticks with half at 0, unless its
    // timer is slower than every tick.
    if (!half) s->list_started = 0;
    if (s->timer_period > 1 && !fell) s->list_started = 1;
    return 0;
}

// Follows the track one column and answers 1 when there is none. It prefers ahead and up, then
// level, then ahead and down, then straight down. Each is_track_mark(p) reads the probe made by
// the test before it, so the branches cannot be reordered freely.
i32 actor_platform_step_x(i32 i, i32 dx) {
    ActorPosition* at = actor_position(i);
    TerrainProbe* p = actor_probe(i);
    auto probe = [&](i32 ddx, i32 ddy) {
        terrain_probe_cell(at->map_x + ddx, at->map_y + ddy, p);
        return p;
    };
    // Climbs and descents over a run of marks end at the map's edge.
    auto climb = [&](i32 ddx) {
        while (at->map_y - 1 >= 0 && is_track_mark(probe(ddx, -1))) move_box(i, 0, -1);
    };
    auto descend = [&](i32 ddx) {
        while (at->map_y + 1 < rows() && is_track_mark(probe(ddx, 1))) move_box(i, 0, 1);
    };
    if (probe(dx, -1)->exit_trigger) {
        move_box(i, dx, -1);
    } else if (is_track_mark(p)) {
        // With marks one and two rows up in the next column, climb rises two rows and the column
        // step lands on the upper mark.
        climb(dx);
        move_box(i, dx, 0);
    } else if (probe(dx, 0)->exit_trigger || is_track_mark(p)) {
        move_box(i, dx, 0);
    } else if (probe(dx, 1)->exit_trigger) {
        move_box(i, dx, 1);
    } else if (is_track_mark(p)) {
        descend(dx);
        move_box(i, dx, 0);
    } else if (probe(0, 1)->exit_trigger) {
        move_box(i, 0, 1);
    } else if (is_track_mark(p)) {
        descend(0);
    } else {
        return 1;
    }
    return 0;
}

void actor_platform_tick(i32 i) {
    ActorState* s = actor_state(i);
    ActorPosition* at = actor_position(i);
    const u8* r = actor_record(i);
    // The surface laid on the last tick goes first, so the probes below meet the terrain itself.
    actor_mark_put_back(i, 0);

    i16 box[4];
    const g::Global<i16>& carry = s->facing == facing_left ? g::platform_carry_box_left : g::platform_carry_box_right;
    for (i32 k = 0; k < 4; k++) box[k] = carry.get(k);
    // Tested before the platform moves, while the hero still stands where the last tick left him.
    bool carried = actor_box_touches_hero_cell(box, true, i);
    if (carried) g::hero_on_platform.set(1);

    bool turned = false;
    if (at->map_x == word_at(s, 34)) {
        bool to_left = s->facing == facing_right;
        turn_mover(i, 37);
        // Word 34 is the column to reach. On arrival the next one comes from the record, at byte
        // 16 for the way left and 18 for the way right.
        set_word_at(s, 34, static_cast<i16>(load_be16(r + (to_left ? 16 : 18))));
        turned = true;
    }
    i32 x0 = at->map_x, y0 = at->map_y;
    // With no track ahead, the present column becomes the target, so the next tick turns the
    // platform round.
    if (at->map_x != word_at(s, 34) && actor_platform_step_x(i, s->facing == facing_left ? -1 : 1))
        set_word_at(s, 34, at->map_x);

    if (carried) {
        ActorPosition* hero = actor_position(0);
        ActorState* h = actor_state(0);
        if (actor_probe(i)->exit_trigger)
            terrain_hero_probe()->exit_trigger = static_cast<u8>(terrain_cell_at(at->map_x, at->map_y - 1));
        // The hero gets the platform's own row change in his map, screen and box places alike;
        // missing one would pull them apart.
        i32 dy = at->map_y - y0;
        hero->map_y += dy;
        hero->screen_y += dy;
        g::actor_box_y.set(0, g::actor_box_y.get(0) + dy);
        h->stepped = 1;
        // On a turn the column change is not enough: he is set 2 columns to one side of the
        // platform and faces the same way.
        if (turned) {
            bool left = s->facing == facing_left;
            hero->map_x = at->map_x + (left ? 2 : -2);
            hero->screen_x = hero->map_x - g::view_x.get();
            g::actor_box_x.set(0, hero->screen_x - (left ? 9 : 8));
            h->facing = s->facing;
        } else {
            i32 dx = at->map_x - x0;
            hero->map_x += dx;
            hero->screen_x += dx;
            g::actor_box_x.set(0, g::actor_box_x.get(0) + dx);
        }
    }

    // Laid anew at the new place, after the move. Buffer 0 is the one put back at the start of the
    // next tick.
    actor_mark_row(i, 0, at->map_x - (s->facing == facing_right ? 8 : 3), at->map_y - 1, 12, terrain_platform_surface);

    // A reference into the state, so assigning current changes byte 38, the number of the script
    // in use.
    u8& current = byte_at(s, 38);
    u8 alternate = r[23], on_93 = r[28];
    if (terrain_cell_at(at->map_x, at->map_y) == terrain_mark_93 && on_93 && current != on_93 &&
        actor_script_address(on_93)) {
        current = on_93;
        g::actor_move_list.set(i, actor_script_address(on_93));
        g::actor_anim_step.set(i, 0);
        byte_at(s, 40) = r[30];
    } else if (r[27]) {
        u8& countdown = byte_at(s, 39);
        // A draw comes once in r[27] ticks. A chance of 10 switches without spending a random
        // number, because the test stops before actor_chance.
        if (!--countdown) {
            countdown = r[27];
            u8 chance = r[26];
            if (alternate && chance && current != alternate && current != on_93 && actor_script_address(alternate) &&
                (chance == 10 || actor_chance(chance, true))) {
                current = alternate;
                g::actor_move_list.set(i, actor_script_address(alternate));
                g::actor_anim_step.set(i, 0);
                byte_at(s, 40) = r[25];
                s->timer = s->timer_period = r[24];
            }
        }
    }

    // The script r[22] moves on only in the tick of a turn, while the alternate and the mark 93
    // scripts run on every one.
    if (!turned && current != alternate && current != on_93) return;
    u32 list = g::actor_move_list.get(i);
    i32 step = g::actor_anim_step.get(i) + 1;
    if (actor_script_word(list, step) == script_pass_end) {
        // Byte 40 holds the passes left. When they are used up, the platform goes back to script
        // r[22].
        if (!--byte_at(s, 40)) {
            current = r[22];
            list = actor_script_address(r[22]);
            g::actor_move_list.set(i, list);
            byte_at(s, 40) = 0;
        }
        step = 0;
    }
    g::actor_anim_step.set(i, step);
    u16 w = actor_script_word(list, step);
    if (w == script_pass_end) return;
    actor_apply_script_word(i, byte_at(s, 37), w);
    i32 frame = g::actor_frame.get(i);
    // In these two frames the platform offers no surface: the row laid above is taken back at
    // once.
    if (frame == 8 || frame == 11) actor_mark_put_back(i, 0);
}

// The box is four big-endian words: left, top, right, bottom, edges included. Type 0 gives map
// cells; the others count from a point 9 columns and 7 rows inside the actor's box.
bool actor_box_touches_hero(const u8* box, i32 type, i32 i, i32 facing) {
    i32 x1 = static_cast<i16>(load_be16(box)), y1 = static_cast<i16>(load_be16(box + 2));
    i32 x2 = static_cast<i16>(load_be16(box + 4)), y2 = static_cast<i16>(load_be16(box + 6));
    if (type) {
        if ((type == 2 && facing == facing_left) || (type == 3 && facing == facing_right)) {
            // Mirrored, columns 2 to 20 become -20 to -2; swapping the ends keeps x1 the smaller
            // one.
            i32 t = x1;
            x1 = -x2;
            x2 = -t;
        }
        i32 ox = g::actor_box_x.get(i) + 9, oy = g::actor_box_y.get(i) + 7;
        x1 += ox;
        x2 += ox;
        y1 += oy;
        y2 += oy;
    }
    i32 hx = g::actor_box_x.get(0) + g::view_x.get() + 9, hy = g::actor_box_y.get(0) + g::view_y.get() + 14;
    return hx >= x1 && hx <= x2 && hy >= y1 && hy <= y2;
}

// A flickering hero touches nothing here, which actor_spawn_triggers also takes as his having left
// the box.
bool actor_box_touches_hero_guarded(const u8* box, i32 type, i32 i, i32 facing) {
    return !g::hero_hit_flicker.get() && actor_box_touches_hero(box, type, i, facing);
}

// Uses the hero's map position, not his box, and ignores the flicker, so a platform goes on
// carrying a flickering hero.
bool actor_box_touches_hero_cell(const i16* box, bool relative, i32 i) {
    i32 ox = relative ? g::actor_box_x.get(i) + 9 : 0, oy = relative ? g::actor_box_y.get(i) + 7 : 0;
    const ActorPosition* hero = actor_position(0);
    i32 hx = hero->map_x + (actor_state(0)->facing == facing_left ? 0 : 1), hy = hero->map_y;
    return hx >= box[0] + ox && hx <= box[2] + ox && hy >= box[1] + oy && hy <= box[3] + oy;
}

// With origin 40 and value 12, type 2 gives 61 facing right and 37 facing left; type 3 is the
// other way round, and type 1 gives 61 for both.
i32 actor_offset_by_type(i32 type, i32 value, i32 origin, i32 facing) {
    switch (type) {
    case 0: return value;
    case 1: return origin + value + 9;
    case 2: return facing == facing_right ? origin + 9 + value : origin + 9 - value;
    case 3: return facing == facing_left ? origin + 9 + value : origin + 9 - value;
    default: return 0;
    }
}

bool actor_on_screen(i32 i) {
    if (!actor_index(i) || hidden_in_the_dark(i)) return false;
    const ActorPosition* at = from_game_addr<const ActorPosition>(g::position_table.get(i));
    i32 vx = g::view_x.get(), vy = g::view_y.get();
    // With the view at 0, 0 this admits columns 1 to 93 and rows 14 to 59.
    return at->map_x - 9 >= vx - 8 && at->map_x + 10 < vx + 104 && at->map_y - 14 >= vy && at->map_y < vy + 60;
}

bool actor_was_on_screen(i32 i) {
    if (!actor_index(i)) return false;
    i32 x = g::actor_drawn_x.get(i), y = g::actor_drawn_y.get(i);
    // The drawn cell is already in screen cells, so the view is not subtracted: columns -8 to 85
    // and rows 0 to 45 pass.
    return x >= -8 && x + 18 <= 103 && y >= 0 && y + 14 <= 59;
}

void actor_spawn_triggers() {
    for (i32 i = 1; i < actor_count; i++) {
        if (!g::actor_built.get(i)) continue;
        ActorState* s = actor_state(i);
        const u8* r = actor_record(i);
        bool second = s->second_spawn_mode;
        const u8* box = r + (second ? record_trigger_b : record_trigger_a);
        i32 type = r[second ? record_trigger_type_b : record_trigger_type_a];
        bool pending = g::actor_spawn_pending.get(i);
        if ((pending || g::actor_active.get(i)) && s->hero_in_trigger) {
            // Facing 0: the mirrored types stand as they are.
            if (actor_box_touches_hero_guarded(box, type, i, 0)) continue;
            s->hero_in_trigger = 0;
        }
        if (!pending) continue;
        u8 mode = r[second ? record_mode_b : record_mode_a];
        if (mode == 0) {
            i16 before = s->spawn_countdown;
            s->spawn_countdown = static_cast<i16>(before - 1);
            // A countdown of 3 rolls on the third tick. A failed roll reloads it from the record,
            // so the wait starts again.
            if (before == 1) actor_spawn_roll(i, r);
        } else if (mode == 1) {
            if (actor_box_touches_hero_guarded(box, type, i, 0)) {
                actor_spawn_roll(i, r);
                // Set whether or not the roll succeeded, so standing in the box does not roll on
                // every tick.
                s->hero_in_trigger = 1;
            }
        } else if (!s->spawn_armed) {
            // Touching the box only arms the spawn; the countdown starts on the next tick and runs
            // on even if the hero leaves.
            if (actor_box_touches_hero_guarded(box, type, i, 0)) s->spawn_armed = 1;
        } else {
            if (s->spawn_countdown) s->spawn_countdown = static_cast<i16>(s->spawn_countdown - 1);
            if (!s->spawn_countdown) {
                actor_spawn_roll(i, r);
                s->spawn_armed = 0;
                s->hero_in_trigger = 1;
            }
        }
    }
}

void actor_spawn_roll(i32 i, const u8* record) {
    ActorState* s = actor_state(i);
    bool second = s->second_spawn_mode;
    u8 chance = record[second ? record_chance_b : record_chance_a];
    // Success moves the actor from pending to active. A failure leaves it pending with a fresh
    // delay.
    if (actor_chance(chance, true)) {
        g::actor_spawn_pending.set(i, 0);
        g::actor_active.set(i, 1);
    } else {
        s->spawn_countdown = static_cast<i16>(load_be16(record + (second ? record_delay_b : record_delay_a)));
    }
}

void actor_reset_for_spawn(i32 i) {
    if (!actor_index(i)) return;
    ActorState* s = actor_state(i);
    const u8* r = actor_record(i);
    // From the first reset on, the actor spawns by the record's second set of trigger, mode,
    // chance and delay.
    s->second_spawn_mode = 1;
    s->spawn_countdown = 0;
    s->spawn_armed = 0;
    i16 delay = static_cast<i16>(load_be16(r + record_delay_b));
    u8 mode = r[record_mode_b];
    // Mode 0 with no delay has nothing to wait for, so the actor is active again at once.
    bool pending = (mode == 0 && delay) || mode == 1 || mode == 2;
    if (mode == 0 || mode == 2) s->spawn_countdown = delay;
    // Not cleared for modes 1 and 2: a hero still in the box must leave it before he can trigger
    // the actor again.
    if (mode == 0 && delay) s->hero_in_trigger = 0;
    g::actor_spawn_pending.set(i, pending);
    g::actor_active.set(i, !pending);
    actor_start_from_record(i, r);
}

// c is in tenths, with 0 as never and 10 as certain. With draws_when_certain a number is spent
// even when the answer is fixed, which moves the shared random sequence on.
bool actor_chance(i32 c, bool draws_when_certain) {
    if (c <= 0) return false;
    if (c >= 10) {
        if (draws_when_certain) main_random_next();
        return true;
    }
    // Ten remainders out of 100 / c succeed: for c = 5 that is 10 of 20, for c = 3 it is 10 of 33,
    // and for c = 9 it is 10 of 11, a little over nine tenths.
    return main_random_next() % (100 / c) <= 9;
}
