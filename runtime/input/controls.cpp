/*
 * Turns keyboard, mouse and gamepad input into held states of the game's actions and a pointer
 * position. controls_handle_event gathers mouse motion and buttons between ticks; controls_poll
 * then takes a snapshot of the keys and the pad, and controls_update combines both through the
 * bindings that controls_parse_bindings filled beforehand. The result is read through the action
 * queries and through pointer_read, which hands out the atomic pointer_position.
 */
#include "runtime/input/controls.h"

#include "runtime/system/game_thread.h"
#include "runtime/system/log.h"
#include "runtime/system/run_state.h"
#include "runtime/system/safe_point.h"
#include "runtime/system/save_regions.h"

#include <algorithm>
#include <cmath>

ActionBinding action_bindings[action_count];
ActionState action_state;
i32 mouse_buttons;
float mouse_motion[2];
SDL_Gamepad* open_gamepad;
PointerPosition pointer_position = {{pointer_width / 2}, {pointer_height / 2}, {0}};

namespace {

constexpr i32 scancode_left_alt = 226, scancode_right_alt = 230, scancode_return = 40;

// Appends the names of a comma-separated list through lookup, at most max_bindings of them.
// lookup returns the number for a name, or -1 for a name it doesn't know.
template <class Lookup>
void parse_list(const char* list, i32* out, i32* count, Lookup lookup) {
    char buffer[binding_key_length];
    snprintf(buffer, sizeof buffer, "%s", list);
    char* piece = buffer;
    while (*piece && *count < max_bindings) {
        char* end = piece + strcspn(piece, ",");
        // Noted before the comma is overwritten, because afterwards a comma and the list's end
        // look alike, and stepping past the real end would leave the string.
        bool last = *end == 0;
        *end = 0;
        while (*piece == ' ') piece++;
        // Empty pieces and unknown names take no place among the bindings, so "Up,,Left" gives two
        // numbers.
        if (*piece) {
            i32 number = lookup(piece);
            if (number >= 0) out[(*count)++] = number;
        }
        if (last) break;
        piece = end + 1;
    }
}

bool held_in(const i32* numbers, i32 count, const bool* down, int down_count) {
    for (i32 i = 0; i < count; i++)
        if (numbers[i] < down_count && down[numbers[i]]) return true;
    return false;
}

bool key_down(const ControlsInput& input, i32 scancode) { return scancode < input.key_count && input.keys[scancode]; }

// Whole units of the motion move the pointer; the fraction waits for the next tick.
void move_axis(std::atomic<i32>& field, float& motion, i32 direction, i32 size) {
    // Truncation goes toward zero both ways: 2.7 moves 2 and leaves 0.7, while -2.7 moves -2 and
    // leaves -0.7. The clamp to a billion below keeps the conversion to an integer in range.
    float whole = std::trunc(motion);
    motion -= whole;
    i64 value = static_cast<i64>(field.load(std::memory_order_relaxed)) + direction * pointer_step +
                static_cast<i64>(std::clamp(whole, -1e9f, 1e9f));
    field.store(static_cast<i32>(std::clamp<i64>(value, 0, size - 1)), std::memory_order_relaxed);
}

} // namespace

void controls_parse_bindings() {
    for (int action = 0; action < action_count; action++) {
        ActionBinding& binding = action_bindings[action];
        // Reset first, so that a second call replaces the bindings instead of adding to them.
        binding.scancode_count = 0;
        binding.button_count = 0;
        parse_list(settings.key_bindings[action], binding.scancodes, &binding.scancode_count, [&](const char* name) {
            SDL_Scancode scancode = SDL_GetScancodeFromName(name);
            // SDL's unknown scancode is 0, which parse_list would keep as a valid number, so the
            // lookup returns -1 instead.
            if (scancode != SDL_SCANCODE_UNKNOWN) return static_cast<i32>(scancode);
            log_printf("unknown key name \"%s\" for %s\n", name, action_names[action]);
            return -1;
        });
        // SDL gives -1 for an unknown button name, which parse_list drops without a log line.
        parse_list(settings.pad_bindings[action], binding.gamepad_buttons, &binding.button_count,
                   [](const char* name) { return static_cast<i32>(SDL_GetGamepadButtonFromString(name)); });
    }
}

void controls_handle_event(const SDL_Event& event) {
    switch (event.type) {
    case SDL_EVENT_MOUSE_MOTION:
        // Added up, since several motion events can come before one controls_update takes the
        // whole units.
        mouse_motion[0] += event.motion.xrel;
        mouse_motion[1] += event.motion.yrel;
        break;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_UP: {
        i32 bit = event.button.button == SDL_BUTTON_LEFT ? 1 : event.button.button == SDL_BUTTON_RIGHT ? 2 : 0;
        if (event.type == SDL_EVENT_MOUSE_BUTTON_DOWN)
            mouse_buttons |= bit;
        else
            mouse_buttons &= ~bit;
        break;
    }
    case SDL_EVENT_GAMEPAD_ADDED:
        // One gamepad is used at a time; another that is added while it is open is passed over.
        if (!open_gamepad) open_gamepad = SDL_OpenGamepad(event.gdevice.which);
        break;
    case SDL_EVENT_GAMEPAD_REMOVED:
        if (open_gamepad && SDL_GetGamepadID(open_gamepad) == event.gdevice.which) {
            SDL_CloseGamepad(open_gamepad);
            open_gamepad = nullptr;
        }
        break;
    default:
        break;
    }
}

void controls_update(const ControlsInput& input) {
    i32* current = action_state.current;
    // The old state must be saved before the loop overwrites it, since controls_action_pressed
    // compares the two. A second call in the same tick would lose a press.
    std::memcpy(action_state.previous, current, sizeof action_state.previous);
    for (int action = 0; action < action_count; action++) {
        const ActionBinding& binding = action_bindings[action];
        current[action] = held_in(binding.scancodes, binding.scancode_count, input.keys, input.key_count) ||
                          (input.pad_open && held_in(binding.gamepad_buttons, binding.button_count,
                                                     input.pad_buttons, SDL_GAMEPAD_BUTTON_COUNT));
    }

    // Alt with Return switches fullscreen; it must not also strike with the sword.
    const ActionBinding& button1 = action_bindings[action_button1];
    bool return_is_button1 = std::find(button1.scancodes, button1.scancodes + button1.scancode_count,
                                       scancode_return) != button1.scancodes + button1.scancode_count;
    // This clears the action even when another key or button bound to it is held.
    if ((key_down(input, scancode_left_alt) || key_down(input, scancode_right_alt)) && return_is_button1 &&
        key_down(input, scancode_return))
        current[action_button1] = 0;

    // The stick only sets directions and never clears one, so keys and pad buttons keep working
    // beside it.
    if (input.pad_open) {
        if (input.stick_x < -stick_threshold)
            current[action_left] = 1;
        else if (input.stick_x > stick_threshold)
            current[action_right] = 1;
        if (input.stick_y < -stick_threshold)
            current[action_up] = 1;
        else if (input.stick_y > stick_threshold)
            current[action_down] = 1;
    }

    // The actions above are still brought up to date while the game is stopped; only the pointer
    // stands still.
    if (input.stopped) {
        // Nothing made while the game stands still reaches it afterwards.
        pointer_position.buttons.store(0, std::memory_order_relaxed);
        mouse_motion[0] = mouse_motion[1] = 0;
        return;
    }
    // Value 1 is button1 or the left mouse button, value 2 is button2 or the right one, matching
    // the bits kept in mouse_buttons.
    pointer_position.buttons.store((current[action_button1] ? 1 : 0) | mouse_buttons | (current[action_button2] ? 2 : 0),
                                   std::memory_order_relaxed);
    move_axis(pointer_position.x, mouse_motion[0], current[action_right] - current[action_left], pointer_width);
    move_axis(pointer_position.y, mouse_motion[1], current[action_down] - current[action_up], pointer_height);
}

void controls_poll() {
    ControlsInput input = {};
    // SDL owns this array and updates it as events are pumped, so it is neither copied nor freed
    // here.
    input.keys = SDL_GetKeyboardState(&input.key_count);
    if (open_gamepad) {
        input.pad_open = true;
        for (int button = 0; button < SDL_GAMEPAD_BUTTON_COUNT; button++)
            input.pad_buttons[button] = SDL_GetGamepadButton(open_gamepad, static_cast<SDL_GamepadButton>(button));
        input.stick_x = SDL_GetGamepadAxis(open_gamepad, SDL_GAMEPAD_AXIS_LEFTX);
        input.stick_y = SDL_GetGamepadAxis(open_gamepad, SDL_GAMEPAD_AXIS_LEFTY);
    }
    input.stopped = game_stopped.load() != 0;
    controls_update(input);
}

i32 controls_action_held(i32 action) { return action_state.current[action]; }

// Gives 1 only in the tick where the hold begins; the next controls_update copies the held state
// into previous, and the answer falls back to 0.
i32 controls_action_pressed(i32 action) { return action_state.current[action] && !action_state.previous[action]; }

void pointer_read(i32 path, void* buttons, void* x, void* y) {
    // The sleep takes no lock, so it stays outside the host-call bracket: the game waits
    // here most of the time it polls, and signals must still reach it meanwhile.
    quicksave_safe_point();
    game_sleep_step();
    if (buttons) store_u32(buttons, static_cast<u32>(pointer_position.buttons.load(std::memory_order_relaxed)));
    if (x) store_u32(x, static_cast<u32>(pointer_position.x.load(std::memory_order_relaxed)));
    if (y) store_u32(y, static_cast<u32>(pointer_position.y.load(std::memory_order_relaxed)));
}

// The position is stored as given. The next move_axis brings it into range, so an x of -5 becomes
// 0 when nothing else moves the pointer.
void pointer_set_position(i32 path, i32 x, i32 y) {
    pointer_position.x.store(x, std::memory_order_relaxed);
    pointer_position.y.store(y, std::memory_order_relaxed);
}

void pointer_control_noop(i32 path, i32 a, i32 b) {}

// The buttons are left out because controls_update sets them anew on each call.
void pointer_register_save_regions() {
    quicksave_add_region(&pointer_position.x, sizeof pointer_position.x);
    quicksave_add_region(&pointer_position.y, sizeof pointer_position.y);
}
