/*
 * Exercises the system calls the game's code runs on: strings and heap, modules and processes,
 * packed clock time, signals, alarms and the tables registered for saving. The alarm tests move
 * time by hand: alarm_tick passes a number of seconds, alarms that run out queue their signal, and
 * take_queued_signals hands the queue over and empties it. Alarm slots, signal queue and save
 * regions are state of the whole process, so a test that expects slot 1 first needs a process in
 * which no alarm is running yet.
 */
#include "runtime/system/os_services.h"

#include "runtime/disc/paths.h"
#include "runtime/disc/play.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/save_regions.h"
#include "tests/test_support.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <gtest/gtest.h>
#include <immintrin.h>
#include <thread>

namespace {

// A tick is a little longer than 1/60 s: 60 of them take 1.001 s. The counts expected of the
// alarms below follow from that difference.
constexpr double tick_seconds = 1001.0 / 60000.0;

// Positions count from 1, and 0 means not found. A start below 1 acts as 1. An empty pattern
// matches at the start itself, up to one past the text: with six letters, start 7 gives 7 and
// start 8 gives 0.
TEST(Library, FindSubstring) {
    struct Case {
        i32 start;
        const char* text;
        const char* pattern;
        i32 expected;
    } cases[] = {
        {0, "abXdeX", "X", 3},   {-5, "abXdeX", "X", 3}, {3, "abXdeX", "X", 3},  {4, "abXdeX", "X", 6},
        {7, "abXdeX", "X", 0},   {7, "abXdeX", "", 7},   {8, "abXdeX", "", 0},   {0, "abXdeX", "", 1},
        {1, "abXdeX", "deX", 4}, {1, "abXdeX", "Xd", 3}, {1, "abXdeX", "q", 0},  {1, "", "", 1},
        {2, "", "", 0},          {1, "ab", "abc", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lib_find_substring(c.start, c.text, c.pattern), c.expected)
            << c.start << " '" << c.text << "' '" << c.pattern << "'";
}

TEST(Library, AllocationIsTheGameHeap) {
    game_memory_create();
    u8* block = static_cast<u8*>(lib_malloc(100, 0));
    ASSERT_TRUE(game_memory_contains(block, 100));
    // The bytes are unsigned, so a maximum of 0 proves that the whole new block is zeroed.
    EXPECT_EQ(*std::max_element(block, block + 100), 0);
    lib_memset(block, 0x5A, 100);
    EXPECT_EQ(block[99], 0x5A);
    lib_strcpy(reinterpret_cast<char*>(block), "abcdef");
    // Source and destination overlap: bytes 0 to 3 go to 2 to 5. A plain forward copy would read
    // bytes it had already overwritten and give "ababab".
    lib_memmove(block + 2, block, 4);
    EXPECT_STREQ(reinterpret_cast<char*>(block), "ababcd");
    EXPECT_EQ(lib_strlen("abcd"), 4);
    EXPECT_LT(lib_strcmp("abc", "abd"), 0);
    EXPECT_EQ(lib_free_sized(100, block), 0);
    EXPECT_EQ(lib_malloc(100, 0), block) << "the freed block is reused";
    lib_free(block);
}

TEST(Processes, ModulesChildAndIds) {
    // The odd value is planted so that the 64 read below must have been written by module_create.
    // The 99 further down does the same for module_attach.
    bumper_player_module()->data_offset = 1234;
    DataModuleRecord* module = module_create("name", 0x80, 0);
    EXPECT_EQ(module, bumper_player_module());
    EXPECT_EQ(module->data_offset, 64u);
    module->data_offset = 99;
    EXPECT_EQ(module_attach("name", 0), module);
    EXPECT_EQ(module->data_offset, 64u);
    EXPECT_EQ(module_detach(module), 0);
    EXPECT_EQ(os_start_child(os_fork_stub, "bumper", nullptr, nullptr, 0, 128, 3), 0);
    // Starts at a value no child reports here, so the 0 proves that the wait stored a status.
    i32 status = 77;
    os_wait_child(&status);
    EXPECT_EQ(status, 0);
    os_wait_child(nullptr);
    EXPECT_EQ(os_fork_stub(), -1);
    EXPECT_EQ(os_get_process_id(), 2);
}

TEST(Processes, SignalToItselfIsQueued) {
    os_send_signal(2, 307);
    os_send_signal(2, 500);
    EXPECT_EQ(take_queued_signals(), (std::vector<int32_t>{307, 500}));
}

// The exit runs in a child process of the test framework, as it would otherwise end the whole test
// program.
TEST(Processes, ExitEndsWithTheGamesCode) { EXPECT_EXIT(os_exit(42), testing::ExitedWithCode(42), ""); }

TEST(Time, LocalTimeInItsPackedForms) {
    // With the zone set to UTC, local time equals what gmtime_r returns below.
    setenv("TZ", "UTC", 1);
    tzset();
    i32 time = 0, date = 0, tick = -1;
    u16 weekday = 99;
    std::time_t before, after;
    // Repeats until the second is the same before and after the call; otherwise the clock could
    // move on in between and the fields would differ by one.
    do {
        before = std::time(nullptr);
        os_get_time(0, &time, &date, &weekday, &tick);
        after = std::time(nullptr);
    } while (before != after);
    std::tm utc;
    gmtime_r(&before, &utc);
    // Hour, minute and second take a byte each, hour highest: 13:05:09 is 13 * 65536 + 5 * 256 + 9
    // = 853257. The date is packed alike, with the year in the upper 16 bits.
    EXPECT_EQ(time, utc.tm_hour * 65536 + utc.tm_min * 256 + utc.tm_sec);
    EXPECT_EQ(date, (utc.tm_year + 1900) * 65536 + (utc.tm_mon + 1) * 256 + utc.tm_mday);
    EXPECT_EQ(weekday, utc.tm_wday);
    EXPECT_GE(tick, 0);
    EXPECT_LT(tick, 100);
    os_get_time(0, nullptr, nullptr, nullptr, nullptr);
    os_get_time(0, nullptr, &date, nullptr, nullptr);
    EXPECT_EQ(date >> 16, utc.tm_year + 1900);
}

// The signals each of ticks repeats of clock work sends.
std::vector<int> signals_per_tick(int ticks) {
    std::vector<int> counts;
    for (int i = 0; i < ticks; i++) {
        alarm_tick(tick_seconds);
        // Taking the queue after each tick empties it, so a count holds the signals of that tick
        // alone.
        counts.push_back(static_cast<int>(take_queued_signals().size()));
    }
    return counts;
}

TEST(Alarms, GameTickEveryThreeOrFourTicks) {
    // With the top bit set the interval counts 1/256 s: 0x10 is 16/256 = 0.0625 s, or 3.75 ticks.
    // 1000 ticks last 16.68 s, which holds 266.9 periods.
    ASSERT_EQ(alarm_start_cycle(505, 0x80000010), 1);
    std::vector<int> fired;
    for (int i = 1; i <= 1000; i++) {
        alarm_tick(tick_seconds);
        std::vector<int32_t> signals = take_queued_signals();
        ASSERT_LE(signals.size(), 1u);
        if (!signals.empty()) {
            EXPECT_EQ(signals[0], 505);
            fired.push_back(i);
        }
    }
    EXPECT_GE(fired.size(), 266u);
    EXPECT_LE(fired.size(), 267u);
    for (size_t k = 1; k < fired.size(); k++) {
        int gap = fired[k] - fired[k - 1];
        EXPECT_TRUE(gap == 3 || gap == 4) << "gap " << gap << " at " << fired[k];
    }
}

TEST(Alarms, ShortPeriodsCatchUpWithinATick) {
    // Both are intervals of zero length, one in each unit; they run at 1/60 s instead of firing
    // without end.
    for (u32 interval : {0u, 0x80000000u}) {
        i32 id = alarm_start_cycle(600, interval);
        ASSERT_GE(id, 1);
        std::vector<int> counts = signals_per_tick(1000);
        int total = 0, doubles = 0;
        for (int n : counts) {
            EXPECT_GE(n, 1);
            EXPECT_LE(n, 2);
            total += n;
            doubles += n == 2;
        }
        EXPECT_EQ(total, 1000 + doubles);
        EXPECT_EQ(doubles, 1) << "1000 ticks of 1001/60000 s hold 1001 periods of 1/60 s";
        alarm_delete(id);
    }
    // Without the top bit the interval counts 1/100 s, so 100 is one second. 5994 ticks last
    // 99.9999 s, just short of the hundredth period, hence the range.
    i32 id = alarm_start_cycle(601, 100);
    std::vector<int> counts = signals_per_tick(5994);
    int total = 0;
    for (int n : counts) total += n;
    EXPECT_GE(total, 99);
    EXPECT_LE(total, 100) << "one a second for 100 seconds";
    alarm_delete(id);
}

TEST(Alarms, EightSlotsAtMost) {
    for (i32 expected = 1; expected <= 8; expected++) EXPECT_EQ(alarm_start_cycle(500 + expected, 100), expected);
    EXPECT_EQ(alarm_start_cycle(509, 100), -1);
    // Ids outside 1 to 8 are ignored: the table is still full afterwards.
    alarm_delete(0);
    alarm_delete(9);
    alarm_delete(-1);
    EXPECT_EQ(alarm_start_cycle(509, 100), -1);
    alarm_delete(3);
    EXPECT_EQ(alarm_start_cycle(509, 100), 3);
    EXPECT_EQ(alarm_table[2].signal, 509);
    // A deleted alarm sends nothing more.
    for (i32 id = 1; id <= 8; id++) alarm_delete(id);
    signals_per_tick(200);
    EXPECT_TRUE(take_queued_signals().empty());
}

TEST(Alarms, RestartsWhileTheClockRunsKeepTheirOwnTimeAndSignal) {
    // The room loop's restart, over and over, while the main thread's clock work runs: in
    // turn a long alarm and a short one in the same slot, each with a signal of its own.
    std::atomic<bool> stop = false;
    std::atomic<u64> ticks = 0;
    std::thread clock([&] {
        while (!stop) {
            alarm_tick(0.002);
            ticks++;
        }
    });
    int wrong_times = 0, wrong_signals = 0;
    i32 id = alarm_start_cycle(0, 100);
    for (i32 round = 1; round <= 100000; round++) {
        alarm_delete(id);
        // Taken right after the deletion, so only the signal of the previous round may be there.
        // One queued later would turn up in the next round, where a different number is expected.
        for (i32 s : take_queued_signals()) wrong_signals += s != round - 1;
        bool long_one = round % 2 == 1;
        id = alarm_start_cycle(round, long_one ? 100 : 0x80000001); // 1 s, or 1/256 s
        // Two whole ticks later, one that began before the restart has written back too.
        for (u64 start = ticks.load(); ticks.load() < start + 2;) _mm_pause();
        double remaining = alarm_table[id - 1].remaining;
        wrong_times += !(remaining > 0 && remaining <= (long_one ? 1.0 : 1.0 / 256));
    }
    stop = true;
    clock.join();
    EXPECT_EQ(wrong_times, 0) << "a new alarm took the time of the one deleted before it";
    EXPECT_EQ(wrong_signals, 0) << "a deleted alarm's signal went out after its deletion";
}

TEST(SaveRegions, PlayThenPathsThenAlarms) {
    // Regions may have been registered before, so the test counts from here. The order matters as
    // well as the sizes.
    i32 before = save_region_count;
    play_register_save();
    path_alarm_register_save();
    ASSERT_EQ(save_region_count, before + 3);
    EXPECT_EQ(save_regions[before].start, static_cast<void*>(play_slots));
    EXPECT_EQ(save_regions[before].size, 160);
    EXPECT_EQ(save_regions[before + 1].start, static_cast<void*>(path_table));
    EXPECT_EQ(save_regions[before + 1].size, 2688);
    EXPECT_EQ(save_regions[before + 2].start, static_cast<void*>(alarm_table));
    EXPECT_EQ(save_regions[before + 2].size, 192);
}

} // namespace
