// The display as main_game sets it up, for tests that run the game's display code on their
// own thread: game memory with the places bound, the display's data of a plausible set-up
// in its globals, the test font, and start-up steps 4 and 6 (the base palette in
// palette_words and plane A's field table). Fast-forward is on, so that fades cost no time.
#pragma once

#include "game/load.h"
#include "game/main_memory.h"
#include "game/places.h"
#include "game/screen.h"
#include "runtime/input/settings.h"
#include "runtime/system/log.h"
#include "runtime/system/run_state.h"
#include "runtime/video/frame.h"
#include "runtime/video/video_compose.h"
#include "runtime/video/video_tables.h"
#include "tests/game/game_runner.h"
#include "tools/game_data.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// The base palette of these tests: colour i of plane A's two banks, black only for colour 0
// (which the set-up's headers make transparent).
inline u32 base_colour(int i) {
    u32 n = static_cast<u32>(i);
    return i == 0 ? 0 : (64 + n) << 16 | (255 - n) << 8 | (0x80 | n);
}
// The room's colours of these tests, likewise: colour j (0..127) of plane B.
inline u32 room_colour(int j) {
    u32 n = static_cast<u32>(j);
    return j == 0 ? 0 : (0x80 | n) << 16 | (64 + n) << 8 | (255 - n);
}
inline std::vector<u8> room_colour_bytes() {
    std::vector<u8> bytes;
    for (int j = 0; j < 128; j++)
        for (int c = 2; c >= 0; c--) bytes.push_back(static_cast<u8>(room_colour(j) >> (8 * c)));
    return bytes;
}

// Item names as the game's data holds them: the texts in the global-data block, from 1024
// bytes before its end (which the synthetic module leaves unused), and item_name_table
// pointing at them. An empty second part makes a one-line name.
struct ItemName {
    int item;
    std::string first, second;
};
inline void set_item_names(const std::vector<ItemName>& names) {
    u32 at = globals_layout.size - 1024;
    for (const ItemName& n : names)
        for (int p = 0; p < 2; p++) {
            const std::string& text = p ? n.second : n.first;
            std::memcpy(game_globals + at, text.c_str(), text.size() + 1);
            g::item_name_table.set(2 * n.item + p, to_game_addr(game_globals + at));
            at += static_cast<u32>(text.size()) + 1;
        }
}

class ScreenTest : public testing::Test {
protected:
    void SetUp() override {
        log_open();
        game_memory_create();
        game_places_bind();
        fixture::set_display_globals(game);
        game_globals_fill(game.globals);
        settings = default_settings;
        settings.fill_top_lines = 0;
        fast_forward_on = 1;
        screen_open_and_create();
        screen_setup_chains();
        // What the base data brings and start-up step 6 writes.
        std::vector<u8> block = fixture::palette_block(base_colour);
        for (int w = 0; w < 130; w++) store_u32(palette_words() + 4 * w, load_be32(block.data() + 4 * w));
        video_field_table_write(video(), res(res_field_table_a), 13, 64, reinterpret_cast<u32*>(palette_words() + 4));
        video_field_table_write(video(), res(res_field_table_a), 78, 64, reinterpret_cast<u32*>(palette_words() + 264));
        std::vector<u8> font = fixture::interface_data(14336, 1);
        std::memcpy(res_ptr(res_interface), font.data(), font.size());
        load_interface_graphics(res_ptr(res_interface));
    }

    // The interface data with the game-data builder's 48 pictures beside the test font.
    static void use_interface_pictures() {
        std::vector<u8> data = fixture::interface_data_with_pictures(25600, 2);
        std::memcpy(res_ptr(res_interface), data.data(), data.size());
        load_interface_graphics(res_ptr(res_interface));
    }

    static i32 video() { return res(res_video_path); }
    static u8* palette_words() { return from_game_addr<u8>(g::palette_words.get()); }

    // A field table's words and a line table's cells as they stand.
    static u32 field_word(i32 table, i32 index) {
        return table_word(field_table_view(field_tables[table]).words, index);
    }
    static u32 line_cell(i32 table, i32 line, i32 column) {
        return table_word(line_table_view(line_tables[table]).words, line * line_table_columns + column);
    }
    static i32 next_table(i32 table, i32 line) {
        return table_i32(line_table_view(line_tables[table]).next_tables, line);
    }

    void compose() { video_compose_frame(frame.data()); }
    u32 pixel(int x, int y) const { return frame[static_cast<size_t>(y) * frame_width + x]; }

    // The globals of the game's data that the set-up finds (a test may add to them before).
    fixture::GameData game;
    std::vector<u32> frame = std::vector<u32>(frame_width * frame_height);
};
