// Message boxes, texts and digits: the framed-box, fill and text helpers that draw into the
// 416-wide plane-A pictures (the line and text drawers write where draw_target points, which
// each call points at its picture and puts back), the fixed-width numbers, the room screens'
// locked, item-name and funds boxes (at an offset into the plane-A block), and the wait for
// a click while a box is shown.
#pragma once

#include "runtime/common.h"

void ui_draw_framed_box(u8* picture, i32 x0, i32 y0, i32 x1, i32 y1, i32 fill, i32 border);
// Rows y0..y1 in 4-byte groups from x0 while a group starts at most at x1: up to 3 bytes
// past x1 (nothing outside the picture).
void ui_fill_rect(i32 x0, i32 y0, i32 x1, i32 y1, u8* picture, i32 colour);
// The font's text (null or empty draws nothing) at (x, y) of the picture.
void ui_text_to_buffer(i32 x, i32 y, const char* text, u8* picture, i32 colour);
void ui_draw_text(i32 x, i32 y, const char* text, u8* picture);    // colour 7
void ui_draw_text_bg(i32 x, i32 y, const char* text, u8* picture); // colour 12
// width digits (1..3) and a NUL; leading zeros but the last blank.
void ui_digits_format(char* buffer, i32 width, i32 value);

void ui_locked_box_draw(u32 picture_offset);
void ui_locked_box_erase(u32 picture_offset);
void ui_item_box_request(i32 item);
void ui_item_box_draw(u32 picture_offset);
void ui_item_box_erase(u32 picture_offset);
void ui_funds_box_draw(u32 picture_offset);
void ui_funds_box_erase(u32 picture_offset);
// The box shown until a click.
void ui_item_box_wait();
void ui_funds_box_wait();
// Waits for a click: in the attract demo at most 200 fields, 1 for a click (which ends the
// demo) and 0 without; otherwise until a button, with the idle dimmer and the music kept
// going, 0.
i32 ui_wait_click();
