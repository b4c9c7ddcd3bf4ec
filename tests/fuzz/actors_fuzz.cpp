// The room actors on fuzzed rooms: 20 object records of any bytes, the room's four sprite
// bank entries (any ids, anywhere in or past the sprite data) over bank bytes, a script
// block of any bytes, a terrain map of any codes and height, then some hundred ticks of every
// mover with the hero walking about, respawns, wall and gate deaths and continues (the marks
// put back and the actors built again). Every tick must end, nothing may leave its memory,
// every byte outside what the actors may write stays (the guards around the terrain map, the
// save buffers, the line ranges, the frame pictures and the records' own bytes), the effect
// frame tables change only in the shooters' slots, and every actor_frame is one of 0..23.
//
// The input: a header of 8 bytes (map rows - 1 mod 60, the random seed's two bytes, ticks / 4,
// four bank entries' id bytes); then 4 bank offsets (big-endian u32, from the sprite data's
// start); 20 records of 176 bytes; the script block's 2048 bytes; 1024 bytes of bank data;
// the count of terrain runs and the runs (code below 32: a code the game names, else the
// byte itself; length - 1); then a byte a tick (bits 0-2 the hero's move, bits 3-7 an event
// for the actor of those bits, 21..31 a continue). Bytes past the input's end read as 0.
#include "game/actor_behaviour.h"
#include "game/actor_movement.h"
#include "game/actor_setup.h"
#include "game/effect.h"
#include "game/main_memory.h"
#include "game/places.h"
#include "game/screen.h"
#include "game/terrain.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/global_places.h"
#include "runtime/system/helpers.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/game_data.h"
#include "tools/game_data_actors.h"

#include <algorithm>

namespace {

constexpr i32 map_width = 96;
constexpr size_t header_size = 8, banks_at = header_size, records_at = banks_at + 16,
                 scripts_at = records_at + 20 * 176, bank_data_at = scripts_at + 2048,
                 terrain_at = bank_data_at + 1024;
constexpr u32 bank_data_size = 1024, sprite_data_size = 81920;
// Plane B's bytes from the terrain map to the end of the line ranges, and the windows of it
// the actors may write (offsets from the map's start).
constexpr u32 plane_b_span = 34108 + 504;
struct Window {
    u32 from, size;
};
constexpr Window actor_tables = {24656, 20 * (32 + 48 + 16) + 21 * 24 * 4};
constexpr Window save_and_lines = {32848, 34108 + 504 - 32848};
constexpr Window records = {28784, 20 * 176};
// The record bytes the game rewrites: directions, speeds, the walls' byte 15, record 8's kind.
constexpr u32 rewritten[] = {15, 16, 21, 24, 25, 29, 80};

void set_up() {
    if (!fuzz_game_display()) return;
    for (i32 k = 0; k < effect_kind_count; k++) effect_kinds()[k] = EffectKind{0, 0, 1, 0, 0, 1};
    fuzz_globals_keep();
}

bool frames_in_row() {
    for (i32 i = 1; i < actor_count; i++) {
        i32 f = g::actor_frame.get(i);
        if (f < 0 || f >= frames_per_actor) return false;
    }
    return true;
}

// What a tick's event byte does to actor a (1..20), or a continue.
void event(u8 e) {
    i32 a = e >> 3;
    if (a >= 1 && a <= 20) {
        switch (e & 3) {
        case 1: actor_reset_for_spawn(a); break;
        case 2:
            actor_mark_killed(a);
            actor_terrain_release(a);
            break;
        case 3: actor_wake(a); break;
        default: break;
        }
    } else if (a > 20) {
        actor_terrain_restore_all();
        actor_clear_arrays();
        actor_build_from_room();
        actor_clear_for_room();
    }
}

// Plane B outside the windows, and the records' bytes but the rewritten ones, are as before.
bool plane_b_kept(const std::vector<u8>& before) {
    const u8* now = res_ptr(res_terrain_map);
    u32 map_used = static_cast<u32>(map_width * g::terrain_rows.get());
    for (u32 k = 0; k < plane_b_span; k++) {
        bool writable = k < map_used || (k >= actor_tables.from && k < actor_tables.from + actor_tables.size) ||
                        (k >= save_and_lines.from && k < save_and_lines.from + save_and_lines.size);
        if (k >= records.from && k < records.from + records.size)
            writable = std::find(std::begin(rewritten), std::end(rewritten), (k - records.from) % 176) !=
                       std::end(rewritten);
        if (!writable && now[k] != before[k]) return false;
    }
    return true;
}

FuzzInput seed(const std::vector<fixture::ObjectRecord>& list, const std::vector<std::vector<u16>>& scripts,
               const std::vector<std::string>& rows, const std::vector<u8>& ticks, u8 seed_byte = 0,
               u32 bank_offset = 0) {
    FuzzInput input(terrain_at, 0);
    input[0] = static_cast<u8>(rows.size() - 1);
    input[1] = seed_byte;
    input[3] = static_cast<u8>(ticks.size() / 4);
    for (i32 k = 0; k < 4; k++) {
        input[4 + k] = static_cast<u8>(k + 1);
        store_be32(input.data() + banks_at + 4 * k, k == 3 ? bank_offset : 0);
    }
    std::vector<u8> r = fixture::object_records_bytes(list);
    std::copy(r.begin(), r.end(), input.begin() + records_at);
    std::vector<u8> block = fixture::script_block(scripts);
    std::copy(block.begin(), block.end(), input.begin() + scripts_at);
    std::vector<std::vector<u8>> pictures(24, std::vector<u8>{0x4E, 0x75});
    std::vector<u8> bank = fixture::sprite_bank(1, pictures);
    std::copy(bank.begin(), bank.begin() + std::min<size_t>(bank.size(), bank_data_size),
              input.begin() + bank_data_at);
    std::vector<u8> map(static_cast<size_t>(map_width) * rows.size(), 0);
    fixture::paint_terrain(map, map_width, 0, 0, rows);
    std::vector<std::pair<u8, u8>> runs = fuzz_terrain_runs(map);
    input.push_back(static_cast<u8>(runs.size()));
    for (const auto& run : runs) input.insert(input.end(), {run.first, run.second});
    input.insert(input.end(), ticks.begin(), ticks.end());
    return input;
}

} // namespace

std::vector<FuzzInput> fuzz_seeds() {
    using namespace fixture;
    std::vector<std::string> rows(40, "");
    rows[20] = std::string(96, '#');
    rows[19] = "......EEEEEEEEEEEEEEEEEEEE~~~EEEEE....OT.M..Y[^........H....|..../..\\...K...X";
    rows[10] = std::string(30, '#') + "WW" + std::string(10, '+');
    rows[39] = std::string(96, '#');
    std::vector<std::vector<u16>> scripts = {
        {script_word(0, 0, 0), script_end_word},
        {script_word(1, 1, 0), script_word(2, 1, 1), script_word(8, 0, -1), script_end_word},
        {script_word(11, -2, 0), script_word(3, 15, -15), script_end_word},
        {script_end_word},
    };
    std::vector<u8> ticks;
    for (i32 t = 0; t < 400; t++) ticks.push_back(static_cast<u8>(t % 7 == 0 ? (t % 20) << 3 | (t % 4) : t % 8));
    ticks[200] = 22 << 3; // a continue

    ObjectRecord walker = walker_record(30, 19, {2, 20, 40, 5});
    ObjectRecord attacker = attacker_record(50, 19, {6, 45, 60, 3}, {2, 2, 10, 10, 3});
    ObjectRecord scripted = scripted_record(60, 19, 2, 3, 10, {3, 2, 5, 7, 9});
    scripted.words[0] = 5;
    ObjectRecord faller = faller_record(70, 2, 0x5555);
    faller.lives = 2;
    ObjectRecord platform = platform_record(12, 19, {2, 8, 28, 1, 2, 3, 2, 5, 2, 3, 9, 2});
    ObjectRecord pending_platform = platform;
    pending_platform.mode_a = 1;
    pending_platform.trigger_a = {0, 0, 95, 39};
    ObjectRecord walls = walls_record(34, 19, 1);
    ObjectRecord gate = gate_record(42, 20, 1);
    gate.mode_a = 0;
    gate.delay_a = 30;
    gate.chance_a = 5;
    ObjectRecord missing = walker;
    missing.bank_id = 77;
    std::vector<ObjectRecord> room = {walker, attacker, scripted, faller, platform, pending_platform, walls, gate,
                                      missing};
    std::vector<FuzzInput> seeds = {seed(room, scripts, rows, ticks)};
    // The faults: script numbers past the table and an empty entry, a list of only its end,
    // frames past the row, shot counts past a bank, edges of the map, a bank outside the data.
    ObjectRecord past = scripted_record(5, 19, 51, 1, 2);
    ObjectRecord only_end = scripted_record(8, 19, 4, 2, 10);
    ObjectRecord far_frames = scripted_record(80, 19, 3, 1, 6);
    far_frames.words[0] = 30;
    ObjectRecord shots_below = scripted_record(82, 19, 2, 1, 2);
    shots_below.words[0] = -4;
    ObjectRecord edge_walls = walls_record(1, 3, 1);
    ObjectRecord edge_gate = gate_record(95, 39, 1);
    ObjectRecord edge_platform = platform_record(2, 39, {6, 0, 4, 2});
    ObjectRecord big_chance = walker;
    big_chance.mode_a = 0;
    big_chance.delay_a = 3;
    big_chance.chance_a = 200;
    ObjectRecord fourth_bank = walker;
    fourth_bank.bank_id = 4;
    std::vector<ObjectRecord> faults = {past,      only_end,      far_frames, shots_below, edge_walls, edge_gate,
                                        edge_platform, big_chance, fourth_bank};
    seeds.push_back(seed(faults, scripts, rows, ticks, 7, sprite_data_size - 100));
    seeds.push_back(seed(faults, {}, {std::string(96, '~'), std::string(96, 'E')}, ticks, 9));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    set_up();
    if (size < header_size) return 0;
    fuzz_globals_restore();
    FuzzReader in{data, size, banks_at};

    u8* sprite_data = res_ptr(res_sprite_data);
    u32 sprites = to_game_addr(sprite_data);
    for (i32 k = 0; k < 4; k++) {
        u32 offset = in.be32();
        // Anywhere in the sprite data or a little past it, as the chain's sizes could make it.
        g::room_sprite_banks.set(k, SpriteBankEntry{data[4 + k], sprites + offset % (sprite_data_size + 4096)});
    }
    in.bytes(res_ptr(res_object_records), 20 * 176);
    in.bytes(res_ptr(res_script_block), 2048);
    byteorder_fix_macro_block(res_ptr(res_script_block));
    main_script_table_setup();
    std::memset(sprite_data, 0, sprite_data_size);
    in.bytes(sprite_data, bank_data_size);

    g::terrain_row_width.set(map_width);
    g::terrain_rows.set(1 + data[0] % 60);
    u8* map = res_ptr(res_terrain_map);
    std::memset(map, 0x5A, terrain_map_size);
    i32 cells = map_width * g::terrain_rows.get();
    std::memset(map, 0, static_cast<size_t>(cells));
    fuzz_terrain_read(in, in.byte(), map, cells);
    g::random_seed.set(data[1] << 8 | data[2]);
    g::view_x.set(0);
    g::view_y.set(0);
    std::vector<u8> effect_area(res_ptr(res_effect_kinds), res_ptr(res_effect_kinds) + effect_area_size);
    std::vector<u32> pictures(72), collisions(72);
    for (i32 s = 0; s < 72; s++) {
        pictures[s] = g::effect_frame_pictures.get(s);
        collisions[s] = g::effect_frame_collisions.get(s);
    }

    ActorPosition* hero = actor_position(0);
    *hero = ActorPosition{48, 19, 48, 19};
    g::actor_box_x.set(0, 40);
    g::actor_box_y.set(0, 5);
    std::vector<u8> plane_b(map, map + plane_b_span);
    event(255); // the room's start, as a continue makes it
    FUZZ_CHECK(frames_in_row());

    for (i32 t = 0, ticks = 4 * data[3]; t < ticks; t++) {
        u8 b = in.byte();
        i32 dx = (b & 7) % 3 - 1, dy = (b & 7) / 3 % 3 - 1;
        hero->map_x += dx;
        hero->screen_x += dx;
        hero->map_y += dy;
        hero->screen_y += dy;
        g::actor_box_x.set(0, g::actor_box_x.get(0) + dx);
        g::actor_box_y.set(0, g::actor_box_y.get(0) + dy);
        g::hero_hit_flicker.set(b == 7);
        event(b & 0xF8);
        actor_timers_all();
        FUZZ_CHECK(frames_in_row());
    }
    FUZZ_CHECK(plane_b_kept(plane_b));
    const u8* kinds = res_ptr(res_effect_kinds);
    for (u32 k = 0; k < effect_area_size; k++) {
        bool shooter_lists = k >= 2 * sizeof(EffectKind) && k < 6 * sizeof(EffectKind) && k % sizeof(EffectKind) < 8;
        FUZZ_CHECK(shooter_lists || kinds[k] == effect_area[k]);
    }
    for (i32 s = 0; s < 48; s++) {
        FUZZ_CHECK(g::effect_frame_pictures.get(s) == pictures[s]);
        FUZZ_CHECK(g::effect_frame_collisions.get(s) == collisions[s]);
    }
    // The marks all put back, the map is the loaded one.
    actor_terrain_restore_all();
    FUZZ_CHECK(std::equal(map, map + cells, plane_b.begin()));
    return 0;
}
