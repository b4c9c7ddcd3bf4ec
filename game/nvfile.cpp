/*
 * Stores small files made of a header, a title, a description and data, protected by a checksum
 * over everything after the header. A created file is written through its handle and gets its
 * checksum only at close, while an opened file is checked before the caller gets its handle and is
 * then just read. nvfile_created remembers by path number which of the two a path is, and close
 * decides by it. Titles, texts and checksum blocks all pass through the one nvfile_buffer, so its
 * contents do not outlast a call.
 */
#include "game/nvfile.h"

#include "game/places.h"
#include "runtime/disc/paths.h"
#include "runtime/system/os_services.h"

#include <algorithm>

namespace {

// Only the low 14 bits of the byte sum are stored and compared: a sum of 0x12345 is kept as
// 0x2345. The top two bits of the header word are carried along by the seal and ignored by the
// open.
constexpr i32 sum_bits = 0x3FFF;

void fail(i32 code) { set_game_errno(code); }

i32 text_length(const char* text, i32 most) { return static_cast<i32>(strnlen(text, static_cast<size_t>(most))); }

u8* header_bytes(NvFileHandle* handle) { return reinterpret_cast<u8*>(handle) + nvfile_header_at; }

// The parts follow each other from the end of the header, as a file of this format has them.
bool header_fits(const NvFileHandle* handle) {
    // Equal offsets pass, so an area may be empty; only parts that run backwards or reach into the
    // header are refused.
    return handle->title_offset >= nvfile_header_size && handle->description_offset >= handle->title_offset &&
           handle->data_offset >= handle->description_offset;
}

// Writes the first length characters of text and a NUL at the path's place: true when all
// of them were written.
bool write_text(i32 path, const char* text, i32 length) {
    u8* buffer = g::nvfile_buffer.bytes();
    std::memcpy(buffer, text, static_cast<size_t>(length));
    buffer[length] = 0;
    return path_write(path, buffer, length + 1) == length + 1;
}

// The stored title against the one asked for, cut as a create cuts it.
bool same_title(const char* stored, const char* asked) {
    i32 length = text_length(asked, nvfile_title_max);
    return static_cast<i32>(std::strlen(stored)) == length &&
           std::memcmp(stored, asked, static_cast<size_t>(length)) == 0;
}

// Whether a path is one that nvfile_create made: its close seals it.
bool path_created(i32 path) { return path >= 0 && path < g::nvfile_created.count() && g::nvfile_created.get(path); }
// Path numbers can be used again, so a mark left behind would make a later, merely opened file
// look like a created one.
void forget_created(i32 path) {
    if (path_created(path)) g::nvfile_created.set(path, 0);
}

// A read or write at the handle's position: the bytes moved, which the position advances
// by, or -1.
template <class Move>
i32 move_at_position(NvFileHandle* handle, Move move) {
    if (!handle) {
        fail(nvfile_error_no_handle);
        return -1;
    }
    // The seek comes before each move because reading the title or the checksum shifts the path's
    // own position. Only the handle's position counts, and it advances by the bytes really moved,
    // which may be fewer than asked.
    i32 moved = path_seek(handle->path, handle->position, 0) < 0 ? -1 : move(handle->path);
    if (moved < 0) {
        fail(nvfile_error_io);
        return -1;
    }
    handle->position += moved;
    return moved;
}

} // namespace

NvFileHandle* nvfile_alloc(i32 colour) {
    auto* handle = static_cast<NvFileHandle*>(lib_malloc(sizeof(NvFileHandle), colour));
    if (handle) handle->colour = static_cast<i16>(colour);
    return handle;
}

void nvfile_release(NvFileHandle* handle) { lib_free_sized(sizeof(NvFileHandle), handle); }

i32 nvfile_name_ok(const char* name) {
    size_t length = std::strlen(name);
    if (length >= 4 && std::memcmp(name + length - 4, "nvri", 4) == 0) return 1;
    fail(nvfile_error_name);
    return 0;
}

NvFileHandle* nvfile_create(const char* name, const char* title, const char* description, i32 data_size,
                            i32 colour) {
    i32 t = text_length(title, nvfile_title_max);
    i32 d = text_length(description, nvfile_description_max);
    if (!nvfile_name_ok(name)) return nullptr;
    i32 path = path_create(name, 0, 0, data_size + t + 1 + d + 1 + nvfile_header_size);
    NvFileHandle* handle = path >= 0 ? nvfile_alloc(colour) : nullptr;
    if (handle) {
        handle->path = path;
        // The mark is set before anything is written, so that each later way out, by close or by
        // discard, finds it and clears it.
        g::nvfile_created.set(path, 1);
        handle->checksum = 0;
        handle->title_offset = nvfile_header_size;
        // Each text takes its length plus a NUL. A title of 4 and a description of 6 characters
        // put the description at header size + 5 and the data at header size + 12.
        handle->description_offset = static_cast<u16>(nvfile_header_size + t + 1);
        handle->data_offset = static_cast<u16>(handle->description_offset + d + 1);
        if (path_write(path, header_bytes(handle), nvfile_header_size) == nvfile_header_size &&
            write_text(path, title, t) && write_text(path, description, d)) {
            handle->position = handle->data_offset;
            return handle;
        }
        // The discard closes the path and frees the handle together. The branch below is for a
        // path whose handle could not be allocated, where only the path is left to close.
        nvfile_discard(handle);
    } else if (path >= 0) {
        path_close_discard(path);
    }
    fail(nvfile_error_create);
    return nullptr;
}

// Fills a handle that the caller owns. On failure the path is closed again but the handle is not
// freed, which is why nvfile_open releases its own.
NvFileHandle* nvfile_open_with(const char* name, const char* title, i32 colour, NvFileHandle* handle) {
    if (!nvfile_name_ok(name)) {
        fail(nvfile_error_open_name);
        return nullptr;
    }
    // For reading only: an open that never writes needs no copy of the file, and no room.
    i32 path = path_open(name, 1);
    if (path < 0) return nullptr;
    if (!handle) {
        path_close(path);
        return nullptr;
    }
    forget_created(path);
    handle->path = path;
    handle->colour = static_cast<i16>(colour);
    handle->position = 0;
    if (path_read(path, header_bytes(handle), nvfile_header_size) != nvfile_header_size || !header_fits(handle)) {
        fail(nvfile_error_io);
        path_close(path);
        return nullptr;
    }
    // The wildcard is recognised by its address, not its text: passing that very buffer skips the
    // title check, while a copy of its contents is compared like any other title.
    if (title != reinterpret_cast<const char*>(g::save_wildcard_title.bytes())) {
        char stored[nvfile_title_max + 1];
        if (nvfile_read_title(handle, stored) != 0 || !same_title(stored, title)) {
            fail(nvfile_error_title);
            path_close(path);
            return nullptr;
        }
    }
    i64 sum = nvfile_checksum(handle);
    // The exclusive or leaves a bit set wherever the two sums differ, and the mask drops the top
    // two. A negative sum means that the file could not be read.
    if (sum < 0 || ((sum ^ handle->checksum) & sum_bits)) {
        path_close(path);
        return nullptr;
    }
    handle->position = handle->data_offset;
    return handle;
}

NvFileHandle* nvfile_open(const char* name, const char* title, i32 colour) {
    NvFileHandle* handle = nvfile_alloc(colour);
    if (!handle) return nullptr;
    if (nvfile_open_with(name, title, colour, handle)) return handle;
    nvfile_release(handle);
    return nullptr;
}

i32 nvfile_read(NvFileHandle* handle, void* buffer, i32 n) {
    return move_at_position(handle, [&](i32 path) { return path_read(path, buffer, n); });
}

i32 nvfile_write(NvFileHandle* handle, const void* data, i32 n) {
    return move_at_position(handle, [&](i32 path) { return path_write(path, data, n); });
}

i32 nvfile_read_title(NvFileHandle* handle, char* buffer) {
    if (!handle) {
        fail(nvfile_error_no_handle);
        return -1;
    }
    buffer[0] = 0;
    // The area comes from the file: at most a full title and its NUL are read.
    i32 area = std::min(handle->description_offset - handle->title_offset, nvfile_title_max + 1);
    u8* read = g::nvfile_buffer.bytes();
    i32 got = area <= 0 || path_seek(handle->path, handle->title_offset, 0) < 0
                  ? -1
                  : path_read(handle->path, read, area);
    if (got <= 0) {
        fail(nvfile_error_io);
        return -1;
    }
    i32 n = 0;
    // The copy stops at the NUL, at the bytes read or at the longest title, whichever comes first,
    // so the caller's buffer needs nvfile_title_max + 1 bytes.
    while (n < got && n < nvfile_title_max && read[n]) {
        buffer[n] = static_cast<char>(read[n]);
        n++;
    }
    buffer[n] = 0;
    return 0;
}

// Sums the bytes from the title to the end of the file, leaving out the header, since the checksum
// itself is stored there. The u32 sum is returned as i64, so a large sum cannot be mistaken for
// the -1 of a failure.
i64 nvfile_checksum(NvFileHandle* handle) {
    if (!handle) {
        fail(nvfile_error_no_handle);
        return -1;
    }
    if (path_seek(handle->path, handle->title_offset, 0) < 0) return -1;
    u8* block = g::nvfile_buffer.bytes();
    u32 sum = 0;
    for (;;) {
        i32 got = path_read(handle->path, block, static_cast<i32>(g::nvfile_buffer.size()));
        if (got < 0) return -1;
        if (got == 0) return sum;
        for (i32 i = 0; i < got; i++) sum += block[i];
    }
}

i32 nvfile_seal(NvFileHandle* handle) {
    if (!handle) {
        fail(nvfile_error_no_handle);
        return -1;
    }
    i64 sum = nvfile_checksum(handle);
    bool stored = false;
    if (sum >= 0) {
        handle->checksum = static_cast<u16>((sum & sum_bits) | (handle->checksum & ~sum_bits));
        // Only the first two header bytes, the checksum word, are written again; the rest has
        // stood there since the create.
        stored = path_seek(handle->path, 0, 0) == 0 && path_write(handle->path, header_bytes(handle), 2) == 2;
    }
    if (!stored) {
        // Not sealed, the file would never open again: the old one stays instead.
        fail(nvfile_error_io);
        path_close_discard(handle->path);
        return -1;
    }
    return path_close(handle->path) == 0 ? 0 : -1;
}

// The handle is freed even when the result is -1, so the caller must not use it again. Its path
// number is still needed after the path is closed, to clear the mark, so the release comes last.
i32 nvfile_close(NvFileHandle* handle) {
    if (!handle) {
        fail(nvfile_error_no_handle);
        return -1;
    }
    // A file opened is only read: sealing it would rewrite the same bytes.
    i32 result = path_created(handle->path) ? nvfile_seal(handle) : path_close(handle->path) == 0 ? 0 : -1;
    forget_created(handle->path);
    nvfile_release(handle);
    return result;
}

void nvfile_discard(NvFileHandle* handle) {
    if (!handle) return;
    path_close_discard(handle->path);
    forget_created(handle->path);
    nvfile_release(handle);
}

// A wrong name also ends with nvfile_error_delete, which replaces the code set by the name check.
i32 nvfile_delete(const char* name) {
    if (nvfile_name_ok(name) && path_delete(name) == 0) return 0;
    fail(nvfile_error_delete);
    return -1;
}

i32 nvfile_free_space() {
    i32 path = path_open("/nvr", 0);
    // A device that cannot be opened reports 0, the same as a full one.
    if (path < 0) return 0;
    i32 free = nvr_free_space(path, 0);
    path_close(path);
    return free;
}
