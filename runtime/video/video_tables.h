// The emulated CD-i display as the game drives it: the display registers, the field and line
// control tables in game memory, the plane table selection, the one-shot frame signal and the
// pointer cursor. The game thread writes the tables; the composer on the main thread runs them.
#pragma once

#include "runtime/common.h"
#include "runtime/system/game_memory.h"

#include <atomic>
#include <mutex>

// A display instruction: opcode in bits 31-24, operand (address, colour or value) in 23-0.
constexpr u32 display_noop_word = 0x10000000;
constexpr u32 display_address_mask = 0xFFFFFF;
constexpr int line_table_columns = 8;
constexpr int field_table_ids = 8; // ids 1..7; record 0 is never used
constexpr int line_table_ids = 32; // ids 1..31

struct FieldTableSlot {
    i32 used;
    i32 plane_hint;
    i32 count;
    u32 words; // game address of count instruction words
    i32 chained_table;
    i32 chained_line;
};

struct LineTableSlot {
    i32 used;
    i32 plane_hint;
    i32 lines;
    u32 words;       // game address of lines x 8 instruction words, line-major
    u32 next_tables; // game address of lines i32: the table each line chains to, -1 none
    u32 next_lines;  // game address of lines i32: the line it chains to
};

// Plane A is index 0, plane B index 1.
struct DisplayRegisters {
    u32 colours[256];
    i32 bank[2];
    i32 display_parameter[2];
    u32 dyuv_start[2];
    u32 transparent_colour[2];
    u32 mask_colour[2];
    i32 weight[2];
    u32 image_coding;
    u32 transparency_control;
    u32 plane_order;
    u32 backdrop;
    i32 field_table[2];
    std::atomic<i32> frame_signal; // armed by the game, sent by the next tick; -1 none
};

// The game sets the cursor with plain stores and the composer may read any mix of them.
struct CursorState {
    std::atomic<u16> pattern[16]; // bit 15 = leftmost pixel
    std::atomic<i32> hotspot_x, hotspot_y;
    std::atomic<i32> x, y; // in the 768x480 pointer space
    std::atomic<i32> shown;
    std::atomic<i32> colour;
};

extern DisplayRegisters display_registers;
extern FieldTableSlot field_tables[field_table_ids];
extern LineTableSlot line_tables[line_table_ids];
extern CursorState cursor_state;
// Held around every table call and around the composition of a whole frame.
extern std::mutex display_lock;

// ---- Service calls of the game thread (the path argument is ignored) ----------------------

i32 video_field_table_create(i32 path, i32 plane_hint, i32 count);
i32 video_line_table_create(i32 path, i32 plane_hint, i32 lines);
void video_field_table_write(i32 path, i32 table, i32 first, i32 count, const u32* words);
void video_field_table_write_one(i32 path, i32 table, i32 index, u32 word);
void video_line_table_write_one(i32 path, i32 table, i32 line, i32 column, u32 word);
void video_line_table_write_block(i32 path, i32 table, i32 line, i32 column, i32 lines, i32 columns,
                                  const u32* words);
void video_line_table_read_block(i32 path, i32 table, i32 line, i32 column, i32 lines, i32 columns, u32* out);
void video_field_table_chain(i32 path, i32 field_table, i32 line_table, i32 start_line);
void video_line_table_chain(i32 path, i32 table, i32 line, i32 next_table, i32 next_line);
void video_set_plane_tables(i32 path, i32 field_table_a, i32 field_table_b);
void video_control_noop(i32 path, i32 value);
void video_display_mode_noop(i32 path, i32 mode);
void video_set_frame_signal(i32 path, i32 signal, i32 unused);

void cursor_set_position(i32 path, i32 x, i32 y);
void cursor_show(i32 path);
void cursor_hide(i32 path);
void cursor_set_colour(i32 path, i32 value);
void cursor_control_noop(i32 path, i32 value);
void cursor_set_hotspot(i32 path, i32 x, i32 y);
// pattern: 16 big-endian u16 rows as the game keeps them.
void cursor_set_pattern(i32 path, i32 a, i32 b, i32 c, i32 rows, i32 d, const void* pattern);

// ---- Runtime side -------------------------------------------------------------------------

// The display state's quick-save regions, in the order of the save file.
void video_register_save_regions();

// The in-use record of an id, or null for an id out of range or a record not in use.
FieldTableSlot* field_table_in_use(i32 id);
LineTableSlot* line_table_in_use(i32 id);

// A table's arrays as they lie in game memory. Addresses are taken as 24-bit offsets into the
// block and the counts are cut to what fits before its end, whatever the records hold (they
// can come back from a quick-save file).
struct FieldTableView {
    u8* words;
    i64 count;
};
struct LineTableView {
    u8* words;
    u8* next_tables;
    u8* next_lines;
    i64 lines;
};
FieldTableView field_table_view(const FieldTableSlot& slot);
LineTableView line_table_view(const LineTableSlot& slot);

inline u8* display_memory(u32 address) { return game_memory_base + (address & display_address_mask); }
inline u32 table_word(const u8* array, i64 index) { return load_u32(array + index * 4); }
inline i32 table_i32(const u8* array, i64 index) { return load_i32(array + index * 4); }
