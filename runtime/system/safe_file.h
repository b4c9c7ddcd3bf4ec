// Writing a file so that a crash, a full disk or a kill never leaves it half-written: the
// bytes go to a temporary file beside it, every write and the close are checked, and only
// a complete file is renamed over the old one.
#pragma once

#include <cstdio>

struct SafeFile {
    FILE* stream; // write through this between open and commit
    char path[260];
    char temp_path[264];
};

// Opens the temporary file for path ("<path>.tmp", same folder). False when it cannot be
// opened; nothing has changed then.
bool safe_file_open(SafeFile* file, const char* path);

// Closes the temporary file and renames it over path when every write, the flush to the
// disk and the close succeeded. Otherwise removes it, leaving the old file as it was.
bool safe_file_commit(SafeFile* file);

// The end of every such write, shared with the files the path layer writes through copies:
// closes stream and renames temp_path over path when no write to the stream failed, its
// bytes reached the disk and the close succeeded; otherwise removes temp_path, leaving path
// as it was. False then.
bool safe_file_put_in_place(FILE* stream, const char* temp_path, const char* path);

// Closes and removes the temporary file of a write given up half-way; the old file stays.
void safe_file_abandon(SafeFile* file);
