// The hero on fuzzed rooms: a terrain of any codes, jump heights anywhere in int32, frame
// lists of any entries, a start cell and an equipped item, then 500 ticks of directions,
// attacks, item uses, weapon shots and pushes through the hero's steps in the room loop's
// order. Every tick must end (the fuzzer's time limit), nothing may leave its memory (the
// sanitizers), and the hero's picture is one of his 24 frames once one was shown. The room view's scrolling,
// which keeps him on the screen, is left out, so he may walk or fall out of the map, where
// every cell reads as free.
//
// The input: 16 bytes of jump heights (big-endian i32), the start cell's x and y, the item
// equipped (any byte), a byte of flags (bit 0: frame lists from the input), the count of
// terrain runs; each run two bytes, a code (below 32: one of the codes the game gives a
// meaning to, else the byte itself) and a length - 1; with bit 0, 14 lists of 32 big-endian
// entries; then two bytes a tick: a direction (mod 9) and an action (bits 0-2: 1 attack, 2
// the use button, 3 the weapon button, 4 a push of the signed bits 3-7; other values none).
#include "game/effect.h"
#include "game/inv.h"
#include "game/main_memory.h"
#include "game/places.h"
#include "game/player_actions.h"
#include "game/screen.h"
#include "game/terrain.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/global_places.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/game_data.h"

#include <algorithm>

namespace {

constexpr size_t header_size = 21;
constexpr i32 ticks = 500, list_entries = 32, map_width = 96, map_rows = 60;

void set_up() {
    if (!fuzz_game_display()) return;
    std::vector<u8> pictures = fixture::hero_pictures();
    std::memcpy(res_ptr(res_hero_pictures), pictures.data(), pictures.size());
    for (i32 k = 0; k < 30; k++) effect_kinds()[k] = EffectKind{0, 0, static_cast<u8>(k % 4), 0, 0, 1};
    fuzz_globals_keep();
}

// Or none yet: a list whose first entry is no frame shows nothing at the room's entry.
bool hero_picture_is_a_frame() {
    u32 shown = g::actor_frame_picture.get(0);
    if (!shown) return true;
    const u8* pictures = from_game_addr<u8>(g::frame_picture_table.get());
    for (i32 k = 0; k < 24; k++)
        if (load_u32(pictures + 4 * k) == shown) return true;
    return false;
}

FuzzInput seed(const std::vector<std::string>& rows, u8 x, u8 y, u8 item, const std::vector<u8>& tick_bytes) {
    FuzzInput input(header_size, 0);
    const i32 heights[4] = {5, 3, 2, 1};
    for (i32 k = 0; k < 4; k++) store_be32(input.data() + 4 * k, static_cast<u32>(heights[k]));
    input[16] = x;
    input[17] = y;
    input[18] = item;
    std::vector<u8> map(map_width * map_rows, 0);
    fixture::paint_terrain(map, map_width, 0, 0, rows);
    std::vector<std::pair<u8, u8>> runs = fuzz_terrain_runs(map);
    input[20] = static_cast<u8>(runs.size());
    for (size_t r = 0; r < input[20]; r++) input.insert(input.end(), {runs[r].first, runs[r].second});
    input.insert(input.end(), tick_bytes.begin(), tick_bytes.end());
    return input;
}

} // namespace

std::vector<FuzzInput> fuzz_seeds() {
    std::vector<FuzzInput> seeds;
    std::vector<std::string> room = fixture::hero_room_rows();
    // Walks, jumps, climbs and every item from the room's ground and its upper floor.
    std::vector<u8> walk;
    for (i32 t = 0; t < 60; t++) walk.insert(walk.end(), {static_cast<u8>(t % 20 < 10 ? 2 : t % 3 ? 1 : 8), 0});
    seeds.push_back(seed(room, 10, 50, 99, walk));
    for (u8 item = 0; item <= 14; item++) {
        std::vector<u8> use;
        for (i32 t = 0; t < 40; t++) use.insert(use.end(), {static_cast<u8>(t % 9), static_cast<u8>(t % 5 ? 0 : 2)});
        seeds.push_back(seed(room, static_cast<u8>(20 + 3 * item), item % 2 ? 30 : 50, item, use));
    }
    std::vector<u8> climb = {8, 0, 8, 0, 8, 0, 8, 0, 0, 0, 2, 0, 4, 0, 4, 0, 6, 1, 0, 3, 0, 0x7C};
    seeds.push_back(seed(room, 40, 50, 8, climb));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    set_up();
    if (size < header_size) return 0;
    fuzz_globals_restore();
    FuzzReader in{data, size, header_size};
    for (i32 k = 0; k < 4; k++) g::jump_heights.set(k, static_cast<i32>(load_be32(data + 4 * k)));
    g::terrain_row_width.set(map_width);
    g::terrain_rows.set(map_rows);
    u8* map = res_ptr(res_terrain_map);
    std::memset(map, 0, terrain_map_size);
    fuzz_terrain_read(in, data[20], map, map_width * map_rows);
    for (i32 k = 0; k < 14; k++)
        for (i32 e = 0; e < list_entries; e++) {
            i16 entry = static_cast<i16>((k + e) % 4 == 3 && e > 2 ? 999 : (k + e) % 24);
            if (data[19] & 1) entry = static_cast<i16>(in.be16());
            hero_frame_lists[k].set(e, entry);
        }
    for (i32 i = 0; i < 28; i++) g::item_counts.set(i, 3);
    g::item_counts.set(item_money, 999);
    g::life_containers.set(3);
    g::equipped_item.set(data[18]);
    player_place_at_entry(data[16] % map_width, data[17] % map_rows);

    for (i32 t = 0; t < ticks; t++) {
        // The effects come and go, as their update would make them.
        for (i32 i = 0; i < effect_slot_count; i++) effect_slots()[i].state = effect_free;
        g::bomb_active.set(0);
        u8 direction = in.byte() % 9, action = in.byte();
        g::hero_input.set(InputRecord{direction, hero_in().held, hero_in().latched, hero_in().idle_count});
        switch (action & 7) {
        case 1:
            player_attack_start();
            break;
        case 2:
            g::pending_action.set(2);
            break;
        case 3:
            g::pending_action.set(1);
            break;
        case 4:
            g::actor_knockback.set(0, static_cast<i8>(action) >> 3);
            break;
        }
        player_tick();
        if (g::pending_action.get()) player_action_dispatch();
        FUZZ_CHECK(hero_picture_is_a_frame());
        FUZZ_CHECK(g::actor_anim_index.get(0) <= anim_none);
    }
    return 0;
}
