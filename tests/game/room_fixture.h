// What the room tests share: the recording routine that stands for the game's sprite
// routines, and a room view on the display as main_game sets it up (tests on their own
// thread), with the interface pictures of the game-data builder and a room of a given size
// loaded into its regions.
#pragma once

#include "game/load.h"
#include "game/main_memory.h"
#include "game/places.h"
#include "game/room_view.h"
#include "runtime/system/game_memory.h"
#include "runtime/video/draw.h"
#include "tests/game/screen_fixture.h"
#include "tests/m68k_assembler.h"
#include "tools/game_data.h"

#include <string>
#include <vector>

// A 68000 routine that fills a 4 x 4 box of its colour at the column and line it is given and
// logs each run: the column and line (pixels) and the picture, up to recording_capacity runs.
// Its log lies in its own bytes: the count at +4, the runs from +6.
constexpr int recording_capacity = 64;
inline std::vector<u8> recording_routine(u8 colour) {
    std::string c = std::to_string(colour), max = std::to_string(recording_capacity);
    std::string source = R"(
    bra.w start
count: .word 0
runs: .space )" + std::to_string(recording_capacity * 12) +
                         R"(
start:
    move.l 4(a7),d0
    move.l 8(a7),d1
    move.l 12(a7),a1
    move.l 16(a7),a2
    lea count(pc),a0
    move.w (a0),d2
    cmpi.w #)" + max + R"(,d2
    bcc.s draw
    addq.w #1,(a0)
    mulu #12,d2
    lea 2(a0,d2.l),a3
    move.l d0,(a3)+
    move.l d1,(a3)+
    move.l a1,(a3)+
draw:
    lsl.l #2,d1
    adda.l 0(a2,d1.l),a1
    adda.l d0,a1
    moveq #3,d7
row: movea.l a1,a3
    moveq #3,d6
col: move.b #)" + c + R"(,(a3)+
    dbf d6,col
    lea 416(a1),a1
    dbf d7,row
    rts
)";
    // Assembled once per colour: the assembler runs as a program of its own.
    static std::vector<std::vector<u8>> made(256);
    if (made[colour].empty()) made[colour] = m68k_assemble(source);
    return made[colour];
}

struct RecordedRun {
    i32 x, y; // pixels
    u32 picture;
    bool operator==(const RecordedRun&) const = default;
};
// The runs a recording routine at address logged, and its log emptied.
inline std::vector<RecordedRun> recorded_runs(u32 address) {
    u8* routine = from_game_addr<u8>(address);
    std::vector<RecordedRun> runs;
    for (int k = 0; k < load_be16(routine + 4); k++) {
        const u8* run = routine + 6 + 12 * k;
        runs.push_back({static_cast<i32>(load_be32(run)), static_cast<i32>(load_be32(run + 4)), load_be32(run + 8)});
    }
    store_be16(routine + 4, 0);
    return runs;
}

class RoomViewTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        use_interface_pictures();
    }

    // A room of across x down screens as room_size_setup sets it up, its background in place
    // and its line words built from the view's scroll in pixels.
    void use_room(i32 across, i32 down, i32 scroll_x = 0, i32 scroll_y = 0) {
        g::room_screen_counts.set(7, static_cast<u8>(down));
        g::room_screen_counts.set(7 + room_count, static_cast<u8>(across));
        room_size_setup(7);
        i32 width = g::room_width_pixels.get(), height = std::min(g::room_height_lines.get(), 720);
        u8* background = res_ptr(res_background_picture);
        for (i32 y = 0; y < height && y * width < 3 * 92160; y++)
            for (i32 x = 0; x < width; x++) background[y * width + x] = fixture::background_pixel(x, y);
        g::view_x_pixels.set(scroll_x);
        g::view_y_pixels.set(scroll_y);
        g::view_x.set(scroll_x / 4);
        g::view_y.set(scroll_y / 4);
        room_lines_build();
    }

    // A recording routine of colour in game memory.
    static u32 load_routine(u8 colour) {
        std::vector<u8> bytes = recording_routine(colour);
        u8* at = static_cast<u8*>(mem_alloc(static_cast<u32>(bytes.size())));
        std::memcpy(at, bytes.data(), bytes.size());
        return to_game_addr(at);
    }

    static u8* picture(u32 o) { return res_ptr(res_plane_a_block) + o; }
    static u8 pixel(u32 o, i32 x, i32 y) { return picture(o)[y * plane_line_bytes + x]; }
    // Whether the 16 x 16 box at cell (x, y) of the picture is all colour.
    static bool box_is(u32 o, i32 x, i32 y, u8 colour, i32 size = 16) {
        for (i32 j = 0; j < size; j++)
            for (i32 i = 0; i < size; i++) {
                i32 px = 4 * x + i, py = 4 * y + j;
                if (px < 0 || px >= plane_line_bytes || py < 0 || py >= plane_lines) continue;
                if (pixel(o, px, py) != colour) return false;
            }
        return true;
    }
};
