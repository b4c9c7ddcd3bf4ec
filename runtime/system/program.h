// The program's start-up and the hand-over to another language build.
#pragma once

#include "runtime/common.h"

struct VersionEntry {
    u32 module_size;
    const char* code;
    const char* program_file;
    const char* language;
};

constexpr int version_count = 4;
extern const VersionEntry version_table[version_count];

// The path of an image that the search found, and the disc image's path as start-up chose
// it: the program's argument unchanged, or image_path.
extern char image_path[260];
extern const char* disc_path;

[[noreturn]] void program_main(int argc, char** argv);

// The steps of start-up that a test's game runner shares, in their order (the window and
// the sound device come between the second and the third):
// the game memory, the module from the mounted disc (handed over when it is another
// language's), its global data and the places of the game's globals;
void program_load_game();
// the settings, the companion disc and the key bindings;
void program_read_settings();
// the game thread's stack, the runtime's quick-save regions and the game thread itself.
void program_start_game_thread();
