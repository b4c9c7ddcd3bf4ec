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

bool safe_file_commit(SafeFile* file) {
    if (!file->stream) return false;
    bool written = !ferror(file->stream) && platform_sync_file(file->stream);
    written = fclose(file->stream) == 0 && written;
    file->stream = nullptr;
    if (written && platform_replace_file(file->temp_path, file->path)) return true;
    remove(file->temp_path);
    return false;
}

void safe_file_abandon(SafeFile* file) {
    if (file->stream) fclose(file->stream);
    file->stream = nullptr;
    remove(file->temp_path);
}
