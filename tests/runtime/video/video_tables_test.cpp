/*
 * Checks the calls that create, write, read and chain the display's field tables and line tables,
 * and with them the frame signal, the cursor and the list of save regions. A typical test creates
 * a table, passes the returned id to a call, then reads the result back through a view of the
 * table's record. The records, display_registers and cursor_state are globals, and several tests
 * count on starting with no table in use. Some tests overwrite a record by hand to show that the
 * views clip whatever it holds.
 */
#include "tests/display_fixture.h"

#include "runtime/system/game_thread.h"
#include "runtime/system/host_call.h"
#include "runtime/system/run_state.h"
#include "runtime/system/save_regions.h"
#include "runtime/system/signals.h"
#include "tests/test_support.h"

#include <chrono>
#include <climits>
#include <thread>

namespace {

using TablesTest = DisplayTest;

// Ids start at 1 and the record at index 0 is never handed out, so 8 field records give 7 ids and
// 32 line records give 31. A full set answers -1.
TEST_F(TablesTest, CreateHandsOutIdsInOrderUntilFull) {
    for (i32 id = 1; id <= 7; id++) EXPECT_EQ(video_field_table_create(0, 0, 10), id);
    EXPECT_EQ(video_field_table_create(0, 0, 10), -1);
    for (i32 id = 1; id <= 31; id++) EXPECT_EQ(video_line_table_create(0, 1, 4), id);
    EXPECT_EQ(video_line_table_create(0, 1, 4), -1);
}

TEST_F(TablesTest, NewTablesHoldNoOpsAndNoChains) {
    i32 field = video_field_table_create(0, 0, 150);
    std::vector<u32> words(150);
    FieldTableView f = field_table_view(*field_table_in_use(field));
    ASSERT_EQ(f.count, 150);
    for (int i = 0; i < 150; i++) EXPECT_EQ(table_word(f.words, i), display_noop_word);
    EXPECT_EQ(field_tables[field].chained_table, -1);

    // A line has eight words, so column c of line j is word j * 8 + c. Each line also carries its
    // own chain: a next table of -1 means none, and the next line starts at 0.
    i32 lines = video_line_table_create(0, 0, 480);
    LineTableView l = line_table_view(*line_table_in_use(lines));
    ASSERT_EQ(l.lines, 480);
    for (int j = 0; j < 480; j++) {
        EXPECT_EQ(table_i32(l.next_tables, j), -1);
        EXPECT_EQ(table_i32(l.next_lines, j), 0);
        for (int c = 0; c < 8; c++) EXPECT_EQ(table_word(l.words, j * 8 + c), display_noop_word);
    }
}

// Counts that no table can have, and memory that runs out, leave every record unused.
TEST_F(TablesTest, ImpossibleSizesGiveNoTable) {
    EXPECT_EQ(video_field_table_create(0, 0, -1), -1);
    EXPECT_EQ(video_field_table_create(0, 0, INT_MAX), -1);
    EXPECT_EQ(video_field_table_create(0, 0, 0x40000000), -1); // 4 x count wraps 32 bits
    EXPECT_EQ(video_line_table_create(0, 0, -5), -1);
    EXPECT_EQ(video_line_table_create(0, 0, 0x08000000), -1); // 32 x lines wraps 32 bits
    EXPECT_EQ(video_line_table_create(0, 0, 4 << 20), -1);    // more than game memory
    for (const FieldTableSlot& s : field_tables) EXPECT_EQ(s.used, 0);
    for (const LineTableSlot& s : line_tables) EXPECT_EQ(s.used, 0);

    // Id 1 is still free here, so the failed calls above used up no record.
    EXPECT_EQ(video_field_table_create(0, 0, 0), 1); // an empty table is a table
    EXPECT_EQ(video_line_table_create(0, 0, 0), 1);

    // Nearly all of the heap taken: the next table cannot have its arrays.
    std::vector<void*> taken;
    // Each size is taken until it fails before the next smaller one starts, so the small blocks
    // fill the gaps that the large ones leave.
    for (u32 size : {1u << 20, 4096u, 64u, 16u})
        while (void* p = mem_alloc(size)) taken.push_back(p);
    // 480 lines need 480 * 32 = 15360 bytes for the words alone, and 150 fields need 600.
    EXPECT_EQ(video_line_table_create(0, 0, 480), -1);
    EXPECT_EQ(video_field_table_create(0, 0, 150), -1);
    // The empty tables hold id 1, so a create that failed halfway would show up in record 2.
    EXPECT_EQ(line_tables[2].used, 0);
    EXPECT_EQ(field_tables[2].used, 0);
    for (void* p : taken) mem_free(p);
}

TEST_F(TablesTest, WritesOutsideTheTableAreSkipped) {
    i32 field = video_field_table_create(0, 0, 150);
    const u32 words[5] = {1, 2, 3, 4, 5};
    // Five words from index 148 reach 152, but the table ends at 149: the first two are stored and
    // the other three dropped.
    video_field_table_write(0, field, 148, 5, words);
    FieldTableView f = field_table_view(field_tables[field]);
    EXPECT_EQ(table_word(f.words, 147), display_noop_word);
    EXPECT_EQ(table_word(f.words, 148), 1u);
    EXPECT_EQ(table_word(f.words, 149), 2u);
    video_field_table_write(0, field, INT_MAX, 5, words); // no index may wrap back into the table
    // Indices -2 and -1 are skipped together with their source words, so index 0 receives the
    // third word, 3, and not the first.
    video_field_table_write(0, field, -2, 3, words);
    EXPECT_EQ(table_word(f.words, 0), 3u);
    video_field_table_write_one(0, field, 150, 9);
    video_field_table_write_one(0, field, -1, 9);
    video_field_table_write_one(0, field, 149, 9);
    EXPECT_EQ(table_word(f.words, 149), 9u);

    i32 lines = video_line_table_create(0, 0, 4);
    LineTableView l = line_table_view(line_tables[lines]);
    video_line_table_write_one(0, lines, 3, 7, 0x40001234);
    video_line_table_write_one(0, lines, 3, 8, 0x11111111);
    video_line_table_write_one(0, lines, 4, 0, 0x11111111);
    video_line_table_write_one(0, lines, INT_MAX, 0, 0x11111111);
    EXPECT_EQ(table_word(l.words, 31), 0x40001234u);
    const u32 block[6] = {10, 11, 12, 20, 21, 22};
    video_line_table_write_block(0, lines, 2, 6, 2, 3, block); // columns 6, 7 of lines 2, 3
    EXPECT_EQ(table_word(l.words, 2 * 8 + 6), 10u);
    EXPECT_EQ(table_word(l.words, 2 * 8 + 7), 11u);
    EXPECT_EQ(table_word(l.words, 3 * 8 + 6), 20u);
    EXPECT_EQ(table_word(l.words, 3 * 8 + 7), 21u);
    for (int i = 0; i < 32; i++) EXPECT_NE(table_word(l.words, i), 12u);

    // Calls on ids that are out of range or unused do nothing.
    for (i32 id : {0, -1, 5, 8, 32, 99}) {
        video_field_table_write_one(0, id, 0, 1);
        video_line_table_write_one(0, id, 0, 0, 1);
        video_line_table_chain(0, id, 0, 1, 1);
    }
}

TEST_F(TablesTest, ReadBlockFillsCellsOutsideWithNoOps) {
    i32 lines = video_line_table_create(0, 0, 4);
    video_line_table_write_one(0, lines, 1, 7, 0xDB00003F);
    u32 out[2] = {0, 0};
    // One line of two columns from column 7: the first cell exists, the second would be column 8
    // and reads as a no-op.
    video_line_table_read_block(0, lines, 1, 7, 1, 2, out);
    EXPECT_EQ(out[0], 0xDB00003Fu);
    EXPECT_EQ(out[1], display_noop_word);

    u32 untouched[2] = {5, 5};
    // Filling with no-ops needs a table and a size above zero. An unused id or a block of zero
    // lines leaves the caller's buffer as it was.
    video_line_table_read_block(0, 9, 0, 0, 1, 2, untouched);
    video_line_table_read_block(0, lines, 0, 0, 0, 2, untouched);
    EXPECT_EQ(untouched[0], 5u);
    EXPECT_EQ(untouched[1], 5u);
}

TEST_F(TablesTest, ChainsAndPlaneTablesAreStoredUnchecked) {
    i32 field = video_field_table_create(0, 0, 4);
    i32 lines = video_line_table_create(0, 0, 4);
    // Field ids end at 7, yet 25 and -3 are kept as given. The target of a chain is not checked
    // when it is set, so code that follows one cannot assume that it exists.
    video_field_table_chain(0, field, 25, -3);
    EXPECT_EQ(field_tables[field].chained_table, 25);
    EXPECT_EQ(field_tables[field].chained_line, -3);
    video_line_table_chain(0, lines, 2, 30, 99);
    video_line_table_chain(0, lines, 4, 1, 1); // no such line
    LineTableView l = line_table_view(line_tables[lines]);
    EXPECT_EQ(table_i32(l.next_tables, 2), 30);
    EXPECT_EQ(table_i32(l.next_lines, 2), 99);
    EXPECT_EQ(table_i32(l.next_tables, 3), -1);
    video_set_plane_tables(0, 6, 44);
    EXPECT_EQ(display_registers.field_table[0], 6);
    EXPECT_EQ(display_registers.field_table[1], 44);
}

// Records that come back from a file may point anywhere: the views stay inside game memory.
TEST_F(TablesTest, ViewsOfBrokenRecordsStayInsideGameMemory) {
    // The words start 8 bytes before the end of game memory, which leaves room for two of them
    // whatever the count says.
    FieldTableSlot field = {1, 0, INT_MAX, to_game_addr(game_memory_base) + game_memory_size - 8, -1, 0};
    FieldTableView f = field_table_view(field);
    EXPECT_EQ(f.count, 2);
    EXPECT_TRUE(game_memory_contains(f.words, static_cast<size_t>(f.count) * 4));

    // The shortest array decides for all three: 256 bytes of words would be enough for 8 lines,
    // but 16 bytes of next lines are enough for 4.
    LineTableSlot line = {1, 0, 1000, 0xFFFFFF00, 0x00000010, 0xFFFFFFF0};
    LineTableView l = line_table_view(line);
    EXPECT_EQ(l.lines, 4); // 16 bytes of next lines left at the top
    EXPECT_TRUE(game_memory_contains(l.words, static_cast<size_t>(l.lines) * 32));
    EXPECT_TRUE(game_memory_contains(l.next_lines, static_cast<size_t>(l.lines) * 4));

    // A negative count becomes an empty view, so loops over it do not run.
    line.lines = -7;
    EXPECT_EQ(line_table_view(line).lines, 0);
}

TEST_F(TablesTest, ReadBlockWritesNothingIntoTheGameStackBlock) {
    i32 lines = video_line_table_create(0, 0, 4);
    u8* block = stack_block_watch();
    // The outputs lie inside the block, across its start, across its end and at the guard. In the
    // two straddling cases one of the two words falls inside the block.
    struct Case {
        u8* out;
        i32 lines, columns;
    } cases[] = {
        {block + 0x2000, 2, 8}, {block - 4, 1, 2}, {block + game_stack_size - 4, 1, 2}, {game_stack_guard, 1, 1}};
    for (const Case& c : cases)
        video_line_table_read_block(0, lines, 0, 0, c.lines, c.columns, reinterpret_cast<u32*>(c.out));
    EXPECT_EQ(stack_block_first_change(), std::nullopt);
    u32* after = reinterpret_cast<u32*>(block + game_stack_size + 16);
    video_line_table_read_block(0, lines, 0, 0, 1, 1, after);
    EXPECT_EQ(load_u32(after), display_noop_word) << "just past the block is the game's";
}

// Records that come back from a file may point into the game stack's block: the views end
// where it starts, and the table calls write nothing into it.
TEST_F(TablesTest, ViewsStopAtTheGameStackBlock) {
    i32 field = video_field_table_create(0, 0, 4);
    i32 lines = video_line_table_create(0, 0, 4);
    u8* block = stack_block_watch();
    // The record is changed directly, as if loaded from a file. Eight bytes before the block hold
    // two words, so the count of 100 shrinks to 2.
    field_tables[field].count = 100;
    field_tables[field].words = game_offset(block - 8);
    EXPECT_EQ(field_table_view(field_tables[field]).count, 2);
    line_tables[lines].words = game_offset(block + 0x2000);
    EXPECT_EQ(line_table_view(line_tables[lines]).lines, 0);
    // The words now start just past the block, where they are allowed, but the next tables lie
    // inside it. One bad array is enough to empty the view.
    line_tables[lines].words = game_offset(block + game_stack_size);
    line_tables[lines].next_tables = game_offset(block + 0x3000);
    EXPECT_EQ(line_table_view(line_tables[lines]).lines, 0);

    std::vector<u32> words(16, 0x12345678);
    // Index 2 is within the record's count of 100 but is the first word inside the block, so the
    // write has to go by the view's count.
    video_field_table_write(0, field, 2, 6, words.data());
    video_field_table_write_one(0, field, 2, 1);
    video_line_table_write_one(0, lines, 0, 0, 1);
    video_line_table_write_block(0, lines, 0, 0, 2, 8, words.data());
    video_line_table_chain(0, lines, 0, 1, 1);
    EXPECT_EQ(stack_block_first_change(), std::nullopt);
}

TEST_F(TablesTest, WeightWritesPauseUnlessFastForward) {
    using clock = std::chrono::steady_clock;
    auto timed = [](u32 word) {
        auto start = clock::now();
        video_line_table_write_one(0, 17, 0, 0, word); // no such table: the pause comes all the same
        return clock::now() - start;
    };
    // Words with 0xDB or 0xDC in the top byte pause the caller for at least a millisecond. One run
    // is enough here, since a busy host can only make it longer.
    EXPECT_GE(timed(0xDB00001F), std::chrono::milliseconds(1));
    EXPECT_GE(timed(0xDC000000), std::chrono::milliseconds(1));
    // The upper limit uses the fastest of five runs, so that one badly timed thread switch does
    // not fail the test.
    auto fastest = clock::duration::max();
    for (int i = 0; i < 5; i++) fastest = std::min(fastest, timed(0x40000000));
    EXPECT_LT(fastest, std::chrono::microseconds(500));
    fast_forward_on = 1;
    fastest = clock::duration::max();
    for (int i = 0; i < 5; i++) fastest = std::min(fastest, timed(0xDB00001F));
    EXPECT_LT(fastest, std::chrono::microseconds(500));
    // The flag is a global, so it is put back for whatever runs next.
    fast_forward_on = 0;
}

// A table call on the game thread counts as inside the runtime for as long as it waits for
// or holds the display lock.
TEST_F(TablesTest, TableCallsAreInsideTheRuntimeBracket) {
    // Holding the lock first keeps the other thread waiting inside the create call, which gives
    // this thread time to see the depth rise. Unlocking must come before the join, or neither
    // thread could go on.
    display_lock.lock();
    std::atomic<bool> done = false;
    std::thread game([&] {
        // The bracket is for calls on the game thread, so the new thread has to mark itself before
        // it makes one.
        game_thread_mark_current();
        video_field_table_create(0, 0, 8);
        done = true;
    });
    while (host_call_depth.load() == 0) std::this_thread::yield();
    EXPECT_FALSE(done.load());
    display_lock.unlock();
    game.join();
    EXPECT_EQ(host_call_depth.load(), 0);
    EXPECT_EQ(field_tables[1].used, 1);
}

TEST_F(TablesTest, FrameSignalIsOneShotWithTheLastNumber) {
    video_set_frame_signal(0, 500, 0);
    // The second number replaces the first. Sending queues 501 and sets the register to -1, so the
    // second send finds nothing to queue.
    video_set_frame_signal(0, 501, 77);
    i32 before = signal_queue_write_index.load();
    video_send_frame_signal();
    video_send_frame_signal();
    // The queue is a ring, so the expected index wraps at its size.
    ASSERT_EQ(signal_queue_write_index.load(), (before + 1) % signal_queue_size);
    EXPECT_EQ(signal_queue[before], 501);
    EXPECT_EQ(display_registers.frame_signal.load(), -1);
}

TEST_F(TablesTest, CursorCallsStoreTheirValues) {
    u8 pattern[40];
    for (int i = 0; i < 40; i++) pattern[i] = static_cast<u8>(i + 1);
    // The height of 20 is cut to the 16 rows that exist. Each row is two bytes, high byte first:
    // row 0 is 0x0102 and row 15 is 0x1F20.
    cursor_set_pattern(0, 0, 0, 16, 20, 0, pattern);
    for (int r = 0; r < 16; r++) EXPECT_EQ(cursor_state.pattern[r].load(), (2 * r + 1) << 8 | (2 * r + 2));
    const u8 three[6] = {0xFF, 0xFF, 0x80, 0x01, 0, 0};
    // Three rows replace rows 0 to 2 and leave the rest, so row 3 still holds bytes 7 and 8 of the
    // earlier pattern.
    cursor_set_pattern(0, 0, 0, 16, 3, 0, three);
    EXPECT_EQ(cursor_state.pattern[0].load(), 0xFFFF);
    EXPECT_EQ(cursor_state.pattern[1].load(), 0x8001);
    EXPECT_EQ(cursor_state.pattern[2].load(), 0);
    EXPECT_EQ(cursor_state.pattern[3].load(), 7 << 8 | 8);
    // With a negative height there are no rows to copy, so the null pattern is not read.
    cursor_set_pattern(0, 0, 0, 16, -1, 0, nullptr);

    cursor_set_position(0, 100, -4);
    cursor_set_hotspot(0, 3, 5);
    cursor_set_colour(0, static_cast<i32>(0x80008080));
    cursor_show(0);
    EXPECT_EQ(cursor_state.x.load(), 100);
    EXPECT_EQ(cursor_state.y.load(), -4);
    EXPECT_EQ(cursor_state.hotspot_x.load(), 3);
    EXPECT_EQ(cursor_state.hotspot_y.load(), 5);
    EXPECT_EQ(static_cast<u32>(cursor_state.colour.load()), 0x80008080u);
    EXPECT_EQ(cursor_state.shown.load(), 1);
    cursor_hide(0);
    EXPECT_EQ(cursor_state.shown.load(), 0);
}

TEST_F(TablesTest, SaveRegionsInTheirOrder) {
    // The list is emptied first so that the display's regions start at index 0.
    save_region_count = 0;
    video_register_save_regions();
    const DisplayRegisters& d = display_registers;
    const CursorState& c = cursor_state;
    const struct {
        const void* start;
        i32 size;
    } expected[] = {
        {line_tables, 768}, {field_tables, 192}, {d.field_table, 8}, {&d.frame_signal, 4}, {d.colours, 1024},
        {d.bank, 8}, {&d.image_coding, 4}, {&d.transparency_control, 4}, {&d.plane_order, 4}, {&d.backdrop, 4},
        {d.transparent_colour, 8}, {d.mask_colour, 8}, {d.dyuv_start, 8}, {d.weight, 8},
        {d.display_parameter, 8}, {&c.shown, 4}, {&c.x, 4}, {&c.y, 4}, {&c.colour, 4}, {&c.hotspot_x, 4},
        {&c.hotspot_y, 4}, {c.pattern, 32},
    };
    // A wrong count ends the test here, before the loop compares entries that were not registered.
    ASSERT_EQ(save_region_count, 22);
    for (int i = 0; i < 22; i++) {
        EXPECT_EQ(save_regions[i].start, expected[i].start) << "region " << i + 1;
        EXPECT_EQ(save_regions[i].size, expected[i].size) << "region " << i + 1;
    }
}

} // namespace
