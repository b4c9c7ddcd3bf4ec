/*
 * Sets up a guarded stack in game memory and runs main_game on a thread that uses it.
 * game_memory_create comes first, then game_stack_create, then game_thread_start.
 */
#include "runtime/system/game_thread.h"

#include "platform/platform.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/host_call.h"
#include "runtime/system/log.h"
#include "runtime/system/safe_point.h"

namespace {
void sleep_one_ms() { platform_sleep_ns(1'000'000); }
} // namespace

void (*game_sleep_step)() = sleep_one_ms;

u8* game_stack_block;
u8* game_stack_guard;
PlatformThread* game_thread;

void game_stack_create() {
    game_stack_block = static_cast<u8*>(mem_alloc(game_stack_size));
    if (!game_stack_block) fatal_error("Couldn't find %u bytes of game memory for the game's stack.", game_stack_size);
    uintptr_t low = reinterpret_cast<uintptr_t>(game_stack_block);
    // Payloads are aligned to 16 bytes only, so the guard starts at the next page boundary:
    // 0x20010010 gives 0x20011000.
    uintptr_t guard = (low + game_stack_guard_size - 1) & ~uintptr_t{game_stack_guard_size - 1};
    game_stack_guard = reinterpret_cast<u8*>(guard);
    // Must follow mem_alloc, which writes zeros over the whole block.
    platform_protect(game_stack_guard, game_stack_guard_size, false);
    platform_set_stack_guard(guard, guard + game_stack_guard_size);
    game_memory_set_stack_block(game_stack_block, game_stack_size);
}

void game_thread_start() {
    game_thread = platform_thread_start(game_stack_block, game_stack_size, game_thread_run);
    if (!game_thread) fatal_error("Couldn't start the game's thread.");
}

void game_thread_run() {
    game_thread_mark_current();
    main_game();
    // This function is declared noreturn, so control must not come back from here.
    runtime_exit(0);
}

void os_sleep_tick() {
    quicksave_safe_point();
    game_sleep_step();
}
