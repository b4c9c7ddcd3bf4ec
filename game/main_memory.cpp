/*
 * Turns the base addresses of the memory blocks into the addresses the game works with: fixed
 * offsets fill the resource table, and the pointer tables for actors and frame banks are derived
 * from those entries. Order matters, since later steps read entries that earlier ones set, and the
 * runtime gets its pointers last. The script table is filled separately, as its offsets are read
 * from the script block itself.
 */
#include "game/main_memory.h"

#include "runtime/system/global_places.h"
#include "runtime/system/helpers.h"

namespace {

constexpr u32 probe_bytes = sizeof(TerrainProbe), state_bytes = 48, position_bytes = 16;

struct Region {
    i32 entry;
    u32 offset;
};

// Where each region lies inside its block.
constexpr Region work_regions[] = {{res_script_block, 0}, {res_sprite_data, 2048}, {res_frame_pointer_data, 83968},
                                   {res_palette_record, 95232}, {res_sfx, 97280}};
// res_room_sprites_2 and res_map_save_under share offset 231146, so writing one overwrites the
// other. The save buffer's 20480 bytes end at 251626, where the next region begins.
constexpr Region plane_a_regions[] = {
    {res_play_records, 199712},     {res_line_offsets, 200226},    {res_plane_a_lines, 201186},
    {res_background_lines, 202146}, {res_interface, 205546},       {res_room_sprites_2, 231146},
    {res_map_save_under, 231146},   {res_frame_banks_4_5, 251626}, {res_effect_kinds, 253018},
    {res_hero_pictures, 256090},    {res_frame_bank_0, 280666},    {res_sfx_4, 282058}};
// 520 bytes before res_interface: 130 words, of which main_game writes 1..64 and 66..129 to the
// field table.
constexpr u32 palette_words_offset = 205026;
// From entry 96, the terrain map's start in plane B.
constexpr Region plane_b_regions[] = {{res_terrain_map, 0},        {res_frame_banks_1_3, 18432},
                                      {res_effect_spawn_list, 22608}, {res_actor_records, 24656},
                                      {res_sprite_bank_ids, 28752},  {res_object_records, 28784},
                                      {res_terrain_kept_a, 32848},   {res_terrain_kept_b, 33226},
                                      {res_actor_lines_a, 33604},    {res_actor_lines_b, 34108}};

template <size_t n>
void lay_out(const Region (&regions)[n], u32 base) {
    for (const Region& r : regions) res_set(r.entry, static_cast<i32>(base + r.offset));
}

// What the runtime reads of the game's globals and tables, once the memory is laid out.
void publish_places() {
    global_places.resource_table = g::resource_table.bytes();
    global_places.actor_frame_picture = g::actor_frame_picture.bytes();
    global_places.actor_box_x = g::actor_box_x.bytes();
    global_places.actor_box_y = g::actor_box_y.bytes();
    global_places.flash_colour = g::flash_colour.bytes();
    global_places.draw_target = g::draw_target.bytes();
    global_places.font_descriptor = g::font_descriptor.bytes();
    global_places.frame_bank_table = g::frame_bank_table.bytes();
    // Follows an address that main_actor_tables_setup stores, so this must run after it.
    global_places.frame_picture_table = from_game_addr<u8>(g::frame_picture_table.get());
    cycle_set_a = {g::cycle_a_starts.bytes(), g::cycle_a_periods.bytes(), g::cycle_a_countdowns.bytes(),
                   g::cycle_a_lengths.bytes(), g::cycle_a_words.bytes()};
    cycle_set_b = {g::cycle_b_starts.bytes(), g::cycle_b_periods.bytes(), g::cycle_b_countdowns.bytes(),
                   g::cycle_b_lengths.bytes(), g::cycle_b_words.bytes()};
}

} // namespace

void main_memory_layout() {
    lay_out(work_regions, static_cast<u32>(res(res_work_block)));
    u32 plane_a = static_cast<u32>(res(res_plane_a_block));
    lay_out(plane_a_regions, plane_a);
    g::palette_words.set(plane_a + palette_words_offset);
    lay_out(plane_b_regions, static_cast<u32>(res(res_terrain_region)));
    main_actor_tables_setup();
    main_frame_banks_layout();
    main_line_offsets_setup();
    publish_places();
}

// Actor 0 lives in globals of its own; actors 1..20 share the records region, laid out as 20
// probes, 20 states, 20 positions and then the frame picture table. Hence the i - 1: the state of
// actor 3 is 96 bytes into the states.
void main_actor_tables_setup() {
    u32 records = static_cast<u32>(res(res_actor_records));
    u32 states = records + (actor_count - 1) * probe_bytes, positions = states + (actor_count - 1) * state_bytes;
    g::probe_table.set(0, g::hero_probe.addr());
    g::state_table.set(0, g::hero_state.addr());
    g::position_table.set(0, g::hero_position.addr());
    for (u32 i = 1; i < actor_count; i++) {
        g::probe_table.set(static_cast<i32>(i), records + (i - 1) * probe_bytes);
        g::state_table.set(static_cast<i32>(i), states + (i - 1) * state_bytes);
        g::position_table.set(static_cast<i32>(i), positions + (i - 1) * position_bytes);
    }
    g::frame_picture_table.set(positions + (actor_count - 1) * position_bytes);
}

// Clears all 50 entries first, so an early return leaves no address from an earlier block. Script
// offsets count 2-byte units from the code offset: with code 216, an offset of 5 gives block +
// 226.
void main_script_table_setup() {
    for (i32 i = 0; i < script_count; i++) res_set(res_script_table + i, 0);
    const u8* block = res_ptr(res_script_block);
    // Small values in the wrong byte order read as huge ones, which the test below catches: a
    // count of 50 becomes 0x32000000.
    u32 code = load_u32(block + 8), count = load_u32(block + 12);
    // A block the byte-order fixer refused is still big-endian past its header.
    if (count > script_count || code > 2047) return;
    for (u32 i = 0; i < count; i++)
        res_set(res_script_table + static_cast<i32>(i),
                static_cast<i32>(to_game_addr(block) + code + 2 * load_u32(block + 16 + 4 * i)));
}

void main_line_offsets_setup() {
    u8* offsets = res_ptr(res_line_offsets);
    for (u32 i = 0; i < 240; i++) store_u32(offsets + 4 * i, i * 416);
}

// Banks 1..3 and 4..5 are consecutive within their own regions: bank 3 starts 2784 bytes into the
// first.
void main_frame_banks_layout() {
    g::frame_bank_table.set(0, res(res_frame_bank_0));
    for (i32 bank = 1; bank <= 3; bank++)
        g::frame_bank_table.set(bank, res(res_frame_banks_1_3) + static_cast<i32>(frame_bank_size) * (bank - 1));
    for (i32 bank = 4; bank <= 5; bank++)
        g::frame_bank_table.set(bank, res(res_frame_banks_4_5) + static_cast<i32>(frame_bank_size) * (bank - 4));
}
