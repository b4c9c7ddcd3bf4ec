#include "runtime/disc/paths.h"

#include "platform/platform.h"
#include "runtime/disc/disc_image.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/host_call.h"
#include "runtime/system/log.h"
#include "runtime/system/os_services.h"
#include "runtime/system/safe_file.h"
#include "runtime/system/save_regions.h"
#include "versions/game_places.h"

#include <SDL3/SDL.h>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <initializer_list>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

PathEntry path_table[path_count];

namespace {

constexpr int file_name_size = 320;

// The host side of a saves file. Changes go to a copy in the same folder, made at the first
// write, until path_close renames it over the real file: a crash, a kill or a full disk in
// between leaves the old file whole, and an open that only reads needs no room and rewrites
// nothing.
struct PathStream {
    FILE* file;
    bool writable; // opened for writing: the first write moves the stream onto a copy
    bool failed;   // a write did not reach the copy: the close keeps the old file
    char copy[file_name_size];   // empty while the file itself is open
    char target[file_name_size];
};

PathStream path_streams[path_count];

bool is_one_of(const char* name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (std::strcmp(name, n) == 0) return true;
    return false;
}

const char* last_component(const char* name) {
    const char* slash = std::strrchr(name, '/');
    return slash ? slash + 1 : name;
}

// The saves file for a name: its last component in "saves". False for a component that
// would name the folder itself, its parent, or a place below it.
bool saves_file_name(const char* name, char* out) {
    const char* last = last_component(name);
    if (!*last || std::strcmp(last, ".") == 0 || std::strcmp(last, "..") == 0 || std::strchr(last, '\\'))
        return false;
    int n = snprintf(out, file_name_size, "saves/%s", last);
    return n > 0 && n < file_name_size;
}

// A new empty copy beside target, for reading and writing, with the target's permissions
// (or the usual ones for a new file). Null when it can't be made.
FILE* create_copy(const char* target, char* copy) {
    const char* last = last_component(target);
    if (snprintf(copy, file_name_size, "saves/.%s.XXXXXX", last) >= file_name_size) return nullptr;
    // Close-on-exec, as every file of the port: a build started later must not inherit it.
    int fd = mkostemp(copy, O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info;
    fchmod(fd, stat(target, &info) == 0 ? info.st_mode & 0777 : 0644);
    FILE* file = fdopen(fd, "w+b");
    if (!file) {
        close(fd);
        remove(copy);
    }
    return file;
}

// The first write to a file opened for writing: the file's contents go into a new copy,
// which takes the file's place in the stream at the same position. False, with no copy
// left behind and the file itself still open, when the copy can't be made.
bool start_copy(PathStream* stream) {
    long place = ftell(stream->file);
    char copy[file_name_size];
    FILE* file = place >= 0 ? create_copy(stream->target, copy) : nullptr;
    if (!file) return false;
    bool ok = fseek(stream->file, 0, SEEK_SET) == 0;
    char block[8192];
    while (ok) {
        size_t n = fread(block, 1, sizeof block, stream->file);
        if (n == 0) {
            ok = !ferror(stream->file);
            break;
        }
        ok = fwrite(block, 1, n, file) == n;
    }
    ok = ok && fflush(file) == 0 && fseek(file, place, SEEK_SET) == 0;
    if (!ok) {
        fclose(file);
        remove(copy);
        fseek(stream->file, place, SEEK_SET);
        return false;
    }
    fclose(stream->file);
    stream->file = file;
    std::memcpy(stream->copy, copy, sizeof copy);
    return true;
}

// Opens a saves file ("saves" and the name's last component) into stream: a new empty copy
// when create, else the file itself, which a write then turns into a copy when write.
// False when that can't be done; nothing is created then.
bool open_saves_file(const char* name, bool write, bool create, PathStream* stream) {
    *stream = {};
    if (!saves_file_name(name, stream->target)) return false;
    stream->writable = write || create;
    host_call_enter();
    saves_folder_create();
    if (create)
        stream->file = create_copy(stream->target, stream->copy);
    else
        stream->file = fopen(stream->target, "rbe");
    host_call_leave();
    return stream->file != nullptr;
}

// Closes a stream; a copy whose every write succeeded is made durable and renamed over its
// target. False when a write or any step of that failed, in which case the target keeps its
// old contents.
bool close_stream(PathStream* stream, bool keep_changes) {
    if (!stream->file) return true;
    host_call_enter();
    bool ok = !stream->failed;
    if (stream->copy[0] && keep_changes && ok) {
        ok = safe_file_put_in_place(stream->file, stream->copy, stream->target);
    } else {
        ok = fclose(stream->file) == 0 && ok;
        if (stream->copy[0]) remove(stream->copy);
    }
    host_call_leave();
    *stream = {};
    return ok;
}

int free_entry() {
    for (int i = first_path; i < path_count; i++)
        if (path_table[i].kind == path_free) return i;
    return -1;
}

i32 bad_path() {
    set_game_errno(error_bad_parameter);
    return -1;
}

// Takes a free entry for a path of kind; -1 when all are in use (the stream, if any, is
// then closed again without keeping anything).
i32 add_path(const char* name, i32 kind, i32 start_sector, i32 size, PathStream* stream) {
    int path = free_entry();
    if (path < 0) {
        if (stream) close_stream(stream, false);
        return -1;
    }
    PathEntry* entry = &path_table[path];
    *entry = {};
    entry->kind = kind;
    snprintf(entry->name, sizeof entry->name, "%s", name);
    entry->start_sector = start_sector;
    entry->size = size;
    if (stream && stream->file) {
        path_streams[path] = *stream;
        entry->has_stream = 1;
    }
    return path;
}

FILE* stream_of(const PathEntry* entry) {
    return entry->has_stream ? path_streams[entry - path_table].file : nullptr;
}

i32 read_disc_file(PathEntry* entry, u8* buffer, i32 count) {
    i32 done = 0;
    u8 sector[sector_size];
    while (done < count && entry->position < entry->size) {
        if (!disc_image_read_sector(static_cast<u32>(entry->start_sector + entry->position / form1_payload_size), sector))
            break;
        i32 offset = entry->position % form1_payload_size;
        i32 n = form1_payload_size - offset;
        if (n > count - done) n = count - done;
        if (n > entry->size - entry->position) n = entry->size - entry->position;
        std::memcpy(buffer + done, sector + sector_payload_offset + offset, static_cast<size_t>(n));
        entry->position += n;
        done += n;
    }
    return done;
}

char* game_string(const char* text) {
    size_t length = std::strlen(text);
    char* copy = static_cast<char*>(mem_alloc(static_cast<u32>(length + 1)));
    if (copy) std::memcpy(copy, text, length + 1);
    return copy;
}

} // namespace

i32 game_errno() { return load_i32(game_place_address(global_game_errno)); }
void set_game_errno(i32 value) { store_u32(game_place_address(global_game_errno), static_cast<u32>(value)); }

void saves_folder_create() {
    host_call_enter();
    SDL_CreateDirectory("saves");
    host_call_leave();
}

i32 path_open(const char* name, i32 mode) {
    if (is_one_of(name, {"/video", "/vid"})) return add_path(name, path_video, 0, 0, nullptr);
    if (is_one_of(name, {"/audio", "/aud"})) return add_path(name, path_audio, 0, 0, nullptr);
    if (is_one_of(name, {"/cd", "/cd@", "cd@"})) return add_path(name, path_cd, 0, 0, nullptr);
    if (std::strncmp(name, "/nvr/", 5) == 0) {
        PathStream stream;
        if (!open_saves_file(name, (mode & 2) != 0, false, &stream)) {
            set_game_errno(error_not_found);
            return -1;
        }
        return add_path(name, path_nvr, 0, 0, &stream);
    }
    if (is_one_of(name, {"/nvr", "/nvr@"})) return add_path(name, path_nvr, 0, 0, nullptr);
    u32 first, size;
    if (!disc_image_find_file(last_component(name), &first, &size)) {
        log_printf("open: no %s\n", name);
        set_game_errno(error_not_found);
        return -1;
    }
    return add_path(name, path_disc_file, static_cast<i32>(first), static_cast<i32>(size), nullptr);
}

i32 path_create(const char* name, i32 mode, i32 attributes, i32 initial_size) {
    PathStream stream;
    if (!open_saves_file(name, true, true, &stream)) {
        set_game_errno(error_not_found);
        return -1;
    }
    return add_path(name, path_nvr, 0, 0, &stream);
}

i32 path_delete(const char* name) {
    char target[file_name_size];
    bool ok = saves_file_name(name, target);
    if (ok) {
        host_call_enter();
        saves_folder_create();
        ok = remove(target) == 0;
        host_call_leave();
    }
    if (ok) return 0;
    set_game_errno(error_not_found);
    return -1;
}

i32 path_close(i32 path) {
    PathEntry* entry = path_entry(path);
    if (!entry) return bad_path();
    bool ok = !entry->has_stream || close_stream(&path_streams[path], true);
    *entry = {};
    if (ok) return 0;
    // The changes could not be put in place: the file keeps what it held before.
    set_game_errno(error_not_found);
    return -1;
}

i32 path_close_discard(i32 path) {
    PathEntry* entry = path_entry(path);
    if (!entry) return bad_path();
    if (entry->has_stream) close_stream(&path_streams[path], false);
    *entry = {};
    return 0;
}

i32 path_read(i32 path, void* buffer, i32 count) {
    PathEntry* entry = path_entry(path);
    if (!entry || count < 0) return bad_path();
    if (entry->kind == path_disc_file) return read_disc_file(entry, static_cast<u8*>(buffer), count);
    FILE* file = stream_of(entry);
    if (!file) return 0;
    host_call_enter();
    size_t n = fread(buffer, 1, static_cast<size_t>(count), file);
    host_call_leave();
    return static_cast<i32>(n);
}

i32 path_write(i32 path, const void* buffer, i32 count) {
    PathEntry* entry = path_entry(path);
    if (!entry || count < 0) return bad_path();
    if (!stream_of(entry)) return count;
    PathStream* stream = &path_streams[path];
    // Opened for reading only, or nothing to write: nothing is written.
    if (!stream->writable || count == 0) return 0;
    host_call_enter();
    bool written = !stream->failed && (stream->copy[0] || start_copy(stream)) &&
                   fwrite(buffer, 1, static_cast<size_t>(count), stream->file) == static_cast<size_t>(count) &&
                   fflush(stream->file) == 0;
    host_call_leave();
    if (written) return count;
    // The file lacks these bytes now, whatever later writes do: its close keeps the old one.
    stream->failed = true;
    set_game_errno(error_not_found);
    return -1;
}

i32 path_seek(i32 path, i32 offset, i32 whence) {
    PathEntry* entry = path_entry(path);
    if (!entry) return bad_path();
    if (FILE* file = stream_of(entry)) {
        host_call_enter();
        // The library refuses a place before the start; the game is told, and nothing moves.
        bool ok = fseek(file, offset, whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET) == 0;
        long place = ftell(file);
        host_call_leave();
        return ok ? static_cast<i32>(place) : bad_path();
    }
    i64 place = i64{offset} + (whence == 1 ? entry->position : whence == 2 ? entry->size : 0);
    if (place < 0 || place > INT32_MAX) return bad_path();
    entry->position = static_cast<i32>(place);
    return entry->position;
}

i32 nvr_free_space(i32 path, i32 unused) { return 7000; }

char* device_name_by_type(i32 type, i32 unused) {
    return game_string(type == 2 ? "/audio" : type == 3 ? "/video" : "/cd");
}

char* device_parameters(const char* device) { return game_string(""); }

void path_control_noop(i32 path) {}

PathEntry* path_entry(i32 path) {
    if (path < 0 || path >= path_count || path_table[path].kind == path_free) return nullptr;
    return &path_table[path];
}

i32 path_disc_file_info(i32 path, i32* start_sector, i32* size, i32* position) {
    PathEntry* entry = path_entry(path);
    if (!entry || entry->kind != path_disc_file) return 0;
    *start_sector = entry->start_sector;
    *size = entry->size;
    *position = entry->position;
    return 1;
}

const char* path_name(i32 path) {
    PathEntry* entry = path_entry(path);
    return entry ? entry->name : "";
}

namespace {

// The path table as a quick save holds it: the names end inside their entries, and no
// position lies before the start of its file.
bool path_table_fits(const u8* bytes) {
    for (int i = 0; i < path_count; i++) {
        PathEntry entry;
        std::memcpy(&entry, bytes + i * sizeof entry, sizeof entry);
        if (entry.kind != path_free && (!std::memchr(entry.name, 0, sizeof entry.name) || entry.position < 0))
            return false;
    }
    return true;
}

} // namespace

void path_alarm_register_save() {
    quicksave_add_region(path_table, sizeof path_table, path_table_fits);
    quicksave_add_region(alarm_table, sizeof alarm_table, alarm_table_fits);
}

namespace {

// A copy as create_copy names it: ".", the file's name, ".", six letters or digits.
bool is_copy_name(const char* name) {
    size_t n = std::strlen(name);
    if (n < 9 || name[0] != '.' || name[n - 7] != '.') return false;
    for (size_t i = n - 6; i < n; i++)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

bool remove_if_stale(const char* name, void*) {
    char copy[file_name_size];
    if (!is_copy_name(name) || snprintf(copy, sizeof copy, "saves/%s", name) >= file_name_size) return true;
    for (const PathStream& stream : path_streams)
        if (std::strcmp(stream.copy, copy) == 0) return true;
    if (remove(copy) == 0) log_printf("saves: removed %s, a copy that an earlier run left unfinished\n", copy);
    return true;
}

} // namespace

void path_remove_stale_copies() {
    host_call_enter();
    platform_list_files("saves", "", remove_if_stale, nullptr);
    host_call_leave();
}

void path_forget_saves_files() {
    for (PathEntry& entry : path_table)
        if (entry.kind == path_nvr) entry = {};
    // Whatever is open now belongs to the moment before the load: its changes go too.
    for (PathStream& stream : path_streams) close_stream(&stream, false);
}
