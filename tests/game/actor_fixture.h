// A room for the actors' tests: the hero's room (a 96 x 60 map, the view at cell (16, 20)),
// room 7 current, two sprite banks in the sprite data (ids 1 and 2, each frame's picture 8
// bytes after the one before, line range (k, 20 + k) of frame k), the walkers' frame lists
// (left 0..3, right 4..7), carry boxes a cell on either side of the platform's origin, the
// object records and the script block as a test gives them.
#pragma once

#include "game/actor_movement.h"
#include "game/actor_setup.h"
#include "game/main.h"
#include "runtime/system/helpers.h"
#include "tests/game/hero_fixture.h"
#include "tools/game_data_actors.h"

class ActorRoom : public HeroRoom {
public:
    static constexpr i32 room = 7;
    static constexpr u32 picture_bytes = 8;

    void SetUp() override {
        HeroRoom::SetUp();
        res_set(res_current_room, room);
        std::vector<u8> data;
        for (i32 id : {1, 2}) {
            std::vector<std::vector<u8>> pictures(24, std::vector<u8>(picture_bytes, static_cast<u8>(id)));
            std::vector<std::pair<u8, u8>> lines;
            for (u8 k = 0; k < 24; k++) lines.push_back({k, static_cast<u8>(20 + k)});
            std::vector<u8> bank = fixture::sprite_bank(id, pictures, lines);
            u32 at = to_game_addr(res_ptr(res_sprite_data)) + static_cast<u32>(data.size());
            g::room_sprite_banks.set(id - 1, SpriteBankEntry{id, at});
            data.insert(data.end(), bank.begin(), bank.end());
        }
        std::memcpy(res_ptr(res_sprite_data), data.data(), data.size());
        set_frames(g::walker_frames_left, {0, 1, 2, 3});
        set_frames(g::walker_frames_right, {4, 5, 6, 7});
        for (i32 k = 0; k < 4; k++) {
            g::platform_carry_box_left.set(k, std::vector<i16>{-10, -8, 10, 8}[k]);
            g::platform_carry_box_right.set(k, std::vector<i16>{-10, -8, 10, 8}[k]);
        }
        scripts({});
        records({});
    }

    static void set_frames(const g::Global<i16>& list, const std::vector<i16>& frames) {
        for (i32 k = 0; k < list.count(); k++)
            list.set(k, k < static_cast<i32>(frames.size()) ? frames[k] : k == static_cast<i32>(frames.size()) ? 999 : 0);
    }
    // The script block as the base data's load leaves it.
    static void scripts(const std::vector<std::vector<u16>>& list) {
        std::vector<u8> block = fixture::script_block(list);
        std::memcpy(res_ptr(res_script_block), block.data(), block.size());
        byteorder_fix_macro_block(res_ptr(res_script_block));
        main_script_table_setup();
    }
    static void records(const std::vector<fixture::ObjectRecord>& list) {
        std::vector<u8> bytes = fixture::object_records_bytes(list);
        std::memcpy(res_ptr(res_object_records), bytes.data(), bytes.size());
    }
    // The room's start as the room loop makes it.
    static void build() {
        actor_clear_arrays();
        actor_build_from_room();
        actor_clear_for_room();
    }

    // Frame k's picture in bank id (1 or 2).
    static u32 picture_of(i32 id, i32 k) {
        u32 bank = g::room_sprite_banks.get(id - 1).data;
        return bank + 156 + picture_bytes * static_cast<u32>(k);
    }
    // Paints rows with their first character at map cell (x, y).
    static void paint_at(i32 x, i32 y, const std::vector<std::string>& rows) { paint(rows, x - origin_x, y - origin_y); }
    static ActorState* state(i32 i) { return actor_state(i); }
    static ActorPosition* pos(i32 i) { return actor_position(i); }
    static std::vector<u8> map_bytes() {
        const u8* m = res_ptr(res_terrain_map);
        return std::vector<u8>(m, m + map_width * map_rows);
    }
    // The hero's feet at map cell (x, y), facing right.
    static void hero_at(i32 x, i32 y) {
        ActorPosition* h = actor_position(0);
        *h = ActorPosition{x - g::view_x.get(), y - g::view_y.get(), x, y};
        actor_state(0)->facing = facing_right;
        g::actor_box_x.set(0, h->screen_x - 8);
        g::actor_box_y.set(0, h->screen_y - 14);
    }
};
