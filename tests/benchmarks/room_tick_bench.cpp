// A room tick as the room loop runs it after its first, without its two waits, in fast-forward
// (no weight pauses), in CPU time (the pointer read's 1 ms is a sleep). The busy room: three
// screens wide, scrolled a cell each pass after the hero; 20 actors, 8 on the screen on layers
// 1, 2, 4 and 5 (72 x 56 sprite routines copying longs); 20 of the 50 effects showing (32 x 32
// routines); all 20 pickups in use with their timers running and the hero's strike scanning
// them (8 on the screen, none in its reach); 6 heart containers; the grappling line out over 12 rows; and
// the same room dark. A second scene puts everything on the screen. The actors and effects
// stand as the fixture sets them once. The sprites alone give the interpreter's share, the
// pickups alone theirs. A third scene builds its 20 actors from records, of every kind, which
// move in the tick.
#include "game/actor_behaviour.h"
#include "game/actor_setup.h"
#include "game/effect.h"
#include "game/load.h"
#include "game/main_memory.h"
#include "game/pickup.h"
#include "game/places.h"
#include "game/room.h"
#include "game/room_view.h"
#include "game/screen.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/log.h"
#include "runtime/system/run_state.h"
#include "runtime/video/draw.h"
#include "runtime/video/m68k.h"
#include "tests/m68k_assembler.h"
#include "tests/m68k_routines.h"
#include "runtime/system/helpers.h"
#include "tools/game_data.h"
#include "tools/game_data_actors.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

constexpr i32 width_cells = 288, rows = 60, floor_row = 50;
constexpr i32 hero_x = 52;

// A routine copying longs: columns x rows bytes of the image after its code.
std::string copy_routine(i32 columns, i32 lines) {
    return "    move.l 4(a7),d0\n    move.l 8(a7),d1\n    move.l 12(a7),a1\n    move.l 16(a7),a2\n"
           "    lsl.l #2,d1\n    adda.l 0(a2,d1.l),a1\n    adda.l d0,a1\n    lea image(pc),a0\n"
           "    moveq #" + std::to_string(lines - 1) + ",d7\nrow: movea.l a1,a3\n    moveq #" +
           std::to_string(columns / 4 - 1) +
           ",d6\ncol: move.l (a0)+,(a3)+\n    dbf d6,col\n    lea 416(a1),a1\n    dbf d7,row\n    rts\nimage:";
}

// The routine and its image in game memory.
u32 load_routine(const std::string& source, i32 image_bytes) {
    std::vector<unsigned char> code = m68k_assemble(source);
    u8* at = static_cast<u8*>(mem_alloc(static_cast<u32>(code.size() + image_bytes)));
    std::memcpy(at, code.data(), code.size());
    for (i32 i = 0; i < image_bytes; i++) at[code.size() + i] = m68k_image_pixel(i);
    return to_game_addr(at);
}

struct Scene {
    i32 actors_on_screen, effects_showing, pickups_showing;
    bool dark;
};

struct Sprites {
    u32 actor, effect, line;
};

Sprites& sprites() {
    static Sprites s = [] {
        log_open();
        game_memory_create();
        game_places_bind();
        fast_forward_on = 1;
        screen_open_and_create();
        screen_setup_chains();
        std::vector<u8> interface = fixture::interface_data_with_pictures(25600, 2);
        std::memcpy(res_ptr(res_interface), interface.data(), interface.size());
        load_interface_graphics(res_ptr(res_interface));
        return Sprites{load_routine(m68k_routine_source(m68k_routines[m68k_copy_longs]), 72 * 56),
                       load_routine(copy_routine(32, 32), 32 * 32), load_routine(copy_routine(16, 4), 16 * 4)};
    }();
    return s;
}

// The room, the hero standing on its floor, and what moves in it as the scene has it.
void set_scene(const Scene& scene) {
    const Sprites& s = sprites();
    g::room_screen_counts.set(room_count + 3, 3);
    res_set(res_current_room, 3);
    room_size_setup(3);
    std::vector<u8> map(width_cells * rows, 0);
    fixture::paint_terrain(map, width_cells, 0, floor_row, {std::string(width_cells, '#')});
    std::memcpy(res_ptr(res_terrain_map), map.data(), map.size());
    g::view_x_pixels.set(0);
    g::view_x.set(0);
    g::view_y_pixels.set(0);
    g::view_y.set(0);
    room_lines_build();
    room_lines_upload();
    screen_lines_a_upload();
    res_set(res_plane_b_toggle, 0);
    g::room_is_dark.set(scene.dark);
    g::room_light_total.set(1280);
    g::room_light_timer.set(1 << 30);

    // The hero: a 72 x 56 run-length box, standing at the scroll's edge.
    std::vector<u8> hero_image;
    for (i32 row = 0; row < 56; row++) {
        hero_image.push_back(71);
        hero_image.insert(hero_image.end(), 72, 100);
    }
    u8* image = static_cast<u8*>(mem_alloc(static_cast<u32>(hero_image.size())));
    std::memcpy(image, hero_image.data(), hero_image.size());
    g::actor_frame_picture.set(0, to_game_addr(image));
    *reinterpret_cast<ActorPosition*>(g::hero_position.bytes()) = {hero_x, floor_row, hero_x, floor_row};
    g::actor_box_x.set(0, hero_x - 8);
    g::actor_box_y.set(0, floor_row - 14);
    g::actor_active.set(0, 1);
    // His frame strikes in the top row of his box, above the pickups.
    u8* strike = from_game_addr<u8>(g::frame_bank_table.get(0));
    strike[56] = 12;
    strike[57] = 4;
    g::actor_frame.set(0, 0);
    auto* hero = reinterpret_cast<ActorState*>(g::hero_state.bytes());
    hero->facing = 2;
    room_scroll_follow_hero_reset();

    // The line out over 12 rows above him.
    hero->line_state = 4;
    g::hook_line_picture.set(s.line);
    g::line_tip_x.set(hero_x);
    g::line_base_y.set(floor_row - 10);
    g::line_tip_y.set(floor_row - 21);

    // Actors 1..20, the first ones on the screen (placed relative to the view each pass).
    const u8 layers[] = {1, 2, 4, 5};
    for (i32 i = 1; i < actor_count; i++) {
        ActorState* state = from_game_addr<ActorState>(g::state_table.get(i));
        state->layer = layers[i % 4];
        g::actor_active.set(i, 1);
        g::actor_frame_picture.set(i, s.actor);
        g::actor_frame.set(i, 0);
        res_ptr(res_actor_lines_b)[i * frames_per_actor] = 0;
        res_ptr(res_actor_lines_a)[i * frames_per_actor] = 55;
    }

    // Effects: the first showing, 32 x 32, the rest free.
    u8* list = static_cast<u8*>(mem_alloc(2));
    list[0] = 3;
    list[1] = 255;
    g::effect_frame_pictures.set(3, s.effect);
    for (i32 k = 0; k < effect_slot_count; k++) {
        EffectSlot e = {};
        e.state = k < scene.effects_showing ? effect_active : effect_free;
        e.visible = e.visible_before = 1;
        e.screen_x = e.previous_x = static_cast<i16>(4 * (k % 20));
        e.screen_y = e.previous_y = static_cast<i16>(4 + 10 * (k / 20));
        e.frames = to_game_addr(list);
        effect_slots()[k] = e;
    }
    g::life_containers.set(6);
    g::actor_damage.set(0, 1);
    for (i32 k = 0; k < 10; k++) g::heart_slot_x.set(k, 2 + 5 * k);
    g::heart_y.set(1);
    g::cycle_a_on.set(1);
    g::cycle_b_on.set(1);
}

// Each pass the actors and pickups stay where they are on the map: those on the screen move
// with the view.
void place_movers(const Scene& scene) {
    i32 vx = g::view_x.get();
    for (i32 i = 1; i < actor_count; i++) {
        bool on = i <= scene.actors_on_screen;
        i32 x = on ? vx + 10 + 4 * i : vx + 200, y = on ? 20 + (i % 3) * 10 : 30;
        ActorPosition* at = from_game_addr<ActorPosition>(g::position_table.get(i));
        at->map_x = x;
        at->map_y = y;
        g::actor_box_x.set(i, x - 9);
        g::actor_box_y.set(i, y - 14);
    }
    for (i32 k = 0; k < pickup_slot_count; k++) {
        PickupSlot p = g::pickup_slots.get(k);
        bool on = k < scene.pickups_showing;
        p.map_x = static_cast<i16>(on ? vx + 4 * k + 2 : vx + 150);
        p.map_y = 44;
        p.kind = static_cast<u8>(k % 20);
        p.code = static_cast<u8>(k);
        p.timer = 1000;
        p.erase_state = 0;
        g::pickup_slots.set(k, p);
    }
}

void BM_RoomTick(benchmark::State& state, Scene scene) {
    set_scene(scene);
    for (auto _ : state) {
        // The hero a cell right of the scroll's edge: the view follows a cell.
        if (g::view_x_pixels.get() >= g::view_max_x_pixels.get()) {
            g::view_x_pixels.set(0);
            g::view_x.set(0);
            room_lines_build();
        }
        place_movers(scene);
        auto* hero = reinterpret_cast<ActorPosition*>(g::hero_position.bytes());
        hero->screen_x = hero_x + 1;
        hero->map_x = g::view_x.get() + hero_x + 1;
        g::actor_box_x.set(0, hero_x + 1 - 8);
        g::idle_count.set(0);
        g::actor_attack_damage.set(0, 1);
        benchmark::DoNotOptimize(room_tick(0));
    }
}

// The sprites of the scene alone: the actors, effects and line pieces on the screen.
void BM_SpritesAlone(benchmark::State& state, Scene scene) {
    const Sprites& s = sprites();
    u8* picture = res_ptr(res_plane_a_block) + picture_a1_offset;
    const void* offsets = res_ptr(res_line_offsets);
    for (auto _ : state) {
        for (i32 i = 0; i < scene.actors_on_screen; i++)
            m68k_run_sprite(s.actor, 4 * (2 + 4 * i), 4 * 20, to_game_addr(picture), offsets);
        for (i32 k = 0; k < scene.effects_showing; k++)
            m68k_run_sprite(s.effect, 16 * (k % 20), 16 + 40 * (k / 20), to_game_addr(picture), offsets);
        for (i32 row = 0; row < 12; row++)
            m68k_run_sprite(s.line, 4 * hero_x, 4 * (29 + row), to_game_addr(picture), offsets);
    }
}

// The pickups' own share of a tick: the timers and the strike's scan over the 20.
void BM_PickupsAlone(benchmark::State& state, Scene scene) {
    set_scene(scene);
    for (auto _ : state) {
        place_movers(scene);
        g::actor_attack_damage.set(0, 1);
        pickup_timers_tick();
        pickup_collect_touching();
    }
}

// Twenty actors of every kind built from their records over the room's floor and a track,
// every frame the 72 x 56 routine.
void set_moving_actors() {
    using namespace fixture;
    const Sprites& s = sprites();
    std::vector<std::vector<u16>> scripts = {{script_word(0, 0, 0), script_end_word},
                                             {script_word(1, 1, 0), script_word(2, 1, 0), script_end_word}};
    std::vector<u8> block = script_block(scripts);
    std::memcpy(res_ptr(res_script_block), block.data(), block.size());
    byteorder_fix_macro_block(res_ptr(res_script_block));
    main_script_table_setup();
    std::vector<u8> bank = sprite_bank(1, std::vector<std::vector<u8>>(24, std::vector<u8>{0x4E, 0x75}));
    std::memcpy(res_ptr(res_sprite_data), bank.data(), bank.size());
    g::room_sprite_banks.set(0, SpriteBankEntry{1, to_game_addr(res_ptr(res_sprite_data))});
    for (i32 k = 0; k < 32; k++) {
        g::walker_frames_left.set(k, static_cast<i16>(k < 4 ? k : 999));
        g::walker_frames_right.set(k, static_cast<i16>(k < 4 ? 4 + k : 999));
    }
    std::vector<u8> map(width_cells * rows, 0);
    paint_terrain(map, width_cells, 0, floor_row, {std::string(width_cells, '#')});
    paint_terrain(map, width_cells, 100, 40, {std::string(60, 'E')});
    std::memcpy(res_ptr(res_terrain_map), map.data(), map.size());
    std::vector<ObjectRecord> records;
    for (i16 k = 0; k < 20; k++) {
        i16 x = static_cast<i16>(12 + 13 * k), left = static_cast<i16>(x - 6), right = static_cast<i16>(x + 6);
        switch (k % 7) {
        case 0: records.push_back(walker_record(x, floor_row, {2, left, right, 5})); break;
        case 1: records.push_back(attacker_record(x, floor_row, {6, left, right, 0}, {2, 1, 5})); break;
        case 2: records.push_back(scripted_record(x, floor_row, 2, 3, 10)); break;
        case 3: records.push_back(faller_record(x, 10, 0x5555)); break;
        case 4:
            records.push_back(platform_record(static_cast<i16>(110 + k), 40, {2, 102, 158, 1, 2, 2, 2, 5, 4}));
            break;
        case 5: records.push_back(walls_record(x, 30, 1)); break;
        default: records.push_back(gate_record(x, floor_row, 1)); break;
        }
        records.back().layer = static_cast<u8>(1 + k % 5);
        records.back().timer_period = static_cast<u8>(1 + k % 3);
    }
    std::vector<u8> bytes = object_records_bytes(records);
    std::memcpy(res_ptr(res_object_records), bytes.data(), bytes.size());
    actor_clear_arrays();
    g::actor_active.set(0, 1);
    actor_build_from_room();
    actor_clear_for_room();
    u8* pictures = from_game_addr<u8>(g::frame_picture_table.get());
    for (i32 i = 1; i < actor_count; i++) {
        for (i32 k = 0; k < frames_per_actor; k++) store_u32(pictures + 4 * (i * frames_per_actor + k), s.actor);
        g::actor_frame_picture.set(i, s.actor);
    }
}

void BM_RoomTickMovingActors(benchmark::State& state) {
    set_scene({20, 20, 8, false});
    set_moving_actors();
    i32 built = 0;
    for (i32 i = 1; i < actor_count; i++) built += g::actor_active.get(i);
    for (auto _ : state) {
        g::idle_count.set(0);
        benchmark::DoNotOptimize(room_tick(0));
    }
    state.counters["actors"] = built;
}

// The actors' motion alone.
void BM_ActorTicks(benchmark::State& state) {
    set_scene({20, 20, 8, false});
    set_moving_actors();
    for (auto _ : state) actor_timers_all();
}

const Scene busy = {8, 20, 8, false}, busy_dark = {8, 20, 8, true}, everything = {20, 50, 20, false};

BENCHMARK_CAPTURE(BM_RoomTick, busy_room, busy)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RoomTick, busy_room_dark, busy_dark)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RoomTick, everything_on_screen, everything)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoomTickMovingActors)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ActorTicks)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SpritesAlone, busy_room, busy)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SpritesAlone, everything_on_screen, everything)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PickupsAlone, busy_room, busy)->Unit(benchmark::kMicrosecond);

} // namespace
