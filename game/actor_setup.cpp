/*
 * Turns a room's big-endian object records into live actors and keeps the terrain cells they cover
 * restorable. actor_build_from_room checks each record and its sprite bank, fills the frame
 * tables, then lets actor_start_from_record set position, facing and first frame by kind. Actors
 * share the g:: arrays, indexed by actor number with the hero at 0, while kind-specific values sit
 * in the state's kind_bytes. Walls, gates and platforms overwrite terrain through marks that save
 * the old codes, and marks may overlap and be taken back in any order. Frame lists for thrown
 * shots are attached after the build, since they read its results.
 */
#include "game/actor_setup.h"

#include "game/effect.h"
#include "game/main_memory.h"
#include "game/story_flags.h"
#include "game/terrain.h"
#include "runtime/system/log.h"

#include <algorithm>

namespace {

constexpr u32 sprite_data_bytes = 81920, bank_header_bytes = 156, bank_offsets = 12, bank_lines = 108;
constexpr u32 script_block_bytes = 2048;
constexpr i32 bank_slots = 4;
constexpr u8 platform_code = 3, wall_code_left = 37, wall_code_right = 86;
constexpr i32 wall_height = 14, gate_width = 18, platform_width = 12;
constexpr i32 shot_first_slot = 42, shot_slots_per_bank = 6, shot_list_bytes = 8;
constexpr u8 shot_list_end = 255;
constexpr u32 frame_descriptor_bytes = 58;

bool room_actor(i32 i) { return i >= 1 && i < actor_count; }
i32 clamp_speed(i32 v) { return std::clamp(v, 1, 8); }
u8* kind_bytes(i32 i) { return actor_state(i)->kind_bytes; }
// Bytes 34.. of the state, by their offset in the record.
u8* state_byte(i32 i, u32 at) { return kind_bytes(i) + (at - 34); }
// State words are stored with store_u16, unlike the big-endian record words, so a record word must
// go through load_be16 before it comes here. Only the low 16 bits are kept.
void set_state_word(i32 i, u32 at, i32 v) { store_u16(state_byte(i, at), static_cast<u16>(v)); }

void switch_off(i32 i) {
    g::actor_active.set(i, 0);
    g::actor_drawn.set(i, 0);
    g::actor_spawn_pending.set(i, 0);
}

// A direction byte of the record other than 2, 6 or 10 is rewritten to 2.
u8 direction_byte(i32 i, u32 at) {
    // The correction is written into the record itself, so whoever reads the record later also
    // finds a valid direction.
    u8* r = actor_record_mut(i);
    if (r[at] != facing_right && r[at] != facing_left && r[at] != facing_own) r[at] = facing_right;
    return r[at];
}
// A speed byte of the record rewritten into 1..8.
u8 speed_byte(i32 i, u32 at) {
    u8* r = actor_record_mut(i);
    r[at] = static_cast<u8>(clamp_speed(r[at]));
    return r[at];
}

u8* save_area(i32 i, i32 b) {
    return res_ptr(b == 0 ? res_terrain_kept_a : res_terrain_kept_b) + static_cast<u32>(i) * terrain_save_area_size;
}

constexpr i32 mark_count = 2 * actor_count;

// One stretch of overwritten terrain. Mark k belongs to actor k / 2 and save buffer k % 2. A
// length of 0 means no mark; bit c of cells says that cell c was really written, and a higher
// order means laid later.
struct Mark {
    i32 x, y, length;
    bool column;
    u32 cells, order;
};
Mark mark(i32 k) {
    return {g::actor_mark_x.get(k),     g::actor_mark_y.get(k),     g::actor_mark_length.get(k),
            g::actor_mark_column.get(k) != 0, g::actor_mark_cells.get(k), g::actor_mark_order.get(k)};
}
i32 cell_x(const Mark& m, i32 c) { return m.column ? m.x : m.x + c; }
i32 cell_y(const Mark& m, i32 c) { return m.column ? m.y + c : m.y; }

// Saves the n cells of a row or column into actor i's save buffer b and writes code into each
// (only into exit cells for a gate); cells outside the map save 0 and are not written.
void lay_mark(i32 i, i32 b, i32 x, i32 y, i32 n, bool column, u8 code, bool exits_only) {
    // The buffer holds one mark at a time. An earlier mark must go back first, or its saved codes
    // would be overwritten and its cells could not be restored.
    actor_mark_put_back(i, b);
    n = std::clamp<i32>(n, 0, terrain_save_area_size);
    Mark m = {x, y, n, column, 0, 0};
    u8* save = save_area(i, b);
    for (i32 c = 0; c < n; c++) {
        i32 cx = cell_x(m, c), cy = cell_y(m, c);
        // The old code is saved before the write below. Cells that are skipped get no bit in
        // m.cells, so the put-back leaves them alone.
        save[c] = terrain_cell_inside(cx, cy) ? static_cast<u8>(terrain_cell_at(cx, cy)) : 0;
        if (!terrain_cell_inside(cx, cy) || (exits_only && !terrain_is_exit_code(save[c]))) continue;
        terrain_put_row(cx, cy, 1, &code);
        m.cells |= 1u << c;
    }
    i32 k = 2 * i + b;
    g::actor_mark_x.set(k, x);
    g::actor_mark_y.set(k, y);
    g::actor_mark_length.set(k, static_cast<u8>(n));
    g::actor_mark_column.set(k, column);
    g::actor_mark_cells.set(k, m.cells);
    // The running number tells actor_mark_put_back which of two overlapping marks lies on top.
    g::actor_mark_order.set(k, g::actor_mark_next.get());
    g::actor_mark_next.set(g::actor_mark_next.get() + 1);
}

void set_up_walker(i32 i, const u8* r) {
    ActorState* s = actor_state(i);
    s->facing = static_cast<i16>(load_be16(r + 14));
    set_state_word(i, 34, static_cast<i16>(load_be16(r + 16)));
    set_state_word(i, 36, static_cast<i16>(load_be16(r + 18)));
    // The product is cut to 16 bits on storing: a record value of 600 gives 6000, but 7000 gives
    // 70000 and is kept as 4464.
    set_state_word(i, 40, load_be16(r + 20) * 10);
    // The first target is the limit on the side the actor faces: word 34 for left, word 36
    // otherwise. Both limits and the facing must therefore be stored before this line.
    set_state_word(i, 38, load_i16(state_byte(i, s->facing == facing_left ? 34 : 36)));
    actor_place_walker(i);
}

bool set_up_scripted(i32 i, const u8* r) {
    // Tested before anything is written. False makes actor_start_from_record switch the actor off,
    // so one without a script or passes never runs.
    if (!r[14] || !r[15] || !actor_script_address(r[14])) return false;
    ActorState* s = actor_state(i);
    u8 marker = direction_byte(i, 16);
    *state_byte(i, 34) = r[14];
    *state_byte(i, 35) = *state_byte(i, 36) = r[15];
    *state_byte(i, 37) = marker;
    *state_byte(i, 39) = r[17];
    *state_byte(i, 43) = static_cast<u8>(clamp_speed(r[18]));
    *state_byte(i, 40) = r[19];
    *state_byte(i, 41) = r[20];
    *state_byte(i, 42) = direction_byte(i, 21);
    g::actor_anim_step.set(i, 0);
    g::actor_move_list.set(i, actor_script_address(r[14]));
    // Only an explicit left counts: a marker of 10 starts the actor facing right, with frame base
    // 0.
    bool left = marker == facing_left;
    g::actor_box_x.set(i, actor_position(i)->map_x - (left ? 9 : 8));
    *state_byte(i, 38) = left ? 3 : 0;
    s->facing = left ? facing_left : facing_right;
    g::actor_box_y.set(i, actor_position(i)->map_y - 14);
    // actor_current_frame reads the move list, the step and the frame base in byte 38, so all
    // three must be set by now.
    actor_show_frame(i, actor_current_frame(i));
    return true;
}

void set_up_attacker(i32 i, const u8* r) {
    set_up_walker(i, r);
    *state_byte(i, 44) = r[24];
    *state_byte(i, 42) = r[22];
    *state_byte(i, 43) = r[23];
    *state_byte(i, 45) = direction_byte(i, 25);
    *state_byte(i, 46) = static_cast<u8>(clamp_speed(r[26]));
    // The demo's room 18: its first actor stands and always attacks.
    if (g::attract_mode.get() && res(res_current_room) == 18 && i == 1) {
        i32 x = actor_position(i)->map_x;
        // Both limits and the target become the actor's own column, which leaves no distance to
        // walk.
        for (u32 at : {34u, 36u, 38u}) set_state_word(i, at, x);
        *state_byte(i, 44) = 10;
    }
}

void set_up_faller(i32 i, const u8* r) {
    ActorState* s = actor_state(i);
    u16 bits = load_be16(r + 14);
    set_state_word(i, 34, bits);
    set_state_word(i, 36, 1);
    // Only the lowest bit decides the facing: 5 starts left, 4 starts right. The whole word is
    // kept in state word 34.
    s->facing = bits & 1 ? facing_left : facing_right;
    actor_place_walker(i);
    set_state_word(i, 36, 2);
}

bool set_up_platform(i32 i, const u8* r) {
    if (!r[22] || !actor_script_address(r[22])) return false;
    ActorState* s = actor_state(i);
    s->facing = static_cast<i16>(load_be16(r + 14));
    *state_byte(i, 40) = 255;
    *state_byte(i, 38) = r[22];
    *state_byte(i, 39) = r[27];
    // The results are dropped on purpose of the call: what matters is that the record's two speed
    // bytes are now within 1..8.
    speed_byte(i, 24);
    speed_byte(i, 29);
    i32 x = actor_position(i)->map_x;
    // The platform's row lies differently for each facing. At map x 20 the 12 cells are 12..23
    // facing right and 17..28 otherwise. Byte 37, the frame base, is set before the placing
    // because that also shows the first frame.
    if (s->facing == facing_right) {
        set_state_word(i, 34, static_cast<i16>(load_be16(r + 18)));
        g::actor_box_x.set(i, x - 8);
        *state_byte(i, 37) = 0;
        actor_place_platform(i, r[22], 8, 1, platform_width);
    } else {
        set_state_word(i, 34, static_cast<i16>(load_be16(r + 16)));
        g::actor_box_x.set(i, x - 9);
        *state_byte(i, 37) = 3;
        actor_place_platform(i, r[22], 3, 1, platform_width);
    }
    return true;
}

// Wall pairs (two 14-cell columns) and gates (the exits of an 18-cell row shut).
bool set_up_barrier(i32 i, const u8* r, bool gate) {
    if (!r[14] || !actor_script_address(r[14])) return false;
    *state_byte(i, 34) = r[14];
    actor_record_mut(i)[15] = 2;
    *state_byte(i, 38) = 2;
    const ActorPosition* at = actor_position(i);
    i32 x = at->map_x, y = at->map_y;
    if (gate) {
        // For an actor at (20, 30) this covers cells 11..28 of row 29. Code 0 goes only into exit
        // cells, so the rest of the row keeps its terrain.
        lay_mark(i, 0, x - 9, y - 1, gate_width, false, 0, true);
    } else {
        // For an actor at (20, 30) the columns stand at x 18 and 22, from row 17 down to 30. Each
        // needs its own save buffer, since a second mark in the same buffer would take the first
        // one back.
        actor_mark_column(i, 0, x - 2, y - 13, wall_height, wall_code_left);
        actor_mark_column(i, 1, x + 2, y - 13, wall_height, wall_code_right);
    }
    g::actor_anim_step.set(i, 0);
    g::actor_move_list.set(i, actor_script_address(r[14]));
    g::actor_box_x.set(i, x - 8);
    *state_byte(i, 39) = 0;
    actor_state(i)->facing = facing_right;
    g::actor_box_y.set(i, y - 14);
    actor_show_frame(i, actor_current_frame(i));
    return true;
}

// The room's bank of that id (only the entries the room's load filled), or -1.
i32 bank_slot_of(i32 id) {
    for (i32 k = 0; k < bank_slots; k++) {
        SpriteBankEntry e = g::room_sprite_banks.get(k);
        // An entry with no data is skipped even when its id matches, and of two equal ids the
        // first wins.
        if (e.data && e.id == id) return k;
    }
    return -1;
}

bool in_sprite_data(u32 address, u32 size) {
    u32 region = static_cast<u32>(res(res_sprite_data));
    // Comparing the distance from the region's start avoids the overflow that address + size could
    // give. It needs size to be no larger than the region: for a 156-byte header the last valid
    // distance is 81764.
    return address >= region && address - region <= sprite_data_bytes - size;
}

// The frames of actor i from bank data: pictures (0 when one lies outside the sprite data)
// and line ranges.
void take_bank_frames(i32 i, u32 data) {
    const u8* bank = from_game_addr<u8>(data);
    u8* pictures = from_game_addr<u8>(g::frame_picture_table.get());
    u8* first_lines = res_ptr(res_actor_lines_b);
    u8* line_counts = res_ptr(res_actor_lines_a);
    for (i32 k = 0; k < frames_per_actor; k++) {
        // Picture offsets count from the end of the bank header, so offset 0 means data + 156. The
        // sum is made in 64 bits because a large offset would wrap in 32 and could land back
        // inside the region.
        u64 picture = u64{data} + bank_header_bytes + load_be32(bank + bank_offsets + 4 * k);
        bool inside = picture < u64{data} + sprite_data_bytes && in_sprite_data(static_cast<u32>(picture), 1);
        i32 slot = i * frames_per_actor + k;
        store_u32(pictures + 4 * slot, inside ? static_cast<u32>(picture) : 0);
        // First line and line count alternate in the bank, two bytes a frame: frame 3 has them at
        // bytes 114 and 115.
        first_lines[slot] = bank[bank_lines + 2 * k];
        line_counts[slot] = bank[bank_lines + 2 * k + 1];
    }
}

// Builds actor i; false when it stays absent.
bool build_actor(i32 i) {
    const u8* r = actor_record(i);
    if (!load_be16(r + record_present)) return false;
    u8 kill_kind = r[record_kill_kind];
    if ((kill_kind == 1 || kill_kind == 2) && story_flag_test(r[record_kill_flag])) return false;
    i32 id = static_cast<i16>(load_be16(r + record_bank_id));
    i32 slot = bank_slot_of(id);
    u32 data = slot >= 0 ? g::room_sprite_banks.get(slot).data : 0;
    // The whole header must lie in the sprite data before take_bank_frames reads offsets and line
    // ranges from it.
    if (slot < 0 || !in_sprite_data(data, bank_header_bytes)) {
        log_printf("room %d: actor %d's sprite bank %d is not the room's\n", res(res_current_room), i, id);
        return false;
    }

    ActorState* s = actor_state(i);
    s->kind = r[record_type];
    s->bank_id = static_cast<i16>(id);
    s->layer = r[record_layer];
    s->timer_period = static_cast<u8>(clamp_speed(r[record_timer_period]));
    s->script_speed = 1;
    s->spawn_countdown = 0;
    s->spawn_armed = s->hero_in_trigger = s->second_spawn_mode = 0;
    s->lives = r[record_lives];

    i16 delay = static_cast<i16>(load_be16(r + record_delay_a));
    u8 mode = r[record_mode_a];
    // Mode 0 with a delay, or mode 2, waits with a countdown. Mode 1 waits without one. Mode 0
    // without a delay, and other modes, make the actor active at once.
    if ((mode == 0 && delay) || mode == 2) {
        s->spawn_countdown = delay;
        g::actor_spawn_pending.set(i, 1);
    } else if (mode == 1) {
        g::actor_spawn_pending.set(i, 1);
    } else {
        g::actor_active.set(i, 1);
        g::actor_drawn.set(i, 0);
    }

    // Stored from 1 up, so that 0 can stand for no bank; actor_attach_frame_lists checks for that.
    g::actor_frame_bank.set(i, static_cast<u8>(slot + 1));
    // The pictures must be in the table before the start below, which looks up the first frame's
    // picture there. The built flag is also set first, because a failed start clears it and that
    // flag is the result returned here.
    take_bank_frames(i, data);
    g::actor_built.set(i, 1);
    actor_start_from_record(i, r);
    g::actor_drawn_frame.set(i, g::actor_frame.get(i));
    // Actor boxes are in map cells and drawn positions are relative to the view: a box at 30 with
    // the view at 22 is drawn at 8.
    g::actor_drawn_x.set(i, g::actor_box_x.get(i) - g::view_x.get());
    g::actor_drawn_y.set(i, g::actor_box_y.get(i) - g::view_y.get());
    return g::actor_built.get(i);
}

} // namespace

const u8* actor_record(i32 i) { return actor_record_mut(i); }
u8* actor_record_mut(i32 i) {
    // The index is clamped, so 0 gives the first actor's record and a number past the end the last
    // one's.
    return res_ptr(res_object_records) + static_cast<u32>(std::clamp(i, 1, actor_count - 1) - 1) * object_record_bytes;
}
i32 actor_record_word(i32 i, u32 at) { return static_cast<i16>(load_be16(actor_record(i) + at)); }
ActorState* actor_state(i32 i) { return from_game_addr<ActorState>(g::state_table.get(i)); }
ActorPosition* actor_position(i32 i) { return from_game_addr<ActorPosition>(g::position_table.get(i)); }
TerrainProbe* actor_probe(i32 i) { return from_game_addr<TerrainProbe>(g::probe_table.get(i)); }

// Accepts 0, the hero, unlike the functions guarded by room_actor. A killed actor is flagged as
// dying, whereas actor_mark_removed flags only a pending drop.
void actor_mark_killed(i32 i) {
    if (i < 0 || i >= actor_count) return;
    g::actor_active.set(i, 0);
    g::actor_dying.set(i, 1);
    if (i == 0) g::hero_dead.set(1);
}

void actor_mark_removed(i32 i) {
    if (i < 0 || i >= actor_count) return;
    g::actor_active.set(i, 0);
    g::actor_drop_pending.set(i, 1);
}

void actor_clear_arrays() {
    for (i32 i = 0; i < actor_count; i++) {
        for (const g::Global<u8>* a :
             {&g::actor_active, &g::actor_drawn, &g::actor_spawn_pending, &g::actor_drop_pending})
            a->set(i, 0);
        for (const g::Global<i32>* a : {&g::actor_box_x, &g::actor_box_y, &g::actor_drawn_x, &g::actor_drawn_y})
            a->set(i, 0);
    }
}

void actor_build_from_room() {
    for (i32 i = 1; i < actor_count; i++) {
        g::actor_built.set(i, 0);
        if (!build_actor(i)) {
            // A rejected actor may still carry active, drawn or pending flags from before, so they
            // are cleared here.
            switch_off(i);
            g::actor_built.set(i, 0);
        }
    }
    i32 room = res(res_current_room);
    if (g::attract_mode.get() && room == 17) {
        // Must follow the build loop, which would switch these two actors on again.
        for (i32 i : {5, 10}) switch_off(i);
        actor_record_mut(9)[record_behaviour_kind] = 1;
    }
    if (room == 45 && story_flag_test(16) && story_flag_test(17) && story_flag_test(15))
        for (i32 i : {4, 5}) actor_wake(i);
}

void actor_clear_for_room() {
    for (i32 i = 0; i < actor_count; i++) {
        g::actor_behaviour_state.set(i, 0);
        g::actor_dying.set(i, 0);
        // The hero's damage is left alone, so it carries over when the room's actors are cleared.
        if (i) g::actor_damage.set(i, 0);
        g::actor_attack_damage.set(i, 0);
        g::actor_knockback.set(i, 0);
    }
    g::actor_freeze_timer.set(0);
    actor_attach_frame_lists();
}

// Gives each bank of a scripted actor its shot frames, taken from the end of the actor's own
// frames. It runs after the build, as it needs the built flags, banks and picture table. Actors
// that share a bank write the same slots and effect kind, so the highest-numbered one has the last
// word.
void actor_attach_frame_lists() {
    for (i32 i = 1; i < actor_count; i++) {
        if (!g::actor_built.get(i) || actor_state(i)->kind != kind_scripted) continue;
        if (!g::actor_active.get(i) && !g::actor_spawn_pending.get(i)) continue;
        i32 n = actor_record_word(i, record_behaviour_words);
        if (n > shot_slots_per_bank)
            log_printf("room %d: actor %d throws %d frames; its bank holds %d\n", res(res_current_room), i, n,
                       shot_slots_per_bank);
        i32 b = g::actor_frame_bank.get(i);
        if (n < 1 || n > shot_slots_per_bank || b < 1 || b > bank_slots) continue;
        // Up to 3 frames serve both directions: 3 gives len 3 and first 0. With 6 both are 3, one
        // set for each direction.
        i32 len = n < 4 ? n : n - 3, first = n < 4 ? 0 : n - 3;
        const u8* pictures = from_game_addr<u8>(g::frame_picture_table.get());
        u32 descriptors = g::frame_bank_table.get(b);
        auto fill = [&](i32 slot, i32 frame) {
            g::effect_frame_pictures.set(slot, load_u32(pictures + 4 * (i * frames_per_actor + frame)));
            g::effect_frame_collisions.set(slot, descriptors + frame_descriptor_bytes * static_cast<u32>(frame));
        };
        // Banks count from 1, so bank 1 fills slots from 48 and bank 4 from 66.
        i32 base = shot_first_slot + shot_slots_per_bank * b;
        u8* left = g::actor_shot_frames.bytes((b - 1) * 2 * shot_list_bytes);
        u8* right = left + shot_list_bytes;
        for (i32 j = 0; j < len; j++) {
            // With 6 frames, the sixth to fourth from the end go to the right list and the last
            // three to the left. With first at 0 both lists name the same slots.
            fill(base + j, frames_per_actor - len - first + j);
            if (first > 0) fill(base + first + j, frames_per_actor - len + j);
            right[j] = static_cast<u8>(base + j);
            left[j] = static_cast<u8>(base + first + j);
        }
        // len is at most 3, so the end byte fits in the 8 bytes of each list.
        right[len] = left[len] = shot_list_end;
        EffectKind& kind = effect_kinds()[b + 1];
        kind.left_frames = to_game_addr(left);
        kind.right_frames = to_game_addr(right);
    }
}

void actor_start_from_record(i32 i, const u8* r) {
    if (!room_actor(i)) return;
    ActorState* s = actor_state(i);
    ActorPosition* at = actor_position(i);
    g::actor_damage.set(i, 0);
    at->map_x = static_cast<i16>(load_be16(r + record_start_x));
    at->map_y = static_cast<i16>(load_be16(r + record_start_y));
    s->timer = s->timer_period;
    s->script_busy = 0;
    g::actor_anim_step.set(i, 0);
    s->list_started = 1;
    g::actor_frame.set(i, 0);
    // Gives the actor a valid picture first: actor_show_frame ignores a frame out of range, and
    // then this one stays.
    actor_show_frame(i, 0);
    bool built = true;
    switch (r[record_type]) {
    case kind_walker: set_up_walker(i, r); break;
    case kind_scripted: built = set_up_scripted(i, r); break;
    case kind_attacker: set_up_attacker(i, r); break;
    case kind_faller: set_up_faller(i, r); break;
    case kind_platform: built = set_up_platform(i, r); break;
    case kind_walls: built = set_up_barrier(i, r, false); break;
    case kind_gate: built = set_up_barrier(i, r, true); break;
    default: break;
    }
    // The kind's set-up refused the record. Clearing the built flag also keeps actor_wake from
    // switching the actor on later.
    if (!built) {
        switch_off(i);
        g::actor_built.set(i, 0);
    }
}

void actor_place_walker(i32 i) {
    // Each actor has two neighbouring entries, left at 2 * i and right at 2 * i + 1. The index set
    // below picks between them and must be set before the frame is looked up.
    g::actor_anim_table.set(2 * i, AnimEntry{2, 0, g::walker_frames_left.addr()});
    g::actor_anim_table.set(2 * i + 1, AnimEntry{3, 0, g::walker_frames_right.addr()});
    ActorState* s = actor_state(i);
    const ActorPosition* at = actor_position(i);
    bool right = s->facing == facing_right;
    g::actor_box_x.set(i, at->map_x - (right ? 8 : 9));
    g::actor_anim_index.set(i, right ? 1 : 0);
    actor_show_frame(i, actor_current_frame(i));
    g::actor_box_y.set(i, at->map_y - 14);
}

void actor_place_platform(i32 i, i32 s, i32 dx, i32 dy, i32 n) {
    const ActorPosition* at = actor_position(i);
    actor_mark_row(i, 0, at->map_x - dx, at->map_y - dy, n, platform_code);
    // A platform still to come leaves the terrain as it was.
    if (g::actor_spawn_pending.get(i)) actor_mark_put_back(i, 0);
    g::actor_box_y.set(i, at->map_y - 14);
    g::actor_anim_step.set(i, 0);
    g::actor_move_list.set(i, actor_script_address(s));
    actor_show_frame(i, actor_current_frame(i));
}

i32 actor_current_frame(i32 i) {
    if (!room_actor(i)) return g::actor_frame.get(0);
    const ActorState* s = actor_state(i);
    // A running script overrides the kind's own frame source, with its own position and base.
    if (s->script_busy)
        return (actor_script_word(g::actor_script.get(i), g::actor_script_pos.get(i)) & 31) +
               g::actor_script_base.get(i);
    u32 list = g::actor_move_list.get(i);
    // The low five bits of a script word are the frame within the base; the higher bits are masked
    // off here.
    i32 w = list ? actor_script_word(list, g::actor_anim_step.get(i)) & 31 : 0;
    switch (s->kind) {
    case kind_scripted: return w + static_cast<i8>(s->kind_bytes[38 - 34]);
    case kind_platform: return w + s->kind_bytes[37 - 34];
    case kind_walls:
    case kind_gate: return w + s->kind_bytes[39 - 34];
    default: {
        u8 index = g::actor_anim_index.get(i);
        // -1 is outside the frame range, so actor_show_frame keeps the frame already shown.
        if (index > 1) return -1;
        const g::Global<i16>& frames = index ? g::walker_frames_right : g::walker_frames_left;
        i32 step = g::actor_anim_step.get(i);
        return step >= 0 && step < frames.count() ? frames.get(step) : frame_list_end;
    }
    }
}

void actor_show_frame(i32 i, i32 f) {
    if (f < 0 || f >= frames_per_actor) return;
    g::actor_frame.set(i, f);
    const u8* pictures = from_game_addr<u8>(g::frame_picture_table.get());
    g::actor_frame_picture.set(i, load_u32(pictures + 4 * (i * frames_per_actor + f)));
}

u32 actor_script_address(i32 s) {
    if (s < 1 || s > script_count) return 0;
    return static_cast<u32>(res(res_script_table + s - 1));
}

u16 actor_script_word(u32 list, i32 step) {
    u32 block = static_cast<u32>(res(res_script_block));
    // Computed in 64 bits so that a large or negative step cannot wrap back into the block. A word
    // not wholly inside it reads as the end of a pass, which stops a list from running on into
    // other data.
    i64 at = i64{list} + 2 * i64{step};
    if (!list || at < block || at + 2 > i64{block} + script_block_bytes) return script_pass_end;
    return load_u16(from_game_addr<u8>(static_cast<u32>(at)));
}

void actor_mark_row(i32 i, i32 b, i32 x, i32 y, i32 n, u8 code) { lay_mark(i, b, x, y, n, false, code, false); }
void actor_mark_column(i32 i, i32 b, i32 x, i32 y, i32 n, u8 code) { lay_mark(i, b, x, y, n, true, code, false); }

// Restores a mark even when others were laid over it. Say A saves 5 and writes 3, then B saves 3
// and writes 37. Taking A back first puts 5 into B's save buffer and leaves 37 on the map; taking
// B back then writes 5. A mark of length 0 is left as it is.
void actor_mark_put_back(i32 i, i32 b) {
    if (!room_actor(i)) return;
    i32 k = 2 * i + b;
    Mark m = mark(k);
    if (!m.length) return;
    // A copy is enough for the whole loop, which changes only saved bytes and terrain, not the
    // marks' places or order.
    Mark marks[mark_count];
    for (i32 j = 0; j < mark_count; j++) marks[j] = mark(j);
    const u8* save = save_area(i, b);
    for (i32 c = 0; c < m.length; c++) {
        if (!(m.cells >> c & 1)) continue;
        i64 index = terrain_cell_index(cell_x(m, c), cell_y(m, c));
        // A mark laid over this cell later saved this mark's code: the first such takes the
        // byte back instead of the map.
        i32 over = -1, over_cell = 0;
        for (i32 j = 0; j < mark_count; j++) {
            const Mark& o = marks[j];
            // Of the later marks over this cell the one with the lowest order is wanted, since it
            // alone saved this mark's code. Those above it saved one another's codes.
            if (j == k || !o.length || o.order <= m.order || (over >= 0 && o.order >= marks[over].order)) continue;
            for (i32 d = 0; d < o.length; d++)
                if (o.cells >> d & 1 && terrain_cell_index(cell_x(o, d), cell_y(o, d)) == index) {
                    over = j;
                    over_cell = d;
                    break;
                }
        }
        if (over >= 0)
            save_area(over / 2, over % 2)[over_cell] = save[c];
        else
            terrain_put_row(cell_x(m, c), cell_y(m, c), 1, save + c);
    }
    g::actor_mark_length.set(k, 0);
}

void actor_terrain_release(i32 i) {
    if (!room_actor(i)) return;
    // Buffer 1 goes first, the reverse of the order in which set_up_barrier lays the two wall
    // columns.
    actor_mark_put_back(i, 1);
    actor_mark_put_back(i, 0);
}

// Going from the newest mark down, no later mark covers the cells, so each saved code goes
// straight to the map. The loop ends because every put-back sets its mark's length to 0.
void actor_terrain_restore_all() {
    // The latest first.
    for (;;) {
        i32 latest = -1;
        u32 order = 0;
        for (i32 k = 0; k < mark_count; k++)
            if (g::actor_mark_length.get(k) && g::actor_mark_order.get(k) >= order) {
                latest = k;
                order = g::actor_mark_order.get(k);
            }
        if (latest < 0) return;
        actor_mark_put_back(latest / 2, latest % 2);
    }
}

// Drops the marks without touching the map: a later put-back finds length 0 and writes nothing, so
// the cells keep whatever codes they hold.
void actor_marks_forget() { g::actor_mark_length.clear(); }

// Ends the wait for an actor that was built. An absent one is refused, as it has no frames or
// start position of its own to run with.
void actor_wake(i32 i) {
    if (!room_actor(i) || !g::actor_built.get(i)) return;
    g::actor_active.set(i, 1);
    g::actor_spawn_pending.set(i, 0);
}
