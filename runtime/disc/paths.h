// The game's paths: devices, disc files and the non-volatile store "/nvr", opened by name
// and used through small path numbers, as on CD-i. Non-volatile files live in the "saves"
// folder of the working directory. Every call runs on the game thread; failures return -1
// and set the game's error number.
#pragma once

#include "runtime/common.h"

#include <cstdio>

constexpr int path_count = 32;
constexpr int first_path = 3; // 0..2 are never handed out
constexpr int path_name_size = 64;

enum : i32 {
    path_free = 0,
    path_video = 1,
    path_audio = 2,
    path_cd = 3,
    path_disc_file = 4,
    path_nvr = 5, // a saves file, or the non-volatile device itself
};

// The game's error numbers.
constexpr i32 error_not_found = 216; // no such name, or a file that can't be opened, created or deleted
constexpr i32 error_bad_parameter = 201; // a bad path number, count or position

// One path. The table is a quick-save region, so it holds no host stream: has_stream says
// that one is open in the runtime's own table beside it.
struct PathEntry {
    i32 kind;
    char name[path_name_size]; // as opened, cut to 63 characters
    i32 start_sector;
    i32 size;
    i32 position;
    i32 has_stream;
};
static_assert(sizeof(PathEntry) * path_count == 2688);

extern PathEntry path_table[path_count];

// The game's error-number global.
i32 game_errno();
void set_game_errno(i32 value);

i32 path_open(const char* name, i32 mode);
// The game's mode, attributes and initial size are not used.
i32 path_create(const char* name, i32 mode, i32 attributes, i32 initial_size);
i32 path_delete(const char* name);
i32 path_close(i32 path);
// Closes a path dropping every change made through it: a saves file keeps what it held
// before the path was opened, and a created one never appears. 0, or -1 for a bad path.
i32 path_close_discard(i32 path);
i32 path_read(i32 path, void* buffer, i32 count);
i32 path_write(i32 path, const void* buffer, i32 count);
// whence: 1 from the current position, 2 from the end, anything else from the start.
i32 path_seek(i32 path, i32 offset, i32 whence);
i32 nvr_free_space(i32 path, i32 unused);
// New game-memory strings, which the game frees.
char* device_name_by_type(i32 type, i32 unused);
char* device_parameters(const char* device);
void path_control_noop(i32 path);

// Runtime-internal.
PathEntry* path_entry(i32 path);
i32 path_disc_file_info(i32 path, i32* start_sector, i32* size, i32* position);
const char* path_name(i32 path);
// Creates the "saves" folder of the working directory when it is missing.
void saves_folder_create();
// Start-up: the path table and the alarm table become quick-save regions.
void path_alarm_register_save();
// Start-up: removes the copies of saves files (".NAME.XXXXXX" in "saves") that a run ended
// by a kill or a crash left behind, logging each; those of paths open now stay.
void path_remove_stale_copies();
// Quick load: the restored table's non-volatile paths belong to another moment; they are
// freed, and the streams open now are closed, their unfinished changes dropped.
void path_forget_saves_files();
