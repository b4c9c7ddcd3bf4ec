// The in-game settings menu: two pages, SETTINGS and CONTROLS, worked with the input
// actions and drawn over the game's picture in SDL's 8x8 debug font.
#pragma once

#include "runtime/common.h"

#include <SDL3/SDL.h>

extern i32 settings_menu_open;
extern i32 settings_menu_page; // 0 SETTINGS, 1 CONTROLS
extern i32 settings_menu_row;
extern i32 settings_menu_capture; // 0, or 1 + the action whose binding is being captured

constexpr i32 settings_page = 0, controls_page = 1;
constexpr i32 settings_row_count = 18, controls_row_count = 16;

// Opens the menu, or closes it and writes the settings.
void settings_menu_toggle();
// Once per tick while the menu is open, in place of the game commands.
void settings_menu_handle_input();
// Changes the selected SETTINGS row by delta (-1 left, +1 right or button 1).
void settings_menu_change(i32 delta);
// Takes the key or button that a capture waits for; 1 when it consumed the event.
i32 settings_menu_capture_event(const SDL_Event& event);

// Draws the open page over the presented picture; nothing while the menu is closed.
void settings_menu_draw(SDL_Renderer* renderer, int width, int height);
void settings_menu_draw_row(SDL_Renderer* renderer, const char* text, bool selected, float x, float y);

// The text of a row of the current page, as drawn (160-byte buffers).
void settings_menu_row_text(i32 row, char* text, size_t size);
