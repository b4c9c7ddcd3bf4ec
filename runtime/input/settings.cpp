/*
 * Turns a text file of "key = value" lines into the one global settings record and writes that
 * record back as the same kind of text. Loading starts from a copy of the defaults, passes each
 * line through read_setting, which picks the field by key, and then repairs the window size.
 * Saving prints names for the choices and switches and numbers for the rest, so both directions
 * must agree on the keys and on the word tables. Both work on the shared record without a lock.
 */
#include "runtime/input/settings.h"

#include "runtime/system/program_names.h"
#include "runtime/system/safe_file.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

PortSettings settings = {};

const char* const action_names[action_count] = {
    "up",    "down", "left",       "right",      "button1",   "button2", "fast_forward",
    "pause", "menu", "quick_save", "quick_load", "slot_down", "slot_up", "screenshot",
};

// The values stand in the field order of PortSettings, so a field added or moved there must be
// moved here too. The last two lists follow the order of action_names; an empty string means no
// binding.
const PortSettings default_settings = {
    0, 0, 0, 0, 1, 0, 0, 0, 1, 100, 100, 100, 1, 1, 0, "", -1, -1, 960, 720,
    {"Up,W", "Down,S", "Left,A", "Right,D", "Z,Space,J,Return", "X,Left Ctrl,K", "Tab", "P,Pause", "Escape",
     "F5", "F9", "F6", "F7", "F12"},
    {"dpup", "dpdown", "dpleft", "dpright", "a", "b,x", "rightshoulder", "", "start", "", "", "", "", ""},
};

namespace {

// A word's position is the value kept in the field, for reading and for writing alike: "smooth"
// reads as 2, and 2 is written as "smooth".
const char* const pixels_names[] = {"sharp", "nearest", "smooth"};
const char* const scanlines_names[] = {"off", "light", "strong"};

// The decimal number at the start of text, as atoi reads it (0 when there is none), but
// saturated to the i32 range instead of overflowing. end receives where the number stopped.
i32 read_int(const char* text, const char** end) {
    // strtol itself stops at the limits of long, so the two comparisons below only have to narrow
    // the result: "3000000000" gives 2147483647.
    char* stop;
    long value = strtol(text, &stop, 10);
    *end = stop;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<i32>(value);
}

i32 read_int(const char* text) {
    const char* end;
    return read_int(text, &end);
}

i32 clamp(i32 value, i32 low, i32 high) { return value < low ? low : value > high ? high : value; }

// Sets field to the index of value in names; any other value leaves it.
void read_word(i32* field, const char* value, const char* const* names, int count) {
    for (int i = 0; i < count; i++)
        if (std::strcmp(value, names[i]) == 0) *field = i;
}

// The index in the table is the switch value, so "off" gives 0 and "on" gives 1, and another word
// such as "yes" changes nothing.
void read_switch(i32* field, const char* value) {
    const char* const names[] = {"off", "on"};
    read_word(field, value, names, 2);
}

// snprintf ends the text with a zero even when it cuts: a 96-byte key field keeps at most 95
// characters.
void copy_cut(char* field, size_t size, const char* value) { snprintf(field, size, "%s", value); }

// Pairs a key with a pointer to its member, so that one loop in read_setting serves a whole table
// of fields of the same kind.
struct SwitchKey {
    const char* key;
    i32 PortSettings::*field;
};

const SwitchKey switch_keys[] = {
    {"whole_number_scaling", &PortSettings::whole_number_scaling},
    {"fullscreen", &PortSettings::fullscreen},
    {"vsync", &PortSettings::vsync},
    {"crt_curve", &PortSettings::crt_curve},
    {"crt_mask", &PortSettings::crt_mask},
    {"fill_top_lines", &PortSettings::fill_top_lines},
    {"pause_in_background", &PortSettings::pause_in_background},
};

const SwitchKey volume_keys[] = {
    {"music_volume", &PortSettings::music_volume},
    {"effects_volume", &PortSettings::effects_volume},
    {"voice_volume", &PortSettings::voice_volume},
};

// Reads up to four numbers in the order x, y, width, height. "100 50 800" sets the first three and
// leaves the height as it was.
void read_window(const char* value) {
    i32* fields[] = {&settings.window_x, &settings.window_y, &settings.window_width, &settings.window_height};
    for (i32* field : fields) {
        const char* end;
        i32 number = read_int(value, &end);
        // strtol leaves the end at the start of the text when it finds no number, which also
        // covers the end of the line.
        if (end == value) return; // the missing numbers keep their fields
        *field = number;
        value = end;
    }
}

void read_setting(const char* key, const char* value) {
    if (std::strcmp(key, "pixels") == 0) return read_word(&settings.pixels, value, pixels_names, 3);
    if (std::strcmp(key, "scanlines") == 0) return read_word(&settings.scanlines, value, scanlines_names, 3);
    if (std::strcmp(key, "shape") == 0) {
        // Unlike the words read by read_word, an unknown word here is not ignored: everything but
        // "square" selects 0.
        settings.shape = std::strcmp(value, "square") == 0;
        return;
    }
    if (std::strcmp(key, "hero") == 0) {
        settings.hero = std::strcmp(value, "brem") == 0;
        return;
    }
    for (const SwitchKey& entry : switch_keys)
        if (std::strcmp(key, entry.key) == 0) return read_switch(&(settings.*entry.field), value);
    for (const SwitchKey& entry : volume_keys)
        if (std::strcmp(key, entry.key) == 0) {
            // Out-of-range numbers move to the nearer limit, so 250 becomes 100 and -5 becomes 0.
            // Text without a number reads as 0.
            settings.*entry.field = clamp(read_int(value), 0, 100);
            return;
        }
    if (std::strcmp(key, "quick_save_slot") == 0) {
        // Zero, or text without a number, ends up as slot 1.
        settings.quick_save_slot = clamp(read_int(value), 1, 9);
        return;
    }
    if (std::strcmp(key, "brem_disc") == 0) return copy_cut(settings.brem_disc, sizeof settings.brem_disc, value);
    if (std::strcmp(key, "window") == 0) return read_window(value);
    for (int action = 0; action < action_count; action++) {
        char name[32];
        // The key is built from action_names just as settings_save builds it, so renaming an
        // action there orphans its lines in existing files.
        snprintf(name, sizeof name, "key_%s", action_names[action]);
        if (std::strcmp(key, name) == 0)
            return copy_cut(settings.key_bindings[action], sizeof settings.key_bindings[action], value);
        snprintf(name, sizeof name, "pad_%s", action_names[action]);
        if (std::strcmp(key, name) == 0)
            return copy_cut(settings.pad_bindings[action], sizeof settings.pad_bindings[action], value);
    }
}

const char* on_off(i32 value) { return value ? "on" : "off"; }

} // namespace

void settings_load(const char* path) {
    // The whole record is reset first, so a missing file, or a key missing from it, leaves the
    // default in place.
    settings = default_settings;
    FILE* file = fopen(path, "re");
    if (file) {
        char line[256];
        while (fgets(line, sizeof line, file)) {
            if (line[0] == '#') continue;
            // The line end must not join a key that stands alone ("key_up" clears the binding).
            line[strcspn(line, "\r\n")] = 0;
            // Both buffers are emptied for each line, because sscanf leaves value untouched when
            // nothing follows the key.
            char key[64] = "", value[192] = "";
            // The key ends at a space or an equals sign and the value runs to the line end, inner
            // spaces included. A result of 1 means a key with an empty value and is accepted; a
            // blank line gives less than 1 and is skipped.
            if (sscanf(line, " %63[^= ] = %191[^\r\n]", key, value) < 1) continue;
            read_setting(key, value);
        }
        fclose(file);
    }
    // One side that is too small replaces both, to keep a usable shape: 300 by 900 becomes 960 by
    // 720.
    if (settings.window_width < 384 || settings.window_height < 240) {
        settings.window_width = 960;
        settings.window_height = 720;
    }
    // A size beyond every display would make the window fail to open.
    if (settings.window_width > max_window_size) settings.window_width = max_window_size;
    if (settings.window_height > max_window_size) settings.window_height = max_window_size;
}

void settings_save(const char* path) {
    SafeFile file;
    if (!safe_file_open(&file, path)) return;
    FILE* out = file.stream;
    const PortSettings& s = settings;
    fprintf(out, "# Settings of the Tivor port. The game's menu (Esc) changes most of them.\n\n");
    // The field indexes the table unchecked, so it must stay 0 to 2. read_word stores only indexes
    // it has found, and the menu wraps its steps within the same range.
    fprintf(out, "# sharp, nearest or smooth\npixels = %s\n", pixels_names[s.pixels]);
    fprintf(out, "# tv (4:3) or square\nshape = %s\n", s.shape ? "square" : "tv");
    fprintf(out, "whole_number_scaling = %s\n", on_off(s.whole_number_scaling));
    fprintf(out, "fullscreen = %s\n", on_off(s.fullscreen));
    fprintf(out, "# on stops the picture tearing\nvsync = %s\n", on_off(s.vsync));
    fprintf(out, "# off, light or strong\nscanlines = %s\n", scanlines_names[s.scanlines]);
    fprintf(out, "# the look of an old TV: a curved screen, and its colour stripes\n");
    fprintf(out, "crt_curve = %s\ncrt_mask = %s\n", on_off(s.crt_curve), on_off(s.crt_mask));
    fprintf(out, "# the CD-i leaves the top 2 lines black; on moves the picture up to fill them\n");
    fprintf(out, "fill_top_lines = %s\n\n", on_off(s.fill_top_lines));
    fprintf(out, "# 0 to 100\nmusic_volume = %d\neffects_volume = %d\nvoice_volume = %d\n\n", s.music_volume,
            s.effects_volume, s.voice_volume);
    fprintf(out, "pause_in_background = %s\n", on_off(s.pause_in_background));
    fprintf(out, "# 1 to 9\nquick_save_slot = %d\n\n", s.quick_save_slot);
    fprintf(out, "# tivor or brem: play as Brem, with his pictures from a Brem: The Sundermark disc\n");
    fprintf(out, "hero = %s\n", s.hero ? "brem" : "tivor");
    fprintf(out, "# the Brem disc image, if it isn't next to %s or in the disc folder\n", program_name());
    fprintf(out, "brem_disc = %s\n\n", s.brem_disc);
    fprintf(out, "# x y width height\nwindow = %d %d %d %d\n\n", s.window_x, s.window_y, s.window_width,
            s.window_height);
    fprintf(out, "# Keys: SDL key names, separated by commas (\"Left Ctrl\", \"Keypad 8\", \"F5\", ...)\n");
    // A cleared binding is written as a key with nothing after the equals sign. Leaving the line
    // out instead would bring the default binding back at the next load.
    for (int action = 0; action < action_count; action++)
        fprintf(out, "key_%s = %s\n", action_names[action], s.key_bindings[action]);
    fprintf(out, "\n# Gamepad buttons: a, b, x, y, back, start, leftshoulder, rightshoulder, dpup, dpdown, "
                 "dpleft, dpright, ...\n");
    for (int action = 0; action < action_count; action++)
        fprintf(out, "pad_%s = %s\n", action_names[action], s.pad_bindings[action]);
    safe_file_commit(&file);
}
