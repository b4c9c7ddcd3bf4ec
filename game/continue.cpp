/*
 * Runs the continue screen: a framed box with the hero, a prompt and a countdown, ending in a game
 * over or a continue. continue_screen_run prepares both pictures of a double buffer, then
 * continue_countdown_loop redraws the countdown and the hero in the back one each tick and flips.
 * The two offsets in g:: say which picture is which and must be computed before drawing, and the
 * get-up flags decide whether the countdown still runs.
 */
#include "game/continue.h"

#include "game/main.h"
#include "game/main_memory.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/room_view.h"
#include "game/screen.h"
#include "game/snd.h"
#include "game/ui.h"
#include "runtime/system/game_thread.h"
#include "runtime/video/draw.h"

namespace {

constexpr i32 countdown_start = 88;
constexpr i32 exit_game_over = 22, exit_continue = 23;
constexpr i32 box_top = 80, box_right = 288, box_fill = 1, box_border = 3;
constexpr i32 hero_cell_y = 22, text_y = 104;
constexpr i32 fill_top = 88, fill_bottom = 144, fill_colour = 1;
// The countdown's characters reach down to line 131. Where they lie in the hero's area the
// erase clears them; right of it up to pixel 283, inside the box's border, they are cleared
// before each draw.
constexpr i32 digits_bottom = 131, digits_last_group = 280;

u8* picture_at(i32 offset) { return res_ptr(res_plane_a_block) + offset; }

// With 0 shown, back is picture_a1_offset and front picture_a0_offset; with 1, each moves by 99840
// (416 x 240) the opposite way.
void offsets_compute() {
    i32 shown = res(res_plane_a_shown);
    g::continue_back_offset.set(static_cast<i32>(picture_a1_offset) - 99840 * shown);
    g::continue_front_offset.set(static_cast<i32>(picture_a0_offset) + 99840 * shown);
}

// Standing at frame position 0, his action state as a room's entry leaves it.
void hero_reset() {
    ActorState& h = hero();
    h.rising = h.falling = h.attacking = h.crouching = h.on_ladder = h.on_rope = h.special_jump = 0;
    h.stepped = h.lunge_allowed = h.line_state = 0;
    h.list_started = 0;
    player_anim_set(0);
    g::actor_anim_step.set(0, 0);
    // Comes last so that the frame shown follows from the cleared state and step 0.
    player_show_frame();
}

void hero_draw(i32 offset) { sprite_draw_actor(picture_at(offset), 0, plane_line_bytes); }

} // namespace

// The number falls by one every 16 ticks, and the last argument of the text call runs down from 8
// to 1 meanwhile: a count of 88 gives 5 and 5, 87 gives 5 and 4, 79 gives 4 and 8.
void continue_draw_countdown(i32 offset) {
    const BuildConstants& c = build_constants();
    i32 count = g::continue_countdown.get();
    char text[3];
    ui_digits_format(text, 2, count / 16);
    // What this picture showed two ticks before goes first.
    ui_fill_rect(c.continue_fill_right + 4, text_y, digits_last_group, digits_bottom, picture_at(offset), fill_colour);
    ui_text_to_buffer(c.continue_digits_x, text_y, text, picture_at(offset), count % 16 / 2 + 1);
}

// Has to be done once for each of the two pictures, as the loop afterwards redraws only the
// countdown and the hero.
void continue_draw_box(i32 offset) {
    const BuildConstants& c = build_constants();
    ui_draw_framed_box(picture_at(offset), c.continue_box_left, box_top, box_right, c.continue_box_bottom, box_fill,
                       box_border);
    g::actor_box_x.set(0, c.continue_hero_x);
    g::actor_drawn_x.set(0, c.continue_hero_x);
    g::actor_box_y.set(0, hero_cell_y);
    g::actor_drawn_y.set(0, hero_cell_y);
    hero_draw(offset);
    char prompt[33];
    g::continue_prompt_text.text(prompt, sizeof prompt);
    ui_draw_text(c.continue_text_x, text_y, prompt, picture_at(offset));
    continue_draw_countdown(offset);
}

// Called after a flip without computing the offsets anew, so the front offset still names the
// picture that was on show before it, which is the next to be drawn.
void continue_erase_picture() {
    const BuildConstants& c = build_constants();
    ui_fill_rect(c.continue_fill_left, fill_top, c.continue_fill_right, fill_bottom,
                 picture_at(g::continue_front_offset.get()), fill_colour);
    g::actor_drawn_x.set(0, g::actor_box_x.get(0));
    g::actor_drawn_y.set(0, g::actor_box_y.get(0));
}

i32 continue_countdown_loop() {
    bool sounded = false;
    for (;;) {
        while (!g::tick_flag.get()) os_sleep_tick();
        g::tick_flag.set(0);
        pad_read_direction(&hero_in());
        i32 buttons = res(res_pad_buttons);
        // The pad is read before the countdown moves, so a press on the last tick can still count.
        // The sound plays once however long the button is held.
        if (buttons == 1 || buttons == 2) {
            player_pose_once();
            if (!sounded) snd_effect_play(0);
            sounded = true;
        }
        // Once the get-up has started the countdown stands still, so a game over can no longer
        // come.
        if (!g::continue_getup_started.get()) {
            g::continue_countdown.set(g::continue_countdown.get() - 1);
            if (g::continue_countdown.get() <= 0) return exit_game_over;
        } else {
            player_anim_step();
        }
        offsets_compute();
        continue_draw_countdown(g::continue_back_offset.get());
        hero_draw(g::continue_back_offset.get());
        screen_flip_buffers();
        main_wait_field();
        // Tested after the flip, so the last step of the get-up is shown before the screen ends.
        if (g::continue_getup_done.get()) return exit_continue;
        continue_erase_picture();
    }
}

i32 continue_screen_run() {
    offsets_compute();
    hero_reset();
    g::continue_countdown.set(countdown_start);
    picture_clear_416x240(picture_at(g::continue_back_offset.get()));
    continue_draw_box(g::continue_back_offset.get());
    screen_flip_buffers();
    main_wait_field();
    continue_erase_picture();
    offsets_compute();
    picture_clear_416x240(picture_at(g::continue_back_offset.get()));
    continue_draw_box(g::continue_back_offset.get());
    // The loop reads both flags, so they are cleared before it starts; a done flag left set would
    // end the screen on its first tick.
    g::continue_getup_started.set(0);
    g::continue_getup_done.set(0);
    return continue_countdown_loop();
}
