#include "runtime/system/signals.h"

#include "platform/platform.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/host_call.h"
#include "runtime/system/log.h"
#include "runtime/system/save_regions.h"

std::mutex signal_queue_lock;
i32 signal_queue[signal_queue_size];
std::atomic<i32> signal_queue_read_index, signal_queue_write_index;
std::atomic<i32> signal_mask_flag;
std::atomic<SignalIntercept> intercept_routine;

void signal_queue_push(i32 signal) {
    // The game thread may push too (its own signals): holding the lock, it must not be
    // stopped for a delivery, which takes the lock as well.
    host_call_enter();
    {
        std::lock_guard<std::mutex> hold(signal_queue_lock);
        i32 write = signal_queue_write_index.load();
        i32 next = (write + 1) % signal_queue_size;
        if (next == signal_queue_read_index.load()) {
            log_printf("signal queue full, lost signal $%x\n", static_cast<u32>(signal));
        } else {
            signal_queue[write] = signal;
            signal_queue_write_index = next;
        }
    }
    host_call_leave();
}

void os_signal_mask(i32 level) {
    if (level > 0)
        signal_mask_flag = 1;
    else if (level < 0)
        signal_mask_flag = 0;
}

void os_set_intercept(SignalIntercept routine) { intercept_routine = routine; }

void signal_deliver_pending() {
    if (!intercept_routine.load() || !game_thread) return;
    for (int attempt = 0; attempt < signal_queue_size; attempt++) {
        i32 signal;
        {
            std::lock_guard<std::mutex> hold(signal_queue_lock);
            i32 read = signal_queue_read_index.load();
            if (read == signal_queue_write_index.load()) return;
            signal = signal_queue[read];
        }
        // A game inside the runtime may sit in a call that no suspension can interrupt (a
        // file sync): trying would only stall this loop for the suspension's time-out.
        if (host_call_depth.load() != 0) return;
        if (!platform_thread_suspend(game_thread)) return;
        // The game is inside the runtime (it may hold a lock the routine needs) or holds
        // signals back: the signal stays first and is tried at the next repeat.
        if (host_call_depth.load() != 0 || signal_mask_flag.load() != 0) {
            platform_thread_resume(game_thread);
            return;
        }
        {
            std::lock_guard<std::mutex> hold(signal_queue_lock);
            signal_queue_read_index = (signal_queue_read_index.load() + 1) % signal_queue_size;
        }
        intercept_routine.load()(signal);
        platform_thread_resume(game_thread);
    }
}

namespace {

bool queue_index_fits(const u8* bytes) {
    i32 index = load_i32(bytes);
    return index >= 0 && index < signal_queue_size;
}

} // namespace

void signal_register_save_regions() {
    static_assert(sizeof signal_queue_read_index == 4 && sizeof signal_mask_flag == 4);
    quicksave_add_region(signal_queue, sizeof signal_queue);
    quicksave_add_region(&signal_queue_read_index, 4, queue_index_fits);
    quicksave_add_region(&signal_queue_write_index, 4, queue_index_fits);
    quicksave_add_region(&signal_mask_flag, 4);
}
