/*
 * Feeds recorded input to the game in place of the pad. Each reader first looks for a real button
 * press, which ends the play, then either repeats the input still held or takes the next entry of
 * its script. The map and room readers share one script position, so the rooms go on where the map
 * left off. Commands in the script and the end of a narration clip meet through the waiting, hold
 * and may-continue flags. demo_enter has to run before demo_restore_inventory, which writes the
 * saved counts back without a test.
 */
#include "game/demo.h"

#include "game/main_memory.h"
#include "game/pad_buttons.h"
#include "game/player.h"
#include "game/snd.h"
#include "game/title_music.h"
#include "runtime/input/controls.h"

namespace {

constexpr i32 centre_x = 192, centre_y = 120;
// The inventory the demo replaces: items 0, 22, 8, 21, 25, 7 and 24, then the equipped one.
constexpr i32 kept_items[] = {0, 22, 8, 21, 25, 7, 24};
constexpr i32 kept_item_count = sizeof kept_items / sizeof kept_items[0];
constexpr i32 no_item = 99;
constexpr i32 shield_item = 25;
constexpr u32 object_record_bytes = 176, behaviour_kind_byte = 80;
constexpr i32 guard_record = 7, guard_kind = 2;

i32 script_byte(i32 pos) {
    return pos >= 0 && pos < g::demo_script.count() ? g::demo_script.get(pos) : demo_end_byte;
}

// An input of 0x48 gives direction 8 and buttons 2.
void set_outputs(i32* direction, i32* buttons, i32 input) {
    *direction = input & 0x1F;
    *buttons = input >> 5;
}

// Counts and input bytes come in pairs: a pair cut by the script's end ends the demo too.
bool pair_fits(i32 pos) { return pos >= 0 && pos + 1 < g::demo_script.count(); }

// While a narration wait holds: nothing until the play has ended, then the narration may go
// on (unless the script holds it).
void narration_wait_step() {
    // Both readers return through here without reading the script or counting the hold down, so
    // the script stands still as long as the clip plays.
    if (!g::play_done.get()) return;
    g::demo_waiting.set(0);
    snd_volume_mono(0);
    if (!g::demo_narration_hold.get()) g::narration_may_continue.set(1);
}

// The narration commands, alike in rooms and on the map.
void narration_command(i32 command) {
    switch (command) {
    case demo_wait_narration:
        // When the clip is already over there is nothing to wait for, and the flag is raised at
        // once. The next read lowers it again, so demo_narration_next has to run between two reads
        // to see it.
        if (g::play_done.get()) {
            g::narration_may_continue.set(1);
            snd_volume_mono(0);
        } else {
            g::demo_waiting.set(1);
        }
        break;
    case demo_wait_hold:
        if (g::play_done.get())
            snd_volume_mono(0);
        else
            g::demo_waiting.set(1);
        // With the hold set, the end of the clip releases the script but not the next clip; that
        // waits for demo_narration_go.
        g::demo_narration_hold.set(1);
        break;
    case demo_narration_go:
        g::demo_narration_hold.set(0);
        g::narration_may_continue.set(1);
        break;
    }
}

void room_command(i32 command) {
    switch (command) {
    case demo_shield:
        g::item_counts.set(shield_item, 1);
        g::actor_damage.set(0, 0);
        break;
    case demo_turn: {
        u8* facing = g::hero_state.bytes();
        i32 now = load_i32(facing);
        // 8 - now swaps 2 and 6; the hero facing any other way is left as he is.
        if (now == 2 || now == 6) store_u32(facing, static_cast<u32>(8 - now));
        break;
    }
    case demo_short_of_money:
        g::funds_box_requested.set(1);
        break;
    case demo_wake_guard:
        res_ptr(res_object_records)[guard_record * object_record_bytes + behaviour_kind_byte] = guard_kind;
        break;
    default:
        narration_command(command);
    }
}

// An input byte on the map: one unit of the pointer reading each way. Bit 0 moves it down on
// the pass that reads the byte and right on the passes that repeat it, as the scripts were
// recorded.
void map_apply(i32 input, bool reading) {
    // The pair 3, 1 moves the pointer one unit down on the pass that reads it and one unit right
    // on each of the two repeats.
    if (input & 8)
        g::pad_y.set(g::pad_y.get() - 1);
    else if (input & 4)
        g::pad_y.set(g::pad_y.get() + 1);
    if (input & 2)
        g::pad_x.set(g::pad_x.get() - 1);
    else if ((input & 1) && reading)
        g::pad_y.set(g::pad_y.get() + 1);
    else if (input & 1)
        g::pad_x.set(g::pad_x.get() + 1);
    res_set(res_pad_buttons, input >> 5);
}

// One step of the reading towards the walk's map point; a coordinate reached stops its
// velocity. True once both are.
bool walk_axis(i32 point, i32 target, const g::Global<i32>& reading, const g::Global<i32>& velocity) {
    if (point < target)
        reading.set(reading.get() + 1);
    else if (point > target)
        reading.set(reading.get() - 1);
    else
        velocity.set(0);
    return point == target;
}

void map_clear() {
    g::demo_map_byte.set(0);
    g::demo_map_count.set(0);
}

} // namespace

void demo_next_input(i32* direction, i32* buttons) {
    if (pad_button_pressed()) {
        // A zero count makes the next call read the script at its new position instead of
        // repeating the held input. This branch itself does not put the inventory back.
        g::demo_hold_count.set(0);
        set_outputs(direction, buttons, 0);
        g::demo_script_pos.set(g::demo_script_end.get());
        g::demo_select_entry.set(1);
        g::room_leave_flag.set(1);
        return;
    }
    // The outputs are not written on this path, so the caller's own values stand during a wait.
    if (g::demo_waiting.get()) return narration_wait_step();
    g::narration_may_continue.set(0);
    // The count is a byte judged as signed: 0 wraps to 255, which is -1, and the script is read. A
    // count of 3 gives its input on the reading tick and on two more, as 2 and then 1; counts 0
    // and 1 both last one tick.
    u8 hold = static_cast<u8>(g::demo_hold_count.get() - 1);
    g::demo_hold_count.set(hold);
    if (static_cast<i8>(hold) > 0) return set_outputs(direction, buttons, g::demo_input_byte.get());

    i32 pos = g::demo_script_pos.get();
    i32 byte = script_byte(pos);
    if (byte < 128 && pair_fits(pos)) {
        g::demo_hold_count.set(static_cast<u8>(byte));
        g::demo_input_byte.set(static_cast<u8>(script_byte(pos + 1)));
        g::demo_script_pos.set(pos + 2);
        return set_outputs(direction, buttons, g::demo_input_byte.get());
    }
    set_outputs(direction, buttons, 0);
    // A byte below 128 gets here only when its pair is cut off. The position stays where it is, so
    // demo_script_ended keeps answering 1.
    if (byte == demo_end_byte || byte < 128) {
        demo_restore_inventory();
        g::demo_hold_count.set(0);
        snd_music_restart();
        return;
    }
    // The position moves past the command before it is carried out. A code that no case knows
    // costs one tick without input and does nothing else.
    g::demo_script_pos.set(pos + 1);
    room_command(byte);
}

void demo_map_next_input() {
    if (pad_button_pressed()) {
        map_clear();
        demo_end();
        g::demo_select_entry.set(1);
        return;
    }
    if (g::demo_waiting.get()) return narration_wait_step();
    g::narration_may_continue.set(0);
    i32 pos = g::demo_script_pos.get();
    // On the map, position 0 stands for the walk to the starting point, and the script is read
    // from byte 1.
    if (pos == 0) {
        // Both axes are stepped before the test; joined in one condition, y would stand still
        // until x had arrived.
        bool x = walk_axis(g::map_scroll_x.get() + g::map_cursor_x.get(), demo_walk_x, g::pad_x, g::map_velocity_x);
        bool y = walk_axis(g::map_scroll_y.get() + g::map_cursor_y.get(), demo_walk_y, g::pad_y, g::map_velocity_y);
        if (x && y) {
            g::demo_script_pos.set(1);
            map_clear();
        }
        return;
    }
    i32 count = g::demo_map_count.get() - 1;
    g::demo_map_count.set(count);
    if (count > 0) return map_apply(g::demo_map_byte.get(), false);

    i32 byte = script_byte(pos);
    if (byte < 128 && pair_fits(pos)) {
        g::demo_map_count.set(byte);
        g::demo_map_byte.set(static_cast<u8>(script_byte(pos + 1)));
        g::demo_script_pos.set(pos + 2);
        return map_apply(g::demo_map_byte.get(), true);
    }
    if (byte == demo_end_byte || byte < 128) {
        map_clear();
        demo_end();
        return;
    }
    g::demo_script_pos.set(pos + 1);
    narration_command(byte);
    // Only the plain wait lets go of the buttons; the other commands leave them as the last input
    // set them.
    if (byte == demo_wait_narration) {
        map_clear();
        res_set(res_pad_buttons, 0);
    }
}

void demo_idle_next_input(i32* direction, i32* buttons) {
    if (pad_button_pressed()) {
        set_outputs(direction, buttons, 0);
        g::idle_intro_end.set(1);
        return;
    }
    // This script has no counts or commands: each read uses up one byte, and past the end the
    // position stays put and the input is zero.
    i32 pos = g::idle_script_pos.get();
    if (pos < 0 || pos >= g::idle_script.count()) return set_outputs(direction, buttons, 0);
    g::idle_script_pos.set(pos + 1);
    set_outputs(direction, buttons, g::idle_script.get(pos));
}

void demo_narration_next() {
    if (!g::play_done.get() || !g::narration_may_continue.get()) return;
    i32 pos = g::demo_narration_pos.get();
    if (pos < 0 || pos >= g::demo_narration_list.count()) return;
    g::demo_narration_pos.set(pos + 1);
    snd_narration_play(g::demo_narration_list.get(pos));
}

i32 demo_script_ended() {
    i32 pos = g::demo_script_pos.get();
    // The same two cases that end the demo in the readers, tested without moving the position.
    return script_byte(pos) == demo_end_byte || (script_byte(pos) < 128 && !pair_fits(pos));
}

void demo_enter() {
    g::attract_mode.set(1);
    g::demo_script_pos.set(0);
    g::demo_narration_pos.set(0);
    g::demo_waiting.set(0);
    g::demo_narration_hold.set(0);
    g::demo_hold_count.set(0);
    map_clear();
    player_life_max_compute();
    for (i32 k = 0; k < kept_item_count; k++) g::demo_saved_inventory.set(k, g::item_counts.get(kept_items[k]));
    // The saved list has eight entries: the counts at 0 to 6 and the equipped item at 7.
    g::demo_saved_inventory.set(kept_item_count, g::equipped_item.get());
    g::equipped_item.set(no_item);
    // The demo's own inventory: at least what its script needs.
    struct Least {
        i32 item, below, given;
    };
    // The limit is inclusive: a count of 2 for item 22 is raised to 3, while 3 or more is kept.
    const Least least[] = {{22, 2, 3}, {8, 5, 6}, {7, 2, 3}, {21, 37, 38}};
    g::item_counts.set(0, 1);
    for (const Least& l : least)
        if (g::item_counts.get(l.item) <= l.below) g::item_counts.set(l.item, static_cast<u16>(l.given));
    // Both are taken away whatever the player had; the shield command gives item 25 during the
    // play.
    g::item_counts.set(25, 0);
    g::item_counts.set(24, 0);
}

void demo_restore_inventory() {
    g::attract_mode.set(0);
    g::demo_narration_hold.set(0);
    for (i32 k = 0; k < kept_item_count; k++) g::item_counts.set(kept_items[k], g::demo_saved_inventory.get(k));
    g::equipped_item.set(static_cast<u8>(g::demo_saved_inventory.get(kept_item_count)));
    g::idle_intro_mode.set(0);
}

void demo_end() {
    snd_volume_mono(255);
    snd_stop_streams();
    demo_restore_inventory();
    res_set(res_pad_buttons, 2);
    // Reading and last reading get the same value, so no movement is left between them. The
    // pointer is placed at twice the reading, (384, 240).
    g::pad_x.set(centre_x);
    g::pad_last_x.set(centre_x);
    g::pad_y.set(centre_y);
    g::pad_last_y.set(centre_y);
    pointer_set_position(res(res_video_path), 2 * centre_x, 2 * centre_y);
    g::demo_just_ended.set(1);
    snd_volume_stereo(g::game_running.get() ? 127 : 0);
    title_music_start();
}

void demo_idle_end() {
    g::idle_intro_mode.set(0);
    snd_volume_stereo(127);
    title_music_start();
}
