// Shows the composed frame in the window: fitting it by the shape and scaling settings, the
// scanlines, colour stripes and curved screen, screenshots, the overlay line and timed
// messages, the display hot keys, the window geometry and the hiding of the mouse cursor.
// Main thread only.
#pragma once

#include "runtime/common.h"

#include <SDL3/SDL.h>
#include <ctime>

struct PictureRect {
    float x, y, w, h;
};

// Where the picture goes in an output of width x height.
PictureRect present_picture_rect(int width, int height, int shape, int whole_number_scaling);
// The scale of the overlay line for an output height.
int present_overlay_scale(int height);
// The overlay line to draw: the given text, else the message while now is before its expiry.
const char* present_overlay_line(const char* text, u64 now);

// The curved screen: 25 x 25 vertices over the picture, textured with the whole output.
constexpr int curve_mesh_side = 25;
constexpr int curve_vertex_count = curve_mesh_side * curve_mesh_side;
constexpr int curve_index_count = (curve_mesh_side - 1) * (curve_mesh_side - 1) * 6;
void present_curve_mesh(PictureRect picture, int width, int height, SDL_Vertex* vertices, int* indices);

// The first free screenshot name for that time ("screenshots/tivor_..." then "_2" to "_99").
void present_screenshot_path(const std::tm& time, char* path, size_t size);
// Writes pixels (0x00RRGGBB rows of pitch bytes) as an RGB PNG, through a temporary name.
bool present_write_png(const char* path, const u32* pixels, int width, int height, int pitch);

void present_set_handles(SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* frame_texture);
void present_apply_settings();
// 1 when the event was a display hot key, consumed here.
int present_handle_event(const SDL_Event* event);
void present_request_screenshot();
// Shows a formatted message for two seconds, cut to 63 characters.
void present_show_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
void present_update_mouse_cursor();
// Whether the renderer waits for vsync, and the refresh rate of the window's display (0
// when it reports none); false and 0 before the window exists.
void present_display_timing(bool* vsync, float* display_hz);
// Draws the picture with its effects into the window (the first steps of present_frame);
// returns where the picture went.
PictureRect present_draw_picture(const u32* frame);
void present_frame(const u32* frame, const char* text);
// What present_frame draws last, over the picture and the overlay line: the settings menu,
// which start-up puts here. Nothing while null.
typedef void (*PresentTopLayer)(SDL_Renderer* renderer, int width, int height);
extern PresentTopLayer present_top_layer;
void present_draw_overlay_text(int height, const char* text);
void present_save_screenshot(float x, float y, float w, float h);
