/*
 * Tests the settings menu by writing the global action_state directly and letting
 * settings_menu_handle_input act on it, without controls_update or a device. Captures are tried by
 * passing hand-made SDL events to settings_menu_capture_event. The checks look at the menu's
 * globals, the settings and parsed bindings, whether the settings file was written, and pixels
 * drawn into a surface in memory. Input is ignored for one tick after a capture, so tests that go
 * on to press something spend that tick with hold_tick.
 */
#include "runtime/input/controls.h"
#include "runtime/input/settings.h"
#include "runtime/input/settings_menu.h"
#include "tests/test_support.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <initializer_list>

namespace {

class Menu : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        settings = default_settings;
        controls_parse_bindings();
    }
    void TearDown() override { SDL_Quit(); }

    // One tick on which exactly these actions went down.
    static void press(std::initializer_list<i32> actions) {
        // With previous cleared, each action set in current counts as newly pressed, even if an
        // earlier call pressed it too.
        std::memset(&action_state, 0, sizeof action_state);
        for (i32 action : actions) action_state.current[action] = 1;
        settings_menu_handle_input();
    }
    // A tick on which the actions stay as they are (held, nothing newly pressed).
    static void hold_tick() {
        std::memcpy(action_state.previous, action_state.current, sizeof action_state.previous);
        settings_menu_handle_input();
    }
    static void open_at(i32 page, i32 row) {
        // The toggle comes first, so that whatever it does to page and row cannot undo the values
        // asked for. An open menu is not toggled, since that would close it and write the file.
        if (!settings_menu_open) settings_menu_toggle();
        settings_menu_page = page;
        settings_menu_row = row;
    }
    // True when the settings file was written since the last call.
    static bool file_written() {
        // The file is removed after each look, so a later call reports only a new write. A test
        // that wants the contents must read them before calling this.
        bool written = file_exists(settings_file_name);
        remove(settings_file_name);
        return written;
    }
    static bool quit_pushed() {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_EVENT_QUIT) return true;
        return false;
    }
    static SDL_Event key_down(SDL_Scancode scancode, bool repeat = false) {
        SDL_Event event = {};
        event.type = SDL_EVENT_KEY_DOWN;
        event.key.scancode = scancode;
        event.key.repeat = repeat;
        return event;
    }
    static SDL_Event pad_button_down(Uint8 button) {
        SDL_Event event = {};
        event.type = SDL_EVENT_GAMEPAD_BUTTON_DOWN;
        event.gbutton.button = button;
        return event;
    }
    static std::string row_text(i32 row) {
        char text[160];
        settings_menu_row_text(row, text, sizeof text);
        return text;
    }
};

TEST_F(Menu, ValueRulesOfTheSettingsRows) {
    // Choices wrap: pixels goes 0, 1, 2 and back to 0. Volumes move by 10 and stop at 0 and 100,
    // so 95 goes up to 100, and 55 goes down to 45 without snapping to a multiple of 10. The quick
    // save slot runs from 1 to 9, so 1 steps back to 9 and not to 0.
    struct Case {
        i32 row;
        i32 PortSettings::*field;
        i32 before, delta, after;
    } cases[] = {
        {1, &PortSettings::pixels, 0, -1, 2},
        {1, &PortSettings::pixels, 0, +1, 1},
        {1, &PortSettings::pixels, 2, +1, 0},
        {2, &PortSettings::shape, 0, -1, 1},
        {2, &PortSettings::shape, 1, +1, 0},
        {3, &PortSettings::whole_number_scaling, 0, -1, 1},
        {4, &PortSettings::scanlines, 0, -1, 2},
        {4, &PortSettings::scanlines, 2, +1, 0},
        {5, &PortSettings::crt_curve, 1, +1, 0},
        {6, &PortSettings::crt_mask, 0, +1, 1},
        {7, &PortSettings::fill_top_lines, 1, -1, 0},
        {8, &PortSettings::fullscreen, 0, +1, 1},
        {9, &PortSettings::vsync, 1, -1, 0},
        {10, &PortSettings::music_volume, 100, -1, 90},
        {10, &PortSettings::music_volume, 100, +1, 100},
        {11, &PortSettings::effects_volume, 0, -1, 0},
        {11, &PortSettings::effects_volume, 95, +1, 100},
        {12, &PortSettings::voice_volume, 55, -1, 45},
        {13, &PortSettings::pause_in_background, 1, +1, 0},
        {14, &PortSettings::quick_save_slot, 1, -1, 9},
        {14, &PortSettings::quick_save_slot, 9, +1, 1},
        {14, &PortSettings::quick_save_slot, 4, +1, 5},
        {15, &PortSettings::hero, 0, +1, 0}, // no companion disc: nothing changes
    };
    open_at(settings_page, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " from " << c.before << " by " << c.delta);
        // settings_menu_change acts on the selected row, so the row is set before the call.
        settings_menu_row = c.row;
        settings.*c.field = c.before;
        settings_menu_change(c.delta);
        EXPECT_EQ(settings.*c.field, c.after);
    }
    // None of these is written before the menu closes.
    EXPECT_FALSE(file_written());
}

TEST_F(Menu, RowsWrapOnBothPages) {
    open_at(settings_page, 0);
    // Up from row 0 goes to the last row, 17 here and 15 on the controls page; a row added to
    // either page changes these numbers.
    press({action_up});
    EXPECT_EQ(settings_menu_row, 17);
    press({action_down});
    EXPECT_EQ(settings_menu_row, 0);
    open_at(controls_page, 0);
    press({action_up});
    EXPECT_EQ(settings_menu_row, 15);
    press({action_down});
    EXPECT_EQ(settings_menu_row, 0);
}

TEST_F(Menu, TheActionRowsActOnlyForward) {
    // These rows close the menu, open the controls page and quit. They hold no value to step back,
    // so left must do nothing on them, while right or button 1 sets them off.
    for (i32 row : {0, 16, 17}) {
        open_at(settings_page, row);
        press({action_left});
        EXPECT_TRUE(settings_menu_open);
        EXPECT_EQ(settings_menu_page, settings_page);
        EXPECT_FALSE(quit_pushed());
    }
    EXPECT_FALSE(file_written());

    open_at(settings_page, 0);
    press({action_button1});
    EXPECT_FALSE(settings_menu_open);
    EXPECT_TRUE(file_written());

    open_at(settings_page, 16);
    press({action_right});
    EXPECT_EQ(settings_menu_page, controls_page);
    EXPECT_EQ(settings_menu_row, 0);

    // Quit both writes the settings and pushes an SDL quit event, so changes made in the menu are
    // kept when the program ends.
    open_at(settings_page, 17);
    press({action_button1});
    EXPECT_TRUE(file_written());
    EXPECT_TRUE(quit_pushed());
}

TEST_F(Menu, LeftAndRightOnOneTickBothAct) {
    open_at(settings_page, 10);
    settings.music_volume = 50;
    // One step of 10 down and one up give 50 again. Right with button 1 counts as a single step
    // forward, so the last press makes 60 and not 70.
    press({action_left, action_right});
    EXPECT_EQ(settings.music_volume, 50);
    press({action_left, action_button1});
    EXPECT_EQ(settings.music_volume, 50);
    press({action_right, action_button1});
    EXPECT_EQ(settings.music_volume, 60);
}

TEST_F(Menu, MenuOrButton2GoesBackAndCloses) {
    open_at(controls_page, 5);
    // Going back takes two steps. From the controls page it returns to row 16, the row that leads
    // there, and writes nothing; from the settings page it closes the menu, which writes the file.
    press({action_menu});
    EXPECT_EQ(settings_menu_page, settings_page);
    EXPECT_EQ(settings_menu_row, 16);
    EXPECT_TRUE(settings_menu_open);
    EXPECT_FALSE(file_written());
    press({action_button2});
    EXPECT_FALSE(settings_menu_open);
    EXPECT_TRUE(file_written());

    open_at(controls_page, 15);
    press({action_button1});
    EXPECT_EQ(settings_menu_page, settings_page);
    EXPECT_EQ(settings_menu_row, 16);
}

TEST_F(Menu, ToggleResetsAndWritesOnClosing) {
    settings_menu_toggle();
    EXPECT_TRUE(settings_menu_open);
    EXPECT_FALSE(file_written());
    settings_menu_page = controls_page;
    settings_menu_row = 7;
    settings_menu_capture = 3;
    settings_menu_toggle();
    EXPECT_FALSE(settings_menu_open);
    EXPECT_EQ(settings_menu_page, settings_page);
    EXPECT_EQ(settings_menu_row, 0);
    EXPECT_EQ(settings_menu_capture, 0);
    EXPECT_TRUE(file_written());
    settings_menu_toggle();
    EXPECT_EQ(settings_menu_row, 0);
}

TEST_F(Menu, CaptureReplacesTheKeysWithOneKey) {
    open_at(controls_page, action_up);
    press({action_button1});
    // The capture value is the action plus 1, since 0 means that nothing is being captured and
    // actions are numbered from 0. The action is also the number of its row on the controls page.
    ASSERT_EQ(settings_menu_capture, action_up + 1);
    EXPECT_EQ(row_text(action_up), "Up                   press a key or button (Delete clears)");

    // While capturing, the actions do nothing and other events pass.
    press({action_down, action_menu});
    EXPECT_EQ(settings_menu_row, action_up);
    EXPECT_EQ(settings_menu_page, controls_page);
    SDL_Event motion = {};
    motion.type = SDL_EVENT_MOUSE_MOTION;
    EXPECT_EQ(settings_menu_capture_event(motion), 0);
    // A repeated key-down is not taken. The key that started the capture may still be held, and
    // its repeats would otherwise become the new binding.
    EXPECT_EQ(settings_menu_capture_event(key_down(SDL_SCANCODE_Q, true)), 0);
    EXPECT_EQ(settings_menu_capture, action_up + 1);

    // A result of 1 says the event was used up. This one call replaces the whole key list, parses
    // the bindings again and writes the file, without waiting for the menu to close.
    EXPECT_EQ(settings_menu_capture_event(key_down(SDL_SCANCODE_Q)), 1);
    EXPECT_EQ(settings_menu_capture, 0);
    EXPECT_STREQ(settings.key_bindings[action_up], "Q");
    EXPECT_EQ(action_bindings[action_up].scancode_count, 1);
    EXPECT_EQ(action_bindings[action_up].scancodes[0], SDL_SCANCODE_Q);
    EXPECT_NE(read_file(settings_file_name).find("key_up = Q\n"), std::string::npos);
    EXPECT_TRUE(file_written());
    EXPECT_EQ(row_text(action_up), "Up                   Q  / pad: dpup");

    // Uses up the tick on which input is ignored after a capture; without it the press on the next
    // line would have no effect.
    hold_tick();
    press({action_button1});
    // Delete empties the key list only and leaves the gamepad buttons.
    EXPECT_EQ(settings_menu_capture_event(key_down(SDL_SCANCODE_DELETE)), 1);
    EXPECT_STREQ(settings.key_bindings[action_up], "");
    EXPECT_STREQ(settings.pad_bindings[action_up], "dpup");
    EXPECT_TRUE(file_written());

    // Nothing is captured while the menu is closed.
    settings_menu_toggle();
    // Closing has set the capture back to 0, so it is set by hand to show that a closed menu
    // refuses the key because it is closed.
    settings_menu_capture = 1;
    EXPECT_EQ(settings_menu_capture_event(key_down(SDL_SCANCODE_W)), 0);
}

TEST_F(Menu, EscapeCancelsExceptOnTheMenuRow) {
    open_at(controls_page, action_pause);
    press({action_button1});
    // Escape ends the capture here and keeps the old keys. The menu row is the exception, because
    // otherwise Escape could not be bound to the menu action by a capture.
    EXPECT_EQ(settings_menu_capture_event(key_down(SDL_SCANCODE_ESCAPE)), 1);
    EXPECT_EQ(settings_menu_capture, 0);
    EXPECT_STREQ(settings.key_bindings[action_pause], "P,Pause");

    settings_menu_row = action_menu;
    hold_tick();
    press({action_button1});
    EXPECT_EQ(settings_menu_capture_event(key_down(SDL_SCANCODE_ESCAPE)), 1);
    EXPECT_STREQ(settings.key_bindings[action_menu], "Escape");
    settings_menu_row = action_menu;
    hold_tick();
    press({action_button1});
    EXPECT_EQ(settings_menu_capture_event(key_down(SDL_SCANCODE_BACKSPACE)), 1);
    EXPECT_STREQ(settings.key_bindings[action_menu], "");
}

TEST_F(Menu, KeysWhoseNamesCannotBeStoredAreRefused) {
    SDL_Scancode nameless = static_cast<SDL_Scancode>(1);
    ASSERT_STREQ(SDL_GetScancodeName(nameless), "");
    // A comma separates the names in a stored list, so a name containing one would be split when
    // read back, and an empty name would be skipped. Such a key is used up and ends the capture,
    // but the old list stays.
    for (SDL_Scancode scancode : {SDL_SCANCODE_COMMA, SDL_SCANCODE_KP_COMMA, nameless}) {
        SCOPED_TRACE(scancode);
        open_at(controls_page, action_right);
        hold_tick();
        press({action_button1});
        EXPECT_EQ(settings_menu_capture_event(key_down(scancode)), 1);
        EXPECT_EQ(settings_menu_capture, 0);
        EXPECT_STREQ(settings.key_bindings[action_right], "Right,D");
    }
    settings_load();
    EXPECT_STREQ(settings.key_bindings[action_right], "Right,D");
}

TEST_F(Menu, CaptureTakesGamepadButtons) {
    open_at(controls_page, action_pause);
    press({action_button1});
    // A button replaces only the gamepad list, as a key replaces only the key list: pause keeps
    // P,Pause and gains y, SDL's name for the north button.
    EXPECT_EQ(settings_menu_capture_event(pad_button_down(SDL_GAMEPAD_BUTTON_NORTH)), 1);
    EXPECT_STREQ(settings.pad_bindings[action_pause], "y");
    EXPECT_EQ(action_bindings[action_pause].button_count, 1);
    EXPECT_TRUE(file_written());
    EXPECT_EQ(row_text(action_pause), "Pause                P,Pause  / pad: y");

    settings_menu_row = action_button2;
    hold_tick();
    press({action_button1});
    EXPECT_EQ(settings_menu_capture_event(pad_button_down(SDL_GAMEPAD_BUTTON_BACK)), 1);
    EXPECT_STREQ(settings.pad_bindings[action_button2], "back");
    EXPECT_STREQ(settings.key_bindings[action_button2], "X,Left Ctrl,K");

    // A button SDL has no name for ends the capture and changes nothing.
    settings_menu_row = action_up;
    hold_tick();
    press({action_button1});
    EXPECT_EQ(settings_menu_capture_event(pad_button_down(200)), 1);
    EXPECT_EQ(settings_menu_capture, 0);
    EXPECT_STREQ(settings.pad_bindings[action_up], "dpup");
}

TEST_F(Menu, TheCapturedKeyDoesNotActOnTheMenuAtOnce) {
    // Capturing Return for Up: at the next poll Return is down, newly bound to up as well as
    // button 1. It must neither move the selection nor start another capture.
    open_at(controls_page, action_up);
    press({action_button1});
    ASSERT_EQ(settings_menu_capture_event(key_down(SDL_SCANCODE_RETURN)), 1);
    // This is the ignored tick, with both actions newly pressed. On the following tick they are
    // merely held, so the press passes without acting.
    press({action_up, action_button1});
    hold_tick();
    EXPECT_EQ(settings_menu_row, action_up);
    EXPECT_EQ(settings_menu_capture, 0);
    EXPECT_EQ(settings_menu_page, controls_page);
    // Pressed again later, it acts.
    press({action_button1});
    EXPECT_EQ(settings_menu_capture, action_up + 1);
}

TEST_F(Menu, DefaultControlsRestoreEveryBinding) {
    // Emptying the strings and parsing them makes sure that the bindings compared below come from
    // the menu row and are not left over from SetUp.
    for (int action = 0; action < action_count; action++) {
        settings.key_bindings[action][0] = 0;
        settings.pad_bindings[action][0] = 0;
    }
    controls_parse_bindings();
    open_at(controls_page, 14);
    press({action_button1});
    for (int action = 0; action < action_count; action++) {
        EXPECT_STREQ(settings.key_bindings[action], default_settings.key_bindings[action]);
        EXPECT_STREQ(settings.pad_bindings[action], default_settings.pad_bindings[action]);
    }
    // The restored text was parsed too: button 1 has its four keys Z, Space, J and Return again.
    EXPECT_EQ(action_bindings[action_button1].scancode_count, 4);
    EXPECT_TRUE(file_written());
}

TEST_F(Menu, RowTexts) {
    open_at(settings_page, 0);
    settings.shape = 1;
    settings.music_volume = 70;
    settings.quick_save_slot = 3;
    EXPECT_EQ(row_text(0), "Back to the game");
    EXPECT_EQ(row_text(1), "Pixels: sharp");
    EXPECT_EQ(row_text(2), "Shape: square pixels");
    EXPECT_EQ(row_text(4), "Scanlines: off");
    EXPECT_EQ(row_text(9), "Vsync: on");
    EXPECT_EQ(row_text(10), "Music volume: 70%");
    EXPECT_EQ(row_text(12), "Voice and cutscene volume: 100%");
    EXPECT_EQ(row_text(14), "Quick save slot: 3, empty");
    EXPECT_EQ(row_text(15), "Hero: Tivor (no Brem disc found)");
    EXPECT_EQ(row_text(16), "Controls...");
    EXPECT_EQ(row_text(17), "Quit");
    settings.shape = 0;
    EXPECT_EQ(row_text(2), "Shape: TV (4:3)");

    settings_menu_page = controls_page;
    // The label is padded to 21 characters so that the keys line up. The pad part is left out when
    // no button is bound, as for the quick save.
    EXPECT_EQ(row_text(action_button1), "Button 1 (sword)     Z,Space,J,Return  / pad: a");
    EXPECT_EQ(row_text(action_quick_save), "Quick save           F5");
    EXPECT_EQ(row_text(14), "Back to the default controls");
    EXPECT_EQ(row_text(15), "Back");
}

// Drawing on a software renderer over a white picture.
struct Canvas {
    SDL_Surface* surface;
    SDL_Renderer* renderer;

    Canvas(int w, int h) {
        surface = SDL_CreateSurface(w, h, SDL_PIXELFORMAT_XRGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
        SDL_RenderClear(renderer);
    }
    // The software renderer draws into the surface, so it is destroyed before the surface it
    // refers to.
    ~Canvas() {
        SDL_DestroyRenderer(renderer);
        SDL_DestroySurface(surface);
    }
    void draw() {
        settings_menu_draw(renderer, surface->w, surface->h);
        // SDL collects drawing commands and may not have carried them out yet; without the flush,
        // the pixels read from the surface could be old ones.
        SDL_FlushRenderer(renderer);
    }
    SDL_Color at(int x, int y) {
        SDL_Color c = {};
        SDL_ReadSurfacePixel(surface, x, y, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
    // Pixels of the colour inside the rectangle.
    int count(SDL_Color colour, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) {
                SDL_Color c = at(x, y);
                n += c.r == colour.r && c.g == colour.g && c.b == colour.b;
            }
        return n;
    }
    int count(SDL_Color colour) { return count(colour, 0, 0, surface->w, surface->h); }
};

constexpr SDL_Color selected = {255, 255, 160, 255}, plain = {220, 220, 220, 255};

TEST_F(Menu, DrawsThePageOverTheDimmedPicture) {
    {
        Canvas closed(640, 480);
        closed.draw();
        EXPECT_EQ(closed.count({255, 255, 255, 255}), 640 * 480);
    }
    open_at(settings_page, 0);
    Canvas canvas(640, 480);
    canvas.draw();
    // Scale 2: x = 16, y = 8 in scaled units; the rows start 20 below the title, 12 apart.
    SDL_Color corner = canvas.at(639, 479);
    EXPECT_NEAR(corner.r, 65, 1);
    EXPECT_EQ(corner.r, corner.b);
    EXPECT_GT(canvas.count(selected, 32, 16, 32 + 128, 32), 40);                // the title
    // A row's top in pixels is (8 + 20 + 12 * row) * 2, which gives 56 for row 0 and 80 for row 1.
    // A character is 8 units or 16 pixels wide, so the 16 characters of "Back to the game" end at
    // 32 + 256.
    EXPECT_GT(canvas.count(selected, 8, 56, 24, 72), 4);                        // the ">" of row 0
    EXPECT_GT(canvas.count(selected, 32, 56, 32 + 16 * 16, 72), 40);            // row 0's text
    EXPECT_EQ(canvas.count(selected, 0, 80, 640, 96), 0);                       // row 1: not selected
    EXPECT_GT(canvas.count(plain, 32, 80, 32 + 13 * 16, 96), 40);               // row 1's text
    EXPECT_EQ(canvas.count(plain, 0, 0, 640, 56), 0);

    // The caller goes on using the renderer, so its scale and blend mode must not stay changed
    // after the menu has drawn.
    float sx, sy;
    SDL_GetRenderScale(canvas.renderer, &sx, &sy);
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(sy, 1.0f);
    SDL_BlendMode mode;
    SDL_GetRenderDrawBlendMode(canvas.renderer, &mode);
    EXPECT_EQ(mode, SDL_BLENDMODE_NONE);
}

TEST_F(Menu, DrawsAtScale3From1000LinesUp) {
    open_at(controls_page, 3);
    // The two heights sit on either side of the step from scale 2 to scale 3. Dividing the counts
    // by 2 * 2 and 3 * 3 gives areas in unscaled units, which must agree within 5 percent.
    Canvas small(1400, 999), large(1400, 1000);
    small.draw();
    large.draw();
    // The same selected text, drawn with pixels 2 and 3 wide.
    double small_area = small.count(selected) / 4.0, large_area = large.count(selected) / 9.0;
    EXPECT_GT(small_area, 50);
    EXPECT_NEAR(large_area / small_area, 1.0, 0.05);
}

} // namespace
