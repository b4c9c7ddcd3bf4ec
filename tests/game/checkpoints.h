// Named checkpoints of a play through the game runner: the field each was reached in, the
// composed frame's checksum and the sound's (everything both streams were given so far),
// and what it found. A play keeps them in a folder beside its test, one a line in
// checkpoints.txt with each frame as NAME.png; a run is held to them, and renews them when a
// change to what the game shows or plays is meant:
//
//     TIVOR_REPLAY_RENEW=1 build/bin/<test> --gtest_filter=<the play's test>
#pragma once

#include "runtime/additions/quicksave.h"
#include "runtime/common.h"

#include <string>
#include <vector>

struct Checkpoint {
    std::string name;
    i64 field;
    u64 frame, sound;
    std::string detail;
};

std::string checkpoint_hex(u64 v);
// The frame composed now, as a PNG.
void checkpoint_write_frame(const std::string& path);

// Everything both sound streams of the memory sink were given so far, summed.
struct SoundSum {
    QuicksaveChecksum sum = quicksave_checksum_start;
    std::vector<size_t> taken;
    u64 add_new();
};

// The checkpoints of one run, each taken once: the first time its condition holds after a
// field, with that field's frame and sound checksums; its frame goes into the working folder
// as NAME.png unless frames is false.
struct CheckpointLog {
    std::vector<Checkpoint> list;
    bool frames = true;

    bool reached(const std::string& name) const { return find(name) != nullptr; }
    const Checkpoint* find(const std::string& name) const;
    void check(const std::string& name, bool now, const std::string& detail, u64 frame, u64 sound);
    std::string text() const;
};

// Holds the run to the checkpoints kept in folder (its path ends in '/'): the first that
// differs is named with the value that differs (field, frame, sound or detail), its frame
// and the kept one are left in the working folder, and the run's table is printed. With
// TIVOR_REPLAY_RENEW set, the run's checkpoints and frames are kept instead.
void checkpoints_expect_kept(const CheckpointLog& run, const std::string& folder);
