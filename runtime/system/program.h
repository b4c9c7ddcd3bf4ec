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
