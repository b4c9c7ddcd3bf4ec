// The few operating-system services the runtime needs beyond SDL, behind functions of our
// own. This header is the whole interface; posix_*.cpp implement it on Linux, and another
// system's implementation can sit beside them. Nothing here knows about the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// ---- Memory ----------------------------------------------------------------------------

// Reserves and commits size bytes, readable and writable, at exactly address. Null when that
// range is not free.
void* platform_map_fixed(uintptr_t address, size_t size);
// Reserves size bytes without access somewhere below 4 GB. Null when there is no room.
void* platform_reserve(size_t size);
void platform_release(void* start, size_t size);
// Makes a page-aligned range inaccessible (a stack guard), or readable and writable again.
bool platform_protect(void* start, size_t size, bool accessible);

// ---- Processes and files ---------------------------------------------------------------

// Starts program with the given arguments (argv[0] first, null-terminated), passing no open
// files but the standard streams, and waits for it. Returns false when it could not be
// started; otherwise true with its exit code (0 when it cannot be read).
bool platform_run_and_wait(const char* program, const char* const* argv, int* exit_code);

// Calls visit for each regular file in folder whose name ends in suffix (compared without
// regard to case), in name order. Stops early when visit returns false.
void platform_list_files(const char* folder, const char* suffix,
                         bool (*visit)(const char* name, void* context), void* context);

// Pushes a written stream's bytes through to the disk, so that a crash after it replaces
// another file cannot leave an empty one. False when that fails.
bool platform_sync_file(FILE* stream);
// Renames from to to, replacing an existing file in one step. False when it cannot.
bool platform_replace_file(const char* from, const char* to);

// The running program's own full path; false when it cannot be told or does not fit.
bool platform_program_path(char* buffer, size_t size);

// Asks for a 1 ms system timer for the whole run (the default on this system).
void platform_set_timer_resolution();

// ---- Threads -------------------------------------------------------------------------

// What a thread needs to go on from a point where it called out: the callee-saved
// registers, the stack pointer, the resume address, MXCSR and the x87 control word.
struct PlatformContext {
    uint64_t rbx, rbp, r12, r13, r14, r15, rsp, rip;
    uint32_t mxcsr;
    uint16_t x87_control;
    uint16_t unused;
};

// Saves the calling thread's context into *saved, moves onto the stack [low, low + size)
// (its top reserve bytes unused) and calls run(arg) there. When run returns, the thread
// resumes from *saved: as it left, or, when *saved and the stack it names were replaced
// meanwhile, at the moment of that other context. Nothing but run's own frames lies on the
// new stack, and nothing of the platform's on the one left behind but the caller's frames.
void platform_run_on_stack(PlatformContext* saved, void* low, size_t size, size_t reserve,
                           void (*run)(void*), void* arg);

struct PlatformThread;

// Starts a thread (64 KB initial stack) that moves onto the stack [low, low + size), its
// top 64 bytes unused, and calls run there. The thread runs with the asynchronous signals
// blocked (they go to the other threads) and has a fault stack of its own. Null when the
// thread could not be created.
PlatformThread* platform_thread_start(void* low, size_t size, void (*run)());
// Stops thread and returns true once it has really stopped, or false when it did not stop
// in time (it then goes on running). A stopped thread waits outside its own stack.
bool platform_thread_suspend(PlatformThread* thread);
// Lets a thread that platform_thread_suspend stopped go on.
void platform_thread_resume(PlatformThread* thread);
// Sanitizer builds mark parts of live stack frames as off limits. Copying a parked thread's
// stack (a snapshot, or putting one back) first clears the marks of that range; the frames
// just lose those checks. Does nothing in other builds.
void platform_unmark_stack(void* start, size_t size);

// Sleeps for at least ns nanoseconds; safe on any thread, takes no lock.
void platform_sleep_ns(uint64_t ns);

// ---- Crash handler ---------------------------------------------------------------------

// The Windows exception codes that the crash report names.
enum : uint32_t {
    crash_access_violation = 0xC0000005,
    crash_illegal_instruction = 0xC000001D,
    crash_integer_divide_by_zero = 0xC0000094,
    crash_privileged_instruction = 0xC0000096,
    crash_stack_overflow = 0xC00000FD,
};

struct CrashReport {
    uint32_t code;
    uintptr_t address;       // the faulting instruction
    uintptr_t data_address;  // the address accessed, 0 when none
    uintptr_t frame_pointer; // the faulting frame's frame pointer
};

// Installs handler for the faults above on every thread. The handler runs on the faulting
// thread (on its alternate signal stack when it has one) and must not return.
void platform_install_crash_handler(void (*handler)(const CrashReport* report));
// Gives the calling thread an alternate stack for fault handling, so that a fault on an
// exhausted or foreign stack is still reported. Threads the runtime creates call it first.
void platform_thread_fault_stack();
// Faults on the range [low, high) are reported as a stack overflow (the game stack's guard).
void platform_set_stack_guard(uintptr_t low, uintptr_t high);
// True when size bytes at address can be read without a fault. Safe inside the handler.
bool platform_readable(uintptr_t address, size_t size);
// Writes bytes to a file descriptor number without buffering. Safe inside the handler.
void platform_write_raw(int fd, const char* text, size_t size);
// Ends the process at once with code, without running exit handlers.
[[noreturn]] void platform_exit_now(int code);
