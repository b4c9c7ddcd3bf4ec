// The hero, actor 0 of the room: his state (hero_state, an ActorState whose hero-only bytes
// hold his phases and flags), his position, his animation table over his 14 frame lists
// and his 24 frame pictures, and the poses the controller and the movement steps share.
// The controller, his actions and his life are in player_actions.h, his movement steps in
// player_movement.h. Every state lives in game globals: quick saves park the game at its
// waits and pointer reads.
#pragma once

#include "game/places.h"
#include "runtime/common.h"

constexpr i32 facing_right = 2, facing_left = 6;
constexpr i32 frame_list_end = 999;
constexpr i32 hero_anim_count = 15, anim_none = 15;

// The 14 frame lists, in the order of the animation table's entries that use them (ids 4 and
// 5 share the third).
inline constexpr g::Global<i16> hero_frame_lists[14] = {
    g::hero_frames_standing,   g::hero_frames_walking,     g::hero_frames_air,         g::hero_frames_attack,
    g::hero_frames_attack_air, g::hero_frames_8,           g::hero_frames_crouching,   g::hero_frames_attack_low,
    g::hero_frames_rope,       g::hero_frames_ladder_up,   g::hero_frames_ladder_down, g::hero_frames_rope_down,
    g::hero_frames_line_throw, g::hero_frames_pushed,
};

// The hero's records (port area, host order).
inline ActorState& hero() { return *reinterpret_cast<ActorState*>(g::hero_state.bytes()); }
inline ActorPosition& hero_at() { return *reinterpret_cast<ActorPosition*>(g::hero_position.bytes()); }
inline InputRecord& hero_in() { return *reinterpret_cast<InputRecord*>(g::hero_input.bytes()); }

// -1 when he faces left, else 1.
inline i32 player_facing_dx() { return hero().facing == facing_left ? -1 : 1; }

// A vertical move: map y, screen y and box y together; a horizontal one: map x, screen x and
// box x together.
void player_move_y(i32 dy);
void player_move_x(i32 dx);
// The frame advances every other step: the advance flag from the toggle, which flips.
void player_advance_every_other(const g::Global<i32>& toggle);
// Facing 2 or 6 with its box: box x = screen x - 8 facing right, - 9 facing left.
void player_face(i32 facing);

// The table's 15 entries: ids 0, 2, 4 to 16, each with its list.
void player_anim_table_fill();
// Makes the first entry of the animation table with that id current; anim_none when none
// has it.
i32 player_anim_set(i32 id);
// The current entry's id, -1 for none.
i32 player_anim_id();
// Animation id at frame position.
void player_anim_at(i32 id, i32 position);
// The entry at a frame position of the current list; frame_list_end for the list's end, a
// position outside its storage and no current entry.
i32 player_frame_entry(i32 position);
// The frame picture of the current entry at the frame position (entry 0 of actor_frame and
// actor_frame_picture). An entry outside 0..23 keeps the picture shown.
void player_show_frame();
// The continue screen's step: advances the frame when the flag says so; while attacking the
// list's end goes back to the start and marks the get-up done.
void player_anim_step();
// The pose after an action: standing, crouching or in the air.
void player_pose_standing();
// The continue screen's get-up, started once per screen.
void player_pose_once();

// The hero's life: 3 hearts and one for each of the life containers won (flags 159-161).
void player_life_max_compute();
