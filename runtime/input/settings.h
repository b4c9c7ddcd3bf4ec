// The port's own options: one record, filled with the defaults and then from
// "tivor_port.ini" at start-up, and written back whole when they change.
#pragma once

#include "runtime/common.h"

constexpr int action_count = 14;
// The names in the keys "key_%s" and "pad_%s", in the order of the input actions.
extern const char* const action_names[action_count];
constexpr int binding_key_length = 96;
constexpr int binding_pad_length = 64;

struct PortSettings {
    i32 pixels;               // 0 sharp, 1 nearest, 2 smooth
    i32 shape;                // 0 tv, 1 square
    i32 whole_number_scaling; // 0/1
    i32 fullscreen;           // 0/1
    i32 vsync;                // 0/1
    i32 scanlines;            // 0 off, 1 light, 2 strong
    i32 crt_curve;            // 0/1
    i32 crt_mask;             // 0/1, the colour stripes
    i32 fill_top_lines;       // 0/1
    i32 music_volume;         // 0..100
    i32 effects_volume;       // 0..100
    i32 voice_volume;         // 0..100
    i32 pause_in_background;  // 0/1
    i32 quick_save_slot;      // 1..9
    i32 hero;                 // 0 tivor, 1 brem
    char brem_disc[260];
    i32 window_x, window_y, window_width, window_height; // x -1: placed by the system
    char key_bindings[action_count][binding_key_length];
    char pad_bindings[action_count][binding_pad_length];
};

extern PortSettings settings;
extern const PortSettings default_settings;

constexpr const char* settings_file_name = "tivor_port.ini";
// No real display is this large; a window this size still opens.
constexpr int max_window_size = 16384;

// Sets the defaults, then reads the file when there is one. Values that don't read keep
// what the field held; nothing is ever reported.
void settings_load(const char* path = settings_file_name);
// Writes the whole record. A file that can't be written is skipped silently and the old
// file stays whole.
void settings_save(const char* path = settings_file_name);
