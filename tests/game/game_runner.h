// The game runner: the game as the program runs it, driven in lockstep by a virtual clock.
//
// game_runner_start does what program_main does, sharing its steps, without the window and
// the sound device: game memory, a synthetic disc from the game-data builder (written and
// mounted), its module and global data, the places bound (and the test's initialised
// globals without a place filled in), the settings and key bindings, sound into the tests'
// memory sink, the game stack and the quick-save regions, then the real game thread. It runs
// main_game, or, when the test defines main_game as `void main_game() { game_runner_body(); }`
// and leaves game/main_game.cpp out of its link, the body the options give.
//
// The game thread and the test's (main) thread never run at once. Every sleep step of the
// game (os_sleep_tick, pointer_read's delay, a fade's weight pause) is 1 ms of virtual time
// and hands control back. At each due tick (every 1001/60 ms) the runner applies the input
// script (controls_update), then runs one repeat of the main loop's clock work, or four in
// fast-forward with one game step between them; signals reach the game by the real
// signal_deliver_pending. It drains the memory sink at each stream's rate (or as the options
// say), so that the sound signals keep their pace, and, when asked, composes the frame and
// keeps its checksum.
// Between ticks the game takes steps until the next tick is due. A run ends when its
// condition holds after a tick, or at its field limit; a game that takes no sleep step
// within real seconds (the options' patience) fails the test, naming the virtual time.
#pragma once

#include "runtime/common.h"
#include "runtime/input/controls.h"
#include "tools/game_data.h"

#include <functional>
#include <string>
#include <vector>

struct GameRunnerOptions {
    fixture::GameData game = fixture::sample_game("nl");
    // The game thread's body for a test whose main_game calls game_runner_body.
    void (*body)() = nullptr;
    // Called once the places are bound and the test's globals filled, before the game
    // thread starts.
    std::function<void()> before_start;
    // Real time a game step may take before the test fails.
    i32 patience_ms = 10000;
    // The game may end the program (a test in a child process); otherwise its ending fails
    // the test at once, with exit code 1.
    bool exit_allowed = false;
    // How the memory sink's streams drain: by default each at its byte rate of virtual time,
    // smoothly; with drain_pull_frames, in pulls of that many frames of a 44100 Hz card (so
    // many of the stream's own), at drain_rate times the stream's rate.
    i32 drain_pull_frames = 0;
    double drain_rate = 1.0;
};

// Fills globals in the port area with big-endian element bytes, turned to host order (the
// runner does it for its game's unplaced globals; a test that binds the places itself may).
void game_globals_fill(const std::vector<fixture::GlobalFill>& fills);

// Starts the game (once per process). Afterwards the game has run up to its first sleep.
void game_runner_start(const GameRunnerOptions& options = {});
// The body of GameRunnerOptions::body, for the test's own main_game.
void game_runner_body();
// main_game's start-up as far as the sound engine, for a test's own body: the signal routine,
// the audio path, the display, the data files and the engine with its effect bank.
void game_runner_start_up();

// What the player does in a field: the keys held (SDL scancodes) and the gamepad.
struct FieldInput {
    std::vector<int> keys;
    bool pad_open = false;
    std::vector<int> pad_buttons; // SDL gamepad buttons held
    i16 stick_x = 0, stick_y = 0;
};
// The input of field n (counted from 0), applied at its tick; none by default.
void game_runner_set_input(std::function<FieldInput(i64 field)> script);
void game_runner_set_fast_forward(bool on);
// Composes every frame from the display after its tick and keeps its checksum.
void game_runner_set_compose(bool on);
// Once when() holds after a repeat of clock work, the game gets no step during the next
// repeats repeats, as on a machine too loaded to run it: the clock work and the signal
// deliveries go on without it.
void game_runner_hold_back(std::function<bool()> when, i32 repeats);

enum class RunEnd { condition, field_limit, stuck };
struct RunResult {
    RunEnd end;
    i64 fields; // fields run by this call
};
// Runs fields until until() holds after one (checked with the game stopped) or max_fields
// have run.
RunResult game_runner_run(i64 max_fields, const std::function<bool()>& until = {});
// One game step outside the ticks (for a test that watches the game closely).
void game_runner_step();

i64 game_runner_fields();     // fields run since the start
i64 game_runner_virtual_ns(); // virtual time since the start
// The checksums of the composed frames, one per field since composing was switched on.
const std::vector<u64>& game_runner_frame_checksums();

// A play the game started, as the runner saw it before the pump read its first sector.
struct PlayStart {
    std::string file;   // the path's name
    i32 sector;         // from the file's start
    u32 channel_mask;
    i32 records;
    i64 field;          // the field whose clock work found it
};
const std::vector<PlayStart>& game_runner_plays();

// Quick save and load of a slot with the game at its safe point, as the main loop makes them.
void game_runner_quick_save(i32 slot);
void game_runner_quick_load(i32 slot);

// A checksum of the global data and of game memory outside the game stack.
u64 game_runner_state_checksum();

// Runs body in a child process (forked before the game starts) and returns its exit code:
// what body's exit gives, 0 when it returns, 128 + the signal when it was killed.
int game_runner_in_child(const std::function<void()>& body);
