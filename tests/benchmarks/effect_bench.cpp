// The effects' tick with all 50 slots in use, in a steady state: the hero's 10 shots and the
// enemies' 10 projectiles flying across the screen and the 30 neutral effects falling, each
// restarting for ever (repeats 0) when its lifetime or the screen ends it, a few after a
// delay; every frame read as the drawing reads it.
#include "game/effect.h"
#include "game/places.h"
#include "game/screen.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/log.h"

#include <benchmark/benchmark.h>

namespace {

void set_up() {
    static bool done = false;
    if (done) return;
    done = true;
    log_open();
    game_memory_create();
    game_places_bind();
    screen_open_and_create();
    screen_setup_chains();
}

void BM_EffectUpdateAll(benchmark::State& state) {
    set_up();
    effect_kinds_init();
    for (i32 k = 0; k < 16; k++) g::effect_frames_0_right.set(k, static_cast<u8>(k < 6 ? k : 255));
    g::room_scrolls_across.set(1);
    g::room_extra_screens.set(2);
    effect_reset_for_room();
    g::view_x.set(96);
    for (i32 k = 0; k < 10; k++) {
        effect_spawn(effect_kind_shot, 100 + 5 * k, 20 + 2 * k, 32, 0, 0, 0, 0, 0, 20, 1);
        effect_spawn(2, 180 - 5 * k, 30 + k, -24, -8, 1, 0, 0, k % 3, 0, 1);
    }
    for (i32 k = 0; k < 30; k++) effect_spawn(9 + k % 16, 100 + 3 * k, 5, k % 5 - 2, 0, 2, 0, k % 4, 0, 12, 1);
    for (auto _ : state) {
        effect_update_all();
        EffectSlot* slots = effect_slots();
        for (i32 i = 0; i < effect_slot_count; i++)
            if (slots[i].state == effect_active && slots[i].visible)
                benchmark::DoNotOptimize(effect_frame_now(&slots[i]));
    }
    i32 in_use = 0;
    for (i32 i = 0; i < effect_slot_count; i++) in_use += effect_slots()[i].state != effect_free;
    state.counters["slots_in_use"] = in_use;
}
BENCHMARK(BM_EffectUpdateAll);

} // namespace
