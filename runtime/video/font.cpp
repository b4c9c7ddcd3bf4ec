#include "runtime/video/font.h"

#include "runtime/system/game_memory.h"
#include "runtime/system/global_places.h"
#include "runtime/video/draw.h"

namespace {

const u8* font_table(u32 field) {
    return from_game_addr<const u8>(load_u32(global_places.font_descriptor + field));
}

// Characters outside the font have width 0: they draw nothing and read none of its tables.
u32 glyph_width(u8 c) {
    int index = c - font_first_character;
    if (index < 0 || index >= font_character_count) return 0;
    return load_be16(font_table(font_widths_field) + 2 * index);
}

} // namespace

void font_draw_text(i32 x, i32 y, const char* text, i32 colour) {
    i32 rows = load_i32(global_places.font_descriptor + font_rows_field);
    u16 stride = static_cast<u16>(load_i32(global_places.font_descriptor + font_stride_field));
    // y is a line of the picture and every pixel is clipped to it (the original's 16-bit
    // product put a negative y megabytes away).
    PlaneClip clip = plane_clip(from_game_addr<u8>(load_u32(global_places.draw_target)), stride);
    i64 left = x;
    for (const u8* p = reinterpret_cast<const u8*>(text); *p; p++) {
        u32 width = glyph_width(*p);
        if (width == 0) continue;
        u16 offset = load_be16(font_table(font_offsets_field) + 2 * (*p - font_first_character));
        ByteStream in = game_data_stream(font_table(font_glyphs_field) + offset);
        // A row takes at most width control bytes, so a corrupt glyph cannot run on.
        for (i32 row = 0; row < rows; row++) {
            u32 position = 0;
            for (u32 control = 0; position < width && control < width; control++) {
                u8 b;
                if (!in.next(b)) break;
                if (b >= 0x80) {
                    position += b & 0x7F;
                } else {
                    plane_put(clip, i64{y} + row, left + position, static_cast<u8>(colour));
                    position++;
                }
            }
        }
        left += width + 1;
    }
}

void font_draw_text_colour7(i32 x, i32 y, const char* text) { font_draw_text(x, y, text, 7); }
void font_draw_text_colour(i32 x, i32 y, const char* text, i32 colour) { font_draw_text(x, y, text, colour); }
void font_draw_text_colour12(i32 x, i32 y, const char* text) { font_draw_text(x, y, text, 12); }

i32 font_text_width(const char* text) {
    i32 width = 0;
    for (const u8* p = reinterpret_cast<const u8*>(text); *p; p++) width += static_cast<i32>(glyph_width(*p)) + 1;
    return width;
}
