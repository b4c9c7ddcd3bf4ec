/*
 * Checks how lists of key and button names become action bindings, and how one tick of device
 * state becomes action states and a pointer position. The Poll tests fill a ControlsInput by hand
 * and pass it to controls_update; mouse events go through controls_handle_event and take effect on
 * the next tick. The gamepad tests take the longer way, with SDL events from a virtual joystick
 * followed by controls_poll. Settings, bindings and the pointer are shared globals, and a changed
 * binding string takes effect only after controls_parse_bindings.
 */
#include "runtime/input/controls.h"
#include "runtime/input/settings.h"
#include "runtime/system/log.h"
#include "runtime/system/run_state.h"
#include "runtime/system/save_regions.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

namespace {

std::vector<i32> scancodes(i32 action) {
    const ActionBinding& b = action_bindings[action];
    return std::vector<i32>(b.scancodes, b.scancodes + b.scancode_count);
}

std::vector<i32> buttons(i32 action) {
    const ActionBinding& b = action_bindings[action];
    return std::vector<i32>(b.gamepad_buttons, b.gamepad_buttons + b.button_count);
}

TEST(Bindings, ParseKeyAndButtonNames) {
    log_open();
    settings = default_settings;
    // Each string tries one rule of the list format: empty entries are skipped, blanks before a
    // name are dropped but blanks after it are kept, and a ninth key is left out. So " Left Ctrl,
    // Keypad 8" gives two keys, while "Z " is not the name Z and gives none.
    snprintf(settings.key_bindings[action_up], binding_key_length, ",,Z");
    snprintf(settings.key_bindings[action_down], binding_key_length, " Left Ctrl,  Keypad 8");
    snprintf(settings.key_bindings[action_button1], binding_key_length, "Bogus,Z ");
    snprintf(settings.key_bindings[action_left], binding_key_length, "A,B,C,D,E,F,G,H,I");
    snprintf(settings.key_bindings[action_right], binding_key_length, ", ,");
    snprintf(settings.pad_bindings[action_up], binding_pad_length, "b, x,,nothing,start");
    controls_parse_bindings();
    log_close();

    // Button 2 was not changed above and keeps its default keys. Left Ctrl is now bound to it and
    // to down as well: one key may serve several actions.
    EXPECT_EQ(scancodes(action_button2), (std::vector<i32>{SDL_SCANCODE_X, SDL_SCANCODE_LCTRL, SDL_SCANCODE_K}));
    EXPECT_EQ(scancodes(action_up), std::vector<i32>{SDL_SCANCODE_Z});
    EXPECT_EQ(scancodes(action_down), (std::vector<i32>{SDL_SCANCODE_LCTRL, SDL_SCANCODE_KP_8}));
    EXPECT_TRUE(scancodes(action_button1).empty());
    EXPECT_EQ(scancodes(action_left), (std::vector<i32>{SDL_SCANCODE_A, SDL_SCANCODE_B, SDL_SCANCODE_C, SDL_SCANCODE_D,
                                                        SDL_SCANCODE_E, SDL_SCANCODE_F, SDL_SCANCODE_G, SDL_SCANCODE_H}));
    EXPECT_TRUE(scancodes(action_right).empty());
    EXPECT_EQ(buttons(action_up),
              (std::vector<i32>{SDL_GAMEPAD_BUTTON_EAST, SDL_GAMEPAD_BUTTON_WEST, SDL_GAMEPAD_BUTTON_START}));
    EXPECT_EQ(buttons(action_button2), (std::vector<i32>{SDL_GAMEPAD_BUTTON_EAST, SDL_GAMEPAD_BUTTON_WEST}));
    EXPECT_TRUE(buttons(action_pause).empty());

    // Unknown key names are logged, trailing blanks and all; gamepad names are not.
    EXPECT_EQ(read_file("tivor_port.log"),
              "unknown key name \"Bogus\" for button1\nunknown key name \"Z \" for button1\n");
}

// Drives controls_update with the keys and gamepad state given, as one tick.
struct Devices {
    bool keys[SDL_SCANCODE_COUNT] = {};
    ControlsInput input = {};

    // input.keys points into this same object, so keys set by hold are seen by the next tick. A
    // copied Devices would still point at the keys of the first one.
    Devices() {
        input.keys = keys;
        input.key_count = SDL_SCANCODE_COUNT;
    }
    // Keys not listed stay as they were, so a key remains down over later ticks until it is
    // released here.
    void hold(std::initializer_list<SDL_Scancode> codes, bool down = true) {
        for (SDL_Scancode code : codes) keys[code] = down;
    }
    void tick() { controls_update(input); }
};

class Poll : public testing::Test {
protected:
    // Resets settings and bindings only. The pointer is not set here, and tests that expect 384,
    // 240 at the start rely on finding it there.
    void SetUp() override {
        settings = default_settings;
        controls_parse_bindings();
    }
    void expect_pointer(i32 x, i32 y) {
        EXPECT_EQ(pointer_position.x.load(), x);
        EXPECT_EQ(pointer_position.y.load(), y);
    }
    Devices devices;
};

TEST_F(Poll, DirectionsMoveThePointerAndClamp) {
    expect_pointer(384, 240);
    devices.hold({SDL_SCANCODE_RIGHT, SDL_SCANCODE_S});
    devices.tick();
    expect_pointer(390, 246);

    // A tick moves the pointer 6 units per direction. 765 + 6 would be 771 and 479 + 6 would be
    // 485, so both stop at the largest position, 767 and 479.
    pointer_set_position(0, 765, 479);
    devices.tick();
    expect_pointer(767, 479);

    // The game's own position stays until the next poll clamps it.
    pointer_set_position(0, 1000, -5);
    expect_pointer(1000, -5);
    devices.hold({SDL_SCANCODE_RIGHT, SDL_SCANCODE_S}, false);
    devices.tick();
    expect_pointer(767, 0);

    // Each value is pushed further towards its own limit by the step of 6. The sum must not wrap
    // round: a wrapped x would end at 0 and a wrapped y at 479.
    pointer_set_position(0, INT32_MAX, INT32_MIN);
    devices.hold({SDL_SCANCODE_RIGHT, SDL_SCANCODE_UP});
    devices.tick();
    expect_pointer(767, 0);
}

TEST_F(Poll, PressedOnlyOnTheFirstTick) {
    devices.hold({SDL_SCANCODE_F5});
    devices.tick();
    EXPECT_EQ(controls_action_pressed(action_quick_save), 1);
    EXPECT_EQ(controls_action_held(action_quick_save), 1);
    devices.tick();
    EXPECT_EQ(controls_action_pressed(action_quick_save), 0);
    EXPECT_EQ(controls_action_held(action_quick_save), 1);
    devices.hold({SDL_SCANCODE_F5}, false);
    devices.tick();
    EXPECT_EQ(controls_action_held(action_quick_save), 0);
}

TEST_F(Poll, AltWithReturnLeavesButton1Up) {
    // Alt with Return keeps button 1 up altogether: Z is down too and is also one of its keys, yet
    // the action reads 0.
    devices.hold({SDL_SCANCODE_LALT, SDL_SCANCODE_RETURN, SDL_SCANCODE_Z});
    devices.tick();
    EXPECT_EQ(controls_action_held(action_button1), 0);
    EXPECT_EQ(pointer_position.buttons.load(), 0);

    devices.hold({SDL_SCANCODE_LALT}, false);
    devices.hold({SDL_SCANCODE_RALT});
    devices.tick();
    EXPECT_EQ(controls_action_held(action_button1), 0);

    // Return is still down from the first step, so with both Alts up it presses button 1 by
    // itself.
    devices.hold({SDL_SCANCODE_RALT, SDL_SCANCODE_Z}, false);
    devices.tick();
    EXPECT_EQ(controls_action_held(action_button1), 1);
    EXPECT_EQ(pointer_position.buttons.load(), 1);

    // Without Return among button 1's keys, Alt does nothing to it.
    snprintf(settings.key_bindings[action_button1], binding_key_length, "Z");
    controls_parse_bindings();
    devices.hold({SDL_SCANCODE_LALT, SDL_SCANCODE_Z});
    devices.tick();
    EXPECT_EQ(controls_action_held(action_button1), 1);
}

TEST_F(Poll, StickThresholdAndPadButtons) {
    // With no gamepad open the pad state counts for nothing.
    devices.input.stick_x = -20000;
    devices.input.pad_buttons[SDL_GAMEPAD_BUTTON_SOUTH] = true;
    devices.tick();
    EXPECT_EQ(controls_action_held(action_left), 0);
    EXPECT_EQ(controls_action_held(action_button1), 0);

    devices.input.pad_open = true;
    devices.input.pad_buttons[SDL_GAMEPAD_BUTTON_SOUTH] = false;
    // The threshold is strict: 12000 still counts as centred and 12001 does not. Positive y means
    // down. The last case takes both ends of the 16-bit range, where the negative of -32768 would
    // not fit in an i16.
    struct StickCase {
        i16 x, y;
        i32 left, right, up, down;
    } cases[] = {
        {-12000, 12000, 0, 0, 0, 0},  {-12001, 0, 1, 0, 0, 0}, {12001, 0, 0, 1, 0, 0},
        {0, -12001, 0, 0, 1, 0},      {0, 12001, 0, 0, 0, 1},  {-32768, 32767, 1, 0, 0, 1},
    };
    for (const StickCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        devices.input.stick_x = c.x;
        devices.input.stick_y = c.y;
        devices.tick();
        EXPECT_EQ(controls_action_held(action_left), c.left);
        EXPECT_EQ(controls_action_held(action_right), c.right);
        EXPECT_EQ(controls_action_held(action_up), c.up);
        EXPECT_EQ(controls_action_held(action_down), c.down);
    }

    // Stick up and the Up key together move 6 units, not 12.
    pointer_set_position(0, 384, 240);
    devices.input.stick_x = 0;
    devices.input.stick_y = -30000;
    devices.hold({SDL_SCANCODE_UP});
    devices.tick();
    expect_pointer(384, 234);

    devices.input.pad_buttons[SDL_GAMEPAD_BUTTON_EAST] = true;
    devices.tick();
    EXPECT_EQ(controls_action_held(action_button2), 1);
    EXPECT_EQ(pointer_position.buttons.load(), 2);
}

SDL_Event mouse_event(SDL_EventType type, Uint8 button = 0, float dx = 0, float dy = 0) {
    SDL_Event event = {};
    event.type = type;
    if (type == SDL_EVENT_MOUSE_MOTION) {
        event.motion.xrel = dx;
        event.motion.yrel = dy;
    } else {
        event.button.button = button;
    }
    return event;
}

TEST_F(Poll, MouseMotionKeepsItsFraction) {
    // Three times 0.4 is 1.2: the pointer moves by 1 and 0.2 waits for the next tick. The negative
    // side is cut towards zero too, leaving -0.2. The next event makes 0.2 + 2.9 = 3.1, which
    // moves x by 3, from 385 to 388.
    for (int i = 0; i < 3; i++) controls_handle_event(mouse_event(SDL_EVENT_MOUSE_MOTION, 0, 0.4f, -0.4f));
    devices.tick();
    expect_pointer(385, 239);
    EXPECT_NEAR(mouse_motion[0], 0.2f, 1e-5);
    EXPECT_NEAR(mouse_motion[1], -0.2f, 1e-5);
    controls_handle_event(mouse_event(SDL_EVENT_MOUSE_MOTION, 0, 2.9f, 0));
    devices.tick();
    expect_pointer(388, 239);
    // 1e30 does not fit in an i32, and converting such a float is undefined in C++, so the motion
    // has to be limited before it becomes a whole number.
    controls_handle_event(mouse_event(SDL_EVENT_MOUSE_MOTION, 0, 1e30f, -1e30f));
    devices.tick();
    expect_pointer(767, 0);
}

TEST_F(Poll, MouseButtonsAreThePointersButtons) {
    // A mouse button stays down until its up event. Left counts as 1, right as 2 and middle as
    // nothing; Space, a key of button 1, then joins the right button to give 3.
    controls_handle_event(mouse_event(SDL_EVENT_MOUSE_BUTTON_DOWN, SDL_BUTTON_LEFT));
    controls_handle_event(mouse_event(SDL_EVENT_MOUSE_BUTTON_DOWN, SDL_BUTTON_MIDDLE));
    devices.tick();
    EXPECT_EQ(pointer_position.buttons.load(), 1);
    controls_handle_event(mouse_event(SDL_EVENT_MOUSE_BUTTON_DOWN, SDL_BUTTON_RIGHT));
    controls_handle_event(mouse_event(SDL_EVENT_MOUSE_BUTTON_UP, SDL_BUTTON_LEFT));
    devices.tick();
    EXPECT_EQ(pointer_position.buttons.load(), 2);
    devices.hold({SDL_SCANCODE_SPACE});
    devices.tick();
    EXPECT_EQ(pointer_position.buttons.load(), 3);
}

TEST_F(Poll, StoppedClearsButtonsAndMotion) {
    devices.hold({SDL_SCANCODE_Z, SDL_SCANCODE_RIGHT});
    devices.tick();
    EXPECT_EQ(pointer_position.buttons.load(), 1);

    devices.input.stopped = true;
    controls_handle_event(mouse_event(SDL_EVENT_MOUSE_MOTION, 0, 10, 10));
    devices.tick();
    expect_pointer(390, 240);
    EXPECT_EQ(pointer_position.buttons.load(), 0);
    // The actions still read: the menu works with them while the game stands still.
    EXPECT_EQ(controls_action_held(action_button1), 1);

    devices.input.stopped = false;
    devices.hold({SDL_SCANCODE_Z, SDL_SCANCODE_RIGHT}, false);
    // The motion of 10, 10 was dropped and not saved up; otherwise the pointer would now jump to
    // 400, 250.
    devices.tick();
    expect_pointer(390, 240);
}

TEST(Pointer, ReadWritesTheOutputsGiven) {
    pointer_set_position(0, 100, 200);
    pointer_position.buttons = 3;
    // The game's globals place 32-bit fields at 2-byte offsets.
    alignas(4) u8 globals[16] = {};
    // Offsets 2, 6 and 10 are not multiples of 4, so the values cannot be stored through an
    // ordinary i32 pointer. The outputs come in the order buttons, x, y.
    pointer_read(0, globals + 2, globals + 6, globals + 10);
    EXPECT_EQ(load_i32(globals + 2), 3);
    EXPECT_EQ(load_i32(globals + 6), 100);
    EXPECT_EQ(load_i32(globals + 10), 200);
    i32 y = 0;
    pointer_read(0, nullptr, nullptr, &y);
    EXPECT_EQ(y, 200);

    pointer_register_save_regions();
    ASSERT_EQ(save_region_count, 2);
    EXPECT_EQ(save_regions[0].start, static_cast<void*>(&pointer_position.x));
    EXPECT_EQ(save_regions[1].start, static_cast<void*>(&pointer_position.y));
    EXPECT_EQ(save_regions[0].size, 4);
    EXPECT_EQ(save_regions[1].size, 4);
}

// SDL's virtual joysticks stand in for real gamepads.
class Gamepads : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SDL_Init(SDL_INIT_GAMEPAD)) << SDL_GetError();
        settings = default_settings;
        controls_parse_bindings();
    }
    void TearDown() override { SDL_Quit(); }

    static SDL_JoystickID attach() {
        SDL_VirtualJoystickDesc desc;
        SDL_INIT_INTERFACE(&desc);
        // With as many axes and buttons as SDL's gamepad enums have, the test can use the enum
        // values as the joystick's own indices.
        desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
        desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
        desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
        return SDL_AttachVirtualJoystick(&desc);
    }
    // The main loop's event pump, as far as the controls see it.
    static void pump() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) controls_handle_event(event);
    }
};

TEST_F(Gamepads, TheFirstGamepadDrivesTheActions) {
    EXPECT_EQ(open_gamepad, nullptr);
    SDL_JoystickID first = attach();
    ASSERT_NE(first, 0u) << SDL_GetError();
    pump();
    ASSERT_NE(open_gamepad, nullptr);
    EXPECT_EQ(SDL_GetGamepadID(open_gamepad), first);

    SDL_Joystick* stick = SDL_GetGamepadJoystick(open_gamepad);
    SDL_SetJoystickVirtualButton(stick, SDL_GAMEPAD_BUTTON_SOUTH, true);
    SDL_SetJoystickVirtualAxis(stick, SDL_GAMEPAD_AXIS_LEFTX, -12001);
    // SDL applies changes to a virtual joystick when events are pumped, so the pump has to come
    // before the poll.
    pump();
    controls_poll();
    EXPECT_EQ(controls_action_held(action_button1), 1);
    EXPECT_EQ(controls_action_held(action_left), 1);
    EXPECT_EQ(pointer_position.x.load(), 378);
    EXPECT_EQ(pointer_position.buttons.load(), 1);

    // A second gamepad is ignored while the first is open, and not taken over after.
    SDL_JoystickID second = attach();
    pump();
    EXPECT_EQ(SDL_GetGamepadID(open_gamepad), first);
    SDL_DetachVirtualJoystick(first);
    pump();
    EXPECT_EQ(open_gamepad, nullptr);
    controls_poll();
    EXPECT_EQ(controls_action_held(action_button1), 0);

    SDL_DetachVirtualJoystick(second);
    pump();
    // The second gamepad was added while the first was open and so missed its turn. The third is
    // added while none is open, and is taken.
    SDL_JoystickID third = attach();
    pump();
    ASSERT_NE(open_gamepad, nullptr);
    EXPECT_EQ(SDL_GetGamepadID(open_gamepad), third);
}

TEST_F(Gamepads, PollReadsGameStopped) {
    // controls_poll takes the stopped state from this global, which is set back at the end because
    // it outlives the test.
    game_stopped = 1;
    pointer_position.buttons = 3;
    controls_poll();
    EXPECT_EQ(pointer_position.buttons.load(), 0);
    game_stopped = 0;
}

} // namespace
