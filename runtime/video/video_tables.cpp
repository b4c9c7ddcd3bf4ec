/*
 * Holds the display state that the game's service calls write and the frame composer reads. A
 * create call takes the first free record and allocates its arrays in game memory. Later calls
 * find the record by id, cut its counts to what memory can hold through a view, and touch the
 * cells inside that view; writes outside it are dropped silently. Table calls run under
 * display_lock, while the frame signal and the cursor are atomics stored without it. The state is
 * also registered for quick saves.
 */
#include "runtime/video/video_tables.h"

#include "runtime/system/game_thread.h"
#include "runtime/system/host_call.h"
#include "runtime/system/run_state.h"
#include "runtime/system/save_regions.h"


// Values go by position, in the field order of DisplayRegisters, so a new field needs its place
// here too. Both weights start at 63; no field table is selected and no signal is armed (-1).
DisplayRegisters display_registers = {
    {}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {63, 63}, 0, 0, 0, 0, {-1, -1}, -1,
};
FieldTableSlot field_tables[field_table_ids];
LineTableSlot line_tables[line_table_ids];
// Hidden at the origin with an empty pattern and colour 7.
CursorState cursor_state = {{}, 0, 0, 0, 0, 0, 7};
std::mutex display_lock;

// The records are saved as raw bytes, so their sizes are part of the save layout: 8 x 24 = 192 and
// 32 x 24 = 768. The atomics must be plain 4-byte values for the same reason.
static_assert(sizeof(FieldTableSlot) * field_table_ids == 192);
static_assert(sizeof(LineTableSlot) * line_table_ids == 768);
static_assert(sizeof(std::atomic<i32>) == 4 && sizeof(cursor_state.pattern) == 32);

namespace {

// A table call: inside the runtime bracket, so no signal is delivered while the lock is held.
void table_call_begin() {
    host_call_enter();
    display_lock.lock();
}

// Reverse order of table_call_begin: leaving the bracket first would let a signal arrive with the
// lock still held.
void table_call_end() {
    display_lock.unlock();
    host_call_leave();
}

// Bytes from a 24-bit address to the end of game memory or to the game stack's block, as
// whole elements of size bytes: a record that came back from a file may point anywhere.
i64 elements_that_fit(u32 address, i64 size) {
    // The division drops a partial last element: 70 bytes left hold two 32-byte lines.
    return static_cast<i64>(game_memory_usable_bytes(display_memory(address))) / size;
}

i64 clamp_count(i64 count, i64 limit) { return count < 0 ? 0 : count < limit ? count : limit; }

// Allocates an array of count elements of size bytes and fills it with value; 0 when it
// cannot be had. The size is worked out in 64 bits so that no count can wrap it.
u32 allocate_filled(i64 count, i64 size, u32 value) {
    // In 32 bits, 134217728 lines of 32 bytes would wrap to 0 and pass the limit below.
    i64 bytes = count * size;
    if (count < 0 || bytes > game_memory_size) return 0;
    u8* array = static_cast<u8*>(mem_alloc(static_cast<u32>(bytes)));
    if (!array) return 0;
    // The fill steps in 4-byte words whatever size says, so callers pass 4. A value of 0 writes
    // nothing and relies on the memory that mem_alloc returned.
    if (value)
        for (i64 i = 0; i < count; i++) store_u32(array + i * 4, value);
    return to_game_addr(array);
}

// The cell of a line table; false when it lies outside the table.
bool line_cell(const LineTableView& view, i64 line, i64 column, i64* index) {
    if (line < 0 || line >= view.lines || column < 0 || column >= line_table_columns) return false;
    *index = line * line_table_columns + column;
    return true;
}

// Visits the rectangle of a block call row by row: the cell's place in the packed block, and
// its word index in the table or -1 when it lies outside.
template <class Visit>
void for_each_cell(const LineTableView& view, i32 line, i32 column, i32 lines, i32 columns, Visit visit) {
    // The 64-bit counters keep line + r and column + c from overflowing. Cells outside still use
    // up their place in the packed block: four columns starting at column 6 give places 0 and 1 to
    // columns 6 and 7, and -1 for places 2 and 3.
    for (i64 r = 0; r < lines; r++)
        for (i64 c = 0; c < columns; c++) {
            i64 index;
            visit(r * columns + c, line_cell(view, line + r, column + c, &index) ? index : -1);
        }
}

} // namespace

// The range test comes first, so a bad id cannot index outside the array.
FieldTableSlot* field_table_in_use(i32 id) {
    return id >= 1 && id < field_table_ids && field_tables[id].used ? &field_tables[id] : nullptr;
}

LineTableSlot* line_table_in_use(i32 id) {
    return id >= 1 && id < line_table_ids && line_tables[id].used ? &line_tables[id] : nullptr;
}

FieldTableView field_table_view(const FieldTableSlot& slot) {
    return {display_memory(slot.words), clamp_count(slot.count, elements_that_fit(slot.words, 4))};
}

LineTableView line_table_view(const LineTableSlot& slot) {
    // A line is usable only if it fits in all three arrays, so the smallest limit wins: with 400
    // bytes left after next_lines, a 240-line table is cut to 100.
    i64 lines = clamp_count(slot.lines, elements_that_fit(slot.words, 4 * line_table_columns));
    lines = clamp_count(lines, elements_that_fit(slot.next_tables, 4));
    lines = clamp_count(lines, elements_that_fit(slot.next_lines, 4));
    return {display_memory(slot.words), display_memory(slot.next_tables), display_memory(slot.next_lines), lines};
}

i32 video_field_table_create(i32 path, i32 plane_hint, i32 count) {
    table_call_begin();
    i32 id = -1;
    // A negative count skips the loop and returns -1. The search ends at the first free record
    // even if its allocation fails, and the record is marked used only once its words exist.
    for (i32 i = 1; i < field_table_ids && count >= 0; i++) {
        if (field_tables[i].used) continue;
        u32 words = allocate_filled(count, 4, display_noop_word);
        if (words) {
            field_tables[i] = {1, plane_hint, count, words, -1, 0};
            id = i;
        }
        break;
    }
    table_call_end();
    return id;
}

i32 video_line_table_create(i32 path, i32 plane_hint, i32 lines) {
    table_call_begin();
    i32 id = -1;
    for (i32 i = 1; i < line_table_ids && lines >= 0; i++) {
        if (line_tables[i].used) continue;
        // Each allocation runs only if the one before it succeeded, so a nonzero next_lines proves
        // that all three arrays exist.
        u32 words = allocate_filled(i64{lines} * line_table_columns, 4, display_noop_word);
        // 0xFFFFFFFF reads back as -1: no line is chained yet.
        u32 next_tables = words ? allocate_filled(lines, 4, 0xFFFFFFFF) : 0;
        u32 next_lines = next_tables ? allocate_filled(lines, 4, 0) : 0;
        if (next_lines) {
            line_tables[i] = {1, plane_hint, lines, words, next_tables, next_lines};
            id = i;
        } else {
            // next_lines is 0 on this path, so only the two earlier arrays can need freeing.
            mem_free(from_game_addr(next_tables));
            mem_free(from_game_addr(words));
        }
        break;
    }
    table_call_end();
    return id;
}

void video_field_table_write(i32 path, i32 table, i32 first, i32 count, const u32* words) {
    table_call_begin();
    if (FieldTableSlot* slot = field_table_in_use(table)) {
        FieldTableView view = field_table_view(*slot);
        for (i64 i = 0; i < count; i++) {
            // Words outside the table are skipped one by one: first -2 with count 5 stores source
            // words 2 to 4 in entries 0 to 2.
            i64 index = i64{first} + i;
            if (index >= 0 && index < view.count) store_u32(view.words + index * 4, load_u32(words + i));
        }
    }
    table_call_end();
}

void video_field_table_write_one(i32 path, i32 table, i32 index, u32 word) {
    table_call_begin();
    if (FieldTableSlot* slot = field_table_in_use(table)) {
        FieldTableView view = field_table_view(*slot);
        if (index >= 0 && index < view.count) store_u32(view.words + i64{index} * 4, word);
    }
    table_call_end();
}

void video_line_table_write_one(i32 path, i32 table, i32 line, i32 column, u32 word) {
    table_call_begin();
    if (LineTableSlot* slot = line_table_in_use(table)) {
        LineTableView view = line_table_view(*slot);
        i64 index;
        if (line_cell(view, line, column, &index)) store_u32(view.words + index * 4, word);
    }
    table_call_end();
    // A fade writes one weight per step; the pause gives it the pace of the real display.
    u32 opcode = word >> 24;
    // The lock is already released, so the composer can draw frames during the pause. Only the
    // opcode decides: a word dropped for a bad cell pauses as well.
    if ((opcode == 0xDB || opcode == 0xDC) && !fast_forward_on.load())
        game_sleep_step();
}

void video_line_table_write_block(i32 path, i32 table, i32 line, i32 column, i32 lines, i32 columns,
                                  const u32* words) {
    table_call_begin();
    if (LineTableSlot* slot = line_table_in_use(table)) {
        LineTableView view = line_table_view(*slot);
        for_each_cell(view, line, column, lines, columns, [&](i64 at, i64 index) {
            if (index >= 0) store_u32(view.words + index * 4, load_u32(words + at));
        });
    }
    table_call_end();
}

void video_line_table_read_block(i32 path, i32 table, i32 line, i32 column, i32 lines, i32 columns, u32* out) {
    // Words bound for the game stack's block are not written at all.
    u64 bytes = lines > 0 && columns > 0 ? u64{4} * static_cast<u32>(lines) * static_cast<u32>(columns) : 0;
    // Leaves before table_call_begin, so there is no lock or bracket to undo.
    if (game_stack_block_meets(out, bytes)) return;
    table_call_begin();
    if (LineTableSlot* slot = line_table_in_use(table)) {
        LineTableView view = line_table_view(*slot);
        for_each_cell(view, line, column, lines, columns, [&](i64 at, i64 index) {
            // Cells outside the table read as no-ops, which keeps the packed block complete. If
            // the table is not in use, out is left untouched.
            store_u32(out + at, index >= 0 ? table_word(view.words, index) : display_noop_word);
        });
    }
    table_call_end();
}

// The target table and line are stored unchecked, so whoever follows the chain must validate them.
void video_field_table_chain(i32 path, i32 field_table, i32 line_table, i32 start_line) {
    table_call_begin();
    if (FieldTableSlot* slot = field_table_in_use(field_table)) {
        slot->chained_table = line_table;
        slot->chained_line = start_line;
    }
    table_call_end();
}

void video_line_table_chain(i32 path, i32 table, i32 line, i32 next_table, i32 next_line) {
    table_call_begin();
    if (LineTableSlot* slot = line_table_in_use(table)) {
        LineTableView view = line_table_view(*slot);
        if (line >= 0 && line < view.lines) {
            // Only the source line is checked; the target is stored as given. The cast keeps the
            // bits, so -1 survives for table_i32.
            store_u32(view.next_tables + i64{line} * 4, static_cast<u32>(next_table));
            store_u32(view.next_lines + i64{line} * 4, static_cast<u32>(next_line));
        }
    }
    table_call_end();
}

// Both planes change under one lock, so a frame cannot be composed with one new and one old table.
void video_set_plane_tables(i32 path, i32 field_table_a, i32 field_table_b) {
    table_call_begin();
    display_registers.field_table[0] = field_table_a;
    display_registers.field_table[1] = field_table_b;
    table_call_end();
}

void video_control_noop(i32 path, i32 value) {}
void video_display_mode_noop(i32 path, i32 mode) {}

// A later call replaces a signal that is still armed.
void video_set_frame_signal(i32 path, i32 signal, i32 unused) { display_registers.frame_signal.store(signal); }

void cursor_set_position(i32 path, i32 x, i32 y) {
    cursor_state.x.store(x);
    cursor_state.y.store(y);
}
void cursor_show(i32 path) { cursor_state.shown.store(1); }
void cursor_hide(i32 path) { cursor_state.shown.store(0); }
void cursor_set_colour(i32 path, i32 value) { cursor_state.colour.store(value); }
void cursor_control_noop(i32 path, i32 value) {}
void cursor_set_hotspot(i32 path, i32 x, i32 y) {
    cursor_state.hotspot_x.store(x);
    cursor_state.hotspot_y.store(y);
}

void cursor_set_pattern(i32 path, i32 a, i32 b, i32 c, i32 rows, i32 d, const void* pattern) {
    const u8* bytes = static_cast<const u8*>(pattern);
    // Rows past 16 are ignored, and fewer than 16 leave the remaining rows as they were. Bytes
    // 0x80 0x01 load as 0x8001, the leftmost and rightmost pixels.
    for (i32 r = 0; r < rows && r < 16; r++) cursor_state.pattern[r].store(load_be16(bytes + 2 * r));
}

// Reordering, adding or resizing a region changes the save file's layout. The table records hold
// game addresses, not host pointers; the arrays they refer to lie in game memory and are not
// registered here.
void video_register_save_regions() {
    DisplayRegisters& d = display_registers;
    CursorState& c = cursor_state;
    quicksave_add_region(line_tables, sizeof line_tables);
    quicksave_add_region(field_tables, sizeof field_tables);
    quicksave_add_region(d.field_table, sizeof d.field_table);
    quicksave_add_region(&d.frame_signal, 4);
    quicksave_add_region(d.colours, sizeof d.colours);
    quicksave_add_region(d.bank, sizeof d.bank);
    quicksave_add_region(&d.image_coding, 4);
    quicksave_add_region(&d.transparency_control, 4);
    quicksave_add_region(&d.plane_order, 4);
    quicksave_add_region(&d.backdrop, 4);
    quicksave_add_region(d.transparent_colour, sizeof d.transparent_colour);
    quicksave_add_region(d.mask_colour, sizeof d.mask_colour);
    quicksave_add_region(d.dyuv_start, sizeof d.dyuv_start);
    quicksave_add_region(d.weight, sizeof d.weight);
    quicksave_add_region(d.display_parameter, sizeof d.display_parameter);
    quicksave_add_region(&c.shown, 4);
    quicksave_add_region(&c.x, 4);
    quicksave_add_region(&c.y, 4);
    quicksave_add_region(&c.colour, 4);
    quicksave_add_region(&c.hotspot_x, 4);
    quicksave_add_region(&c.hotspot_y, 4);
    quicksave_add_region(c.pattern, sizeof c.pattern);
}
