#include "platform/platform.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <immintrin.h>
#include <initializer_list>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

extern "C" void platform_stack_call(PlatformContext* saved, void* stack_top, void (*run)(void*), void* arg);

// A suspension is a generation number: the main side asks for generation g (wanted), the
// thread's handler answers that it has stopped for g, and waits until g (or a later one) is
// released. A signal that arrives after its generation was given up finds it released and
// returns.
struct PlatformThread {
    pthread_t handle;
    void* stack_low;
    size_t stack_size;
    void (*run)();
    std::atomic<uint32_t> wanted;
    std::atomic<uint32_t> stopped;
    std::atomic<uint32_t> released;
};

namespace {

constexpr size_t initial_stack_size = 64 * 1024;
constexpr size_t stack_top_reserve = 64;
// How long a suspension may take before it is given up: a thread that cannot take the signal
// for this long (stuck in the kernel) is left running rather than stalling the caller.
constexpr int64_t suspend_timeout_ns = 200'000'000;
// Spinning first answers the common case (a stop or a short intercept) in microseconds;
// after that the waits sleep in the kernel.
constexpr int64_t suspend_spin_ns = 50'000;
constexpr int64_t release_spin_ns = 20'000;

thread_local PlatformThread* current_thread;

int suspend_signal() { return SIGRTMIN + 2; }

int64_t monotonic_ns() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

uint32_t* futex_word(std::atomic<uint32_t>* word) {
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
    return reinterpret_cast<uint32_t*>(word);
}

void futex_wait(std::atomic<uint32_t>* word, uint32_t seen, int64_t timeout_ns) {
    timespec timeout = {static_cast<time_t>(timeout_ns / 1'000'000'000), static_cast<long>(timeout_ns % 1'000'000'000)};
    syscall(SYS_futex, futex_word(word), FUTEX_WAIT_PRIVATE, seen, timeout_ns >= 0 ? &timeout : nullptr, nullptr, 0);
}

void futex_wake(std::atomic<uint32_t>* word) {
    syscall(SYS_futex, futex_word(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

// Generations only grow: one has reached g when it is g or later, counted round the wrap.
bool reached(uint32_t generation, uint32_t g) { return static_cast<int32_t>(generation - g) >= 0; }

// Waits until the generation in word has reached value, spinning for spin_ns and then
// sleeping in the kernel; false when timeout_ns (negative: none) passed first.
bool wait_for(std::atomic<uint32_t>* word, uint32_t value, int64_t spin_ns, int64_t timeout_ns) {
    int64_t start = monotonic_ns();
    for (int i = 0;; i++) {
        if (reached(word->load(std::memory_order_acquire), value)) return true;
        _mm_pause();
        if ((i & 63) == 63 && monotonic_ns() - start >= spin_ns) break;
    }
    for (;;) {
        uint32_t seen = word->load(std::memory_order_acquire);
        if (reached(seen, value)) return true;
        int64_t left = -1;
        if (timeout_ns >= 0) {
            left = timeout_ns - (monotonic_ns() - start);
            if (left <= 0) return false;
        }
        futex_wait(word, seen, left);
    }
}

// Runs on the thread's fault stack, so the stopped thread leaves nothing on its own stack.
// Only atomics and raw system calls: async-signal-safe.
void on_suspend(int, siginfo_t*, void*) {
    PlatformThread* thread = current_thread;
    if (!thread) return;
    int saved_errno = errno;
    uint32_t generation = thread->wanted.load(std::memory_order_acquire);
    if (!reached(thread->released.load(std::memory_order_acquire), generation)) {
        thread->stopped.store(generation, std::memory_order_release);
        futex_wake(&thread->stopped);
        // Reached, not equal: a thread that ran too late to see its own release may find a
        // later generation released already (a suspension given up meanwhile), and goes on.
        wait_for(&thread->released, generation, release_spin_ns, -1);
    }
    errno = saved_errno;
}

void install_suspend_handler() {
    struct sigaction action = {};
    action.sa_sigaction = on_suspend;
    // SA_RESTART: a thread stopped inside a file read or write carries on with it unharmed.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(suspend_signal(), &action, nullptr);
}

// Sanitizer builds are told about every stack switch, so that their stack bookkeeping
// follows the thread onto the new stack and back.
void switch_stack_begin(void** fake_stack_save, const void* low, size_t size) {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_start_switch_fiber(fake_stack_save, low, size);
#endif
}

void switch_stack_end(void* fake_stack_save, const void** from_low, size_t* from_size) {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_finish_switch_fiber(fake_stack_save, from_low, from_size);
#endif
}

struct StackRun {
    void (*run)(void*);
    void* arg;
};

void on_new_stack(void* pointer) {
    // A copy: the caller's frame lies on the stack left behind, which may be replaced while
    // run runs.
    StackRun call = *static_cast<StackRun*>(pointer);
    const void* from_low = nullptr;
    size_t from_size = 0;
    switch_stack_end(nullptr, &from_low, &from_size);
    call.run(call.arg);
    switch_stack_begin(nullptr, from_low, from_size);
}

void run_thread_body(void* pointer) { static_cast<PlatformThread*>(pointer)->run(); }

void* thread_main(void* pointer) {
    PlatformThread* thread = static_cast<PlatformThread*>(pointer);
    current_thread = thread;
    platform_thread_fault_stack();
    sigset_t suspend;
    sigemptyset(&suspend);
    sigaddset(&suspend, suspend_signal());
    pthread_sigmask(SIG_UNBLOCK, &suspend, nullptr);
    PlatformContext start;
    platform_run_on_stack(&start, thread->stack_low, thread->stack_size, stack_top_reserve, run_thread_body, thread);
    return nullptr;
}

} // namespace

void platform_run_on_stack(PlatformContext* saved, void* low, size_t size, size_t reserve, void (*run)(void*),
                           void* arg) {
    void* fake_stack = nullptr;
    switch_stack_begin(&fake_stack, low, size);
    StackRun call = {run, arg};
    uintptr_t top = (reinterpret_cast<uintptr_t>(low) + size - reserve) & ~uintptr_t{15};
    platform_stack_call(saved, reinterpret_cast<void*>(top), on_new_stack, &call);
    switch_stack_end(fake_stack, nullptr, nullptr);
}

PlatformThread* platform_thread_start(void* low, size_t size, void (*run)()) {
    static bool handler_installed;
    if (!handler_installed) install_suspend_handler();
    handler_installed = true;

    // Lives as long as the process, as the thread does.
    PlatformThread* thread = new PlatformThread{};
    thread->stack_low = low;
    thread->stack_size = size;
    thread->run = run;

    // The thread starts with every asynchronous signal blocked (the suspension too, until it
    // is ready for it); faults stay deliverable.
    sigset_t blocked, previous;
    sigfillset(&blocked);
    for (int s : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT, SIGSYS}) sigdelset(&blocked, s);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, initial_stack_size);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    int result = pthread_create(&thread->handle, &attributes, thread_main, thread);
    pthread_attr_destroy(&attributes);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (result != 0) {
        delete thread;
        return nullptr;
    }
    return thread;
}

bool platform_thread_suspend(PlatformThread* thread) {
    uint32_t generation = thread->wanted.load(std::memory_order_relaxed) + 1;
    thread->wanted.store(generation, std::memory_order_release);
    if (pthread_kill(thread->handle, suspend_signal()) == 0 &&
        wait_for(&thread->stopped, generation, suspend_spin_ns, suspend_timeout_ns))
        return true;
    platform_thread_resume(thread);
    return false;
}

void platform_thread_resume(PlatformThread* thread) {
    thread->released.store(thread->wanted.load(std::memory_order_relaxed), std::memory_order_release);
    futex_wake(&thread->released);
}

void platform_unmark_stack(void* start, size_t size) {
#if defined(__SANITIZE_ADDRESS__)
    __asan_unpoison_memory_region(start, size);
#endif
}

void platform_sleep_ns(uint64_t ns) {
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    uint64_t total = uint64_t(deadline.tv_nsec) + ns;
    deadline.tv_sec += static_cast<time_t>(total / 1'000'000'000);
    deadline.tv_nsec = static_cast<long>(total % 1'000'000'000);
    // A suspension interrupts the sleep; the rest of it is slept afterwards.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}
