/*
 * Starts the real programs as child processes and hands back their exit code and log, wraps small
 * file operations, and looks straight into the runtime's stack block and signal queue. The log is
 * found by its relative name, so a run and the reading of its log must share one working
 * directory. The stack helpers share one saved copy: stack_block_watch takes it and
 * stack_block_first_change compares the block with it, so the watch has to come first.
 */
#include "tests/test_support.h"

#include "runtime/disc/disc_image.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/signals.h"

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

std::string program_dir() { return TIVOR_BIN_DIR; }

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& extra_env, const std::string& stop_when_logged) {
    // argv points into these strings, so the list must be complete before the pointers are taken:
    // a later push_back could move the strings.
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    // An extra entry replaces the test's own of the same name: with both present, getenv and
    // SDL's copy of the environment would each pick a different one.
    std::vector<std::string> env_strings = extra_env;
    for (char** e = environ; *e; e++) {
        bool replaced = false;
        for (const std::string& x : extra_env) {
            size_t name = x.find('=');
            // The comparison takes in the "=", so "A=1" replaces "A=2" but leaves "AB=2" alone. An
            // entry without "=" replaces nothing.
            replaced = replaced || (name != std::string::npos && std::strncmp(*e, x.c_str(), name + 1) == 0);
        }
        if (!replaced) env_strings.push_back(*e);
    }
    std::vector<char*> envp;
    for (std::string& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);

    // A program that can't be started or waited for is reported as -1 with an empty log.
    ProgramRun run = {-1, ""};
    remove("tivor_port.log"); // so that stop_when_logged sees this run's log only
    // A group of its own: the stop reaches a build that the program handed over to as well.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 gives the child a group numbered by its own pid, which is what kill(-pid) below
    // relies on.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid;
    int spawned = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return run;
    int status = 0;
    bool asked_to_quit = false;
    for (;;) {
        // Blocks when there is no text to look for or the stop was already sent; otherwise it
        // polls, with 5 ms between looks. An interrupted wait goes round again.
        pid_t done = waitpid(pid, &status, stop_when_logged.empty() || asked_to_quit ? 0 : WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) return run;
        if (done == 0 && read_file("tivor_port.log").find(stop_when_logged) != std::string::npos) {
            kill(-pid, SIGTERM);
            asked_to_quit = true;
        } else if (done == 0) {
            usleep(5000);
        }
    }
    // Death by a signal becomes 128 plus its number, as in a shell: SIGTERM (15) gives 143.
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.log = read_file("tivor_port.log");
    return run;
}

// A file that can't be opened reads as empty, which run_program needs while the log does not exist
// yet.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

bool file_exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::set<std::string> folder_names(const char* folder) {
    std::set<std::string> names;
    if (DIR* dir = opendir(folder)) {
        while (dirent* e = readdir(dir))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.insert(e->d_name);
        closedir(dir);
    }
    return names;
}

FullDisk::FullDisk(rlim_t room) {
    signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit drops to room. The hard limit stays unlimited, so the destructor can
    // raise the soft one again.
    rlimit limit = {room, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
}

FullDisk::~FullDisk() {
    rlimit limit = {RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
}

bool mount_disc(const fixture::Disc& disc) { return fixture::write_image(disc, "disc.bin") && disc_image_mount("disc.bin"); }

namespace {

constexpr long watch_margin = 16;
std::vector<uint8_t> watched;

// The watched bytes, the guard page (which cannot be read) taken as zeros.
std::vector<uint8_t> stack_block_copy() {
    std::vector<uint8_t> copy;
    for (long i = -watch_margin; i < long{game_stack_size} + watch_margin; i++) {
        const u8* p = game_stack_block + i;
        copy.push_back(p >= game_stack_guard && p < game_stack_guard + game_stack_guard_size ? 0 : *p);
    }
    return copy;
}

} // namespace

uint8_t* stack_block_watch() {
    if (!game_stack_block) {
        game_stack_create();
        for (u32 i = 0; i < game_stack_size; i++) {
            u8* p = game_stack_block + i;
            if (p < game_stack_guard || p >= game_stack_guard + game_stack_guard_size) *p = static_cast<u8>(i * 7 + 3);
        }
    }
    watched = stack_block_copy();
    return game_stack_block;
}

std::optional<long> stack_block_first_change() {
    // The copy starts 16 bytes before the block, so index 20 is offset 4 and index 3 is offset
    // -13.
    std::vector<uint8_t> now = stack_block_copy();
    for (size_t i = 0; i < now.size(); i++)
        if (now[i] != watched[i]) return static_cast<long>(i) - watch_margin;
    return std::nullopt;
}

std::vector<int32_t> take_queued_signals() {
    std::lock_guard<std::mutex> hold(signal_queue_lock);
    std::vector<int32_t> signals;
    // Equal indexes mean an empty queue. The walk wraps: with a size of 8, read 6 and write 1 take
    // slots 6, 7 and 0.
    for (i32 i = signal_queue_read_index; i != signal_queue_write_index; i = (i + 1) % signal_queue_size)
        signals.push_back(signal_queue[i]);
    signal_queue_read_index = signal_queue_write_index.load();
    return signals;
}

std::string test_case_name(const char* description) {
    std::string name;
    for (const char* p = description; *p; p++) {
        if (*p == '+')
            name += "plus";
        else if (*p == '-')
            name += "minus";
        else
            name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return name;
}
