// The game's memory layout, owned by its main routine: the resource table (the addresses of
// the work regions, the display tables, the device paths and a few game values), the
// regions of the three blocks, the actor pointer tables, the frame banks, the line offsets
// and the script table; and what the runtime reads of the game's globals.
#pragma once

#include "game/places.h"
#include "runtime/common.h"

// Entries of the resource table (105 i32: addresses of the work regions, display table ids,
// device paths and a few game values).
enum ResourceEntry : i32 {
    res_pad_buttons = 0,
    res_script_table = 1, // 1..50: animation scripts 1..50
    res_sfx_4 = 51,       // buffer of sound effect 4
    res_sfx = 52,         // buffer of sound effects 0-3 and 5
    res_actor_lines_b = 53,
    res_actor_lines_a = 54,
    res_terrain_kept_b = 55,
    res_terrain_kept_a = 56,
    res_palette_record = 57,
    res_map_save_under = 58,
    res_frame_bank_0 = 59,
    res_hero_pictures = 60,
    res_frame_pointer_data = 61,
    res_actor_records = 62,
    res_sprite_data = 63, // room or map sprite data; the map markers
    res_effect_kinds = 64,
    res_effect_spawn_list = 65,
    res_frame_banks_4_5 = 66,
    res_room_sprites_2 = 67, // sprite data of the room's second record
    res_interface = 68,
    res_line_offsets = 69,
    res_object_records = 70,
    res_sprite_bank_ids = 71,
    res_script_block = 72,
    res_frame_banks_1_3 = 73,
    res_terrain_map = 74,
    res_background_lines = 75,
    res_plane_a_lines = 76,
    res_current_room = 77,
    res_music_track = 78,
    res_plane_b_toggle = 79,
    res_plane_a_shown = 80,
    res_tall_display = 81,
    res_tall_lines_b = 82,
    res_tall_lines_a = 83,
    res_head_lines_b = 84,
    res_head_lines_a = 85,
    res_lines_b1 = 86,
    res_lines_b0 = 87,
    res_lines_a1 = 88,
    res_lines_a0 = 89,
    res_field_table_b = 90,
    res_field_table_a = 91,
    res_audio_path = 92,
    res_video_path = 93,
    res_play_records = 94,
    res_work_block = 95,
    res_terrain_region = 96, // the terrain map and the room's other plane-B regions
    res_still_picture = 97,
    res_picture_b1 = 98,
    res_background_picture = 99,
    res_plane_b_block = 100,
    res_play_area = 101,
    res_picture_a1 = 102,
    res_picture_a0 = 103,
    res_plane_a_block = 104,
};

// The three blocks the memory lies in.
constexpr u32 plane_a_block_size = 291872, plane_b_block_size = 317440, work_block_size = 130048;
constexpr i32 script_count = 50;
constexpr i32 actor_count = 21;
constexpr i32 frames_per_actor = 24;
constexpr u32 frame_bank_size = 1392;
constexpr i32 room_count = 76;
constexpr i32 map_music_track = 76;

inline i32 res(i32 entry) { return g::resource_table.get(entry); }
inline void res_set(i32 entry, i32 value) { g::resource_table.set(entry, value); }
inline u8* res_ptr(i32 entry) { return from_game_addr<u8>(static_cast<u32>(res(entry))); }
inline void res_set_ptr(i32 entry, const void* p) { res_set(entry, static_cast<i32>(to_game_addr(p))); }
// The display instruction that points a plane's line at address: 0x40000000 and its 24 bits.
inline u32 display_line_word(u32 address) { return 0x40000000u | (address & 0xFFFFFFu); }

// Lays the regions out in the three blocks (entries 104, 100, 95 and 96 set), then the actor
// tables, the frame banks and the line offsets, and tells the runtime where it finds the
// game's globals and tables.
void main_memory_layout();
void main_actor_tables_setup();
void main_frame_banks_layout();
void main_line_offsets_setup();
// Entries 1..50 from the script block (host order by then); a block the byte-order fixer
// refused leaves them all 0.
void main_script_table_setup();
