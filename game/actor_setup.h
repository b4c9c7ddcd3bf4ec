// The room actors' set-up from the room's 20 object records (resource entry 70, 176 bytes
// each, big-endian, read at each use): the per-actor state, the frames of their sprite banks,
// the terrain marks of platforms, wall pairs and gates, and the putting back of those marks.
#pragma once

#include "game/player.h"
#include "runtime/common.h"
#include "versions/game_records.h"

constexpr u32 object_record_bytes = 176;
constexpr i32 facing_own = 10; // in a record: the actor's own facing, or a turn at each pass's end

// Object types (record byte 0), which are the actors' kinds.
enum ActorKind : u8 {
    kind_walker = 1,
    kind_scripted = 2,
    kind_attacker = 3,
    kind_faller = 4,
    kind_platform = 5,
    kind_walls = 7,
    kind_gate = 8,
};

// Bytes of the object record.
enum ObjectRecordField : u32 {
    record_type = 0,
    record_bank_id = 2,
    record_start_x = 4,
    record_start_y = 6,
    record_layer = 9,
    record_timer_period = 11,
    record_present = 12,
    record_params = 14, // 14..31 by type
    record_delay_a = 44,
    record_mode_a = 46,
    record_lives = 47,
    record_delay_b = 48,
    record_mode_b = 50,
    record_kill_kind = 51,
    record_kill_flag = 52,
    record_trigger_type_a = 53,
    record_trigger_type_b = 54,
    record_trigger_a = 56,
    record_trigger_b = 64,
    record_drop_kind = 72,
    record_chance_a = 73,
    record_chance_b = 74,
    record_behaviour_kind = 80,
    record_sight_type = 81,
    record_attack_type = 82,
    record_sight_box = 84,
    record_attack_box = 92,
    record_behaviour_words = 108, // 34 i16
};

// Actor i's (1..20) object record, and its big-endian word at a byte.
const u8* actor_record(i32 i);
u8* actor_record_mut(i32 i);
i32 actor_record_word(i32 i, u32 at);
// Actor i's (0..20) records through the pointer tables.
ActorState* actor_state(i32 i);
ActorPosition* actor_position(i32 i);
TerrainProbe* actor_probe(i32 i);

// Actor i (0 the hero) leaves the active ones and starts its death animation; for the hero
// hero_dead is set too.
void actor_mark_killed(i32 i);
// Actor i leaves the active ones and awaits its drop.
void actor_mark_removed(i32 i);
// The per-actor arrays cleared, the hero's too.
void actor_clear_arrays();
// Actors 1..20 from the room's object records; at every room start, a continue included.
void actor_build_from_room();
// The actors' behaviour, damage and strikes cleared for a new stay; their frame lists.
void actor_clear_for_room();
// The shooters' projectiles take the last frames of their banks (effect kinds 2..5).
void actor_attach_frame_lists();
// Start or restart actor i from its record: position, timer, and its type's initialiser.
void actor_start_from_record(i32 i, const u8* record);
// A walker's box, frame list and frame from its facing.
void actor_place_walker(i32 i);
// A platform's solid row (code 3) over n cells from (x - dx, y - dy), its box and move list s.
void actor_place_platform(i32 i, i32 s, i32 dx, i32 dy, i32 n);
// The frame actor i shows now (its script's, its move list's or its frame list's).
i32 actor_current_frame(i32 i);
// Actor i shows frame f with its picture; a frame outside 0..23 keeps the previous one.
void actor_show_frame(i32 i, i32 f);
// The address of script s (1..50), 0 for none.
u32 actor_script_address(i32 s);
// The word that ends a script pass.
constexpr u16 script_pass_end = 0xFFFF;
// The word at step of a script or move list (host order); 0xFFFF past the script block's end
// or for none.
u16 actor_script_word(u32 list, i32 step);

// The terrain marks. Actor i's mark in save buffer b (0 the first, 1 the second): the cells
// from (x, y) along a row (or a column) saved into its 18 bytes and filled with code; a mark
// it still holds there is put back first.
void actor_mark_row(i32 i, i32 b, i32 x, i32 y, i32 n, u8 code);
void actor_mark_column(i32 i, i32 b, i32 x, i32 y, i32 n, u8 code);
// The saved cells of that mark put back where they were taken, and the mark forgotten.
void actor_mark_put_back(i32 i, i32 b);
// Every mark actor i holds put back (a wall pair's or a gate's death, a platform's lift).
void actor_terrain_release(i32 i);
// Every mark of every actor put back, before a continue.
void actor_terrain_restore_all();
// A freshly loaded map holds no marks.
void actor_marks_forget();

// Actor i made active, if it was built for this stay (the room's wake-ups).
void actor_wake(i32 i);
