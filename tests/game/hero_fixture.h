// A room for the hero's tests: game memory laid out as the game lays it, a 96 x 60 map with
// small drawings painted at (16, 20), the view's origin there too (so a drawing's cells are
// screen cells), jump heights 5, 3, 2, 1, frame lists of four frames each, the hero's
// pictures 64 bytes apart, and effect kinds of their classes.
#pragma once

#include "game/effect.h"
#include "game/main_memory.h"
#include "game/places.h"
#include "game/player.h"
#include "game/player_actions.h"
#include "game/screen.h"
#include "game/terrain.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/log.h"
#include "tools/game_data.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

class HeroRoom : public testing::Test {
public:
    static constexpr i32 origin_x = 16, origin_y = 20, map_width = 96, map_rows = 60;
    void SetUp() override {
        log_open();
        game_memory_create();
        game_places_bind();
        screen_open_and_create();
        screen_setup_chains();
        g::terrain_row_width.set(map_width);
        g::terrain_rows.set(map_rows);
        std::memset(res_ptr(res_terrain_map), 0, terrain_map_size);
        g::view_x.set(origin_x);
        g::view_y.set(origin_y);
        for (i32 k = 0; k < 4; k++) g::jump_heights.set(k, std::vector<i32>{5, 3, 2, 1}[k]);
        // List k: frames k .. k + 3, then the end.
        for (i32 k = 0; k < 14; k++) set_list(k, {k, k + 1, k + 2, k + 3});
        u8* data = res_ptr(res_hero_pictures);
        std::memcpy(data, "PAC0", 4);
        store_be32(data + 8, 108);
        for (u32 f = 0; f < 24; f++) store_be32(data + 12 + 4 * f, 64 * f);
        EffectKind* kinds = effect_kinds();
        for (i32 k = 0; k < effect_kind_count; k++) kinds[k] = EffectKind{0, 0, 2, 0, 0, 1};
        for (i32 k : {0, 1, 5, 6, 7, 25}) kinds[k].effect_class = 0;
        for (i32 k : {2, 3, 4}) kinds[k].effect_class = 1;
        for (i32 k : {26, 28}) kinds[k].effect_class = 3;
        for (i32 i = 0; i < effect_slot_count; i++) effect_slots()[i].state = effect_free;
    }

    // List k of the 14: frames, then 999.
    static void set_list(i32 k, const std::vector<i32>& frames) {
        i32 n = static_cast<i32>(frames.size());
        for (i32 i = 0; i < hero_frame_lists[k].count(); i++)
            hero_frame_lists[k].set(i, static_cast<i16>(i < n ? frames[i] : i == n ? 999 : 0));
    }
    // The picture of frame f as the fixture's picture data places it.
    static u32 picture_of(i32 frame) { return to_game_addr(res_ptr(res_hero_pictures)) + 108 + 64 * frame; }

    // Paints rows with their first character at screen cell (x, y).
    // '?' paints code 2, a free cell that is not 0.
    static void paint(const std::vector<std::string>& rows, i32 x = 0, i32 y = 0) {
        u8* map = res_ptr(res_terrain_map);
        std::vector<u8> cells(map, map + map_width * map_rows);
        fixture::paint_terrain(cells, map_width, origin_x + x, origin_y + y, rows, {{'?', 2}});
        std::memcpy(map, cells.data(), cells.size());
    }
    static i32 cell(i32 x, i32 y) { return terrain_cell_at(origin_x + x, origin_y + y); }

    // The hero at screen cell (x, y).
    static void place(i32 x, i32 y) { player_place_at_entry(origin_x + x, origin_y + y); }
};
