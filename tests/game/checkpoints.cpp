/*
 * Records what a play showed and sounded like at named moments and compares that with a kept
 * table. SoundSum supplies a running checksum of the audio, CheckpointLog::check stores it with
 * the frame's checksum and the field, and text() turns the list into the lines that
 * checkpoints_expect_kept writes or reads back. Writing and parsing therefore have to change
 * together, and the PNGs in the working folder must exist before a renewal copies them.
 */
#include "tests/game/checkpoints.h"

#include "runtime/video/frame.h"
#include "runtime/video/present.h"
#include "runtime/video/video_compose.h"
#include "tests/game/game_runner.h"
#include "tests/memory_audio_sink.h"
#include "tests/test_support.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>

// Zero-padded to 16 digits plus the terminator, so 5 is always 0000000000000005 and checksums can
// be compared as text.
std::string checkpoint_hex(u64 v) {
    char text[17];
    snprintf(text, sizeof text, "%016" PRIx64, v);
    return text;
}

void checkpoint_write_frame(const std::string& path) {
    std::vector<u32> frame(frame_width * frame_height);
    video_compose_frame(frame.data());
    present_write_png(path.c_str(), frame.data(), frame_width, frame_height, frame_width * 4);
}

// Adds only the bytes past taken[i]; a stream that is new since the last call starts at 0. Streams
// must only grow, as the difference of sizes is unsigned.
u64 SoundSum::add_new() {
    taken.resize(memory_sink::streams.size(), 0);
    for (size_t i = 0; i < memory_sink::streams.size(); i++) {
        const std::vector<uint8_t>& bytes = memory_sink::streams[i]->bytes;
        quicksave_checksum_add(&sum, bytes.data() + taken[i], bytes.size() - taken[i]);
        taken[i] = bytes.size();
    }
    return quicksave_checksum_end(sum);
}

// The pointer goes into list and is no longer valid once check() appends.
const Checkpoint* CheckpointLog::find(const std::string& name) const {
    for (const Checkpoint& c : list)
        if (c.name == name) return &c;
    return nullptr;
}

void CheckpointLog::check(const std::string& name, bool now, const std::string& detail, u64 frame, u64 sound) {
    if (!now || reached(name)) return;
    list.push_back({name, game_runner_fields(), frame, sound, detail});
    if (frames) checkpoint_write_frame(name + ".png");
}

std::string CheckpointLog::text() const {
    std::string text;
    // The detail comes last because it may contain spaces; a name must not, since it is read back
    // up to the first blank.
    for (const Checkpoint& c : list)
        text += c.name + " " + std::to_string(c.field) + " " + checkpoint_hex(c.frame) + " " +
                checkpoint_hex(c.sound) + " " + c.detail + "\n";
    return text;
}

void checkpoints_expect_kept(const CheckpointLog& run, const std::string& folder) {
    if (getenv("TIVOR_REPLAY_RENEW")) {
        write_file(folder + "checkpoints.txt", run.text());
        for (const Checkpoint& c : run.list) write_file(folder + c.name + ".png", read_file(c.name + ".png"));
        printf("checkpoints renewed in %s\n", folder.c_str());
        return;
    }
    std::istringstream kept(read_file(folder + "checkpoints.txt"));
    std::string line;
    size_t lines = 0;
    while (std::getline(kept, line)) {
        lines++;
        std::istringstream fields(line);
        std::string name, frame, sound, detail;
        i64 field = 0;
        fields >> name >> field >> frame >> sound;
        // Skips the separating blank and takes the rest of the line; an empty detail stays empty.
        std::getline(fields >> std::ws, detail);
        const Checkpoint* c = run.find(name);
        std::string differs;
        if (!c)
            differs = "not reached";
        else if (c->field != field)
            differs = "field " + std::to_string(c->field) + " (kept " + std::to_string(field) + ")";
        else if (checkpoint_hex(c->frame) != frame)
            differs = "frame " + checkpoint_hex(c->frame) + " (kept " + frame + ")";
        else if (checkpoint_hex(c->sound) != sound)
            differs = "sound " + checkpoint_hex(c->sound) + " (kept " + sound + ")";
        else if (c->detail != detail)
            differs = "detail \"" + c->detail + "\" (kept \"" + detail + "\")";
        if (differs.empty()) continue;
        // A checkpoint that was not reached has no frame of its own, so nothing is copied for it.
        if (c) write_file(name + ".kept.png", read_file(folder + name + ".png"));
        ADD_FAILURE() << "checkpoint " << name << " differs from the kept one: " << differs << "; its frame and the "
                      << "kept one are " << name << ".png and " << name << ".kept.png in the test's folder; this run's "
                      << "checkpoints:\n"
                      << run.text();
        return;
    }
    // The loop visits kept names only; the count catches checkpoints this run reached that the
    // table lacks.
    EXPECT_EQ(lines, run.list.size()) << "the kept checkpoints; this run's:\n" << run.text();
}
