// Temporary: the actor set-up and movement functions the behaviours call, until the actors'
// branch is merged.
#include "game/actor_movement.h"
#include "game/actor_setup.h"
#include "game/main.h"
#include "game/main_memory.h"
#include "game/player.h"

const u8* actor_record(i32 i) { return actor_record_mut(i); }
// Actors count from 1, so actor 1 owns the first record. The index is used as given, and i must be
// at least 1 to stay inside the table.
u8* actor_record_mut(i32 i) { return res_ptr(res_object_records) + static_cast<u32>(i - 1) * object_record_bytes; }
ActorState* actor_state(i32 i) { return from_game_addr<ActorState>(g::state_table.get(i)); }
ActorPosition* actor_position(i32 i) { return from_game_addr<ActorPosition>(g::position_table.get(i)); }
void actor_spawn_triggers() {}
u32 actor_script_address(i32 s) { return s >= 1 && s <= 50 ? static_cast<u32>(res(s)) : 0; }
i32 actor_script_start(i32 i, i32 s, i32 passes, i32 dir, i32 speed) {
    if (!passes || !actor_script_address(s)) return 1;
    ActorState* st = actor_state(i);
    g::actor_script.set(i, actor_script_address(s));
    // One before the first word: actor_script_step adds 1 in a u8, so 255 wraps to 0 and the first
    // step reads word 0.
    g::actor_script_pos.set(i, 255);
    g::actor_script_loops.set(i, passes);
    // 10 has to be resolved before the two tests below, so that the actor's own facing then picks
    // base 0 or 3.
    if (dir == 10) dir = st->facing;
    if (dir == 2) g::actor_script_base.set(i, 0);
    if (dir == 6) g::actor_script_base.set(i, 3);
    st->script_busy = 1;
    st->script_speed = st->timer = static_cast<u8>(std::clamp(speed, 1, 8));
    return 0;
}
void actor_script_done(i32 i) {
    ActorState* st = actor_state(i);
    st->script_busy = 0;
    st->timer = 1;
    st->list_started = 0;
}
void actor_script_step(i32 i) {
    const u16* words = from_game_addr<u16>(g::actor_script.get(i));
    u8 pos = static_cast<u8>(g::actor_script_pos.get(i) + 1);
    // The word 0xFFFF closes a pass. With 2 passes the first one met leaves 1 and restarts at word
    // 0, the second leaves 0 and ends the script with the last frame still set. A script that
    // opens with 0xFFFF uses up its passes inside this loop.
    while (words[pos] == 0xFFFF) {
        g::actor_script_loops.set(i, g::actor_script_loops.get(i) - 1);
        if (g::actor_script_loops.get(i) <= 0) {
            g::actor_script_pos.set(i, pos);
            actor_script_done(i);
            return;
        }
        pos = 0;
    }
    g::actor_script_pos.set(i, pos);
    g::actor_frame.set(i, g::actor_script_base.get(i) + (words[pos] & 31));
}
void actor_frame_list_step(i32) {}
void actor_face_towards(i32 i, i32 x) {
    ActorState* st = actor_state(i);
    ActorPosition* at = actor_position(i);
    // A target in the actor's own column counts as right. The box moves with the turn: at map x 20
    // it starts at 12 facing right and at 11 facing left. Clearing list_started marks the frame
    // list as not yet begun for the new side.
    if (x >= at->map_x && st->facing == 6) {
        st->facing = 2;
        g::actor_box_x.set(i, at->map_x - 8);
        st->list_started = 0;
    } else if (x < at->map_x && st->facing == 2) {
        st->facing = 6;
        g::actor_box_x.set(i, at->map_x - 9);
        st->list_started = 0;
    }
}
i32 actor_walker_tick(i32, i32) { return 0; }
i32 actor_script_step_turning(i32) { return 0; }
i32 actor_fall_or_walk(i32, i32) { return 0; }
void actor_platform_tick(i32) {}
bool actor_box_touches_hero(const u8* box, i32 type, i32 i, i32 facing) {
    i32 x1 = static_cast<i16>(load_be16(box)), y1 = static_cast<i16>(load_be16(box + 2));
    i32 x2 = static_cast<i16>(load_be16(box + 4)), y2 = static_cast<i16>(load_be16(box + 6));
    if (type) {
        // Mirroring negates and swaps the ends, so x1 stays the smaller: 2..5 becomes -5..-2.
        if ((type == 2 && facing == 6) || (type == 3 && facing == 2)) {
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
    // The hero's box is kept relative to the view, so the view is added to compare in map cells.
    i32 hx = g::actor_box_x.get(0) + g::view_x.get() + 9, hy = g::actor_box_y.get(0) + g::view_y.get() + 14;
    return hx >= x1 && hx <= x2 && hy >= y1 && hy <= y2;
}
bool actor_box_touches_hero_guarded(const u8* box, i32 type, i32 i, i32 facing) {
    return !g::hero_hit_flicker.get() && actor_box_touches_hero(box, type, i, facing);
}
i32 actor_offset_by_type(i32 type, i32 value, i32 origin, i32 facing) {
    switch (type) {
    case 0: return value;
    case 1: return origin + value + 9;
    // With origin 20 and value 3 this gives 32 facing right and 26 facing left; type 3 gives the
    // reverse.
    case 2: return facing == 2 ? origin + 9 + value : origin + 9 - value;
    case 3: return facing == 6 ? origin + 9 + value : origin + 9 - value;
    default: return 0;
    }
}
void actor_reset_for_spawn(i32 i) {
    ActorState* st = actor_state(i);
    st->second_spawn_mode = 1;
    g::actor_active.set(i, 1);
}
bool actor_chance(i32 c, bool) {
    if (c <= 0) return false;
    if (c >= 10) return true;
    // For c = 3 the divisor is 33 and ten remainders pass, about 30 percent; for c = 9 it is 11,
    // about 91 percent.
    return main_random_next() % (100 / c) <= 9;
}
void actor_mark_put_back(i32, i32) {}
