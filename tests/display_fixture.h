// Shared by the display tests: game memory, a clean display state per test, and the words
// that a game writes into its tables.
#pragma once

#include "runtime/input/settings.h"
#include "runtime/system/game_memory.h"
#include "runtime/video/video_compose.h"
#include "runtime/video/video_tables.h"

#include <gtest/gtest.h>
#include <vector>

inline u32 colour_load(int index, u32 rgb) { return 0x80000000u | (static_cast<u32>(index) << 24 & 0x3F000000u) | rgb; }
inline u32 line_word(const void* p) { return 0x40000000u | (to_game_addr(p) & display_address_mask); }
inline u32 game_offset(const void* p) { return to_game_addr(p) & display_address_mask; }

// Words that load all 256 colours, bank by bank, with colour(i) for entry i.
template <class F>
std::vector<u32> load_all_colours(F colour) {
    std::vector<u32> words;
    for (int bank = 0; bank < 4; bank++) {
        words.push_back(0xC3000000u | static_cast<u32>(bank));
        for (int i = 0; i < 64; i++) words.push_back(colour_load(i, colour(bank * 64 + i)));
    }
    return words;
}

class DisplayTest : public testing::Test {
protected:
    void SetUp() override {
        if (!game_memory_base) game_memory_create();
        std::memset(field_tables, 0, sizeof field_tables);
        std::memset(line_tables, 0, sizeof line_tables);
        DisplayRegisters& r = display_registers;
        std::memset(r.colours, 0, sizeof r.colours);
        for (int p = 0; p < 2; p++) {
            r.bank[p] = r.display_parameter[p] = 0;
            r.dyuv_start[p] = r.transparent_colour[p] = r.mask_colour[p] = 0;
            r.weight[p] = 63;
            r.field_table[p] = -1;
        }
        r.image_coding = r.transparency_control = r.plane_order = r.backdrop = 0;
        r.frame_signal = -1;
        for (auto& row : cursor_state.pattern) row = 0;
        cursor_state.hotspot_x = cursor_state.hotspot_y = cursor_state.x = cursor_state.y = 0;
        cursor_state.shown = 0;
        cursor_state.colour = 7;
        settings = default_settings;
        frame.assign(frame_width * frame_height, 0xDEADBEEF);
    }

    // A field table of the given words for a plane, optionally chained to a line table.
    i32 field_table(const std::vector<u32>& words, i32 chained = -1, i32 start = 0) {
        i32 id = video_field_table_create(0, 0, static_cast<i32>(words.size()));
        EXPECT_GT(id, 0);
        video_field_table_write(0, id, 0, static_cast<i32>(words.size()), words.data());
        if (chained >= 0) video_field_table_chain(0, id, chained, start);
        return id;
    }

    u8* picture(u32 bytes) {
        u8* p = static_cast<u8*>(mem_alloc(bytes));
        EXPECT_NE(p, nullptr);
        return p;
    }

    void compose() { video_compose_frame(frame.data()); }
    u32 pixel(int x, int y) const { return frame[static_cast<size_t>(y) * frame_width + x]; }

    std::vector<u32> frame;
};
