/*
 * Runs one room from entry to exit and returns how it was left. room_enter clears the pictures,
 * sets size and scroll and calls room_loop, which does the set-up and then repeats two half
 * passes. The first, once per tick, handles input, hero, actors and hits, draws into the hidden
 * picture and flips; the second, after the next field, plays a due dialogue and erases the old
 * drawing from the picture now hidden. Both share the globals for buttons, pending action and
 * dialogue, and any result but room_goes_on ends the loop.
 */
#include "game/room.h"

#include "game/actor_behaviour.h"
#include "game/actor_movement.h"
#include "game/actor_setup.h"
#include "game/combat.h"
#include "game/continue.h"
#include "game/demo.h"
#include "game/effect.h"
#include "game/inv.h"
#include "game/main.h"
#include "game/main_restart.h"
#include "game/main_end.h"
#include "game/main_memory.h"
#include "game/movie.h"
#include "game/pad.h"
#include "game/pickup.h"
#include "game/player.h"
#include "game/player_actions.h"
#include "game/room_light.h"
#include "game/room_view.h"
#include "game/screen.h"
#include "game/snd.h"
#include "game/story.h"
#include "game/terrain.h"
#include "game/ui.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/helpers.h"
#include "runtime/system/os_services.h"
#include "runtime/video/draw.h"
#include "runtime/video/video_tables.h"

#include <algorithm>

namespace {

constexpr i32 signal_tick = 505;
constexpr u32 tick_interval = 0x80000010; // 16/256 s
constexpr i32 idle_limit = 13500;
// Layers are drawn from 5 down to 1, so a lower number lies in front; layer 3 is the hero's turn.
constexpr i32 layer_count = 5, hero_layer = 3;
constexpr i32 action_attack = 1, action_use = 2;
constexpr i32 dialogue_ending = 55, dialogue_none = -1;
constexpr i32 room_lit_on_entry = 45;
constexpr i32 effect_sound_death = 12;
constexpr i32 flash_end = 64;
constexpr i32 hero_box_last_row = 55;
constexpr i32 palette_flash_start = 5;
constexpr i32 cause_death = 99;
// With 16 words each, cycle B takes 110 to 125 and cycle A 126 to 141, so the two ranges meet
// without overlapping.
constexpr i32 cycle_a_first = 126, cycle_b_first = 110, cycle_words = 16;

i32 video() { return res(res_video_path); }
// The picture not shown: before the flip the one a pass draws, after it the one it erases
// (shown until the flip, and drawn next).
u32 hidden_picture() { return picture_a1_offset - (picture_a1_offset - picture_a0_offset) * res(res_plane_a_shown); }

ActorState* state_of(i32 i) { return from_game_addr<ActorState>(g::state_table.get(i)); }
bool hero_active() { return g::actor_active.get(0) != 0; }
i32 buttons() { return res(res_pad_buttons); }
void set_buttons(i32 b) { res_set(res_pad_buttons, b); }

// The exit an exit cell's code names.
i32 exit_code_of(i32 letter) {
    // Used both for the cell code above the hero and for the probe's exit_trigger; a code that is
    // not listed gives 0.
    switch (letter) {
    case 79: return 1;
    case 84: return 2;
    case 91: return 3;
    case 89: return 4;
    case 77: return 5;
    default: return 0;
    }
}

// The hero flash of item 5: its flag and its count.
void hero_flash_off() {
    g::hero_hit_flicker.set(0);
    g::hero_flash_count.set(0);
}

// The next frame of actor i's death at cell (x, y), and its step on; false, and the step 0,
// once its list has ended (at 999 or at the list's end).
bool death_frame_step(i32 i, i32 x, i32 y, u8* picture) {
    // The step counts from 1, since 0 means not dying: step 3 draws entry 2 and leaves 4. An index
    // outside the list counts as its end, so a list without an end mark stops too.
    i32 step = g::actor_dying.get(i);
    i32 k = step - 1;
    i32 frame = k >= 0 && k < g::death_frames.count() ? g::death_frames.get(k) : frame_list_end;
    if (frame == frame_list_end) {
        g::actor_dying.set(i, 0);
        return false;
    }
    room_draw_effect_frame(frame, x, y, picture);
    g::actor_dying.set(i, step + 1);
    return true;
}

// Other actors' boxes are in room cells, so the view is taken off. The hero's box is used as it
// stands in draw_hero and erase_actors.
i32 drawn_x_of(i32 i) { return g::actor_box_x.get(i) - g::view_x.get(); }
i32 drawn_y_of(i32 i) { return g::actor_box_y.get(i) - g::view_y.get(); }

void draw_actor_frame(i32 i, u8* picture) {
    room_draw_sprite(g::actor_frame_picture.get(i), drawn_x_of(i), drawn_y_of(i), picture);
}

void draw_hero(u8* picture) {
    bool left = hero().facing == facing_left;
    // Death frames come before the flash, and the flash before the plain sprite, so a dying hero
    // is not drawn as flashing.
    if (g::actor_dying.get(0)) {
        death_frame_step(0, g::actor_box_x.get(0), g::actor_box_y.get(0), picture);
    } else if (g::hero_hit_flicker.get()) {
        i32 count = g::hero_flash_count.get();
        g::flash_colour.set(static_cast<u8>(count));
        if (left)
            sprite_draw_actor_cycling_mirrored(picture, 0, plane_line_bytes);
        else
            sprite_draw_actor_cycling(picture, 0, plane_line_bytes);
        // Counting from 0, the flash is drawn with colours 0 to 63 and switched off after the 64th
        // drawing, which also sets the count back to 0.
        if (++count >= flash_end)
            hero_flash_off();
        else
            g::hero_flash_count.set(count);
    } else if (left) {
        sprite_draw_actor_mirrored(picture, 0, plane_line_bytes);
    } else {
        sprite_draw_actor(picture, 0, plane_line_bytes);
    }
}

// Actor i's layer, 0 for an actor without records.
i32 layer_of(i32 i) { return state_of(i) ? state_of(i)->layer : 0; }

// The room's first picture into picture A0: the hero, and each active actor on the screen
// with its drawn cell.
void draw_first_picture() {
    u8* picture = room_picture(picture_a0_offset);
    for (i32 layer = layer_count; layer >= 1; layer--) {
        if (layer == hero_layer) {
            sprite_draw_actor(picture, 0, plane_line_bytes);
            continue;
        }
        for (i32 i = 1; i < actor_count; i++) {
            if (layer_of(i) != layer || !g::actor_active.get(i) || !actor_on_screen(i)) continue;
            draw_actor_frame(i, picture);
            // The cell is stored because erase_actors clears by these values, not by the place
            // where the actor is by then.
            g::actor_drawn_x.set(i, drawn_x_of(i));
            g::actor_drawn_y.set(i, drawn_y_of(i));
            g::actor_drawn.set(i, 1);
        }
    }
}

void draw_layers(u32 o) {
    u8* picture = room_picture(o);
    // An actor whose layer is 3 or 0 gets no turn in this loop: layer 3 goes to the hero alone,
    // and 0 marks an actor without records.
    for (i32 layer = layer_count; layer >= 1; layer--) {
        if (layer == hero_layer) {
            // The line is drawn before the hero, so he covers its near end.
            room_draw_hook_line(o);
            draw_hero(picture);
            continue;
        }
        for (i32 i = 1; i < actor_count; i++) {
            // An actor off the screen is skipped together with its death step, so its death frames
            // wait until it is in view again.
            if (layer_of(i) != layer || !actor_on_screen(i)) continue;
            if (g::actor_active.get(i)) {
                draw_actor_frame(i, picture);
            } else if (g::actor_dying.get(i) && !death_frame_step(i, drawn_x_of(i), drawn_y_of(i), picture)) {
                // Reached once per death, in the pass that finds the list ended: the step is 0
                // from then on, so the drop and the story event are not repeated.
                g::actor_drop_pending.set(i, 1);
                story_event_for_actor(res(res_current_room), i, cause_death);
            }
        }
    }
}

void palette_flash_step() {
    // One count is used per pass. Starting at 5, the hero's own flash is dropped in the first
    // pass, and combat_flash_damage is called in the fifth, at count 1.
    i32 count = g::palette_flash_count.get();
    if (!count) return;
    if (count == palette_flash_start) hero_flash_off();
    if (count == 1) combat_flash_damage();
    if (count & 1)
        screen_negative_palette_b();
    else
        screen_palette_load_room();
    g::palette_flash_count.set(count - 1);
}

// A box that was waited for goes from 1 to 2 after its flip; at 2 the picture erased is the
// one that holds it, and the erase ends it.
void box_erase_step(const g::Global<u8>& shown, void (*erase)(u32), u32 m) {
    if (shown.get() == 1)
        shown.set(2);
    else if (shown.get() == 2)
        erase(m);
}

// The hero's previous box and each actor's drawn before, in the picture drawn next.
void erase_actors(u32 m) {
    u8* picture = room_picture(m);
    // The hidden picture was drawn one pass before the one now shown, and the stored cells date
    // from that pass. They must be used for clearing first and then replaced by the current ones,
    // which fit the picture now shown.
    picture_clear_rows72(g::actor_drawn_x.get(0), g::actor_drawn_y.get(0), picture, 0, hero_box_last_row);
    g::actor_drawn_x.set(0, g::actor_box_x.get(0));
    g::actor_drawn_y.set(0, g::actor_box_y.get(0));
    const u8* first_lines = res_ptr(res_actor_lines_b);
    const u8* line_counts = res_ptr(res_actor_lines_a);
    for (i32 i = 1; i < actor_count; i++) {
        bool active = g::actor_active.get(i), dying = g::actor_dying.get(i);
        if (g::actor_drawn.get(i) && actor_was_on_screen(i)) {
            i32 frame = g::actor_drawn_frame.get(i);
            i32 first = 0, n = hero_box_last_row;
            // For a living actor with a valid frame, just the lines listed for that frame are
            // cleared. Death frames and frame numbers outside the table fall back to the whole
            // box.
            if (active && !dying && frame >= 0 && frame < frames_per_actor) {
                first = first_lines[i * frames_per_actor + frame];
                n = line_counts[i * frames_per_actor + frame];
            }
            picture_clear_rows72(g::actor_drawn_x.get(i), g::actor_drawn_y.get(i), picture, first, n);
        }
        if (active || dying) {
            g::actor_drawn_x.set(i, drawn_x_of(i));
            g::actor_drawn_y.set(i, drawn_y_of(i));
            g::actor_drawn.set(i, 1);
        } else {
            g::actor_drawn.set(i, 0);
        }
        g::actor_drawn_frame.set(i, g::actor_frame.get(i));
    }
}

// Button 2 under an exit: the exit taken when the story lets it, else the press dropped.
// Elsewhere on the ground, the inventory when it is allowed. room_goes_on unless the room ends.
i32 use_button() {
    ActorPosition* at = &hero_at();
    TerrainProbe* probe = terrain_hero_probe();
    // Exits are looked for in the row above the feet, while the ground test further down uses the
    // row of the feet.
    terrain_probe_cell(at->map_x, at->map_y - 1, probe);
    if (probe->exit) {
        i32 letter = terrain_cell_at(at->map_x, at->map_y - 1);
        if (story_exit_try(letter, res(res_current_room))) {
            screen_fade_out_all();
            return exit_code_of(letter);
        }
        // The pending action goes as well as the button, or the refused press would still be
        // dispatched at the end of the pass.
        set_buttons(0);
        g::pending_action.set(0);
        return room_goes_on;
    }
    terrain_probe_cell(at->map_x, at->map_y, probe);
    // Slopes, lethal cells and free air do not count as ground, so the inventory cannot be opened
    // in mid-jump or on a slope.
    bool on_ground = !probe->slope_rising_right && !probe->slope_rising_left && !probe->lethal && !probe->free;
    if (!g::inventory_allowed.get() || !on_ground) return room_goes_on;
    u32 shown = picture_a0_offset + (picture_a1_offset - picture_a0_offset) * res(res_plane_a_shown);
    // The inventory gets the shown picture first and the hidden one second; with res_plane_a_shown
    // at 0 these are A0 and A1.
    inv_screen_run(room_picture(shown), room_picture(hidden_picture()));
    // Ticks, buttons and direction gathered while the inventory was open are dropped, so the hero
    // does not act on them when the room goes on.
    g::tick_count.set(0);
    set_buttons(0);
    pad_read_pointer();
    hero_in().direction = 0;
    g::pending_action.set(0);
    g::inventory_allowed.set(0);
    player_anim_set(0);
    player_show_frame();
    return room_goes_on;
}

// The set-up before the first pass.
void room_setup(i32 music, i32 entry_x, i32 entry_y, i32 reenter) {
    i32 room = res(res_current_room);
    hero_flash_off();
    cursor_hide(video());
    // The arrays are cleared before the hero is placed and the actors are built, as both fill them
    // again.
    actor_clear_arrays();
    g::actor_anim_index.set(0, static_cast<u8>(player_place_at_entry(entry_x, entry_y)));
    actor_build_from_room();

    video_line_table_chain(video(), res(res_head_lines_a), 2, res(res_lines_a0), 0);
    res_set(res_plane_a_shown, 0);
    effect_reset_for_room();
    pickup_init_room(room);

    bool dialogue_ran = false;
    if (reenter) {
        main_wait_field();
    } else {
        // Room 45's entry dialogue is played in the light.
        if (room == room_lit_on_entry) g::room_is_dark.set(0);
        // The story may set a pending dialogue here. It is played before the room's first picture,
        // and a re-entry skips this whole branch.
        story_event_alt(room);
        if (g::pending_dialogue.get() >= 0) {
            screen_brightness_restore();
            movie_play(g::pending_dialogue.get());
            g::pending_action.set(0);
            g::dialogue_delay.set(0);
            g::dialogue_grants_container.set(0);
            g::dialogue_refills_life.set(0);
            g::dialogue_wakes_pair.set(0);
            // Without this the second half of the first pass would find the dialogue still pending
            // and play it again.
            g::pending_dialogue.set(dialogue_none);
            dialogue_ran = true;
        }
        if (room == room_lit_on_entry) g::room_is_dark.set(1);
    }
    room_draw_pickups(picture_a0_offset);
    snd_music_start(music);

    draw_first_picture();
    room_draw_life_meter(picture_a1_offset);
    room_draw_life_meter(picture_a0_offset);
    // After a dialogue the brightness is already back, so it is restored here just for an entry
    // without one.
    if (!dialogue_ran) screen_brightness_restore();
    main_wait_field();

    g::cycle_a_on.set(1);
    g::cycle_b_on.set(1);
    for (i32 k = 0; k < g::cycle_a_countdowns.count(); k++) g::cycle_a_countdowns.set(k, g::cycle_a_periods.get(k));
    screen_cycle_build_a();
    screen_cycle_build_b();
    room_scroll_follow_hero_reset();
    actor_clear_for_room();
    // Ticks that came in during the set-up are dropped, so the first pass starts with the new
    // alarm's tick.
    g::tick_flag.set(0);
    g::tick_count.set(0);

    // An alarm left from an earlier room is deleted first; two running at once would make the
    // ticks come too often.
    if (g::room_alarm_id.get() > 0) alarm_delete(g::room_alarm_id.get());
    g::room_alarm_id.set(alarm_start_cycle(signal_tick, tick_interval));

    g::button_held_ticks.set(0);
    g::pending_action.set(0);
    g::palette_flash_count.set(0);
    // The pointer is read once and the buttons cleared after it, so a press made during the set-up
    // does not start an action.
    pad_read_pointer();
    set_buttons(0);
    g::hero_dead.set(0);
    g::dialogue_delay.set(0);
    g::room_leave_flag.set(0);
    g::hero_flash_countdown.set(0);
}

// After the loop was left at the hero's death: a continue (23) or game over (22).
i32 room_death() {
    actor_remove_dead(g::death_count.get());
    g::hero_dead.set(0);
    g::death_count.set(g::death_count.get() + 1);
    // The count is raised first: 0 and 1 become 1 and 2 and get the continue screen, while 2
    // becomes 3 and goes straight to game over without it.
    if (g::death_count.get() <= 2 && continue_screen_run() == exit_continue) {
        screen_fade_out_all();
        g::actor_damage.set(0, 0);
        actor_terrain_restore_all();
        return exit_continue;
    }
    screen_fade_out_all();
    return exit_game_over;
}

} // namespace

i32 room_run(i32 room, i32 music, i32 a, i32 b, i32 entry_x, i32 entry_y, i32 scroll_x, i32 scroll_y, i32 reenter,
             i32 previous_room) {
    // The cast keeps the low byte of previous_room, so 300 would arrive as 44.
    return room_enter(room, music, a, b, entry_x, entry_y, scroll_x, scroll_y, reenter,
                      static_cast<u8>(previous_room));
}

i32 room_enter(i32 room, i32 music, i32 a, i32 unused, i32 entry_x, i32 entry_y, i32 scroll_x, i32 scroll_y,
               i32 reenter, i32 previous_room) {
    story_clear_room_flags();
    // Set before the size and the set-up, because room_setup and the story calls read the room
    // number from here.
    res_set(res_current_room, room);
    u8* a0 = res_ptr(res_picture_a0);
    // Clears what lies ahead of picture A0 in this block; the two calls below clear the pictures
    // themselves.
    std::memset(a0, 0, picture_a0_offset);
    picture_clear_416x240(a0 + picture_a0_offset);
    picture_clear_416x240(res_ptr(res_picture_a1));
    g::draw_target.set(static_cast<u32>(res(res_background_picture)));

    room_size_setup(room);
    res_set(res_plane_b_toggle, 0);
    // A scroll before the room's start would show what lies before its line words.
    g::view_x_pixels.set(std::clamp(4 * scroll_x, 0, g::view_max_x_pixels.get()));
    g::view_y_pixels.set(std::clamp(4 * scroll_y, 0, g::view_max_y_pixels.get()));
    // The cell scroll is derived from the clamped pixel scroll, so the two agree: a wish of 30
    // cells with a limit of 100 pixels gives 100 pixels and 25 cells.
    g::view_x.set(g::view_x_pixels.get() / 4);
    g::view_y.set(g::view_y_pixels.get() / 4);
    room_lines_upload();
    screen_order_a_front();

    i32 r = room_loop(music, a, entry_x, entry_y, reenter, previous_room);
    // When the game is finished the effects were already stopped, before the restart after the
    // ending ran.
    if (r != exit_game_finished) snd_effects_stop();
    res_set(res_plane_b_toggle, 1);
    return r;
}

i32 room_loop(i32 music, i32 a, i32 entry_x, i32 entry_y, i32 reenter, i32 previous_room) {
    room_setup(music, entry_x, entry_y, reenter);
    // later is 0 in the first pass alone: the room is then shown once before the hero and the
    // actors move or the pointer is read.
    for (i32 later = 0;; later = 1) {
        while (!g::tick_flag.get()) os_sleep_tick();
        // Cleared before the pass rather than after it, so a tick that comes during a long pass is
        // kept and the next pass starts without waiting.
        g::tick_flag.set(0);
        i32 r = room_pass_until_shown(music, later);
        if (r == room_died) return room_death();
        if (r != room_goes_on) return r;
        while (!g::field_flag.get()) os_sleep_tick();
        // The wait above lets the flip reach the screen; erasing earlier could wipe the picture
        // while it is still being shown.
        r = room_pass_after_shown(music);
        if (r != room_goes_on) return r;
    }
}

i32 room_pass_until_shown(i32 music, i32 later) {
    ActorPosition* at = &hero_at();
    TerrainProbe* probe = terrain_hero_probe();
    // The exit trigger is what the hero's last probe left, so it must be read before the probe of
    // his own cell below overwrites it.
    if (probe->exit_trigger && hero_active()) {
        screen_fade_out_all();
        return exit_code_of(probe->exit_trigger);
    }
    terrain_probe_cell(at->map_x, at->map_y, probe);
    bool dies = probe->lethal || g::hero_dead.get();
    if (dies && hero_active()) {
        actor_mark_killed(0);
        snd_effect_play(effect_sound_death);
    }
    // While a death step is set the passes go on and draw_hero shows the frames. Once the step is
    // back at 0 the death is reported.
    if (dies && !g::actor_dying.get(0)) return room_died;
    // In the demo its narration goes on; else the music starts again when it has ended.
    if (g::attract_mode.get())
        demo_narration_next();
    else if (g::play_done.get())
        snd_music_restart();

    InputRecord* input = &hero_in();
    if (later && !g::room_leave_flag.get()) pad_read_direction(input);
    // Without a direction only bits 1 and 2 of the buttons count, the attack and use buttons.
    if (!input->direction) set_buttons(buttons() & 3);
    screen_idle_dimmer(input->direction || buttons(), idle_limit, g::room_is_dark.get() ? 0 : 1, 1, 0);
    // Both buttons together give 3, which matches neither action, so nothing starts and the held
    // count stays as it is.
    if ((buttons() == action_attack || buttons() == action_use) && hero_active()) {
        // One action a press, however long the button is held.
        if (!g::button_held_ticks.get())
            g::pending_action.set(buttons());
        else
            set_buttons(0);
        g::button_held_ticks.set(g::button_held_ticks.get() + 1);
    } else if (!buttons()) {
        g::button_held_ticks.set(0);
        // The inventory closed by a press opens again only after the buttons were up.
        g::inventory_allowed.set(1);
    }
    // For an active hero a button held from an earlier pass was set to 0 above, so an attack
    // starts on the first pass of a press.
    if (buttons() == action_attack) {
        player_attack_start();
    } else if (buttons() == action_use && later && hero_active()) {
        i32 r = use_button();
        if (r != room_goes_on) return r;
    }
    if (g::room_leave_flag.get()) {
        screen_fade_out_all();
        return exit_to_map;
    }
    // The hero moves first and the view follows him, and the actors act after that, so drawing
    // uses the new view for all of them.
    if (later && hero_active()) player_tick();
    i32 scrolled = room_scroll_follow_hero();
    if (later) {
        actor_timers_all();
        actor_behaviour_all();
    }

    // Later drawing covers earlier: pickups lie at the back, then the actors, the effects, the
    // life meter and the boxes.
    u32 o = hidden_picture();
    pickup_timers_tick();
    room_draw_pickups(o);
    draw_layers(o);
    if (g::hero_flash_countdown.get()) g::hero_flash_countdown.set(g::hero_flash_countdown.get() - 1);
    palette_flash_step();
    effect_update_all();
    room_draw_effects(o);
    room_draw_life_meter(o);
    if (g::funds_box_requested.get()) ui_funds_box_draw(o);
    if (g::item_box_requested.get()) ui_item_box_draw(o);
    if (g::room_is_dark.get()) {
        room_light_level_step();
        room_light_apply();
    }

    // The line words are flipped together with the picture, and only after a scroll, so that the
    // scroll and the picture drawn for it appear together.
    if (scrolled) room_lines_flip();
    screen_flip_buffers();
    // Cleared right after the flip, so room_loop waits for a field that begins after it.
    g::field_flag.set(0);
    if (g::funds_box_requested.get()) ui_funds_box_wait();
    if (g::item_box_requested.get()) ui_item_box_wait();
    // Hits and pickups are worked out after the flip, so what they change is seen in the next
    // pass.
    combat_projectiles_update();
    combat_weapon_hits();
    pickup_collect_touching();
    // Done last, so that the checks above can still withdraw the action; a shot fired here is
    // first drawn in the next pass.
    if (later && g::pending_action.get() && hero_active()) player_action_dispatch();
    return room_goes_on;
}

i32 room_pass_after_shown(i32 music) {
    // The delay is lowered before it is tested: with 3 the dialogue plays in the third pass, with
    // 0 in this one.
    if (g::dialogue_delay.get() > 0) g::dialogue_delay.set(g::dialogue_delay.get() - 1);
    i32 dialogue = g::pending_dialogue.get();
    if (!g::dialogue_delay.get() && dialogue >= 0) {
        snd_effects_stop();
        if (dialogue == dialogue_ending) {
            main_restart_after_ending();
            return exit_game_finished;
        }
        if (movie_play(dialogue) && g::attract_mode.get()) demo_stop_in_room();
        snd_music_start(music);
        // Effects, the hero's flash, the pending action and an attack pose are all ended, so
        // nothing begun before the dialogue carries on after it.
        effect_cancel_all();
        hero_flash_off();
        g::pending_action.set(0);
        g::pending_dialogue.set(dialogue_none);
        player_pose_end_action();
        // The container is added before the refill, so the refill runs with the new number. A hero
        // already dead gets no refill.
        if (g::dialogue_grants_container.get()) g::life_containers.set(g::life_containers.get() + 1);
        if (g::dialogue_refills_life.get() && !g::hero_dead.get()) player_life_refill();
        if (g::dialogue_wakes_pair.get()) {
            actor_wake(4);
            actor_wake(5);
        }
        g::dialogue_grants_container.set(0);
        g::dialogue_refills_life.set(0);
        g::dialogue_wakes_pair.set(0);
    }

    if (g::cycle_a_on.get()) {
        palette_cycle_set_a();
        video_field_table_write(video(), res(res_field_table_b), cycle_a_first, cycle_words,
                                reinterpret_cast<const u32*>(g::cycle_a_words.bytes()));
    }
    if (g::cycle_b_on.get()) {
        palette_cycle_set_b();
        video_field_table_write(video(), res(res_field_table_a), cycle_b_first, cycle_words,
                                reinterpret_cast<const u32*>(g::cycle_b_words.bytes()));
    }

    // Taken after the flip, so this is the other picture than the one just drawn: the older one,
    // which the next pass draws into. What it still holds must be erased here.
    u32 m = hidden_picture();
    if (!g::locked_box_erased.get()) ui_locked_box_erase(m);
    box_erase_step(g::funds_box_shown, ui_funds_box_erase, m);
    box_erase_step(g::item_box_shown, ui_item_box_erase, m);
    erase_actors(m);
    room_erase_effects(m);
    room_erase_hook_line(m);
    room_erase_pickups(m);
    room_erase_hearts(m);
    return room_goes_on;
}

i32 room_tick(i32 music) {
    // One whole pass without the waits for tick and field and with later set, so the caller sees
    // to the timing and also gets room_died unhandled.
    i32 r = room_pass_until_shown(music, 1);
    return r == room_goes_on ? room_pass_after_shown(music) : r;
}
