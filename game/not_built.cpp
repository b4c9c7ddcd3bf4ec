#include "game/not_built.h"

#include "game/continue.h"
#include "runtime/system/log.h"

#include <atomic>
#include <cstring>

namespace {

enum StandIn {
    // What the room loop calls.
    continue_screen_run_,
    stand_in_count
};

// Every stand-in, in the order above.
const char* const names[stand_in_count] = {
    "continue_screen_run",
};

// Calls counted on both threads (the dispatch runs in the signal routine).
std::atomic<i32> calls[stand_in_count];

void count(StandIn s) { calls[s].fetch_add(1); }

} // namespace

void not_built_log() {
    for (const char* name : names) log_printf("not built yet: %s\n", name);
}

i32 not_built_calls(const char* name) {
    for (i32 s = 0; s < stand_in_count; s++)
        if (std::strcmp(names[s], name) == 0) return calls[s].load();
    return -1;
}

i32 continue_screen_run() {
    count(continue_screen_run_);
    return 22;
}
