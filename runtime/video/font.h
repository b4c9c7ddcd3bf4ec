// The game's bitmap text, drawn with its own font into the picture at draw_target
// (runtime/video/draw.h), and the width rule the game lays its texts out by.
#pragma once

#include "runtime/common.h"

// Byte offsets of the fields of the game's font_descriptor global.
constexpr u32 font_rows_field = 0;    // i32: glyph rows
constexpr u32 font_stride_field = 4;  // i32: bytes between lines of the target
constexpr u32 font_offsets_field = 8; // u32 address of 96 big-endian u16 glyph offsets
constexpr u32 font_widths_field = 12; // u32 address of 96 big-endian u16 glyph widths
constexpr u32 font_glyphs_field = 16; // u32 address of the glyph data
// The font covers characters 32 to 127.
constexpr int font_first_character = 32;
constexpr int font_character_count = 96;

void font_draw_text(i32 x, i32 y, const char* text, i32 colour);
void font_draw_text_colour7(i32 x, i32 y, const char* text);
void font_draw_text_colour(i32 x, i32 y, const char* text, i32 colour);
void font_draw_text_colour12(i32 x, i32 y, const char* text);
// The sum over the text of (glyph width + 1); a character without a glyph counts 1.
i32 font_text_width(const char* text);
