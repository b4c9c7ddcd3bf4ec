// The crash handler: each kind of fault is logged with its code, the thread and the callers,
// and ends the program with code 3.
#include "runtime/system/log.h"

#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <regex>
#include <csignal>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

[[gnu::noinline]] void write_bad_address() { *reinterpret_cast<volatile int*>(uintptr_t{0x10}) = 1; }
[[gnu::noinline]] void run_illegal_instruction() { asm volatile("ud2"); }
[[gnu::noinline]] void run_privileged_instruction() { asm volatile("hlt"); }
// In assembly: the compiler (and the sanitizer build's checks) would see through a C division.
[[gnu::noinline]] void divide_by_zero() {
    asm volatile("xor %%ecx, %%ecx\n\tmov $1000, %%eax\n\tcltd\n\tidivl %%ecx" ::: "eax", "ecx", "edx");
}
[[gnu::noinline]] void fault_without_frame_chain() {
    asm volatile("xor %%ebp, %%ebp\n\tmovl $1, 0x20" ::: "memory");
}
[[gnu::noinline]] void write_bad_address_in_a_frame() {
    write_bad_address();
    asm volatile("" ::: "memory"); // keeps the call from becoming a jump
}
void fault_on_second_thread() {
    std::thread t(write_bad_address_in_a_frame);
    t.join();
}

struct Case {
    const char* name;
    void (*fault)();
    const char* code;
    const char* data_address;
    bool has_callers;
};

const Case cases[] = {
    {"AccessViolation", write_bad_address, "c0000005", "00000010", true},
    {"IllegalInstruction", run_illegal_instruction, "c000001d", "00000000", true},
    {"PrivilegedInstruction", run_privileged_instruction, "c0000096", "00000000", true},
    {"DivisionByZero", divide_by_zero, "c0000094", "00000000", true},
    {"SecondThread", fault_on_second_thread, "c0000005", "00000010", true},
    {"NoFrameChain", fault_without_frame_chain, "c0000005", "00000020", false},
};

TEST(CrashHandler, LogsEachFaultAndExitsWithThree) {
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                log_open();
                crash_handler_install();
                c.fault();
            },
            testing::ExitedWithCode(3), "")
            << c.name;
        std::string log = read_file("tivor_port.log");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(log, m,
                                      std::regex("crash: exception ([0-9a-f]{8}) at ([0-9a-f]+) \\(thread main\\), "
                                                 "reading/writing ([0-9a-f]+)\ncallers:(( [0-9a-f]{8,})*)\n$")))
            << c.name << ": " << log;
        EXPECT_EQ(m[1].str(), c.code) << c.name;
        EXPECT_EQ(m[3].str(), c.data_address) << c.name;
        EXPECT_EQ(!m[4].str().empty(), c.has_callers) << c.name << ": " << log;
        EXPECT_NE(std::stoull(m[2].str(), nullptr, 16), 0u) << c.name;
    }
}

TEST(CrashHandler, CallersListAtMostTwentyFourFrames) {
    struct Deep {
        [[gnu::noinline]] static void recurse(int n) {
            if (n == 0) write_bad_address();
            else recurse(n - 1);
            asm volatile("" ::: "memory"); // keeps the call from becoming a jump
        }
    };
    EXPECT_EXIT(
        {
            log_open();
            crash_handler_install();
            Deep::recurse(40);
        },
        testing::ExitedWithCode(3), "");
    std::string log = read_file("tivor_port.log");
    std::string callers = log.substr(log.find("callers:") + 8);
    EXPECT_EQ(std::count(callers.begin(), callers.end(), ' '), 24) << log;
}

// A frame chain of 24 frames whose return addresses take all 16 digits, as they can on
// this 64-bit system; the fault comes with its frame pointer at the chain's start.
struct FakeFrame {
    const FakeFrame* caller;
    uintptr_t return_address;
};
FakeFrame fake_chain[25];

[[gnu::noinline]] void fault_with_a_long_frame_chain() {
    for (int i = 0; i < 25; i++) fake_chain[i] = {i < 24 ? &fake_chain[i + 1] : nullptr, 0xfedcba9876543210u + i};
    asm volatile("mov %0, %%rbp\n\tmovl $1, 0x20" ::"r"(fake_chain) : "memory");
}

TEST(CrashHandler, CallersLineHoldsTwentyFourFullAddresses) {
    EXPECT_EXIT(
        {
            log_open();
            crash_handler_install();
            fault_with_a_long_frame_chain();
        },
        testing::ExitedWithCode(3), "");
    std::string log = read_file("tivor_port.log");
    std::string expected = "callers:";
    for (int i = 0; i < 24; i++) {
        char address[20];
        snprintf(address, sizeof address, " %016llx", 0xfedcba9876543210ull + i);
        expected += address;
    }
    EXPECT_NE(log.find(expected + "\n"), std::string::npos) << log;
}

TEST(CrashHandler, IntegerOverflowIsNotHandled) {
    // Only the division fault is the handler's; any other arithmetic signal takes its
    // default course (here raised by hand: the processor has no separate overflow fault).
    EXPECT_EXIT(
        {
            log_open();
            crash_handler_install();
            siginfo_t info = {};
            info.si_signo = SIGFPE;
            info.si_code = FPE_INTOVF;
            syscall(SYS_rt_tgsigqueueinfo, getpid(), gettid(), SIGFPE, &info);
        },
        testing::KilledBySignal(SIGFPE), "");
    EXPECT_EQ(read_file("tivor_port.log").find("crash:"), std::string::npos);
}

} // namespace
