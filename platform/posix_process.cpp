/*
 * Runs child programs, lists and replaces files and finds the running executable through POSIX and
 * Linux calls. The functions share no state. Failure comes back as a false result, except in the
 * folder listing, which visits nothing when the folder can't be opened.
 */
#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <spawn.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

bool platform_run_and_wait(const char* program, const char* const* argv, int* exit_code) {
    pid_t pid;
    // The runtime opens its own files close-on-exec, so the child gets the standard streams only.
    if (posix_spawn(&pid, program, nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        // A signal only interrupts the wait, which is then taken up again. After another error the
        // child's status is out of reach; the child did start, so the result stays true, with code
        // 0.
        if (errno != EINTR) {
            *exit_code = 0;
            return true;
        }
    }
    // Death by a signal becomes 128 plus its number, as in a shell: SIGKILL (9) gives 137.
    if (WIFEXITED(status))
        *exit_code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        *exit_code = 128 + WTERMSIG(status);
    else
        *exit_code = 0;
    return true;
}

void platform_list_files(const char* folder, const char* suffix,
                         bool (*visit)(const char* name, void* context), void* context) {
    DIR* dir = opendir(folder);
    if (!dir) return;
    std::vector<std::string> names;
    size_t suffix_length = strlen(suffix);
    while (dirent* entry = readdir(dir)) {
        size_t length = strlen(entry->d_name);
        // The length test comes first, or a name shorter than the suffix would be read from before
        // its start.
        if (length < suffix_length || strcasecmp(entry->d_name + length - suffix_length, suffix) != 0)
            continue;
        std::string path = std::string(folder) + "/" + entry->d_name;
        struct stat info;
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.push_back(entry->d_name);
    }
    closedir(dir);
    // The order the directory happens to hold differs between machines; name order does not.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        if (!visit(name.c_str(), context)) break;
}

bool platform_sync_file(FILE* stream) { return fflush(stream) == 0 && fsync(fileno(stream)) == 0; }

bool platform_replace_file(const char* from, const char* to) { return rename(from, to) == 0; }

bool platform_program_path(char* buffer, size_t size) {
    if (size == 0) return false;
    ssize_t n = readlink("/proc/self/exe", buffer, size - 1);
    // readlink adds no NUL and cuts a long path without an error, so a result that fills the room
    // counts as cut: with size 260 at most 258 bytes pass.
    if (n <= 0 || static_cast<size_t>(n) >= size - 1) return false;
    buffer[n] = 0;
    return true;
}

void platform_set_timer_resolution() {}
