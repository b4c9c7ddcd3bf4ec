// Fixed-function drawing into the game's pictures, one colour index per byte: whole and
// cell-box clears, row pastes into the world-map picture, the 72x56 run-length image
// blitters and the one-colour line drawer. Game thread only; no locks.
//
// A plane picture is 240 lines of 416 bytes. Nothing here writes outside the destination
// picture (its 240 x 416 pixels; the map picture's rows of 704 bytes) or outside game
// memory: whatever would land there is clipped. Nothing here reads or writes the game
// thread's stack block: a call whose picture, rows or tables meet it draws nothing.
#pragma once

#include "runtime/common.h"

constexpr int plane_line_bytes = 416;
constexpr int plane_lines = 240;
constexpr u32 plane_picture_bytes = 99840;
constexpr u32 work_picture_bytes = 92160; // 384 x 240
constexpr int map_line_bytes = 704;
constexpr int run_length_width = 72;
constexpr int run_length_rows = 56;

void picture_clear_384x240(u8* buffer);
void picture_clear_416x240(u8* buffer);

// Rows of width bytes between the map picture (704 bytes a row) and a packed buffer.
void picture704_paste_saving(const u8* src, u8* dst, u8* save, i32 width, i32 rows);
void picture704_paste(u8* dst, const u8* src, i32 width, i32 rows);

// The actor's current frame picture at its box; slot 0 is the hero.
void sprite_draw_actor(u8* buffer, i32 slot, i32 stride);
void sprite_draw_actor_mirrored(u8* buffer, i32 slot, i32 stride);
void sprite_draw_actor_cycling(u8* buffer, i32 slot, i32 stride);
void sprite_draw_actor_cycling_mirrored(u8* buffer, i32 slot, i32 stride);
// A RunLengthImage with its top-left corner at pixel (x, y) of a plane picture.
void sprite_draw_image_at(u8* buffer, i32 x, i32 y, const u8* image);

// Boxes placed by 4-pixel cells, their first line taken from the PlaneLineOffsets.
void picture_clear_box32(i32 x_cell, i32 y_cell, u8* buffer);
void picture_clear_box16(i32 x_cell, i32 y_cell, u8* buffer);
void picture_clear_box16x4(i32 x_cell, i32 y_cell, u8* buffer);
void picture_clear_rows72(i32 x_cell, i32 y_cell, u8* buffer, i32 first, i32 n);

void picture_draw_line(i32 x0, i32 y0, i32 x1, i32 y1, i32 colour);

// Shared with the text drawer: a destination seen as plane_lines lines of plane_line_bytes
// pixels, stride bytes apart, of which only the bytes inside game memory are written (none
// when the picture meets the game stack's block).
struct PlaneClip {
    uintptr_t origin; // line 0, column 0
    i64 stride;
    uintptr_t low, high; // the bytes that may be written
};
PlaneClip plane_clip(u8* picture, i64 stride);
inline void plane_put(const PlaneClip& clip, i64 line, i64 column, u8 value) {
    if (static_cast<u64>(line) >= plane_lines || static_cast<u64>(column) >= plane_line_bytes) return;
    uintptr_t at = clip.origin + static_cast<uintptr_t>(line * clip.stride + column);
    if (at >= clip.low && at < clip.high) *reinterpret_cast<u8*>(at) = value;
}

// Reads a byte stream from game data without leaving game memory.
struct ByteStream {
    const u8* at;
    const u8* end;
    bool next(u8& value) {
        if (at >= end) return false;
        value = *at++;
        return true;
    }
};
// A stream from p to the end of game memory or to the game stack's block; empty when p
// lies outside game memory or in the block.
ByteStream game_data_stream(const u8* p);
