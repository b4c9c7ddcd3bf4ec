// Stands in for the game's main routine until the game logic is built: it takes its signals
// and waits, so that start-up, the game thread and the main loop run end to end. A program
// that defines its own main_game (a test) leaves this file out of its link.
#include "runtime/system/game_thread.h"
#include "runtime/system/signals.h"

namespace {
void ignore_signal(i32) {}
} // namespace

void main_game() {
    os_set_intercept(ignore_signal);
    for (;;) os_sleep_tick();
}
