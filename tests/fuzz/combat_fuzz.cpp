// The combat on fuzzed rooms: mask tables, vulnerability bytes, frame banks of any collision
// records, an effect frame table, effect kinds and slots with frame lists of any bytes, actors
// with any frame banks, frames and types, and a terrain of any codes; then 100 ticks of the
// effects against the actors, the hero and the terrain, the strikes and the flash. Every
// tick must end, nothing may leave its memory (the sanitizers), and the combat writes none of
// the frame banks, the effect frame table, the kinds, the terrain or the bytes behind the
// slots in the effect area.
//
// The input: a byte of flags (bit 0 the hero faces left, 1 item 25, 2 item 23, 3 item 27, 4
// room 8, 5 the attack button pending, 6 the hero on the line), the hero's screen cell, the
// view's x; 48 big-endian words of the bit table and the two strip tables; 256 vulnerability
// bytes; for banks 0..4 a count of records, each a frame number and 58 bytes; 72 bytes of
// the effect frame table (below 120: bank n / 24 % 5's frame n % 24, else none); 256 bytes of
// frame lists; 30 kinds of 4 bytes (class, stops, bounces, kept); 50 slots of 12 bytes (kind,
// state, screen x and y, velocity x and y, gravity, frame position, list offset (0 none),
// visible, damage, repeats); 20 actors of 8 bytes (active, box x and y from the view, bank,
// frame, type, behaviour kind, strike damage); the count of terrain runs, each a code and a
// length - 1.
#include "game/combat.h"
#include "game/effect.h"
#include "game/main_memory.h"
#include "game/places.h"
#include "game/player.h"
#include "game/player_actions.h"
#include "game/screen.h"
#include "game/terrain.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/global_places.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/game_data_combat.h"

namespace {

constexpr i32 ticks = 100, map_width = 96, map_rows = 60, list_bytes = 256, seed_banks = 5;
constexpr u32 area_used = effect_kind_count * sizeof(EffectKind) + effect_slot_count * sizeof(EffectSlot);
u8* lists = nullptr;

void set_up() {
    if (!fuzz_game_display()) return;
    lists = static_cast<u8*>(mem_alloc(list_bytes * 2));
    fuzz_globals_keep();
}

u8* bank(i32 b) { return from_game_addr<u8>(g::frame_bank_table.get(b)); }

// What the combat must leave as it found it.
struct Kept {
    std::vector<u8> banks, table, kinds, area_rest, terrain;
    bool operator==(const Kept&) const = default;
};
Kept kept() {
    Kept k;
    for (i32 b = 0; b < seed_banks; b++) k.banks.insert(k.banks.end(), bank(b), bank(b) + frame_bank_size);
    k.table.assign(g::effect_frame_collisions.bytes(), g::effect_frame_collisions.bytes() + 4 * 72);
    u8* area = res_ptr(res_effect_kinds);
    k.kinds.assign(area, area + effect_kind_count * sizeof(EffectKind));
    k.area_rest.assign(area + area_used, area + effect_area_size);
    k.terrain.assign(res_ptr(res_terrain_map), res_ptr(res_terrain_map) + terrain_map_size);
    return k;
}

// Moves the active slots a little, as their update would.
void move_effects() {
    for (i32 k = 0; k < effect_slot_count; k++) {
        EffectSlot& s = effect_slots()[k];
        if (s.state == effect_hit) s.state = effect_free;
        if (s.state != effect_active) continue;
        s.screen_x = static_cast<i16>(s.screen_x + s.velocity_x / 8);
        s.screen_y = static_cast<i16>(s.screen_y + s.velocity_y / 8);
        s.velocity_y = static_cast<i16>(s.velocity_y + s.gravity);
        s.frame_position++;
    }
}

void put(FuzzInput& in, const std::vector<u8>& bytes) { in.insert(in.end(), bytes.begin(), bytes.end()); }

// A seed: a shooter's bank of one frame, shots at actors and an actor striking at the hero.
FuzzInput seed(u8 flags, i32 strip_length) {
    FuzzInput in = {flags, 40, 30, 0};
    for (const auto& table :
         {fixture::combat_mask_bits(), fixture::combat_strip_first(), fixture::combat_strip_last()})
        for (int64_t v : table) in.insert(in.end(), {static_cast<u8>(v >> 8), static_cast<u8>(v)});
    for (i32 t = 0; t < 256; t++) in.push_back(static_cast<u8>(t * 37));
    std::vector<std::string> rows(14, ".####SS##########");
    for (i32 b = 0; b < seed_banks; b++) {
        in.push_back(2);
        in.push_back(0);
        put(in, fixture::frame_collision(rows, 5, b, strip_length));
        in.push_back(1);
        put(in, fixture::frame_collision({}, 2, 3, strip_length + b));
    }
    for (i32 f = 0; f < 72; f++) in.push_back(static_cast<u8>(f < 48 ? 96 + f % 24 : 255));
    for (i32 i = 0; i < list_bytes; i++) in.push_back(static_cast<u8>(i % 5 == 4 ? 255 : i % 3));
    for (i32 k = 0; k < effect_kind_count; k++)
        in.insert(in.end(), {static_cast<u8>(k % 4), u8(k % 3 == 0), u8(k % 5 == 1), 1});
    for (i32 k = 0; k < effect_slot_count; k++)
        in.insert(in.end(), {static_cast<u8>(k % 30), 1, static_cast<u8>(k * 3 % 96), static_cast<u8>(k % 50),
                             static_cast<u8>(k % 7 * 4 - 12), static_cast<u8>(k % 5), 1, 0, static_cast<u8>(k * 5),
                             1, 2, 1});
    for (i32 i = 1; i < actor_count; i++)
        in.insert(in.end(), {1, static_cast<u8>(i * 4), static_cast<u8>(10 + i), static_cast<u8>(i % 4), 0,
                             static_cast<u8>(i), static_cast<u8>(i % 8), 3});
    in.insert(in.end(), {2, 1, 200, 15, 100});
    return in;
}

} // namespace

std::vector<FuzzInput> fuzz_seeds() { return {seed(0, 3), seed(0x3F, 1), seed(0x41, 16)}; }

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    set_up();
    fuzz_globals_restore();
    FuzzReader in{data, size};
    u8 flags = in.byte();
    i32 hero_x = in.byte() % map_width, hero_y = in.byte() % map_rows;
    g::view_x.set(in.byte() % 32);
    g::view_y.set(0);
    for (const auto& table : {g::combat_mask_bits, g::combat_strip_first, g::combat_strip_last})
        for (i32 i = 0; i < 16; i++) table.set(i, in.be16());
    for (i32 t = 0; t < 256; t++) g::combat_vulnerability.set(t, in.byte());
    for (i32 b = 0; b < seed_banks; b++) {
        std::memset(bank(b), 0, frame_bank_size);
        for (i32 n = in.byte() % 25; n > 0; n--) {
            u8* record = bank(b) + frame_collision_size * (in.byte() % frames_per_actor);
            for (u32 j = 0; j < frame_collision_size; j++) record[j] = in.byte();
        }
    }
    for (i32 f = 0; f < 72; f++) {
        u8 e = in.byte();
        g::effect_frame_collisions.set(
            f, e < 120 ? to_game_addr(bank(e / frames_per_actor % seed_banks) + frame_collision_size * (e % 24)) : 0);
    }
    for (i32 i = 0; i < list_bytes; i++) lists[i] = in.byte();
    std::memset(lists + list_bytes, 0, list_bytes);
    u8* area = res_ptr(res_effect_kinds);
    std::memset(area, 0xA5, effect_area_size);
    for (i32 k = 0; k < effect_kind_count; k++)
        effect_kinds()[k] = EffectKind{0, 0, in.byte(), in.byte(), in.byte(), in.byte()};
    for (i32 k = 0; k < effect_slot_count; k++) {
        EffectSlot& s = effect_slots()[k];
        s = {};
        s.kind = in.byte();
        s.state = in.byte() % 8;
        s.screen_x = static_cast<i8>(in.byte());
        s.screen_y = static_cast<i8>(in.byte());
        s.velocity_x = static_cast<i8>(in.byte());
        s.velocity_y = static_cast<i8>(in.byte());
        s.gravity = in.byte();
        s.frame_position = in.byte();
        u8 list = in.byte();
        s.frames = list ? to_game_addr(lists + list) : 0;
        s.visible = in.byte();
        s.damage = in.byte();
        s.repeats = in.byte();
    }
    for (i32 i = 1; i < actor_count; i++) {
        g::actor_active.set(i, in.byte() & 1);
        g::actor_box_x.set(i, g::view_x.get() + static_cast<i8>(in.byte()));
        g::actor_box_y.set(i, static_cast<i8>(in.byte()));
        g::actor_frame_bank.set(i, in.byte());
        g::actor_frame.set(i, static_cast<i8>(in.byte()));
        from_game_addr<ActorState>(g::state_table.get(i))->kind = in.byte();
        res_ptr(res_object_records)[(i - 1) * 176 + 80] = in.byte();
        g::actor_attack_damage.set(i, in.byte());
    }
    g::terrain_row_width.set(map_width);
    g::terrain_rows.set(map_rows);
    u8* map = res_ptr(res_terrain_map);
    std::memset(map, 0, terrain_map_size);
    for (i32 cell = 0, runs = in.byte(); runs > 0; runs--) {
        u8 code = in.byte(), length = in.byte();
        for (i32 n = 0; n <= length && cell < map_width * map_rows; n++) map[cell++] = code;
    }

    g::life_containers.set(3);
    g::pending_dialogue.set(-1);
    player_place_at_entry(hero_x + g::view_x.get(), hero_y);
    if (flags & 1) player_face(facing_left);
    hero().line_state = flags >> 6 & 1;
    g::item_counts.set(25, flags >> 1 & 1);
    g::item_counts.set(23, flags >> 2 & 1);
    g::item_counts.set(27, flags >> 3 & 1);
    res_set(res_current_room, flags & 16 ? 8 : 12);
    g::pending_action.set(flags >> 5 & 1);

    const Kept before = kept();
    for (i32 t = 0; t < ticks; t++) {
        g::actor_attack_damage.set(0, static_cast<u8>(t % 4));
        g::actor_frame.set(0, t % frames_per_actor);
        combat_projectiles_update();
        combat_weapon_hits();
        if (t % 10 == 0) combat_flash_damage();
        move_effects();
    }
    FUZZ_CHECK(kept() == before);
    return 0;
}
