#include "runtime/video/draw.h"

#include "runtime/system/game_memory.h"
#include "runtime/system/global_places.h"

#include <algorithm>

namespace {

uintptr_t memory_low() { return reinterpret_cast<uintptr_t>(game_memory_base); }
uintptr_t memory_high() { return memory_low() + game_memory_size; }

// Zeroes the bytes of [p, p + size) that lie in game memory; nothing when any lies in the
// game stack's block.
void clear_in_memory(u8* p, u32 size) {
    if (game_stack_block_meets(p, size)) return;
    uintptr_t low = std::max(reinterpret_cast<uintptr_t>(p), memory_low());
    uintptr_t high = std::min(reinterpret_cast<uintptr_t>(p) + size, memory_high());
    if (low < high) std::memset(reinterpret_cast<u8*>(low), 0, high - low);
}

// Narrows the columns [first, end) of a row starting at row to those inside game memory.
void narrow_to_memory(uintptr_t row, i64& first, i64& end) {
    i64 low = static_cast<i64>(memory_low()) - static_cast<i64>(row);
    i64 high = static_cast<i64>(memory_high()) - static_cast<i64>(row);
    first = std::max(first, low);
    end = std::min(end, high);
}

void plane_fill(const PlaneClip& clip, i64 line, i64 first, i64 end, u8 value) {
    if (line < 0 || line >= plane_lines) return;
    first = std::max<i64>(first, 0);
    end = std::min<i64>(end, plane_line_bytes);
    uintptr_t row = clip.origin + static_cast<uintptr_t>(line * clip.stride);
    uintptr_t low = std::max(row + static_cast<uintptr_t>(first), clip.low);
    uintptr_t high = std::min(row + static_cast<uintptr_t>(end), clip.high);
    if (first < end && low < high) std::memset(reinterpret_cast<u8*>(low), value, high - low);
}

// Walks the 56 rows of a RunLengthImage, calling put(row, position, byte) for each literal
// pixel. A row gets at most 72 control bytes (every sound one advances at least one
// position) and the stream ends at the end of game memory, so corrupt data stays bounded.
template <class Put>
void run_length_decode(const u8* image, Put&& put) {
    ByteStream in = game_data_stream(image);
    for (int row = 0; row < run_length_rows; row++) {
        int position = 0;
        for (int control = 0; position < run_length_width && control < run_length_width; control++) {
            u8 b;
            if (!in.next(b)) return;
            if (b >= 0x80) {
                position += b & 0x7F;
                continue;
            }
            for (int k = 0; k <= b; k++) {
                u8 pixel;
                if (!in.next(pixel)) return;
                put(row, position++, pixel);
            }
        }
    }
}

template <bool mirrored, bool cycling>
void draw_actor(u8* buffer, i32 slot, i32 stride) {
    const u8* image = from_game_addr<const u8>(load_u32(global_places.actor_frame_picture + 4 * slot));
    // The original took y x 4 as an unsigned 16-bit number, so a box above the picture
    // landed megabytes away; here it is a line above the picture and clipped.
    i64 top = i64{load_i32(global_places.actor_box_y + 4 * slot)} * 4;
    i64 left = i64{load_i32(global_places.actor_box_x + 4 * slot)} * 4;
    PlaneClip clip = plane_clip(buffer, static_cast<u16>(stride));
    u8 colour = cycling ? *global_places.flash_colour : 0;
    run_length_decode(image, [&](int row, int position, u8 pixel) {
        if (cycling) {
            pixel = colour;
            colour = (colour + 1) & 7;
        }
        plane_put(clip, top + row, mirrored ? left + run_length_width - 1 - position : left + position, pixel);
    });
}

// Line i of a plane picture as the PlaneLineOffsets give it; lines outside the table
// continue the 416-byte stride from line 0.
i64 line_offset(const u8* offsets, i64 line) {
    if (line >= 0 && line < plane_lines) return load_u32(offsets + 4 * line);
    return i64{load_u32(offsets)} + plane_line_bytes * line;
}

void clear_cell_box(u8* buffer, i32 x_cell, i32 y_cell, i64 first, i64 lines, i64 width) {
    const u8* offsets = from_game_addr<const u8>(load_u32(global_places.resource_table + 4 * resource_line_offsets));
    if (game_stack_block_meets(offsets, 4 * plane_lines)) return;
    i64 top = i64{y_cell} * 4 + first, left = i64{x_cell} * 4;
    PlaneClip clip = plane_clip(buffer, plane_line_bytes);
    clip.origin += static_cast<uintptr_t>(line_offset(offsets, top) - top * plane_line_bytes);
    for (i64 j = std::max<i64>(0, -top); j < lines && top + j < plane_lines; j++)
        plane_fill(clip, top + j, left, left + width, 0);
}

void paste_rows(u8* dst, const u8* src, u8* save, i32 width, i32 rows) {
    if (width <= 0 || rows <= 0) return;
    // A paste that would read or write any byte of the game stack's block does nothing.
    u64 last_row = static_cast<u64>(rows - 1), row_bytes = static_cast<u64>(std::min(width, map_line_bytes));
    u64 packed = last_row * static_cast<u64>(width) + row_bytes;
    if (game_stack_block_meets(dst, last_row * map_line_bytes + row_bytes) ||
        game_stack_block_meets(src, packed) || (save && game_stack_block_meets(save, packed)))
        return;
    for (i64 k = 0; k < rows; k++) {
        u8* d = dst + k * map_line_bytes;
        if (reinterpret_cast<uintptr_t>(d) >= memory_high()) return;
        const u8* s = src + k * width;
        u8* v = save ? save + k * width : nullptr;
        i64 first = 0, end = std::min(width, map_line_bytes);
        narrow_to_memory(reinterpret_cast<uintptr_t>(d), first, end);
        narrow_to_memory(reinterpret_cast<uintptr_t>(s), first, end);
        if (v) narrow_to_memory(reinterpret_cast<uintptr_t>(v), first, end);
        if (first >= end) continue;
        if (v) std::memmove(v + first, d + first, end - first);
        std::memmove(d + first, s + first, end - first);
    }
}

} // namespace

PlaneClip plane_clip(u8* picture, i64 stride) {
    uintptr_t p = reinterpret_cast<uintptr_t>(picture);
    // A picture that overlaps the game stack's block takes no pixel at all.
    if (game_stack_block_meets(picture, plane_picture_bytes)) return {p, stride, 0, 0};
    return {p, stride, std::max(p, memory_low()), std::min(p + plane_picture_bytes, memory_high())};
}

ByteStream game_data_stream(const u8* p) { return {p, p + game_memory_usable_bytes(p)}; }

void picture_clear_384x240(u8* buffer) { clear_in_memory(buffer, work_picture_bytes); }
void picture_clear_416x240(u8* buffer) { clear_in_memory(buffer, plane_picture_bytes); }

void picture704_paste_saving(const u8* src, u8* dst, u8* save, i32 width, i32 rows) {
    paste_rows(dst, src, save, width, rows);
}

void picture704_paste(u8* dst, const u8* src, i32 width, i32 rows) { paste_rows(dst, src, nullptr, width, rows); }

void sprite_draw_actor(u8* buffer, i32 slot, i32 stride) { draw_actor<false, false>(buffer, slot, stride); }
void sprite_draw_actor_mirrored(u8* buffer, i32 slot, i32 stride) { draw_actor<true, false>(buffer, slot, stride); }
void sprite_draw_actor_cycling(u8* buffer, i32 slot, i32 stride) { draw_actor<false, true>(buffer, slot, stride); }
void sprite_draw_actor_cycling_mirrored(u8* buffer, i32 slot, i32 stride) {
    draw_actor<true, true>(buffer, slot, stride);
}

void sprite_draw_image_at(u8* buffer, i32 x, i32 y, const u8* image) {
    PlaneClip clip = plane_clip(buffer, plane_line_bytes);
    run_length_decode(image, [&](int row, int position, u8 pixel) {
        plane_put(clip, i64{y} + row, i64{x} + position, pixel);
    });
}

void picture_clear_box32(i32 x_cell, i32 y_cell, u8* buffer) { clear_cell_box(buffer, x_cell, y_cell, 0, 32, 32); }
void picture_clear_box16(i32 x_cell, i32 y_cell, u8* buffer) { clear_cell_box(buffer, x_cell, y_cell, 0, 16, 16); }
void picture_clear_box16x4(i32 x_cell, i32 y_cell, u8* buffer) { clear_cell_box(buffer, x_cell, y_cell, 0, 4, 16); }

void picture_clear_rows72(i32 x_cell, i32 y_cell, u8* buffer, i32 first, i32 n) {
    if (n > 0) clear_cell_box(buffer, x_cell, y_cell, first, i64{n} + 1, run_length_width);
}

void picture_draw_line(i32 x0, i32 y0, i32 x1, i32 y1, i32 colour) {
    // y0 is a line of the picture (the original's 16-bit product put a negative one far
    // away); every pixel, the overshoot of steep short lines included, is clipped.
    PlaneClip clip = plane_clip(from_game_addr<u8>(load_u32(global_places.draw_target)), plane_line_bytes);
    u8 c = static_cast<u8>(colour);
    i64 x = x0, y = y0;
    i64 step_x = x1 >= x0 ? 1 : -1, step_y = y1 >= y0 ? 1 : -1;
    i64 dx = (i64{x1} - x0) * step_x, dy = (i64{y1} - y0) * step_y;
    if (dx == 0 || dy == 0) {
        for (i64 k = 0; k <= dx + dy; k++) plane_put(clip, y + (dx ? 0 : k * step_y), x + (dx ? k * step_x : 0), c);
        return;
    }
    bool along_x = dx >= dy;
    i64 longer = along_x ? dx : dy, shorter = along_x ? dy : dx;
    i64 ratio = static_cast<u16>(longer * 64 / shorter);
    i64 err = 0;
    for (i64 k = 0; k <= longer; k++) {
        plane_put(clip, y, x, c);
        err += 64;
        if (along_x)
            x += step_x;
        else
            y += step_y;
        if (err >= ratio) {
            err -= ratio;
            if (along_x)
                y += step_y;
            else
                x += step_x;
        }
    }
}
