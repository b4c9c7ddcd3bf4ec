// The actors' share of a room tick: actor_timers_all and actor_behaviour_all over 20 active
// actors, a guard, a chaser, a shooter, a jumper, a vanishing actor and a wall of each of the
// moving types, every box on the hero, in a steady state: they cannot die, their scripts run
// in passes without end, the shooters' shots leave the pool each tick.
#include "game/actor_behaviour.h"
#include "game/actor_movement.h"
#include "game/actor_setup.h"
#include "game/effect.h"
#include "game/main_memory.h"
#include "game/places.h"
#include "game/screen.h"
#include "game/terrain.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/log.h"

#include <benchmark/benchmark.h>

namespace {

constexpr i32 map_width = 96, map_rows = 60, floor_row = 50;

void set_word(u8* r, u32 n, i32 v) { store_be16(r + n, static_cast<u16>(v)); }

void set_room() {
    log_open();
    game_memory_create();
    game_places_bind();
    screen_open_and_create();
    screen_setup_chains();
    g::terrain_row_width.set(map_width);
    g::terrain_rows.set(map_rows);
    u8* map = res_ptr(res_terrain_map);
    std::memset(map, 0, terrain_map_size);
    for (i32 x = 0; x < map_width; x++) map[floor_row * map_width + x] = 20;
    for (i32 k = 0; k < effect_kind_count; k++) effect_kinds()[k] = EffectKind{0, 0, static_cast<u8>(k % 4), 0, 0, 1};
    for (i32 k = 0; k < effect_slot_count; k++) effect_slots()[k].state = effect_free;
    // Script 1: three words a pass.
    u16* words = reinterpret_cast<u16*>(res_ptr(res_script_block) + 1024);
    const u16 script[] = {0x0001, 0x0002, 0x0003, 0xFFFF};
    std::copy(std::begin(script), std::end(script), words);
    res_set(1, static_cast<i32>(to_game_addr(words)));
    g::actor_active.set(0, 1);
    g::actor_box_x.set(0, 40);
    g::actor_box_y.set(0, floor_row - 14);

    const u8 types[] = {kind_walker, kind_scripted, kind_attacker, kind_faller};
    const u8 kinds[] = {behaviour_guard,     behaviour_chaser, behaviour_shooter,
                        behaviour_jumper,    behaviour_vanishing, behaviour_wall};
    for (i32 i = 1; i < actor_count; i++) {
        u8* r = actor_record_mut(i);
        std::memset(r, 0, object_record_bytes);
        r[record_type] = types[i % 4];
        r[record_behaviour_kind] = kinds[i % 6];
        set_word(r, record_start_x, 20 + 3 * i);
        set_word(r, record_start_y, floor_row);
        set_word(r, record_present, 1);
        r[11] = 2;
        r[14] = 1;
        r[15] = 1;
        set_word(r, 16, 10 + i);
        set_word(r, 18, 60 + i);
        r[22] = 1;
        r[23] = 250;
        r[24] = 10;
        r[25] = 10;
        r[26] = 1;
        r[record_sight_type] = 0;
        set_word(r, record_sight_box, -1000);
        set_word(r, record_sight_box + 2, -1000);
        set_word(r, record_sight_box + 4, 1000);
        set_word(r, record_sight_box + 6, 1000);
        r[record_attack_type] = 0;
        for (u32 b = 0; b < 8; b++) r[record_attack_box + b] = r[record_sight_box + b];
        // Health beyond any damage, scripts of many passes, short countdowns; aimed shots.
        for (u32 w = 108; w < 160; w += 2) set_word(r, w, 3);
        for (u32 w : {108u, 112u, 114u, 132u}) set_word(r, w, 30000);
        for (u32 w : {116u, 124u, 130u, 134u, 136u, 138u}) set_word(r, w, 1);
        for (u32 w : {120u, 128u, 146u, 148u, 150u}) set_word(r, w, 200);
        if (kinds[i % 6] == behaviour_shooter) {
            set_word(r, 112, 4);
            set_word(r, 114, 3);
            set_word(r, 116, 12);
            set_word(r, 118, 998);
            set_word(r, 120, 2);
            for (u32 w : {126u, 128u, 130u, 146u, 148u, 150u}) set_word(r, w, 1);
        }
        g::actor_frame_bank.set(i, 1);
        ActorState* st = actor_state(i);
        *st = ActorState{};
        st->kind = r[record_type];
        st->timer_period = 2;
        actor_start_from_record(i, r);
        g::actor_active.set(i, 1);
    }
}

void BM_ActorBehaviours(benchmark::State& state) {
    set_room();
    i64 shots = 0, strikes = 0;
    for (auto _ : state) {
        actor_timers_all();
        actor_behaviour_all();
        for (i32 k = 0; k < effect_slot_count; k++) {
            shots += effect_slots()[k].state != effect_free;
            effect_slots()[k].state = effect_free;
        }
        for (i32 i = 1; i < actor_count; i++) strikes += g::actor_attack_damage.get(i) != 0;
    }
    // What a tick does on average: the shots fired and the actors striking.
    state.counters["shots"] = benchmark::Counter(static_cast<double>(shots), benchmark::Counter::kAvgIterations);
    state.counters["striking"] = benchmark::Counter(static_cast<double>(strikes), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_ActorBehaviours)->Unit(benchmark::kMicrosecond);

} // namespace
