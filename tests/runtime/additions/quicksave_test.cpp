// Quick saves of a running game thread: parking it, the snapshot round trip in one process and
// across two, a save that fails, damaged and foreign files.
#include "runtime/additions/quicksave.h"
#include "runtime/system/safe_point.h"
#include "runtime/system/save_regions.h"

#include "platform/platform.h"
#include "runtime/additions/bumper_player.h"
#include "runtime/disc/paths.h"
#include "runtime/disc/play.h"
#include "runtime/input/controls.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/log.h"
#include "runtime/system/os_services.h"
#include "runtime/system/program_names.h"
#include "runtime/system/signals.h"
#include "runtime/video/present.h"
#include "tests/test_support.h"
#include "versions/globals_layout.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <immintrin.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
std::atomic<void (*)()> game_body;
} // namespace

void main_game() { game_body.load()(); }

// Gives the safe point an unmangled name that the assembly below can call.
extern "C" void safe_point_from_asm() { quicksave_safe_point(); }

// u64 hold_registers_across_safe_point(u64 seed): puts seed + 0..4 into rbx and r12..r15,
// passes the safe point, and returns 0 when each of them still holds its value afterwards.
extern "C" u64 hold_registers_across_safe_point(u64 seed);
// These are the registers a called function must preserve, so compiled code may keep locals in
// them across a call. The seventh push, of the seed, also brings the stack to the 16-byte
// alignment a call needs. Each comparison gives 0 on a match, and the results are joined with or,
// so one lost register makes the sum non-zero.
asm(R"(
    .text
    .globl hold_registers_across_safe_point
    .type hold_registers_across_safe_point, @function
hold_registers_across_safe_point:
    pushq %rbp
    movq %rsp, %rbp
    pushq %rbx
    pushq %r12
    pushq %r13
    pushq %r14
    pushq %r15
    pushq %rdi
    movq %rdi, %rbx
    leaq 1(%rdi), %r12
    leaq 2(%rdi), %r13
    leaq 3(%rdi), %r14
    leaq 4(%rdi), %r15
    callq safe_point_from_asm
    popq %rdi
    movq %rbx, %rax
    subq %rdi, %rax
    leaq 1(%rdi), %rcx
    xorq %r12, %rcx
    orq %rcx, %rax
    leaq 2(%rdi), %rcx
    xorq %r13, %rcx
    orq %rcx, %rax
    leaq 3(%rdi), %rcx
    xorq %r14, %rcx
    orq %rcx, %rax
    leaq 4(%rdi), %rcx
    xorq %r15, %rcx
    orq %rcx, %rax
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rbx
    popq %rbp
    retq
    .size hold_registers_across_safe_point, . - hold_registers_across_safe_point
)");

namespace {

// The message the player sees now.
std::string shown() {
    const char* line = present_overlay_line(nullptr, SDL_GetTicks());
    return line ? line : "";
}

// What the game thread shows of itself, in host memory that no snapshot holds.
std::atomic<u64> published_count, count_start;
// Stored before published_count in each round, so whoever sees a new count also sees a rounding
// mode at least as new.
std::atomic<u32> published_mxcsr;
// registers_lost stays set once it is true. avoid_safe_points is the test's request and avoiding
// the game's answer; a test must wait for the answer, since the game may still be on its way to a
// safe point.
std::atomic<bool> registers_lost, change_rounding, avoid_safe_points, avoiding;

// Both rounding bits of MXCSR, 13 and 14, set.
constexpr u32 toward_zero = 0x6000;

// The game: a count in a local of its stack, kept in registers across the safe points too.
void count_holding_registers() {
    // volatile keeps the count in its place on the game stack, so a load that brings the stack
    // back also brings back the old count. published_count lies outside the snapshot and only
    // shows it.
    volatile u64 count = count_start.load();
    for (;;) {
        // Spins without sleeping, so no safe point is passed while the test asks for that.
        while (avoid_safe_points) {
            avoiding = true;
            _mm_pause();
        }
        avoiding = false;
        // Nothing in this loop sets the old mode again. Once the flag has been seen, only a load
        // can bring the former rounding mode back.
        if (change_rounding) _mm_setcsr(_mm_getcsr() | toward_zero);
        count = count + 1;
        // Seeds are 8 apart and the values reach only seed + 4, so no two rounds share a register
        // value and a stale one is noticed. The game may be parked in here, when the count is
        // already one higher than the published one.
        if (hold_registers_across_safe_point(count * 8) != 0) registers_lost = true;
        published_mxcsr = _mm_getcsr();
        published_count = count;
        os_sleep_tick();
    }
}

// What the main thread sets and a load must put back: bytes in game memory, the globals
// (their last spare byte too), a runtime region (the signal queue) and the pointer.
struct Markers {
    u8 memory, globals, spare;
    i32 pointer_x;
    std::vector<i32> queued;
};

u8* marked_memory;

void set_markers(const Markers& m) {
    std::memset(marked_memory, m.memory, 4096);
    game_globals[0] = m.globals;
    // The very last spare byte shows that the saved block reaches to its end and not only to the
    // end of the globals in use.
    game_globals[globals_layout.size + globals_spare_bytes - 1] = m.spare;
    pointer_position.x = m.pointer_x;
    // Empties the queue first, so it holds exactly the markers' signals in their order.
    take_queued_signals();
    for (i32 s : m.queued) signal_queue_push(s);
}

void expect_markers(const Markers& m) {
    EXPECT_EQ(marked_memory[0], m.memory);
    EXPECT_EQ(marked_memory[4095], m.memory);
    EXPECT_EQ(game_globals[0], m.globals);
    EXPECT_EQ(game_globals[globals_layout.size + globals_spare_bytes - 1], m.spare);
    EXPECT_EQ(pointer_position.x.load(), m.pointer_x);
    // Reading the queue empties it, so the signals are pushed back below. This way the markers can
    // be checked again or saved after a check.
    std::vector<i32> queued = take_queued_signals();
    EXPECT_EQ(queued, m.queued);
    for (i32 s : queued) signal_queue_push(s);
}

const Markers before = {0x5A, 0x11, 0x22, 111, {501, 505}};
// Every field differs from before, so a part that was left out of a load, or changed by a refused
// one, shows up.
const Markers after = {0xA5, 0x33, 0x44, 222, {307}};

class QuickSave : public testing::Test {
protected:
    // Memory and stack must exist before the regions are registered and the game starts. The
    // marked block comes from game memory, so a snapshot holds it.
    void SetUp() override {
        log_open();
        game_memory_create();
        game_stack_create();
        quicksave_register_runtime_regions();
        marked_memory = static_cast<u8*>(mem_alloc(4096));
        // A megabyte of the heap in use, so that the file has some weight.
        u8* data = static_cast<u8*>(mem_alloc(1 << 20));
        // Random bytes hold few runs of zeros and hardly shrink, so the save file stays above 1
        // MiB. The test of a write that fails midway relies on that.
        std::mt19937 random(3);
        for (u32 i = 0; i < (1 << 20); i++) data[i] = static_cast<u8>(random());
    }

    void start_game(u64 start = 0) {
        count_start = start;
        game_body = count_holding_registers;
        game_thread_start();
        // Waits until the game has passed some rounds, so a save that follows meets a running loop
        // and not the start of the thread.
        ASSERT_TRUE(eventually([] { return published_count.load() > count_start.load() + 5; }));
    }

    // The game goes on counting, and is not held at the safe point.
    void expect_game_runs() {
        // Asks for progress from the count as it is now. After a load the count may have jumped
        // back, so a value from before the load would not do.
        u64 now = published_count.load();
        EXPECT_TRUE(eventually([&] { return published_count.load() > now + 5; }));
        EXPECT_EQ(quicksave_parked.load(), 0);
        EXPECT_FALSE(registers_lost.load());
    }

    std::string slot_file(int slot) { return "saves/quick" + std::to_string(slot) + ".state"; }
};

TEST_F(QuickSave, RuntimeRegionsComeInTheOrderOfTheFile) {
    const std::vector<i32> sizes = {
        // display
        768, 192, 8, 4, 1024, 8, 4, 4, 4, 4, 8, 8, 8, 8, 8, 4, 4, 4, 4, 4, 4, 32,
        // sound: map slots, pending signals, their count, four gains and the master gain
        96, 256, 4, 4, 4, 4, 4, 4,
        // play slots, paths, alarms, pointer x and y
        160, 2688, 192, 4, 4,
        // signal queue, read index, write index, mask
        256, 4, 4, 4};
    // Compares sizes in order. A region added, dropped, resized or moved would make the loader put
    // a file's bytes into other variables.
    std::vector<i32> registered;
    for (i32 i = 0; i < save_region_count; i++) registered.push_back(save_regions[i].size);
    EXPECT_EQ(registered, sizes);
    // Several regions have the same size, so the sizes alone would not show a swap among them. The
    // first and last of the signal group are therefore checked by address.
    EXPECT_EQ(save_regions[save_region_count - 4].start, static_cast<void*>(signal_queue));
    EXPECT_EQ(save_regions[save_region_count - 1].start, static_cast<void*>(&signal_mask_flag));
}

TEST_F(QuickSave, LoadResumesTheSavedMomentWithItsStackRegistersAndState) {
    start_game();
    set_markers(before);
    // Read before the save, this is the lowest count the snapshot can hold. The one read after it
    // is raised by 1, since the game may be parked with a count it has not yet published.
    u64 earliest = published_count.load();
    quicksave_save(game_thread, 3);
    u64 latest = published_count.load() + 1;
    EXPECT_EQ(shown(), "Saved to slot 3");
    EXPECT_TRUE(file_exists(slot_file(3)));
    // A temporary file left behind would mean that the save was not finished under its real name.
    EXPECT_FALSE(file_exists(slot_file(3) + ".tmp"));
    u32 saved_mxcsr = published_mxcsr.load();

    // Move on: the game counts further in another rounding mode; the main thread changes the rest.
    change_rounding = true;
    // The count runs at least 500 past the save. Seeing it below latest + 250 afterwards is then
    // possible only if the load put the stack back.
    ASSERT_TRUE(eventually([&] { return published_count.load() > latest + 500; }));
    EXPECT_NE(published_mxcsr.load(), saved_mxcsr);
    set_markers(after);
    // Must be off before the load, or the resumed loop would set the new mode again and hide
    // whether the saved one came back.
    change_rounding = false;

    quicksave_load(game_thread, 3);
    EXPECT_EQ(shown(), "Loaded slot 3");
    expect_markers(before);
    // The game counts on from where it was saved, not from where it was parked.
    ASSERT_TRUE(eventually([&] { return published_count.load() < latest + 250; }));
    EXPECT_GE(published_count.load(), earliest);
    ASSERT_TRUE(eventually([&] { return published_mxcsr.load() == saved_mxcsr; }));
    expect_game_runs();
}

TEST_F(QuickSave, LoadsInAnotherProcessWhatOneSaved) {
    // The child is a fresh run of this test program up to the statement below, which moves
    // into this folder from the one it was given.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char folder[4096];
    ASSERT_TRUE(getcwd(folder, sizeof folder));
    // The 0 means an existing value is not replaced. The child runs this line too and must keep
    // the folder it was handed, so that its save lands where the parent looks for it.
    setenv("QUICKSAVE_TEST_FOLDER", folder, 0); // the child keeps its parent's
    // The child deletes its log first because rmdir only takes an empty folder. Exit code 2 means
    // that the move between folders failed, 1 that the save did, and 0 that both worked.
    EXPECT_EXIT(
        {
            char own[4096];
            if (!getcwd(own, sizeof own) || remove("tivor_port.log") != 0 ||
                chdir(getenv("QUICKSAVE_TEST_FOLDER")) != 0 || rmdir(own) != 0)
                runtime_exit(2);
            start_game(1'000'000);
            set_markers(before);
            quicksave_save(game_thread, 5);
            fprintf(stderr, "%s\n", shown().c_str());
            runtime_exit(shown() == "Saved to slot 5" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // The parent counts from 0 and the child from 1,000,000. A count above a million after the
    // load can only have come from the child's stack.
    start_game();
    set_markers(after);
    quicksave_load(game_thread, 5);
    EXPECT_EQ(shown(), "Loaded slot 5");
    expect_markers(before);
    ASSERT_TRUE(eventually([] { return published_count.load() > 1'000'000; }));
    EXPECT_LT(published_count.load(), 1'100'000u);
    expect_game_runs();
}

TEST_F(QuickSave, AFailedSaveLeavesTheOldFile) {
    start_game();
    quicksave_save(game_thread, 2);
    ASSERT_EQ(shown(), "Saved to slot 2");
    std::string old_file = read_file(slot_file(2));
    // The file must be longer than the 256 KiB limit set below, or the write would not fail
    // midway.
    ASSERT_GT(old_file.size(), 1u << 20);
    // The state now differs from the saved one, so a new save that replaced the old file could not
    // look the same.
    set_markers(after);

    struct Failure {
        const char* name;
        void (*arrange)();
        void (*undo)();
    };
    const Failure failures[] = {
        {"the temporary file cannot be made", [] { mkdir("saves/quick2.state.tmp", 0755); },
         [] { rmdir("saves/quick2.state.tmp"); }},
        // The disk fills up half-way through the file.
        {"a write fails midway",
         [] {
             // Going over the file size limit raises SIGXFSZ, which ends the process by default.
             // With the signal ignored, the write returns an error instead.
             signal(SIGXFSZ, SIG_IGN);
             // Only the soft limit is lowered. The hard limit stays open, so undo can raise it
             // again.
             rlimit limit = {256 * 1024, RLIM_INFINITY};
             setrlimit(RLIMIT_FSIZE, &limit);
         },
         [] {
             rlimit limit = {RLIM_INFINITY, RLIM_INFINITY};
             setrlimit(RLIMIT_FSIZE, &limit);
         }},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        failure.arrange();
        quicksave_save(game_thread, 2);
        // Undone before the checks. In the first case this removes the folder that blocked the
        // temporary name; in the second, the missing .tmp file shows that the save cleaned up
        // after itself.
        failure.undo();
        EXPECT_EQ(shown(), "Couldn't write the save");
        EXPECT_EQ(read_file(slot_file(2)), old_file);
        EXPECT_FALSE(file_exists(slot_file(2) + ".tmp"));
        expect_game_runs();
    }
    quicksave_load(game_thread, 2);
    EXPECT_EQ(shown(), "Loaded slot 2");
}

// The file's parts, for damaging them with the checksum made to fit again.
constexpr size_t header_size = 16, context_size = 72;

// The last 8 bytes are the checksum of everything before them. Without this step a changed file
// would be refused for its checksum, and the check meant by the case would not be reached.
void refit_checksum(std::string* file) {
    u64 sum = quicksave_checksum(file->data(), file->size() - 8);
    std::memcpy(file->data() + file->size() - 8, &sum, 8);
}

void put_u64(std::string* file, size_t at, u64 value) {
    std::memcpy(file->data() + at, &value, 8);
    refit_checksum(file);
}

TEST_F(QuickSave, ADamagedFileChangesNothing) {
    start_game();
    set_markers(before);
    quicksave_save(game_thread, 1);
    ASSERT_EQ(shown(), "Saved to slot 1");
    const std::string good = read_file(slot_file(1));
    PlatformContext context;
    // The real context from the file gives values to go wrong from, so each case differs from a
    // good file in one register only.
    std::memcpy(&context, good.data() + header_size, sizeof context);

    struct Damage {
        const char* name;
        std::string file;
    };
    std::vector<Damage> damages = {
        {"header only", good.substr(0, header_size)},
        {"cut in the context", good.substr(0, header_size + 40)},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"checksum missing", good.substr(0, good.size() - 8)},
        {"a byte more", good + '\0'},
        {"a byte changed", good},
        {"a run past its block", good},
        {"resumes elsewhere", good},
        {"stack pointer off the game stack", good},
        {"stack pointer in the guard page", good},
    };
    // This one keeps the old checksum, which must catch a single flipped bit.
    damages[5].file[good.size() / 2] ^= 0x40;
    // The 8 bytes cover both counts of the record: z becomes 0xFFFFFFF0 and k becomes 0, a run far
    // longer than the globals.
    put_u64(&damages[6].file, header_size + context_size, 0xFFFFFFF0u); // z of the globals' first record
    put_u64(&damages[7].file, header_size + offsetof(PlatformContext, rip), context.rip + 1);
    // The address just past the stack's end, the first one that no longer belongs to it.
    put_u64(&damages[8].file, header_size + offsetof(PlatformContext, rsp),
            reinterpret_cast<uintptr_t>(game_stack_block + game_stack_size));
    put_u64(&damages[9].file, header_size + offsetof(PlatformContext, rsp),
            reinterpret_cast<uintptr_t>(game_stack_guard + 64));

    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // Set anew in each round, so a load that wrote anything before it refused the file would
        // be seen in the markers.
        set_markers(after);
        write_file(slot_file(1), damage.file);
        quicksave_load(game_thread, 1);
        EXPECT_EQ(shown(), "The quick save is damaged.");
        expect_markers(after);
        expect_game_runs();
    }
    // The refused loads must leave nothing behind that stops a good file from loading.
    write_file(slot_file(1), good);
    quicksave_load(game_thread, 1);
    EXPECT_EQ(shown(), "Loaded slot 1");
    expect_markers(before);
}

// Runtime state that only a made-up file could hold: the indexes and pointers the runtime
// addresses its own arrays and the game's records with.
void start_alarm(i32 active, double period, double remaining) {
    AlarmSlot& slot = alarm_table[0];
    slot.signal = 505;
    slot.period = period;
    slot.remaining = remaining;
    slot.active = active;
}

void open_disc_path(const char* name, i32 position) {
    path_table[5] = {path_disc_file, {}, 100, 3000, position, 0};
    snprintf(path_table[5].name, sizeof path_table[5].name, "%s", name);
}

void start_play(u32 block) { play_slots[0] = {1, 5, 100, 3000, 0, block, 1, 0, 0}; }

// For alarms it is enough to clear active; paths and play slots are reset whole. The test needs
// this so that the bad state is only in the file when it is loaded.
void clear_runtime_tables() {
    for (AlarmSlot& slot : alarm_table) slot.active = 0;
    std::fill(std::begin(path_table), std::end(path_table), PathEntry{});
    std::fill(std::begin(play_slots), std::end(play_slots), PlaySlot{});
}

struct Unusable {
    const char* name;
    void (*make)();
};

// Each entry breaks one rule. The queue's 256 bytes hold 64 signals, so index 64 is the first bad
// one. A period of 1e-300 would fit about 5e298 times into a tick of 0.05. A NaN fails every
// comparison, so a plain test for too large would let it pass. The last play block starts in game
// memory but ends 2 bytes after it.
const Unusable unusable_states[] = {
    {"a queue read index past the queue", [] { signal_queue_read_index = 64; }},
    {"a negative queue write index", [] { signal_queue_write_index = -1; }},
    {"an alarm without a period", [] { start_alarm(1, 0, 0.01); }},
    {"an alarm period too short for a tick to end", [] { start_alarm(1, 1e-300, 1e-300); }},
    {"an alarm's time left beyond its period", [] { start_alarm(1, 0.0625, 100); }},
    {"an alarm's time left that is no number", [] { start_alarm(1, 0.0625, std::nan("")); }},
    {"an alarm's time left at 0", [] { start_alarm(1, 0.0625, 0); }},
    {"an alarm held by a tick", [] { start_alarm(alarm_ticking, 0.0625, 0.0625); }},
    {"a path position before its file", [] { open_disc_path("room.dat", -1); }},
    {"a path name without its end",
     [] {
         open_disc_path("room.dat", 0);
         // snprintf always ends the name with a zero byte, so the field is filled by hand to have
         // none.
         std::memset(path_table[5].name, 'x', sizeof path_table[5].name);
     }},
    {"a play control block outside the game's memory", [] { start_play(0x1000); }},
    {"a play control block across the end of game memory",
     [] { start_play(to_game_addr(game_memory_base) + game_memory_size - play_block_size + 2); }},
};

TEST_F(QuickSave, AFileWithUnusableRuntimeStateChangesNothing) {
    start_game();
    set_markers(before);
    // Kept because two of the cases spoil the indexes in the live queue. They must be right again
    // before set_markers empties the queue through them.
    i32 read_index = signal_queue_read_index.load(), write_index = signal_queue_write_index.load();
    for (const Unusable& state : unusable_states) {
        SCOPED_TRACE(state.name);
        state.make();
        // The save takes the bad state as it is and reports success. It is the load that has to
        // refuse it.
        quicksave_save(game_thread, 1);
        ASSERT_EQ(shown(), "Saved to slot 1");
        clear_runtime_tables();
        signal_queue_read_index = read_index;
        signal_queue_write_index = write_index;
        set_markers(after);
        quicksave_load(game_thread, 1);
        EXPECT_EQ(shown(), "The quick save is damaged.");
        expect_markers(after);
        EXPECT_EQ(alarm_table[0].active.load(), 0);
        EXPECT_EQ(path_table[5].kind, path_free);
        EXPECT_EQ(play_slots[0].active, 0);
        expect_game_runs();
        set_markers(before);
        // set_markers has pushed signals and moved the indexes, so the values kept for the next
        // round are read again.
        read_index = signal_queue_read_index.load();
        write_index = signal_queue_write_index.load();
    }

    // What a running game holds loads.
    alarm_start_cycle(505, 0x80000010);
    alarm_tick(0.05);
    open_disc_path("room.dat", 2500);
    u8* block = static_cast<u8*>(mem_alloc(play_block_size));
    start_play(to_game_addr(block));
    take_queued_signals();
    set_markers(before);
    quicksave_save(game_thread, 1);
    ASSERT_EQ(shown(), "Saved to slot 1");
    clear_runtime_tables();
    quicksave_load(game_thread, 1);
    EXPECT_EQ(shown(), "Loaded slot 1");
    EXPECT_EQ(alarm_table[0].active.load(), 1);
    EXPECT_EQ(path_table[5].position, 2500);
    EXPECT_EQ(play_slots[0].block, to_game_addr(block));
    expect_markers(before);
}

TEST_F(QuickSave, HeaderChecksInTheirOrder) {
    start_game();
    quicksave_save(game_thread, 6);
    ASSERT_EQ(shown(), "Saved to slot 6");
    const std::string good = read_file(slot_file(6));
    std::string other_build = "That save is from another build of " + std::string(program_name());
    const std::string not_this_version = "That save isn't from this version";
    const std::string elsewhere = "Can't load: memory is at another address this time";

    struct Check {
        const char* name;
        std::vector<std::pair<size_t, u32>> changes; // u32 fields of the header
        size_t cut_to;                               // 0: whole
        std::string message;
    };
    // Bad values are made from the real ones, so they are certain to differ from them.
    const u32 magic = load_u32(good.data());
    // The checksum is not made to fit here. That each case still gets its own message shows that
    // the header is judged before the checksum. The last two cases spoil two fields and show the
    // order: version first, then build, then address.
    const Check checks[] = {
        {"shorter than a header", {}, 15, not_this_version},
        {"magic", {{0, magic ^ 0x01000000}}, 0, not_this_version},
        {"region count", {{12, static_cast<u32>(save_region_count + 1)}}, 0, not_this_version},
        {"build", {{4, quicksave_build_id() ^ 1}}, 0, other_build},
        {"memory address", {{8, to_game_addr(game_memory_base) + 0x1000000}}, 0, elsewhere},
        {"magic before the build", {{0, 0}, {4, 0}}, 0, not_this_version},
        {"build before the address", {{4, 0}, {8, 0}}, 0, other_build},
    };
    set_markers(after);
    for (const Check& check : checks) {
        SCOPED_TRACE(check.name);
        // A length of 15 is one byte short of the 16-byte header.
        std::string file = check.cut_to ? good.substr(0, check.cut_to) : good;
        for (auto [at, value] : check.changes) store_u32(file.data() + at, value);
        write_file(slot_file(6), file);
        quicksave_load(game_thread, 6);
        EXPECT_EQ(shown(), check.message);
        expect_markers(after);
        expect_game_runs();
    }
    quicksave_load(game_thread, 4);
    EXPECT_EQ(shown(), "Slot 4 is empty");
    expect_markers(after);
}

TEST_F(QuickSave, AGameThatReachesNoSafePointIsLeftAlone) {
    // With no game thread there is nothing to park, so the save is refused.
    quicksave_save(nullptr, 7);
    EXPECT_EQ(shown(), "Can't save right now");
    start_game();
    quicksave_save(game_thread, 8);
    ASSERT_EQ(shown(), "Saved to slot 8");

    avoid_safe_points = true;
    ASSERT_TRUE(eventually([] { return avoiding.load(); }));
    // The two requests below, a save and a load, must each wait for the game for a time and then
    // give up. The limits hold for both waits together.
    auto start = std::chrono::steady_clock::now();
    quicksave_save(game_thread, 7);
    EXPECT_EQ(shown(), "Can't save right now");
    EXPECT_FALSE(file_exists(slot_file(7)));
    // Slot 8 holds a good save, so the refusal can only come from the game not being parked.
    quicksave_load(game_thread, 8);
    EXPECT_EQ(shown(), "Can't load right now");
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(2000));
    EXPECT_LT(waited, std::chrono::milliseconds(4000));
    // Back at its safe points, the game must not stay parked for a request given up.
    avoid_safe_points = false;
    expect_game_runs();
    // A request left standing would park the game at its next safe point with nobody there to let
    // it go.
    EXPECT_EQ(quicksave_wanted.load(), 0);
}

// The intro movie's clock, held still until the test lets it run: the player waits in its
// sleeps, passing the safe point, as long as the test wants; then each sleep is a real 1 ms.
std::atomic<bool> intro_may_end;
// The intro's time in nanoseconds. It starts at 0 and moves only in intro_clock_sleep, so the test
// decides when the movie can end.
std::atomic<u64> intro_now;
u64 intro_clock_now() { return intro_now.load(); }
void intro_clock_sleep(u32 ms) {
    // Passes a safe point in every sleep, so the refusal during the intro cannot come from a game
    // that is out of reach.
    os_sleep_tick();
    if (intro_may_end) intro_now += u64{ms} * 1'000'000;
}
u32 intro_no_buttons() { return 0; }

std::atomic<bool> intro_start;
// Sleeps in safe points until the test lets it go on, so a save can be made before the intro
// starts. Counting begins only after the player has returned.
void intro_then_count() {
    while (!intro_start) os_sleep_tick();
    bumper_player_run();
    count_holding_registers();
}

TEST_F(QuickSave, NeitherWhileTheIntroPlays) {
    fixture::Disc disc = fixture::game_disc("nl");
    disc.files.push_back(fixture::realtime_file(
        "bumper.rtf", {fixture::sector(15, fixture::video | fixture::form2, 0, {}),
                       fixture::sector(15, fixture::video | fixture::form2, 0, {})}));
    ASSERT_TRUE(mount_disc(disc));
    // The clock must be replaced before the game thread starts, since the player reads it there.
    bumper_player_clock = {intro_clock_now, intro_clock_sleep, intro_no_buttons};
    game_body = intro_then_count;
    game_thread_start();
    quicksave_save(game_thread, 3);
    ASSERT_EQ(shown(), "Saved to slot 3");

    intro_start = true;
    ASSERT_TRUE(eventually([] { return bumper_playing.load() == 1; }));
    quicksave_save(game_thread, 4);
    EXPECT_EQ(shown(), "Can't save right now");
    EXPECT_FALSE(file_exists(slot_file(4)));
    // Slot 3 was saved before the intro and is a good file. The load is refused only because the
    // intro plays, and the check after it shows that the player goes on undisturbed.
    quicksave_load(game_thread, 3);
    EXPECT_EQ(shown(), "Can't load right now");
    EXPECT_EQ(bumper_playing.load(), 1);

    intro_may_end = true;
    // The count rises only once bumper_player_run has returned, so this waits for the end of the
    // intro.
    ASSERT_TRUE(eventually([] { return published_count.load() > 5; }));
    EXPECT_EQ(bumper_playing.load(), 0);
    quicksave_save(game_thread, 4);
    EXPECT_EQ(shown(), "Saved to slot 4");
    expect_game_runs();
}

} // namespace
