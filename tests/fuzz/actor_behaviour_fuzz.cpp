// The actors' behaviours on fuzzed object records: every record's bytes from the input (types,
// behaviour kinds, boxes, behaviour words, lives, kill flags, drops), started from its record,
// then 200 room ticks of actor_timers_all and actor_behaviour_all with the hero moving, his
// flicker, damage dealt to the actors, deaths and drops, the freeze and a lure. Every tick must
// end, nothing may leave its memory, the bytes after the records and after the terrain map stay
// whole, each actor's frame stays in 0..23, every effect spawned is of a kind 0..29, and each
// behaviour step gives the hero's box and flicker back as they were.
//
// The input: a byte of the hero's start x, one of his y (screen cells), a byte of frame banks
// (two bits an actor for actors 1..4, the rest bank 1), then the 20 records (176 bytes each,
// cut short: zeros), then a byte a tick: bits 0-1 the hero's step (0 none, 1 right, 2 left,
// 3 up), bit 2 his flicker, bit 3 a hit of the tick's actor, bit 4 its death animation ends,
// bit 5 the freeze, bit 6 a lure at the hero, bit 7 the hero in the air.
#include "game/actor_behaviour.h"
#include "game/actor_movement.h"
#include "game/actor_setup.h"
#include "game/effect.h"
#include "game/main_memory.h"
#include "game/places.h"
#include "game/screen.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/global_places.h"
#include "tests/fuzz/fuzz_support.h"

#include <algorithm>
#include <array>

namespace {

constexpr size_t header_size = 3;
constexpr i32 ticks = 200, map_width = 96, map_rows = 60;
constexpr u32 records_size = 20 * object_record_bytes, records_region = 4064, map_region = 18432;
constexpr u8 guard = 0xA5;
void set_up() {
    if (!fuzz_game_display()) return;
    for (i32 k = 0; k < effect_kind_count; k++) effect_kinds()[k] = EffectKind{0, 0, static_cast<u8>(k % 4), 0, 0, 1};
    // Scripts 1..4: a few frames and steps each, then the pass's end.
    u16* words = reinterpret_cast<u16*>(res_ptr(res_script_block) + 1024);
    const u16 script[] = {0x1101, 0x0142, 0x2003, 0xFFFF};
    for (i32 s = 0; s < 4; s++) {
        std::copy(std::begin(script), std::end(script), words + 4 * s);
        res_set(1 + s, static_cast<i32>(to_game_addr(words + 4 * s)));
    }
    fuzz_globals_keep();
}

bool whole(const u8* p, u32 from, u32 to) {
    return std::all_of(p + from, p + to, [](u8 b) { return b == guard; });
}

// A floor with a wall and a step, and a gap to fall into.
void paint_map(u8* map) {
    std::memset(map, 0, map_region);
    std::memset(map + map_width * map_rows, guard, map_region - map_width * map_rows);
    for (i32 x = 0; x < map_width; x++) {
        if (x < 60 || x > 64) map[50 * map_width + x] = 20;
        if (x > 30 && x < 36) map[49 * map_width + x] = 20;
    }
    for (i32 y = 40; y < 50; y++) map[y * map_width + 80] = 57;
}

FuzzInput seed(const std::vector<std::array<i32, 6>>& actors, const std::vector<u8>& tick_bytes) {
    FuzzInput input(header_size + records_size, 0);
    input[0] = 30;
    input[1] = 30;
    for (size_t k = 0; k < actors.size(); k++) {
        // type, behaviour, x, y, a word and its value
        u8* r = input.data() + header_size + k * object_record_bytes;
        const auto& a = actors[k];
        r[record_type] = static_cast<u8>(a[0]);
        r[record_behaviour_kind] = static_cast<u8>(a[1]);
        store_be16(r + record_start_x, static_cast<u16>(a[2]));
        store_be16(r + record_start_y, static_cast<u16>(a[3]));
        store_be16(r + record_present, 1);
        r[11] = 1;
        r[14] = 1;
        r[15] = 2;
        store_be16(r + 16, static_cast<u16>(a[2] - 10));
        store_be16(r + 18, static_cast<u16>(a[2] + 10));
        r[22] = 2;
        r[23] = 1;
        r[24] = 10;
        r[25] = 10;
        r[26] = 1;
        r[record_kill_kind] = 3;
        r[record_lives] = 2;
        r[record_sight_type] = 2;
        store_be16(r + record_sight_box, static_cast<u16>(-30));
        store_be16(r + record_sight_box + 2, static_cast<u16>(-20));
        store_be16(r + record_sight_box + 4, 30);
        store_be16(r + record_sight_box + 6, 20);
        r[record_attack_type] = 1;
        store_be16(r + record_attack_box, static_cast<u16>(-6));
        store_be16(r + record_attack_box + 2, static_cast<u16>(-10));
        store_be16(r + record_attack_box + 4, 6);
        store_be16(r + record_attack_box + 6, 10);
        for (u32 w = 108; w < 160; w += 2) store_be16(r + w, static_cast<u16>(w % 7 + 1));
        store_be16(r + static_cast<u32>(a[4]), static_cast<u16>(a[5]));
    }
    input.insert(input.end(), tick_bytes.begin(), tick_bytes.end());
    return input;
}

} // namespace

std::vector<FuzzInput> fuzz_seeds() {
    std::vector<u8> walk;
    for (i32 t = 0; t < ticks; t++)
        walk.push_back(static_cast<u8>((t / 20 % 2 ? 1 : 2) | (t % 7 == 0 ? 8 : 0) | (t % 50 == 0 ? 16 : 0) |
                                       (t % 90 == 5 ? 32 : 0) | (t % 70 == 3 ? 64 : 0) | (t % 11 == 0 ? 128 : 0)));
    std::vector<FuzzInput> seeds;
    // Each behaviour kind on each moving type, and the aimed shots.
    for (i32 type : {1, 2, 3, 4, 5, 7, 8})
        seeds.push_back(seed({{type, 2, 40, 50, 118, 998},
                              {type, 3, 50, 50, 116, 1},
                              {type, 4, 60, 50, 146, 20},
                              {type, 5, 70, 50, 116, 2},
                              {type, 6, 45, 50, 108, 3},
                              {type, 7, 55, 50, 110, type == 7},
                              {type, 2, 35, 50, 118, 999},
                              {type, 2, 65, 50, 116, -5}},
                             walk));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    set_up();
    if (size < header_size) return 0;
    fuzz_globals_restore();
    g::terrain_row_width.set(map_width);
    g::terrain_rows.set(map_rows);
    u8* map = res_ptr(res_terrain_map);
    paint_map(map);
    u8* records = res_ptr(res_object_records);
    std::memset(records, 0, records_size);
    std::memset(records + records_size, guard, records_region - records_size);
    std::memcpy(records, data + header_size, std::min<size_t>(size - header_size, records_size));
    for (i32 i = 0; i < effect_slot_count; i++) effect_slots()[i].state = effect_free;
    g::view_x.set(0);
    g::view_y.set(0);
    g::actor_active.set(0, 1);
    g::actor_box_x.set(0, data[0] % 90);
    g::actor_box_y.set(0, data[1] % 50);
    for (i32 i = 1; i < actor_count; i++) {
        *actor_state(i) = ActorState{};
        const u8* r = actor_record(i);
        g::actor_frame_bank.set(i, static_cast<u8>(i <= 4 ? 1 + (data[2] >> (2 * (i - 1)) & 3) : 1));
        actor_state(i)->kind = r[record_type];
        actor_state(i)->timer_period = static_cast<u8>(std::clamp<i32>(r[11], 1, 8));
        actor_state(i)->lives = r[record_lives];
        actor_start_from_record(i, r);
        g::actor_active.set(i, load_be16(r + record_present) != 0);
    }

    size_t at = header_size + records_size;
    for (i32 t = 0; t < ticks; t++) {
        u8 b = at < size ? data[at++] : 0;
        i32 step = b & 3;
        if (step == 1) g::actor_box_x.set(0, g::actor_box_x.get(0) + 1);
        if (step == 2) g::actor_box_x.set(0, g::actor_box_x.get(0) - 1);
        if (step == 3) g::actor_box_y.set(0, g::actor_box_y.get(0) - 1);
        g::hero_hit_flicker.set(b >> 2 & 1);
        i32 target = 1 + t % 20;
        if (b & 8) g::actor_damage.set(target, g::actor_damage.get(target) + 1 + t % 3);
        if ((b & 16) && g::actor_dying.get(target)) {
            g::actor_dying.set(target, 0);
            g::actor_drop_pending.set(target, 1);
        }
        if (b & 32) g::actor_freeze_timer.set(20);
        if (b & 64) {
            g::lure_countdown.set(40);
            g::lure_cell_x.set(static_cast<i16>(g::actor_box_x.get(0) + 5));
            g::lure_cell_y.set(static_cast<i16>(g::actor_box_y.get(0) - 3));
        }
        if (g::lure_countdown.get()) g::lure_countdown.set(static_cast<u8>(g::lure_countdown.get() - 1));
        actor_state(0)->falling = b >> 7;

        actor_timers_all();
        i32 hx = g::actor_box_x.get(0), hy = g::actor_box_y.get(0);
        u8 flicker = g::hero_hit_flicker.get();
        actor_behaviour_all();
        FUZZ_CHECK(g::actor_box_x.get(0) == hx && g::actor_box_y.get(0) == hy);
        FUZZ_CHECK(g::hero_hit_flicker.get() == flicker);
        for (i32 i = 1; i < actor_count; i++) FUZZ_CHECK(g::actor_frame.get(i) >= 0 && g::actor_frame.get(i) < 24);
        for (i32 k = 0; k < effect_slot_count; k++) {
            EffectSlot& s = effect_slots()[k];
            FUZZ_CHECK(s.state == effect_free || s.kind < effect_kind_count);
            s.state = effect_free; // the pool stays open for the next shots
        }
    }
    FUZZ_CHECK(whole(records, records_size, records_region));
    FUZZ_CHECK(whole(map, map_width * map_rows, map_region));
    return 0;
}
