/*
 * Runs the real game thread under the control of a test, so that time passes only when the game
 * sleeps. Two semaphores pass control between the threads: step() lets the game go on and waits
 * until sleep_step has moved the virtual clock and handed control back. game_runner_run alternates
 * one tick() of input, clock work and sound draining with as many steps as it takes to reach the
 * next due time. All state is at file scope and game_runner_start sets it up once, before the
 * other driving functions are of use.
 */
#include "tests/game/game_runner.h"

#include "game/load.h"
#include "game/main_loop.h"
#include "game/main_memory.h"
#include "game/places.h"
#include "game/screen.h"
#include "game/snd_engine.h"
#include "runtime/additions/bumper_player.h"
#include "runtime/additions/quicksave.h"
#include "runtime/audio/audio_sink.h"
#include "runtime/audio/sound_map.h"
#include "runtime/disc/disc_image.h"
#include "runtime/disc/paths.h"
#include "runtime/disc/play.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/log.h"
#include "runtime/system/main_loop.h"
#include "runtime/system/os_services.h"
#include "runtime/system/program.h"
#include "runtime/system/run_state.h"
#include "runtime/system/safe_point.h"
#include "runtime/system/signals.h"
#include "runtime/video/frame.h"
#include "runtime/video/video_compose.h"
#include "tests/memory_audio_sink.h"
#include "versions/globals_layout.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <semaphore>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The grain of virtual time: a tick runs at the first whole step at or after its due time. The
// first sleep in game_runner_start leaves the clock at 1 ms, where tick 0 runs; tick 1 is due at
// 16.683 ms and so runs at 17 ms.
constexpr i64 step_ns = 1'000'000;
constexpr i32 fast_forward_repeats = 4;

// The baton: the game thread runs only between a release of game_go and its next release
// of driver_go.
std::binary_semaphore game_go{0}, driver_go{0};
std::atomic<i64> virtual_ns;
bool started, stuck;

GameRunnerOptions options;
std::function<FieldInput(i64)> input_script;
bool fast_forward, compose;
std::function<bool()> hold_when;
i32 hold_repeats, held_repeats_left;
i64 fields;
std::vector<u64> frame_checksums;
std::vector<PlayStart> plays;
// The slots as the last clock work left them, which note_new_plays compares with the current ones.
PlaySlot seen_slots[play_slot_count];
u32 frame[frame_width * frame_height];

// Computed from tick 0 each time, multiplying before dividing, so rounding never adds up: tick 1
// is due at 16,683,333 ns and tick 3 at exactly 50,050,000 ns.
i64 tick_due_ns(i64 tick) { return tick * 1'001'000'000 / 60; }

// Runs on the game thread in place of a real sleep. The clock moves before the baton is passed, so
// the driver sees the new time as soon as it wakes.
void sleep_step() {
    virtual_ns += step_ns;
    driver_go.release();
    game_go.acquire();
}

u64 virtual_clock_ns() { return static_cast<u64>(virtual_ns.load()); }

void watch_exit(int code) {
    if (options.exit_allowed) return;
    fprintf(stderr, "the game ended the program with code %d after %.3f ms of virtual time\n", code,
            virtual_ns.load() / 1e6);
    // _exit does not flush stdio, so the message has to be flushed first.
    fflush(nullptr);
    _exit(1);
}

void fixed_time_of_day(std::tm* local) {
    *local = {};
    // tm_year counts from 1900 and tm_mon from 0, so month 5 is June.
    local->tm_year = 95;
    local->tm_mon = 5;
    local->tm_mday = 14;
    local->tm_hour = 10;
    local->tm_min = 20;
    local->tm_sec = 30;
}

// Takes the baton back from the game. After a timeout the game still holds it, so stuck stays set
// for good and step(), at_safe_point and game_runner_run do nothing more with the game.
bool wait_for_the_game() {
    if (driver_go.try_acquire_for(std::chrono::milliseconds(options.patience_ms))) return true;
    ADD_FAILURE() << "the game took no sleep step within " << options.patience_ms << " ms after "
                  << virtual_ns.load() / 1e6 << " ms of virtual time";
    stuck = true;
    return false;
}

void step() {
    if (stuck) return;
    game_go.release();
    wait_for_the_game();
}

// A new play shows as a slot that changed since the last pump (only the pump moves a
// running play on).
void note_new_plays() {
    // Has to run before the clock work of the same repeat: afterwards the pump has moved
    // next_index on, and the starting sector is lost.
    for (i32 i = 0; i < play_slot_count; i++) {
        const PlaySlot& now = play_slots[i];
        const PlaySlot& before = seen_slots[i];
        bool same = before.active == now.active && before.path == now.path && before.block == now.block &&
                    before.first_sector == now.first_sector && before.next_index == now.next_index;
        if (!now.active || same) continue;
        const u8* block = from_game_addr<u8>(now.block);
        plays.push_back({path_name(now.path), now.next_index, load_u32(block + play_block_channel_mask),
                         load_i32(block + play_block_records_left), fields});
    }
}

void apply_input() {
    FieldInput in = input_script ? input_script(fields) : FieldInput{};
    static bool keys[SDL_SCANCODE_COUNT];
    // The array outlives the call, so it is cleared each tick; a key stays down only in fields
    // whose input lists it.
    std::fill(std::begin(keys), std::end(keys), false);
    for (int k : in.keys)
        if (k >= 0 && k < SDL_SCANCODE_COUNT) keys[k] = true;
    ControlsInput input = {};
    input.keys = keys;
    input.key_count = SDL_SCANCODE_COUNT;
    input.pad_open = in.pad_open;
    for (int b : in.pad_buttons)
        if (b >= 0 && b < SDL_GAMEPAD_BUTTON_COUNT) input.pad_buttons[b] = true;
    input.stick_x = in.stick_x;
    input.stick_y = in.stick_y;
    controls_update(input);
}

// The sound device plays every stream at its rate in real time, whatever the repeats: the
// bytes due in a field, or whole pulls of them. A card's pull of frames at its own rate takes
// fewer of a slower stream's frames.
constexpr double card_rate = 44100;
// due is what the device may still take, pulled is the exact total taken so far, and taken is that
// total in whole bytes. Keeping both totals stops fractions of a byte from being lost.
struct Drain {
    double due, pulled; // bytes
    i64 taken;
};
std::vector<Drain> drains;

void drain_sink() {
    drains.resize(memory_sink::streams.size(), Drain{});
    for (size_t i = 0; i < memory_sink::streams.size(); i++) {
        MemoryStream& s = *memory_sink::streams[i];
        Drain& d = drains[i];
        double frame_bytes = s.channels * 2;
        // A stereo stream at 18900 Hz is owed 18900 * 4 * 1001 / 60000 = 1261.26 bytes a field. By
        // default 1261 go and 0.26 waits for the next field. With pulls of 512 card frames, one
        // pull is about 877.7 bytes, so one goes and about 383.5 bytes wait.
        d.due += s.rate * frame_bytes * (1001.0 / 60000.0) * options.drain_rate;
        double pull = options.drain_pull_frames > 0 ? options.drain_pull_frames * s.rate / card_rate * frame_bytes : 1;
        double pulls = std::floor(d.due / pull);
        d.due -= pulls * pull;
        d.pulled += pulls * pull;
        i64 whole = static_cast<i64>(d.pulled) - d.taken;
        d.taken += whole;
        // A stream that runs dry stays at 0; the bytes it lacked still count as taken and are not
        // claimed later.
        s.queued = static_cast<int>(std::max<i64>(0, s.queued - whole));
    }
}

void clock_work_repeat() {
    note_new_plays();
    main_loop_clock_work();
    // Copied after the pump, so that its own progress in a running play does not look like a new
    // play.
    std::memcpy(seen_slots, play_slots, sizeof seen_slots);
    if (hold_when && hold_when()) {
        held_repeats_left = hold_repeats;
        // The condition fires once. The repeat that met it is not counted: with hold_repeats 3,
        // the next three repeats count down, and the game may step again after the third.
        hold_when = nullptr;
    } else if (held_repeats_left > 0) {
        held_repeats_left--;
    }
}

void tick() {
    apply_input();
    fast_forward_on = fast_forward;
    i32 repeats = fast_forward ? fast_forward_repeats : 1;
    for (i32 r = 0; r < repeats; r++) {
        clock_work_repeat();
        // Steps only between repeats, three in fast-forward; the steps after the last repeat are
        // left to game_runner_run.
        if (r + 1 < repeats && held_repeats_left == 0) step();
    }
    drain_sink();
    if (compose) {
        video_compose_frame(frame);
        frame_checksums.push_back(quicksave_checksum(frame, sizeof frame));
    }
    // Counted last, so the input script and the recorded plays see this tick's own number, from 0,
    // while game_runner_run then finds the due time of the next tick.
    fields++;
}

} // namespace

void game_globals_fill(const std::vector<fixture::GlobalFill>& fills) {
    for (const fixture::GlobalFill& f : fills) {
        i32 id = global_id_of(f.name.c_str());
        ASSERT_GE(id, 0) << f.name;
        GlobalId global = static_cast<GlobalId>(id);
        const GlobalDecl& decl = global_decls[global];
        u8* p = bound_globals[global].host;
        ASSERT_LE(f.bytes.size(), decl.element_size * static_cast<size_t>(decl.count)) << f.name;
        if (f.bytes.empty()) continue; // an empty name
        std::memcpy(p, f.bytes.data(), f.bytes.size());
        // Swaps element by element, since the bytes come big-endian and the element size differs
        // between globals.
        for (size_t at = 0; at + decl.element_size <= f.bytes.size(); at += decl.element_size)
            global_element_swap(global, p + at);
    }
}

void game_runner_start(const GameRunnerOptions& given) {
    ASSERT_FALSE(started) << "one game per process";
    started = true;
    options = given;
    log_open();
    ASSERT_TRUE(fixture::write_image(fixture::game_disc(options.game), "disc.bin") && disc_image_mount("disc.bin"));
    program_load_game();
    // The globals of the test that the module cannot carry.
    game_globals_fill(fixture::unplaced_globals(options.game));
    program_read_settings();
    audio_sink = &memory_audio_sink;
    audio_open();
    // The hooks from here on must be in place before the game thread starts. Without this one, its
    // first sleep would not release driver_go and the wait below would time out.
    game_sleep_step = sleep_step;
    os_local_time = fixed_time_of_day;
    bumper_player_clock.now_ns = virtual_clock_ns;
    runtime_exit_watch = watch_exit;
    if (options.before_start) options.before_start();
    program_start_game_thread();
    // No release of game_go comes before this wait: the new thread starts out running and gives up
    // control at its first sleep.
    wait_for_the_game();
}

void game_runner_body() { options.body(); }

void game_runner_start_up() {
    os_set_intercept(main_signal_intercept);
    char* audio = device_name_by_type(2, 0);
    res_set(res_audio_path, path_open(audio, 2));
    lib_free(audio);
    screen_open_and_create();
    screen_setup_chains();
    load_open_files();
    snd_engine_start();
}

void game_runner_set_input(std::function<FieldInput(i64)> script) { input_script = std::move(script); }
void game_runner_set_fast_forward(bool on) { fast_forward = on; }
void game_runner_set_compose(bool on) { compose = on; }

void game_runner_hold_back(std::function<bool()> when, i32 repeats) {
    hold_when = std::move(when);
    hold_repeats = repeats;
}

// The condition is asked before the game takes its steps, so on RunEnd::condition the game and the
// clock stand where the tick left them.
RunResult game_runner_run(i64 max_fields, const std::function<bool()>& until) {
    for (i64 n = 0; n < max_fields;) {
        if (stuck) return {RunEnd::stuck, n};
        // The next tick is due: it runs, then the game takes its steps until the one after.
        tick();
        n++;
        if (until && until()) return {RunEnd::condition, n};
        while (!stuck && virtual_ns.load() < tick_due_ns(fields)) {
            if (held_repeats_left > 0) {
                // While held back the game cannot move the clock by sleeping, so time jumps
                // straight to the next tick.
                virtual_ns = tick_due_ns(fields);
                break;
            }
            step();
        }
    }
    return {stuck ? RunEnd::stuck : RunEnd::field_limit, max_fields};
}

void game_runner_step() { step(); }

i64 game_runner_fields() { return fields; }
i64 game_runner_virtual_ns() { return virtual_ns.load(); }
const std::vector<u64>& game_runner_frame_checksums() { return frame_checksums; }
const std::vector<PlayStart>& game_runner_plays() { return plays; }

namespace {

// The operation parks the game at its next safe point: it asks first, on a thread of its
// own, and only then does the game go on, into the park.
template <class Operation>
void at_safe_point(Operation operation) {
    if (stuck) return;
    std::thread asking(operation);
    while (quicksave_wanted.load() == 0) std::this_thread::yield();
    game_go.release();
    asking.join();
    wait_for_the_game();
}

} // namespace

void game_runner_quick_save(i32 slot) {
    at_safe_point([&] { quicksave_save(game_thread, slot); });
}

void game_runner_quick_load(i32 slot) {
    at_safe_point([&] { quicksave_load(game_thread, slot); });
}

// Leaves out the stack by adding the memory below game_stack_block and the memory above its end as
// two separate ranges.
u64 game_runner_state_checksum() {
    QuicksaveChecksum sum = quicksave_checksum_start;
    quicksave_checksum_add(&sum, game_globals, globals_layout.size + globals_spare_bytes);
    u8* stack_end = game_stack_block + game_stack_size;
    quicksave_checksum_add(&sum, game_memory_base, static_cast<size_t>(game_stack_block - game_memory_base));
    quicksave_checksum_add(&sum, stack_end, static_cast<size_t>(game_memory_base + game_memory_size - stack_end));
    return quicksave_checksum_end(sum);
}

// Call it before game_runner_start, since fork copies only the calling thread. A failed fork or
// wait gives -1.
int game_runner_in_child(const std::function<void()>& body) {
    // Output still buffered here would be copied into the child and printed twice.
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        body();
        fflush(nullptr);
        // A failed expectation in the child is recorded only in the child's memory, so the exit
        // code 1 carries it to the parent.
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
