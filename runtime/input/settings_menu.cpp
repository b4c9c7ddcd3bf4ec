/*
 * Runs the settings menu as a small state machine held in four globals: open or closed, the page,
 * the selected row and the action waiting for a new binding. Each tick the pressed actions move
 * the row or change a field of the shared settings record, while a waiting capture is fed by raw
 * device events instead. Drawing asks for each row's text afresh, so the picture follows the
 * record without any cached copy. Display and volume changes take effect at once and are written
 * when the menu closes; binding changes are written immediately.
 */
#include "runtime/input/settings_menu.h"

#include "runtime/additions/companion.h"
#include "runtime/additions/quicksave.h"
#include "runtime/input/controls.h"
#include "runtime/input/settings.h"
#include "runtime/video/present.h"

#include <algorithm>
#include <cstdio>

i32 settings_menu_open;
i32 settings_menu_page;
i32 settings_menu_row;
i32 settings_menu_capture;

namespace {

// Set when a capture has just taken its key or button: that key is still down at the next
// poll and, bound anew, would act on the menu at once (button 1 would start the capture again).
bool capture_just_ended;

// Chooses both how settings_menu_change steps a row and how settings_menu_row_text prints it, so a
// new kind needs a case in both.
enum RowKind { row_back, row_pixels, row_shape, row_switch, row_scanlines, row_volume, row_slot, row_hero,
               row_controls, row_quit };

// The format holds one placeholder that fits the kind, %d for volumes and %s for other values, or
// none. The field is null for rows that act instead of holding a value.
struct SettingsRow {
    const char* format;
    RowKind kind;
    i32 PortSettings::*field;
};

// The position in this table is the row number. Moving "Controls..." away from index 16 means
// changing back_to_settings_page as well.
const SettingsRow settings_rows[settings_row_count] = {
    {"Back to the game", row_back, nullptr},
    {"Pixels: %s", row_pixels, &PortSettings::pixels},
    {"Shape: %s", row_shape, &PortSettings::shape},
    {"Whole-number scaling: %s", row_switch, &PortSettings::whole_number_scaling},
    {"Scanlines: %s", row_scanlines, &PortSettings::scanlines},
    {"CRT curve: %s", row_switch, &PortSettings::crt_curve},
    {"CRT colour stripes: %s", row_switch, &PortSettings::crt_mask},
    {"Fill the 2 black top lines: %s", row_switch, &PortSettings::fill_top_lines},
    {"Fullscreen: %s", row_switch, &PortSettings::fullscreen},
    {"Vsync: %s", row_switch, &PortSettings::vsync},
    {"Music volume: %d%%", row_volume, &PortSettings::music_volume},
    {"Effects volume: %d%%", row_volume, &PortSettings::effects_volume},
    {"Voice and cutscene volume: %d%%", row_volume, &PortSettings::voice_volume},
    {"Pause in the background: %s", row_switch, &PortSettings::pause_in_background},
    {"Quick save slot: %s", row_slot, &PortSettings::quick_save_slot},
    {"Hero: %s", row_hero, &PortSettings::hero},
    {"Controls...", row_controls, nullptr},
    {"Quit", row_quit, nullptr},
};

const char* const action_labels[action_count] = {
    "Up",    "Down", "Left",       "Right",      "Button 1 (sword)", "Button 2 (item)", "Fast-forward (hold)",
    "Pause", "Menu", "Quick save", "Quick load", "Slot down",        "Slot up",         "Screenshot",
};

const char* const pixels_texts[] = {"sharp", "nearest", "smooth"};
const char* const scanlines_texts[] = {"off", "light", "strong"};

constexpr SDL_Color selected_colour = {255, 255, 160, 255}, row_colour = {220, 220, 220, 255};
constexpr int scancode_escape = 41, scancode_delete = 76, scancode_backspace = 42;

void back_to_settings_page() {
    settings_menu_page = settings_page;
    // Puts the cursor back on "Controls...", the row that opened the page being left.
    settings_menu_row = 16;
}

// The binding lists are comma-separated: a name with a comma in it, or none at all, would
// be lost when the settings are read again.
bool storable_key_name(const char* name) { return name[0] && !std::strchr(name, ','); }

// Ends a capture. The bindings are parsed again from the changed strings, since the polling works
// from the parsed form and would otherwise keep the old keys.
void binding_changed() {
    settings_menu_capture = 0;
    capture_just_ended = true;
    controls_parse_bindings();
    settings_save();
}

void set_colour(SDL_Renderer* renderer, SDL_Color colour) {
    SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
}

} // namespace

void settings_menu_toggle() {
    // The old state is remembered because the save belongs to closing only. Page, row and capture
    // are reset both ways, so the menu opens at the top of the first page.
    bool was_open = settings_menu_open;
    settings_menu_page = settings_page;
    settings_menu_row = 0;
    settings_menu_capture = 0;
    settings_menu_open = !was_open;
    if (was_open) settings_save();
}

void settings_menu_change(i32 delta) {
    const SettingsRow& row = settings_rows[settings_menu_row];
    // Null for the rows without a field; their cases below return before anything goes through the
    // pointer.
    i32* field = row.field ? &(settings.*row.field) : nullptr;
    switch (row.kind) {
    case row_back:
        // Only right or button 1 activates such a row; left does nothing.
        if (delta > 0) settings_menu_toggle();
        return;
    case row_controls:
        if (delta > 0) {
            settings_menu_page = controls_page;
            settings_menu_row = 0;
        }
        return;
    case row_quit:
        if (delta > 0) {
            // Quitting does not pass through settings_menu_toggle, so the changes have to be
            // written here before the quit event is queued.
            settings_save();
            SDL_Event quit = {};
            quit.type = SDL_EVENT_QUIT;
            SDL_PushEvent(&quit);
        }
        return;
    case row_hero:
        // The direction does not matter with two heroes, and this case returns without the
        // present_apply_settings call below.
        companion_toggle_hero();
        return;
    // Adding 3 keeps the sum from going negative before the remainder: 0 with -1 gives 2, and 2
    // with +1 gives 0.
    case row_pixels:
    case row_scanlines:
        *field = (*field + delta + 3) % 3;
        break;
    case row_shape:
    case row_switch:
        *field = *field ? 0 : 1;
        break;
    // Moves in steps of ten and stops at the ends, so a hand-written 95 goes up to 100, not 105.
    case row_volume:
        *field = std::clamp(*field + 10 * delta, 0, 100);
        break;
    // Wraps within 1 to 9: from 1, a step of -1 gives 8 % 9 + 1 = 9; from 9, a step of +1 gives 18
    // % 9 + 1 = 1.
    case row_slot:
        *field = (*field + delta + 8) % 9 + 1;
        break;
    }
    present_apply_settings();
}

void settings_menu_handle_input() {
    // While a capture waits, the pressed key belongs to settings_menu_capture_event and must not
    // also move the cursor.
    if (settings_menu_capture) return;
    if (capture_just_ended) {
        capture_just_ended = false;
        return;
    }
    if (controls_action_pressed(action_menu) || controls_action_pressed(action_button2)) {
        if (settings_menu_page == controls_page)
            back_to_settings_page();
        else
            settings_menu_toggle();
        return;
    }
    i32 n = settings_menu_page == controls_page ? controls_row_count : settings_row_count;
    // Adding n - 1 steps back by one without a negative remainder, so going up from row 0 reaches
    // the last row.
    if (controls_action_pressed(action_up)) settings_menu_row = (settings_menu_row + n - 1) % n;
    if (controls_action_pressed(action_down)) settings_menu_row = (settings_menu_row + 1) % n;

    if (settings_menu_page == settings_page) {
        if (controls_action_pressed(action_left)) settings_menu_change(-1);
        // Right and button 1 mean the same here; the else keeps both on one tick from stepping
        // twice.
        if (controls_action_pressed(action_right))
            settings_menu_change(+1);
        else if (controls_action_pressed(action_button1))
            settings_menu_change(+1);
        return;
    }
    if (!controls_action_pressed(action_button1)) return;
    // Rows 0 to 13 are the actions, 14 restores the defaults and 15 goes back. The capture value
    // is one more than the action, which leaves 0 free for "none".
    if (settings_menu_row < action_count) {
        settings_menu_capture = settings_menu_row + 1;
    } else if (settings_menu_row == action_count) {
        std::memcpy(settings.key_bindings, default_settings.key_bindings, sizeof settings.key_bindings);
        std::memcpy(settings.pad_bindings, default_settings.pad_bindings, sizeof settings.pad_bindings);
        controls_parse_bindings();
        settings_save();
    } else {
        back_to_settings_page();
    }
}

i32 settings_menu_capture_event(const SDL_Event& event) {
    if (!settings_menu_open || !settings_menu_capture) return 0;
    i32 action = settings_menu_capture - 1;
    if (event.type == SDL_EVENT_KEY_DOWN) {
        // A key still held from starting the capture sends repeats; ignoring them keeps it from
        // being bound by accident.
        if (event.key.repeat) return 0;
        char* keys = settings.key_bindings[action];
        SDL_Scancode scancode = event.key.scancode;
        // These two keys empty the action's key list and leave its gamepad list alone, so neither
        // can be bound as a key here.
        if (scancode == scancode_delete || scancode == scancode_backspace) {
            keys[0] = 0;
        } else if (action == action_menu || scancode != scancode_escape) {
            // Escape gets here only for the menu action. For the others it falls through with the
            // keys unchanged, which cancels the capture.
            const char* name = SDL_GetScancodeName(scancode);
            // The new name replaces the whole list: capturing Q for "Up,W" leaves just "Q".
            if (storable_key_name(name)) snprintf(keys, binding_key_length, "%s", name);
        }
    } else if (event.type == SDL_EVENT_GAMEPAD_BUTTON_DOWN) {
        const char* name = SDL_GetGamepadStringForButton(static_cast<SDL_GamepadButton>(event.gbutton.button));
        if (name) snprintf(settings.pad_bindings[action], binding_pad_length, "%s", name);
    } else {
        // Other events stay with the caller and the capture goes on waiting.
        return 0;
    }
    binding_changed();
    return 1;
}

void settings_menu_row_text(i32 row, char* text, size_t size) {
    if (settings_menu_page == settings_page) {
        const SettingsRow& entry = settings_rows[row];
        i32 value = entry.field ? settings.*entry.field : 0;
        switch (entry.kind) {
        case row_pixels: snprintf(text, size, entry.format, pixels_texts[value]); break;
        case row_scanlines: snprintf(text, size, entry.format, scanlines_texts[value]); break;
        case row_shape: snprintf(text, size, entry.format, value ? "square pixels" : "TV (4:3)"); break;
        case row_switch: snprintf(text, size, entry.format, value ? "on" : "off"); break;
        case row_volume: snprintf(text, size, entry.format, value); break;
        case row_slot: snprintf(text, size, entry.format, quicksave_slot_text()); break;
        case row_hero: snprintf(text, size, entry.format, companion_hero_menu_text()); break;
        default: snprintf(text, size, "%s", entry.format); break;
        }
        return;
    }
    if (row == action_count) {
        snprintf(text, size, "Back to the default controls");
    } else if (row > action_count) {
        snprintf(text, size, "Back");
    } else if (settings_menu_capture == row + 1) {
        // The label is padded to 20 columns so that the bindings line up in the fixed-width font.
        snprintf(text, size, "%-20s press a key or button (Delete clears)", action_labels[row]);
    } else {
        const char* pad = settings.pad_bindings[row];
        snprintf(text, size, "%-20s %s%s%s", action_labels[row], settings.key_bindings[row], pad[0] ? "  / pad: " : "",
                 pad);
    }
}

void settings_menu_draw_row(SDL_Renderer* renderer, const char* text, bool selected, float x, float y) {
    set_colour(renderer, selected ? selected_colour : row_colour);
    if (selected) SDL_RenderDebugText(renderer, x - 12, y, ">");
    SDL_RenderDebugText(renderer, x, y, text);
}

void settings_menu_draw(SDL_Renderer* renderer, int width, int height) {
    if (!settings_menu_open) return;
    // Drawing is enlarged by the render scale, so the layout below works in divided units: a
    // height of 1080 gives scale 3 and h = 360.
    float scale = height >= 1000 ? 3 : 2;
    SDL_SetRenderScale(renderer, scale, scale);
    float w = static_cast<float>(width) / scale, h = static_cast<float>(height) / scale;

    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    // Blending is on just for this translucent black sheet, which darkens the picture but leaves
    // it visible.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 190);
    SDL_FRect dim = {0, 0, w, h};
    SDL_RenderFillRect(renderer, &dim);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);

    // The 96 and 108 below are half the height of 16 and 18 rows at 12 units each; a change in the
    // row counts or the spacing must be carried over to them.
    bool controls = settings_menu_page == controls_page;
    // Centred on fixed half sizes of the page, not on measured text.
    float x = std::max(16.0f, w * 0.5f - 150), y = std::max(8.0f, h * 0.5f - (controls ? 96 : 108) - 18);
    set_colour(renderer, selected_colour);
    SDL_RenderDebugText(renderer, x, y, controls ? "CONTROLS" : "SETTINGS");
    y += 20;
    i32 rows = controls ? controls_row_count : settings_row_count;
    for (i32 row = 0; row < rows; row++) {
        char text[160];
        settings_menu_row_text(row, text, sizeof text);
        settings_menu_draw_row(renderer, text, row == settings_menu_row, x, y);
        y += 12;
    }
    // The scale is renderer state and would enlarge whatever is drawn next if it stayed set.
    SDL_SetRenderScale(renderer, 1, 1);
}
