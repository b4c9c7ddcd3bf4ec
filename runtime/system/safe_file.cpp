#include "runtime/system/safe_file.h"

#include "platform/platform.h"

bool safe_file_open(SafeFile* file, const char* path) {
    file->stream = nullptr;
    int n = snprintf(file->path, sizeof file->path, "%s", path);
    if (n < 0 || static_cast<size_t>(n) >= sizeof file->path) return false;
    snprintf(file->temp_path, sizeof file->temp_path, "%s.tmp", path);
    // "e": a build started later must not inherit the stream.
    file->stream = fopen(file->temp_path, "we");
    return file->stream != nullptr;
}

bool safe_file_put_in_place(FILE* stream, const char* temp_path, const char* path) {
    // A failed write leaves only the error mark: the library drops what it could not write,
    // and the flushes after it succeed.
    bool written = !ferror(stream) && platform_sync_file(stream);
    written = fclose(stream) == 0 && written;
    if (written && platform_replace_file(temp_path, path)) return true;
    remove(temp_path);
    return false;
}

bool safe_file_commit(SafeFile* file) {
    if (!file->stream) return false;
    bool written = safe_file_put_in_place(file->stream, file->temp_path, file->path);
    file->stream = nullptr;
    return written;
}

void safe_file_abandon(SafeFile* file) {
    if (file->stream) fclose(file->stream);
    file->stream = nullptr;
    remove(file->temp_path);
}
