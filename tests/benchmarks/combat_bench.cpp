// A busy room's hits in one tick: all 50 effects in use (10 of the hero's shots through the
// actors, 10 projectiles at the hero, 30 neutral ones, some bouncing on the floor), 20 actors
// with their boxes on the hero's and on the shots' way, striking at him while he strikes at
// them. Each pass puts the slots and strikes back as they were, so every pass tests the same
// hits (the copy is part of the figure).
#include "game/combat.h"
#include "game/effect.h"
#include "game/main_memory.h"
#include "game/places.h"
#include "game/player.h"
#include "game/player_actions.h"
#include "game/screen.h"
#include "game/terrain.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/log.h"
#include "tools/game_data_combat.h"

#include <benchmark/benchmark.h>

namespace {

constexpr i32 view_x = 16, view_y = 20;

struct Scene {
    std::vector<u8> slots;
    u8 strikes[21];
};

void put_frame(u32 address, const std::vector<u8>& record) {
    std::memcpy(from_game_addr<u8>(address), record.data(), 58);
}

Scene& scene() {
    static Scene s = [] {
        log_open();
        game_memory_create();
        game_places_bind();
        screen_open_and_create();
        screen_setup_chains();
        for (const auto& [table, values] : {std::pair{g::combat_mask_bits, fixture::combat_mask_bits()},
                                            std::pair{g::combat_strip_first, fixture::combat_strip_first()},
                                            std::pair{g::combat_strip_last, fixture::combat_strip_last()}})
            for (i32 i = 0; i < 16; i++) table.set(i, static_cast<u16>(values[i]));
        for (i32 t = 0; t < 256; t++) g::combat_vulnerability.set(t, 0xFF);
        g::terrain_row_width.set(96);
        g::terrain_rows.set(60);
        u8* map = res_ptr(res_terrain_map);
        std::memset(map, 0, terrain_map_size);
        for (i32 x = 0; x < 96; x++) map[96 * 55 + x] = 1;
        g::view_x.set(view_x);
        g::view_y.set(view_y);
        g::life_containers.set(3);
        g::revive_flags.set(1); // the hero never dies
        player_place_at_entry(view_x + 40, view_y + 30);
        // Bodies with a shield column, and strips on every frame.
        std::vector<std::string> rows(14, ".########S#######");
        for (i32 b = 0; b < 4; b++)
            for (i32 f = 0; f < 24; f++)
                put_frame(g::frame_bank_table.get(b) + 58 * f, fixture::frame_collision(rows, 6, 10, 4));
        u8* effect_records = static_cast<u8*>(mem_alloc(58 * 72));
        for (i32 f = 0; f < 72; f++) {
            put_frame(to_game_addr(effect_records + 58 * f), fixture::frame_collision({}, 0, 0, 3));
            g::effect_frame_collisions.set(f, to_game_addr(effect_records + 58 * f));
        }
        EffectKind* kinds = effect_kinds();
        for (i32 k = 0; k < effect_kind_count; k++) kinds[k] = EffectKind{0, 0, 2, 0, 0, 1};
        kinds[0] = {0, 0, 0, 1, 0, 0};
        kinds[2] = {0, 0, 1, 1, 0, 1};
        kinds[6] = {0, 0, 2, 0, 1, 1};
        u8* lists = static_cast<u8*>(mem_alloc(8));
        lists[0] = 1, lists[1] = 2, lists[2] = 255;
        for (i32 i = 1; i < actor_count; i++) {
            g::actor_active.set(i, 1);
            g::actor_box_x.set(i, view_x + 44 + (i % 5) * 3);
            g::actor_box_y.set(i, view_y + 14 + i % 3);
            g::actor_frame_bank.set(i, 1 + i % 3);
            g::actor_frame.set(i, i % 24);
            from_game_addr<ActorState>(g::state_table.get(i))->kind = static_cast<u8>(i);
        }
        for (i32 k = 0; k < effect_slot_count; k++) {
            EffectSlot& e = effect_slots()[k];
            e = {};
            e.kind = static_cast<u8>(k < 10 ? 0 : k < 20 ? 2 : k % 2 ? 6 : 9);
            e.state = effect_active;
            e.screen_x = static_cast<i16>(k < 10 ? 40 + k : k < 20 ? 24 + k : k);
            e.screen_y = static_cast<i16>(k < 10 ? 20 : k < 20 ? 22 : 30 + k % 6);
            e.velocity_x = 8;
            e.velocity_y = 4;
            e.frames = to_game_addr(lists);
            e.visible = 1;
            e.damage = 0; // damage 0 in the first shots: they pass through and hit nothing
            if (k % 3) e.damage = 1;
        }
        Scene made;
        made.slots.assign(reinterpret_cast<u8*>(effect_slots()),
                          reinterpret_cast<u8*>(effect_slots()) + effect_slot_count * sizeof(EffectSlot));
        for (i32 i = 0; i < actor_count; i++) made.strikes[i] = 2;
        return made;
    }();
    return s;
}

void BM_CombatTick(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        std::memcpy(effect_slots(), s.slots.data(), s.slots.size());
        for (i32 i = 0; i < actor_count; i++) g::actor_attack_damage.set(i, s.strikes[i]);
        g::actor_damage.set(0, 0);
        combat_projectiles_update();
        combat_weapon_hits();
        benchmark::DoNotOptimize(g::actor_damage.get(1));
    }
}
BENCHMARK(BM_CombatTick);

} // namespace
