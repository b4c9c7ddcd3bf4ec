#include "platform/platform.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <cstdlib>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

void (*crash_report_handler)(const CrashReport*);
std::atomic<uintptr_t> guard_low, guard_high;
constexpr size_t fault_stack_size = 64 * 1024;

// The instructions that only the kernel may run: the processor raises a general protection
// fault for them, which reaches us as a SIGSEGV with no address.
bool is_privileged_instruction(uintptr_t pc) {
    unsigned char op[3];
    if (!platform_readable(pc, 1)) return false;
    const unsigned char* code = reinterpret_cast<const unsigned char*>(pc);
    op[0] = code[0];
    switch (op[0]) {
    case 0xF4: // hlt
    case 0xFA: // cli
    case 0xFB: // sti
    case 0xE4: case 0xE5: case 0xE6: case 0xE7: // in/out with an immediate port
    case 0xEC: case 0xED: case 0xEE: case 0xEF: // in/out through dx
    case 0x6C: case 0x6D: case 0x6E: case 0x6F: // ins/outs
        return true;
    case 0x0F:
        if (!platform_readable(pc + 1, 2)) return false;
        op[1] = code[1];
        op[2] = code[2];
        switch (op[1]) {
        case 0x06: // clts
        case 0x08: // invd
        case 0x09: // wbinvd
        case 0x20: case 0x21: case 0x22: case 0x23: // mov to or from control and debug registers
        case 0x30: // wrmsr
        case 0x32: // rdmsr
            return true;
        case 0x00: // lldt, ltr
            return ((op[2] >> 3) & 7) == 2 || ((op[2] >> 3) & 7) == 3;
        case 0x01: // lgdt, lidt, lmsw, invlpg
            return ((op[2] >> 3) & 7) == 2 || ((op[2] >> 3) & 7) == 3 || ((op[2] >> 3) & 7) == 6 ||
                   (((op[2] >> 3) & 7) == 7 && op[2] < 0xC0);
        }
        return false;
    }
    return false;
}

void on_fault(int signal_number, siginfo_t* info, void* context) {
    const ucontext_t* uc = static_cast<const ucontext_t*>(context);
    CrashReport report = {};
    report.address = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
    report.frame_pointer = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RBP]);
    switch (signal_number) {
    case SIGSEGV:
    case SIGBUS:
        report.data_address = reinterpret_cast<uintptr_t>(info->si_addr);
        if (signal_number == SIGSEGV && info->si_code == SI_KERNEL && is_privileged_instruction(report.address)) {
            report.code = crash_privileged_instruction;
            report.data_address = 0;
        } else if (report.data_address >= guard_low.load() && report.data_address < guard_high.load()) {
            report.code = crash_stack_overflow;
        } else {
            report.code = crash_access_violation;
        }
        break;
    case SIGILL:
        report.code = crash_illegal_instruction;
        break;
    case SIGFPE:
        if (info->si_code != FPE_INTDIV) {
            // Not ours to handle (an integer overflow, say): let the system see it as usual.
            signal(SIGFPE, SIG_DFL);
            raise(SIGFPE);
            return;
        }
        report.code = crash_integer_divide_by_zero;
        break;
    }
    crash_report_handler(&report);
    platform_exit_now(3);
}

} // namespace

void platform_install_crash_handler(void (*handler)(const CrashReport* report)) {
    crash_report_handler = handler;
    platform_thread_fault_stack();
    struct sigaction action = {};
    action.sa_sigaction = on_fault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) sigaction(s, &action, nullptr);
}

void platform_thread_fault_stack() {
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
    // Lives as long as the thread; threads of the runtime live as long as the process.
    void* memory = mmap(nullptr, fault_stack_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    stack_t stack = {};
    stack.ss_sp = memory;
    stack.ss_size = fault_stack_size;
    sigaltstack(&stack, nullptr);
}

void platform_set_stack_guard(uintptr_t low, uintptr_t high) {
    guard_low = low;
    guard_high = high;
}

bool platform_readable(uintptr_t address, size_t size) {
    // Let the kernel do the reading: an unreadable range fails the call instead of faulting.
    char buffer[64];
    if (size > sizeof buffer) return false;
    struct iovec local = {buffer, size};
    struct iovec remote = {reinterpret_cast<void*>(address), size};
    long n = syscall(SYS_process_vm_readv, getpid(), &local, 1, &remote, 1, 0);
    if (n >= 0 || (errno != EPERM && errno != ENOSYS)) return n == static_cast<long>(size);
    // Where a sandbox forbids that call, a write into a pipe reads the bytes the same way.
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    bool readable = write(pipe_ends[1], reinterpret_cast<const void*>(address), size) == static_cast<ssize_t>(size);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    return readable;
}

void platform_write_raw(int fd, const char* text, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, text, size);
        if (n <= 0) return;
        text += n;
        size -= static_cast<size_t>(n);
    }
}

void platform_exit_now(int code) { _exit(code); }
