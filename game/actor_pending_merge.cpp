// Temporary: the actor set-up and movement functions the behaviours call, until the actors'
// branch is merged.
#include "game/actor_movement.h"
#include "game/actor_setup.h"
#include "game/main_memory.h"

const u8* actor_record(i32 i) { return actor_record_mut(i); }
u8* actor_record_mut(i32 i) { return res_ptr(res_object_records) + static_cast<u32>(i - 1) * object_record_bytes; }
ActorState* actor_state(i32 i) { return from_game_addr<ActorState>(g::state_table.get(i)); }
ActorPosition* actor_position(i32 i) { return from_game_addr<ActorPosition>(g::position_table.get(i)); }
void actor_spawn_triggers() {}
i32 actor_script_start(i32, i32, i32, i32, i32) { return 1; }
void actor_script_step(i32) {}
void actor_script_done(i32) {}
void actor_frame_list_step(i32) {}
void actor_face_towards(i32, i32) {}
i32 actor_walker_tick(i32, i32) { return 0; }
i32 actor_script_step_turning(i32) { return 0; }
i32 actor_fall_or_walk(i32, i32) { return 0; }
void actor_platform_tick(i32) {}
bool actor_box_touches_hero_guarded(const u8*, i32, i32, i32) { return false; }
i32 actor_offset_by_type(i32, i32 value, i32, i32) { return value; }
void actor_reset_for_spawn(i32) {}
bool actor_chance(i32, bool) { return false; }
void actor_mark_put_back(i32, i32) {}
