// Keyboard, mouse and gamepad: the down-state of the 14 input actions, read by the main
// loop and the settings menu, and the emulated CD-i pointer that the game reads.
#pragma once

#include "runtime/common.h"
#include "runtime/input/settings.h"

#include <SDL3/SDL.h>
#include <atomic>

enum Action : i32 {
    action_up,
    action_down,
    action_left,
    action_right,
    action_button1,
    action_button2,
    action_fast_forward,
    action_pause,
    action_menu,
    action_quick_save,
    action_quick_load,
    action_slot_down,
    action_slot_up,
    action_screenshot,
};

constexpr int max_bindings = 8;

struct ActionBinding {
    i32 scancodes[max_bindings];
    i32 scancode_count;
    i32 gamepad_buttons[max_bindings];
    i32 button_count;
};
extern ActionBinding action_bindings[action_count];

struct ActionState {
    i32 current[action_count];
    i32 previous[action_count];
};
extern ActionState action_state;

extern i32 mouse_buttons;      // bit 0 left, bit 1 right
extern float mouse_motion[2];  // x, y not yet applied to the pointer
extern SDL_Gamepad* open_gamepad;

// The pointer in 768x480 units, twice the frame. The game thread reads it and sets x and y
// while the main thread's poll moves it: each field is one whole 32-bit value.
struct PointerPosition {
    std::atomic<i32> x, y, buttons;
};
extern PointerPosition pointer_position;

constexpr i32 pointer_width = 768, pointer_height = 480;
constexpr i32 pointer_step = 6; // per tick of a held direction
constexpr i32 stick_threshold = 12000;

// Rebuilds every binding from the settings' key and gamepad strings.
void controls_parse_bindings();

// Mouse and gamepad events of the main loop's event pump.
void controls_handle_event(const SDL_Event& event);

// What one poll reads from the devices.
struct ControlsInput {
    const bool* keys; // indexed by scancode
    int key_count;
    bool pad_open;
    bool pad_buttons[SDL_GAMEPAD_BUTTON_COUNT];
    i16 stick_x, stick_y;
    bool stopped;
};

// One tick's update of the actions and the pointer from input.
void controls_update(const ControlsInput& input);
// Once per game tick: reads the keyboard, the open gamepad and game_stopped, then updates.
void controls_poll();

i32 controls_action_held(i32 action);
// 1 on the tick the action went down.
i32 controls_action_pressed(i32 action);

// The game's pointer services (game thread; the path is ignored). The outputs may be null
// and may lie at 2-byte offsets in the game's globals.
void pointer_read(i32 path, void* buttons, void* x, void* y);
void pointer_set_position(i32 path, i32 x, i32 y);
void pointer_control_noop(i32 path, i32 a, i32 b);

// Registers the pointer's x and y as quick-save regions.
void pointer_register_save_regions();
