/*
 * Answers the game's library and system calls: strings and memory go to the host, module and
 * process calls give fixed answers or go to the bumper player, and signals are queued for later
 * delivery. The alarms share alarm_table, where a slot's active field is 0 when free, 1 when armed
 * and alarm_ticking while alarm_tick holds it. alarm_start_cycle fills a slot, alarm_tick counts
 * it down and queues its signal, and alarm_delete waits out a running tick before freeing it.
 */
#include "runtime/system/os_services.h"

#include "runtime/system/game_memory.h"
#include "runtime/system/host_call.h"
#include "runtime/system/log.h"
#include "runtime/system/signals.h"

#include <chrono>
#include <cstddef>
#include <ctime>
#include <immintrin.h>

AlarmSlot alarm_table[alarm_count];

// ---- Library --------------------------------------------------------------------------

i32 lib_strlen(const char* text) { return static_cast<i32>(std::strlen(text)); }
i32 lib_strcmp(const char* a, const char* b) { return std::strcmp(a, b); }
char* lib_strcpy(char* destination, const char* source) { return std::strcpy(destination, source); }
void* lib_memset(void* destination, i32 value, u32 count) { return std::memset(destination, value, count); }
void* lib_memmove(void* destination, const void* source, u32 count) { return std::memmove(destination, source, count); }

// Positions are 1-based and 0 means not found. In "banana", looking for "an" from 3 searches
// "nana" and returns 4. A start below 1 counts as 1, and one more than a step past the end finds
// nothing.
i32 lib_find_substring(i32 start, const char* text, const char* pattern) {
    i32 length = lib_strlen(text);
    if (start < 1) start = 1;
    if (start > length + 1) return 0;
    const char* found = std::strstr(text + start - 1, pattern);
    return found ? static_cast<i32>(found - text) + 1 : 0;
}

void* lib_malloc(u32 size, i32 unused) { return mem_alloc(size); }
void lib_free(void* pointer) { mem_free(pointer); }
i32 lib_free_sized(u32 size, void* pointer) {
    mem_free(pointer);
    return 0;
}

// ---- Modules and processes ------------------------------------------------------------

DataModuleRecord* module_create(const char* name, i32 size, i32 attributes) { return bumper_player_module(); }
DataModuleRecord* module_attach(const char* name, i32 type) { return bumper_player_module(); }
i32 module_detach(const void* module_or_name) { return 0; }

i32 os_start_child(i32 (*fork_routine)(), const char* program, const char* const* arguments, const char* const* environment,
                   i32 memory_size, i32 priority, i32 path_count) {
    // The program, its arguments and the fork routine are not used. The bumper player runs within
    // this call, and its result is returned as the child's id would be.
    return bumper_player_run();
}

i32 os_fork_stub() { return -1; }

// Does not wait; it reports status 0 at once.
void os_wait_child(i32* status) {
    if (status) store_u32(status, 0);
}

i32 os_get_process_id() { return 2; }

void os_send_signal(i32 process_id, i32 signal) {
    host_call_enter();
    // The process id is ignored. The push stands inside the bracket so that no delivery stops the
    // game thread in the middle of it.
    signal_queue_push(signal);
    host_call_leave();
}

void os_exit(i32 code) { runtime_exit(code); }

// ---- Time -----------------------------------------------------------------------------

namespace {
void local_time_now(std::tm* local) {
    std::time_t now = std::time(nullptr);
    // localtime_r takes the C library's time-zone lock.
    host_call_enter();
    localtime_r(&now, local);
    host_call_leave();
}
} // namespace

// A pointer, so another source of local time can be put in its place; os_get_time reads the time
// through it.
void (*os_local_time)(std::tm* local) = local_time_now;

void os_get_time(i32 format, i32* time, i32* date, u16* weekday, i32* tick) {
    if (!time && !date && !weekday && !tick) return;
    std::tm local = {};
    os_local_time(&local);
    // One byte each for minutes and seconds, with the hour above: 13:05:09 is stored as 0x0D0509.
    // Outputs passed as null are skipped, and format has no effect.
    if (time) store_u32(time, static_cast<u32>(local.tm_hour << 16 | local.tm_min << 8 | local.tm_sec));
    if (date) store_u32(date, static_cast<u32>((local.tm_year + 1900) << 16 | (local.tm_mon + 1) << 8 | local.tm_mday));
    if (weekday) store_u16(weekday, static_cast<u16>(local.tm_wday));
    if (tick) {
        // The steady clock counts from the system's start here.
        auto uptime = std::chrono::steady_clock::now().time_since_epoch();
        // The remainder keeps the tick between 0 and 99.
        store_u32(tick, static_cast<u32>(std::chrono::duration_cast<std::chrono::milliseconds>(uptime).count() % 100));
    }
}

// ---- Alarms ---------------------------------------------------------------------------

i32 alarm_start_cycle(i32 signal, u32 interval) {
    // The top bit selects units of 1/256 s in place of 1/100 s: 0x80000080 and 50 both mean half a
    // second.
    double period = interval & 0x80000000u ? (interval & 0x7FFFFFFFu) / 256.0 : interval / 100.0;
    // An interval of 0 becomes 1/60 s. The period must be above zero, or the loop in alarm_tick
    // would never end.
    if (!(period > 0)) period = 1.0 / 60.0;
    for (int i = 0; i < alarm_count; i++) {
        AlarmSlot& slot = alarm_table[i];
        if (slot.active) continue;
        slot.signal = signal;
        slot.period = period;
        slot.remaining = period;
        // Set last: the tick takes only slots whose active is 1, so it never meets one that is
        // half filled.
        slot.active = 1;
        // Ids are the index plus one, from 1 to alarm_count; a full table gives -1, which
        // alarm_delete ignores.
        return i + 1;
    }
    return -1;
}

void alarm_delete(i32 id) {
    if (id < 1 || id > alarm_count) return;
    // A slot that the tick is counting down is waited for: once this returns, the tick
    // neither writes into the slot (a new alarm may take it) nor sends the old signal.
    std::atomic<i32>& active = alarm_table[id - 1].active;
    for (i32 seen = active.load();;) {
        if (seen == alarm_ticking) {
            _mm_pause();
            seen = active.load();
        } else if (seen == 0 || active.compare_exchange_weak(seen, 0)) {
            return;
        }
    }
}

// Checks a raw image of the table against the states that the alarm code itself leaves between
// ticks. Free slots may hold anything else in their other fields.
bool alarm_table_fits(const u8* bytes) {
    // The shortest period comes from 1/256 s intervals, the longest from 1/100 s ones.
    constexpr double shortest = 1.0 / 256, longest = 0x7FFFFFFF / 100.0;
    // The image is read by byte offset, so a change in the struct's layout must stop the build.
    static_assert(offsetof(AlarmSlot, period) == 8 && offsetof(AlarmSlot, remaining) == 16);
    for (int i = 0; i < alarm_count; i++) {
        const u8* slot = bytes + i * sizeof(AlarmSlot);
        i32 active = load_i32(slot + offsetof(AlarmSlot, active));
        double period, remaining;
        std::memcpy(&period, slot + offsetof(AlarmSlot, period), sizeof period);
        std::memcpy(&remaining, slot + offsetof(AlarmSlot, remaining), sizeof remaining);
        if (active == 0) continue;
        // The ranges are written as negated conditions so that a NaN, which fails every
        // comparison, is rejected too. A slot caught in the alarm_ticking state is also refused.
        if (active != 1 || !(period >= shortest && period <= longest) || !(remaining > 0 && remaining <= period))
            return false;
    }
    return true;
}

void alarm_tick(double elapsed) {
    for (AlarmSlot& slot : alarm_table) {
        // Claimed, the slot stays this alarm's until it is given back.
        i32 running = 1;
        if (!slot.active.compare_exchange_strong(running, alarm_ticking)) continue;
        double remaining = slot.remaining - elapsed;
        double period = slot.period;
        // Several signals may fall due in one tick, and the overshoot is carried on so that the
        // average rate holds. With a period of 0.01 s and ticks of about 0.0167 s, the first tick
        // sends one signal and leaves 0.0033; the second sends two and leaves 0.0066.
        while (remaining <= 0) {
            signal_queue_push(slot.signal);
            remaining += period;
        }
        slot.remaining = remaining;
        // Given back only after remaining is stored, since from here on alarm_delete may free the
        // slot and a new alarm may take it.
        slot.active = 1;
    }
}
