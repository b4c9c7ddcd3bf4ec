// The rest of the CD-i system calls the game makes: a small string and memory library, its
// memory allocation, the data module, child processes, signals to itself, exit, the clock,
// and the cyclic alarms. All but alarm_tick run on the game thread.
#pragma once

#include "runtime/additions/bumper_player.h"
#include "runtime/common.h"

#include <atomic>
#include <ctime>

// ---- Library --------------------------------------------------------------------------

i32 lib_strlen(const char* text);
i32 lib_strcmp(const char* a, const char* b);
char* lib_strcpy(char* destination, const char* source);
void* lib_memset(void* destination, i32 value, u32 count);
void* lib_memmove(void* destination, const void* source, u32 count);
// The 1-based place of pattern in text at or after start (1-based; 0 or less counts as 1),
// or 0 when it is not there.
i32 lib_find_substring(i32 start, const char* text, const char* pattern);
void* lib_malloc(u32 size, i32 unused);
void lib_free(void* pointer);
i32 lib_free_sized(u32 size, void* pointer);

// ---- Modules and processes ------------------------------------------------------------

// The data module is the intro player's record (bumper_player_module).
DataModuleRecord* module_create(const char* name, i32 size, i32 attributes);
DataModuleRecord* module_attach(const char* name, i32 type);
i32 module_detach(const void* module_or_name);

// The game starts its intro program here. There is no child process: the runtime's own intro
// player stands in for it, on the calling thread. Returns 0.
i32 os_start_child(i32 (*fork_routine)(), const char* program, const char* const* arguments, const char* const* environment,
                   i32 memory_size, i32 priority, i32 path_count);
i32 os_fork_stub();
void os_wait_child(i32* status);
i32 os_get_process_id();
void os_send_signal(i32 process_id, i32 signal);
[[noreturn]] void os_exit(i32 code);

// ---- Time -----------------------------------------------------------------------------

// The local time: time = hour << 16 | minute << 8 | second; date = year << 16 | month << 8 |
// day; weekday 0 (Sunday) to 6; tick = milliseconds since the system started, modulo 100.
// Any output may be null.
void os_get_time(i32 format, i32* time, i32* date, u16* weekday, i32* tick);
// Where the time of day comes from: the system's local time now. Tests put a fixed one in
// place.
extern void (*os_local_time)(std::tm* local);

// ---- Alarms ---------------------------------------------------------------------------

// Written by the game thread, counted down by the main thread: every field is atomic, and a
// slot is marked active only once its period is in place. While the tick counts a slot down
// it holds it as alarm_ticking, which alarm_delete waits out.
constexpr i32 alarm_ticking = 2;
struct AlarmSlot {
    std::atomic<i32> active; // 0, 1, or alarm_ticking
    std::atomic<i32> signal;
    std::atomic<double> period;    // seconds, always positive
    std::atomic<double> remaining; // seconds
};
constexpr int alarm_count = 8;
static_assert(sizeof(AlarmSlot) * alarm_count == 192);
static_assert(std::atomic<double>::is_always_lock_free);
extern AlarmSlot alarm_table[alarm_count];

// The alarm id 1..8, or -1 when all eight are running. An interval with bit 31 set counts
// in 1/256 s, any other in 1/100 s.
i32 alarm_start_cycle(i32 signal, u32 interval);
void alarm_delete(i32 id);
// Main thread, once per repeat of clock work: sends each alarm's signal once for every
// period that has run out.
void alarm_tick(double elapsed);
// The alarm table as a quick save holds it: every slot free or running, a running one with
// a period that alarm_start_cycle can give and a remaining time above 0 and within it.
bool alarm_table_fits(const u8* bytes);
