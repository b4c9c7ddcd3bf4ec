// The composition of one frame, which holds the display lock (and so the game's table calls)
// while it runs, on three screens: a typical game screen, the heaviest codings, and
// run-length lines.
#include "runtime/input/settings.h"
#include "runtime/system/game_memory.h"
#include "runtime/video/video_compose.h"
#include "runtime/video/video_tables.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

u32 line_word(const void* p) { return 0x40000000u | (to_game_addr(p) & display_address_mask); }

void reset_display() {
    if (!game_memory_base) game_memory_create();
    std::memset(field_tables, 0, sizeof field_tables);
    std::memset(line_tables, 0, sizeof line_tables);
    settings = default_settings;
}

// A plane's field table (coding, keys, colours), chained through a 4-line head table into a
// 480-line table whose line j shows line_words[j] (none: the lines follow the first).
i32 plane_tables(int plane, const std::vector<u32>& header, const std::vector<u32>& line_words) {
    std::vector<u32> words = header;
    for (int bank = 0; bank < 2; bank++) {
        words.push_back(0xC3000000u | static_cast<u32>(plane * 2 + bank));
        for (int i = 0; i < 64; i++)
            words.push_back(0x80000000u | static_cast<u32>(i) << 24 | static_cast<u32>(i * 0x030507 + bank * 0x404040));
    }
    i32 field = video_field_table_create(0, plane, static_cast<i32>(words.size()));
    video_field_table_write(0, field, 0, static_cast<i32>(words.size()), words.data());
    i32 head = video_line_table_create(0, plane, 4);
    i32 lines = video_line_table_create(0, plane, 480);
    video_line_table_write_one(0, head, 0, 0, line_words[0]);
    video_line_table_write_one(0, head, 0, 1, (plane ? 0xDC000000u : 0xDB000000u));
    video_line_table_chain(0, head, 2, lines, 0);
    for (size_t j = 0; j < line_words.size(); j++)
        video_line_table_write_one(0, lines, static_cast<i32>(j), 0, line_words[j]);
    video_line_table_write_one(0, lines, 0, 1, (plane ? 0xDC00003Fu : 0xDB00003Fu));
    video_field_table_chain(0, field, head, 0);
    return field;
}

u8* filled_picture(u32 bytes, u32 seed) {
    u8* p = static_cast<u8*>(mem_alloc(bytes));
    for (u32 i = 0; i < bytes; i++) p[i] = static_cast<u8>((i * 2654435761u + seed) >> 13);
    return p;
}

std::vector<u32> explicit_lines(const u8* picture, u32 line_bytes) {
    std::vector<u32> words;
    for (u32 j = 0; j < 240; j++) words.push_back(line_word(picture + j * line_bytes));
    return words;
}

void show_cursor() {
    for (auto& row : cursor_state.pattern) row = 0xF0F0;
    cursor_state.x = 400;
    cursor_state.y = 300;
    cursor_state.shown = 1;
}

void run(benchmark::State& state) {
    std::vector<u32> frame(frame_width * frame_height);
    for (auto _ : state) {
        video_compose_frame(frame.data());
        benchmark::DoNotOptimize(frame.data());
    }
}

// Plane A 7-bit with a colour key (a third of its pixels) over plane B with 240 named lines,
// mixed, with the cursor.
void typical_screen(benchmark::State& state) {
    reset_display();
    u8* a = filled_picture(384 * 242, 1);
    for (u32 i = 0; i < 384 * 242; i += 3) a[i] = 0;
    u8* b = filled_picture(384 * 240, 2);
    i32 field_a = plane_tables(0, {0xC0000303, 0xC1000801, 0xC4000000, 0xC7000000, 0xC2000000}, {line_word(a)});
    i32 field_b = plane_tables(1, {}, explicit_lines(b, 384));
    video_set_plane_tables(0, field_a, field_b);
    show_cursor();
    run(state);
}

// Both planes DYUV, with the two dropped top lines.
void dyuv_screen(benchmark::State& state) {
    reset_display();
    u8* a = filled_picture(384 * 242, 3);
    u8* b = filled_picture(384 * 242, 4);
    i32 field_a = plane_tables(0, {0xC0000505, 0xC1000808, 0xCA108080, 0xCB808080}, explicit_lines(a, 384));
    i32 field_b = plane_tables(1, {}, explicit_lines(b, 384));
    video_set_plane_tables(0, field_a, field_b);
    settings.fill_top_lines = 1;
    run(state);
}

// Plane A's run-length lines over plane B, overlaid as the game's rooms are.
void run_length_screen(benchmark::State& state) {
    reset_display();
    std::vector<u8> codes;
    for (int y = 0; y < 242; y++)
        for (int x = 0; x < 384;) {
            int run = 1 + (x * 7 + y * 3) % 23;
            if (x + run > 384) run = 384 - x;
            codes.push_back(static_cast<u8>(run == 1 ? (x + y) & 0x7F : 0x80 | ((x + y) & 0x7F)));
            if (run > 1) codes.push_back(static_cast<u8>(run));
            x += run;
        }
    u8* a = static_cast<u8*>(mem_alloc(static_cast<u32>(codes.size())));
    std::copy(codes.begin(), codes.end(), a);
    u8* b = filled_picture(384 * 240, 5);
    i32 field_a = plane_tables(0, {0xC0000303, 0xC1800801, 0xC4000000, 0x78000002}, {line_word(a)});
    i32 field_b = plane_tables(1, {}, explicit_lines(b, 384));
    video_set_plane_tables(0, field_a, field_b);
    show_cursor();
    run(state);
}

BENCHMARK(typical_screen)->Unit(benchmark::kMicrosecond);
BENCHMARK(dyuv_screen)->Unit(benchmark::kMicrosecond);
BENCHMARK(run_length_screen)->Unit(benchmark::kMicrosecond);

} // namespace
