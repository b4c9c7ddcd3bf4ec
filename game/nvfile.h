// Save files on the non-volatile store "/nvr": an 8-byte header with a checksum, a title, a
// description and a data part, in host byte order. Failures return -1 or null and leave
// their code in game_errno.
//
// The layer never waits between an open or a create and its close. A file is changed only
// through the path layer's copy, which its close puts in place: every failure after a
// create drops that copy, so the file that was there stays whole.
#pragma once

#include "runtime/common.h"

#include <cstddef>

// game_errno codes of this layer.
enum : i32 {
    nvfile_error_name = 0x3000,      // the name does not end in "nvri" (create, delete)
    nvfile_error_title = 0x3001,     // the stored title is not the one asked for
    nvfile_error_no_handle = 0x3002, // a null handle
    nvfile_error_io = 0x3003,        // a seek, read or write failed, or the header is no header
    nvfile_error_create = 0x3004,    // the file could not be created or its header written
    nvfile_error_open_name = 0x3005, // the name does not end in "nvri" (open)
    nvfile_error_delete = 0x3006,    // the file could not be deleted
};

constexpr i32 nvfile_header_size = 8;
constexpr i32 nvfile_title_max = 32;       // characters, stored with a NUL
constexpr i32 nvfile_description_max = 40; // likewise

// A file in use, in the game heap. The header fields are the file's first 8 bytes.
struct __attribute__((packed)) NvFileHandle {
    i32 path;
    i16 colour; // the heap colour given at the open or create
    u16 checksum; // bits 0-13 the sum of the bytes from the title on, 14-15 kept as found
    u16 title_offset;
    u16 description_offset;
    u16 data_offset;
    i32 position; // file offset of the next read or write
};
static_assert(sizeof(NvFileHandle) == 18);
constexpr size_t nvfile_header_at = offsetof(NvFileHandle, checksum);

// An 18-byte handle from the game heap, or null.
NvFileHandle* nvfile_alloc(i32 colour);
void nvfile_release(NvFileHandle* handle);
// 1 when the name's last four characters are "nvri", else 0 (and nvfile_error_name).
i32 nvfile_name_ok(const char* name);

// A new file, positioned at its data; null on failure. Title and description are stored cut
// to 32 and 40 characters, each with its NUL.
NvFileHandle* nvfile_create(const char* name, const char* title, const char* description, i32 data_size,
                            i32 colour);
// An existing file, for reading, positioned at its data; null when it is missing, not of
// this format, of another title (unless the title asked for is save_wildcard_title's own
// storage) or damaged. A failed open releases its handle.
NvFileHandle* nvfile_open(const char* name, const char* title, i32 colour);
// The same into the caller's handle, which stays the caller's to release.
NvFileHandle* nvfile_open_with(const char* name, const char* title, i32 colour, NvFileHandle* handle);

// Bytes moved, or -1; the position advances by the bytes moved.
i32 nvfile_read(NvFileHandle* handle, void* buffer, i32 n);
i32 nvfile_write(NvFileHandle* handle, const void* data, i32 n);
// 0 with the stored title in buffer (33 bytes or more), or -1 with buffer empty.
i32 nvfile_read_title(NvFileHandle* handle, char* buffer);
// The sum of the file's bytes from the title offset to its end, or -1 when they can't be read.
i64 nvfile_checksum(NvFileHandle* handle);

// Stores the checksum and closes the path, its changes put in place; on any failure the
// changes are dropped instead. 0 or -1; either way the path is closed.
i32 nvfile_seal(NvFileHandle* handle);
// Seals a created file, closes an opened one, and releases the handle. 0 or -1; either way
// the path is closed and the handle released.
i32 nvfile_close(NvFileHandle* handle);
// Gives a file up: closes the path dropping its changes and releases the handle.
void nvfile_discard(NvFileHandle* handle);

i32 nvfile_delete(const char* name);
// The free bytes of the store; 0 when it can't be asked.
i32 nvfile_free_space();
