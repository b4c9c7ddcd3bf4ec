// Helpers the tests share: running the real programs, and small file utilities.
#pragma once

#include "tools/disc_builder.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

struct ProgramRun {
    int exit_code;
    std::string log; // tivor_port.log of the working directory afterwards
};

// The folder holding tivor_nl, tivor_de and tivor_fr.
std::string program_dir();

// Runs program (a path) with args in the current working directory and waits for it.
// extra_env entries ("NAME=value") are added to the test's own environment, replacing its
// own of the same name. Once the log holds stop_when_logged (when not empty), the program is
// asked to quit with SIGTERM, as closing its window does (so is a build it handed the disc
// over to).
ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& extra_env = {}, const std::string& stop_when_logged = "");

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);
// The names in a folder, "." and ".." left out; none when it can't be read.
std::set<std::string> folder_names(const char* folder);

// A full disk for as long as it stands, as a limit on the size of the files this process
// writes (SIGXFSZ ignored): a write past it fails as on a full file system.
struct FullDisk {
    explicit FullDisk(rlim_t room);
    ~FullDisk();
};

// Writes disc as "disc.bin" in the working directory and mounts it in the current drive slot.
bool mount_disc(const fixture::Disc& disc);

// Waits until condition() holds, looking every 100 us; false when it did not within 30 s.
template <class Condition>
bool eventually(Condition condition) {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

// Watches the game thread's stack block, made here (in game memory, which must exist) when
// there is none yet. The first call fills the block, all but its guard page, with a pattern;
// every call takes a copy of it and of the 16 bytes on each side. Returns the block.
uint8_t* stack_block_watch();
// The first byte of the watched bytes that no longer holds what the last watch copied, as
// an offset from the block's start; none when every byte does.
std::optional<long> stack_block_first_change();

// The signals queued for the game and not yet delivered, oldest first; the queue is emptied.
std::vector<int32_t> take_queued_signals();

// A test name for a case of a parameterised test, made from its description: letters and
// digits stay, "+" and "-" become "plus" and "minus", everything else "_".
std::string test_case_name(const char* description);
// The name generator for INSTANTIATE_TEST_SUITE_P over cases that carry a name field.
struct CaseName {
    template <class Info>
    std::string operator()(const Info& info) const {
        return test_case_name(info.param.name);
    }
};
