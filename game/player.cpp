/*
 * Keeps the hero's map, screen and box positions in step and turns an animation id and step into
 * the frame shown. player_anim_set looks an id up in the animation table and stores the entry's
 * index; the step then picks a frame from that entry's list, and player_show_frame publishes the
 * frame and its picture address. The table must be filled before ids are looked up, and the
 * picture table before a frame is shown.
 */
#include "game/player.h"

#include "game/main_memory.h"
#include "game/story_flags.h"
#include "game/terrain.h"

namespace {

// The animation table's ids, in order.
constexpr u8 anim_ids[hero_anim_count] = {0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
// The list of each entry of the animation table. The table's addresses point at the same
// lists; frames are read from here, within each list's storage.
constexpr i32 entry_list[hero_anim_count] = {0, 1, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

i32 current_entry() { return g::actor_anim_index.get(0); }
i32 position() { return g::actor_anim_step.get(0); }

// anim_none equals hero_anim_count, so having no current entry fails the first test before
// entry_list is indexed.
bool within_storage(i32 position) {
    i32 index = current_entry();
    return index < hero_anim_count && position >= 0 &&
           position < hero_frame_lists[entry_list[index]].count();
}

bool on_slope(const TerrainProbe& p) { return p.slope_rising_right || p.slope_rising_left; }

} // namespace

void player_move_y(i32 dy) {
    ActorPosition& at = hero_at();
    at.map_y += dy;
    at.screen_y += dy;
    g::actor_box_y.set(0, g::actor_box_y.get(0) + dy);
}

void player_move_x(i32 dx) {
    ActorPosition& at = hero_at();
    at.map_x += dx;
    at.screen_x += dx;
    g::actor_box_x.set(0, g::actor_box_x.get(0) + dx);
}

void player_advance_every_other(const g::Global<i32>& toggle) {
    // With the toggle at 0 the flag becomes 0 and the frame holds; the next call finds 1 and lets
    // it advance.
    hero().list_started = toggle.get() != 0;
    toggle.set(!toggle.get());
}

void player_face(i32 facing) {
    hero().facing = facing;
    // At screen x 100 the box goes to 92 facing right and 91 facing left.
    g::actor_box_x.set(0, hero_at().screen_x - (facing == facing_left ? 9 : 8));
}

void player_anim_table_fill() {
    for (i32 k = 0; k < hero_anim_count; k++)
        g::hero_anim_table.set(k, AnimEntry{anim_ids[k], 0, hero_frame_lists[entry_list[k]].addr()});
}

i32 player_anim_set(i32 id) {
    i32 index = anim_none;
    for (i32 k = 0; k < hero_anim_count && index == anim_none; k++)
        if (g::hero_anim_table.get(k).id == id) index = k;
    // Stored even when the id was not found, so a failed lookup leaves no current entry rather
    // than the old one.
    g::actor_anim_index.set(0, static_cast<u8>(index));
    return index;
}

i32 player_anim_id() {
    i32 index = current_entry();
    return index < hero_anim_count ? g::hero_anim_table.get(index).id : -1;
}

void player_anim_at(i32 id, i32 position) {
    player_anim_set(id);
    g::actor_anim_step.set(0, position);
}

i32 player_frame_entry(i32 position) {
    i32 index = current_entry();
    if (index >= hero_anim_count) return frame_list_end;
    if (!within_storage(position)) return frame_list_end;
    return hero_frame_lists[entry_list[index]].get(position);
}

void player_show_frame() {
    i32 frame = player_frame_entry(position());
    if (frame < 0 || frame >= frames_per_actor) return;
    g::actor_frame.set(0, frame);
    const u8* pictures = from_game_addr<u8>(g::frame_picture_table.get());
    g::actor_frame_picture.set(0, load_u32(pictures + 4 * frame));
}

void player_anim_step() {
    ActorState& h = hero();
    // A cleared flag shows the present step once before the list moves on.
    if (h.list_started) g::actor_anim_step.set(0, position() + 1);
    h.list_started = 1;
    if (player_frame_entry(position()) == frame_list_end) {
        // Past the list's storage there is nothing to read, attacking or not.
        if (h.attacking || !within_storage(position())) g::actor_anim_step.set(0, 0);
        if (h.attacking) g::continue_getup_done.set(1);
    }
    player_show_frame();
}

void player_pose_standing() {
    ActorState& h = hero();
    // player_anim_set leaves the step alone, so it is reset here; the in-air pose below then picks
    // step 1.
    g::actor_anim_step.set(0, 0);
    h.attacking = 0;
    g::hero_air_ticks.set(0);
    if (h.crouching) {
        player_anim_set(9);
    } else if (h.rising) {
        player_anim_set(4);
    } else {
        bool in_air = h.falling;
        if (!in_air) {
            TerrainProbe* p = terrain_hero_probe();
            terrain_probe_cell(hero_at().map_x, hero_at().map_y, p);
            in_air = p->free || on_slope(*p);
        }
        if (in_air)
            player_anim_at(4, 1);
        else
            player_anim_set(0);
    }
    player_show_frame();
}

void player_pose_once() {
    // Without this guard repeated calls would restart the get-up at step 0 and it would not reach
    // its end.
    if (g::continue_getup_started.get()) return;
    ActorState& h = hero();
    h.list_started = 0;
    h.attacking = 1;
    h.lunge_allowed = 0;
    player_anim_at(6, 0);
    g::continue_getup_started.set(1);
}

void player_life_max_compute() {
    // The result runs from 3 to 6, one more for each flag set.
    i32 containers = 3;
    for (i32 flag : {159, 160, 161})
        if (story_flag_test(flag)) containers++;
    g::life_containers.set(containers);
}
