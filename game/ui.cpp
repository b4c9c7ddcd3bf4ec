/*
 * Draws the message boxes into the plane-A pictures and waits for the click that closes them.
 * Lines and text go through the one global draw_target, which is set for each drawing and then
 * restored, while ui_fill_rect writes the bytes itself. A box is erased by drawing its frame and
 * fill again in colour 0, so draw and erase must agree on the edges. Flags in game memory carry
 * each box's state between the calls.
 */
#include "game/ui.h"

#include "game/inv_names.h"
#include "game/main.h"
#include "game/main_memory.h"
#include "game/pad.h"
#include "game/screen.h"
#include "game/snd.h"
#include "runtime/system/log.h"
#include "runtime/video/draw.h"
#include "runtime/video/font.h"

namespace {

constexpr i32 box_top = 100, box_bottom = 138, box_text_y = 104;
constexpr i32 funds_left = 128, funds_right = 260, funds_top = 85, funds_bottom = 150;
constexpr i32 funds_text_1_y = 90, funds_text_2_y = 115;
constexpr i32 box_fill = 1, box_border = 3;
constexpr i32 click_idle_limit = 54000, demo_click_fields = 200;

u8* picture_at(u32 offset) { return res_ptr(res_plane_a_block) + offset; }

// The text as the font takes it: NUL-terminated in game memory, cut to 64 characters.
const char* font_text(const char* text) {
    // One shared buffer: the pointer returned holds its text only until the next call. Null text
    // gives an empty string.
    char* copy = reinterpret_cast<char*>(g::ui_text.bytes());
    i32 n = 0;
    for (; text && text[n] && n + 1 < g::ui_text.count(); n++) copy[n] = text[n];
    copy[n] = 0;
    return copy;
}

// Runs draw with draw_target at the picture, then puts it back.
template <class Draw>
void drawing_into(u8* picture, Draw draw) {
    // The old target is saved rather than assumed, so a caller's own target survives the call.
    u32 before = g::draw_target.get();
    g::draw_target.set(to_game_addr(picture));
    draw();
    g::draw_target.set(before);
}

void rectangle(i32 x0, i32 y0, i32 x1, i32 y1, i32 colour) {
    picture_draw_line(x0, y0, x1, y0, colour);
    picture_draw_line(x1, y0, x1, y1, colour);
    picture_draw_line(x1, y1, x0, y1, colour);
    picture_draw_line(x0, y1, x0, y0, colour);
}

void draw_box_text(i32 x, i32 y, const g::Global<char>& text, u8* picture) {
    char copy[65];
    text.text(copy, sizeof copy);
    ui_draw_text(x, y, copy, picture);
}

// The locked box as the build draws it, and erases it.
void locked_box(u32 offset, i32 fill, i32 border) {
    const BuildConstants& c = build_constants();
    ui_draw_framed_box(picture_at(offset), c.locked_box_left, box_top, c.locked_box_right, box_bottom, fill, border);
}

void funds_box(u32 offset, i32 fill, i32 border) {
    ui_draw_framed_box(picture_at(offset), funds_left, funds_top, funds_right, funds_bottom, fill, border);
}

// Marks the box shown and its request served before blocking; the matching erase clears the shown
// flag. The pad buttons are zeroed last, so the closing click is not left in that resource.
void box_wait(const g::Global<u8>& shown, const g::Global<u8>& requested) {
    shown.set(1);
    requested.set(0);
    ui_wait_click();
    res_set(res_pad_buttons, 0);
}

} // namespace

// The border is two pixels thick, as two nested rectangles, and the fill starts two pixels inside.
// With x0 = 128 and x1 = 260 the fill runs from 130 to 258.
void ui_draw_framed_box(u8* picture, i32 x0, i32 y0, i32 x1, i32 y1, i32 fill, i32 border) {
    drawing_into(picture, [&] {
        rectangle(x0, y0, x1, y1, border);
        rectangle(x0 + 1, y0 + 1, x1 - 1, y1 - 1, border);
        for (i32 y = y0 + 2; y <= y1 - 2; y++) picture_draw_line(x0 + 2, y, x1 - 2, y, fill);
    });
}

void ui_fill_rect(i32 x0, i32 y0, i32 x1, i32 y1, u8* picture, i32 colour) {
    for (i64 y = y0; y <= y1; y++)
        for (i64 x = x0; x <= x1; x += 4)
            for (i64 k = 0; k < 4; k++) {
                // With x0 = 0 and x1 = 4 the groups start at 0 and 4, so columns 0 to 7 are
                // written. The check below covers the whole picture, not the line: an x past the
                // line's end lands on the next line.
                i64 at = y * plane_line_bytes + x + k;
                if (at >= 0 && at < plane_picture_bytes) picture[at] = static_cast<u8>(colour);
            }
}

void ui_text_to_buffer(i32 x, i32 y, const char* text, u8* picture, i32 colour) {
    const char* copy = font_text(text);
    drawing_into(picture, [&] { font_draw_text(x, y, copy, colour); });
}

void ui_draw_text(i32 x, i32 y, const char* text, u8* picture) { ui_text_to_buffer(x, y, text, picture, 7); }
void ui_draw_text_bg(i32 x, i32 y, const char* text, u8* picture) { ui_text_to_buffer(x, y, text, picture, 12); }

void ui_digits_format(char* buffer, i32 width, i32 value) {
    i64 divisor = 1;
    for (i32 i = 1; i < width; i++) divisor *= 10;
    i64 rest = value;
    // Width 3 and value 42 give counts 0, 4 and 2, hence "042", blanked below to " 42". Value 1234
    // gives 12 first, the character '<', then 3 and 4. A negative value counts as 0.
    for (i32 i = 0; i < width; i++, divisor /= 10) {
        // Counted by subtraction: a value past the width runs the first character past '9'.
        i64 count = rest > 0 ? rest / divisor : 0;
        buffer[i] = static_cast<char>('0' + count);
        rest -= count * divisor;
    }
    // Stops before the last digit, so that 0 still shows one '0'.
    for (i32 i = 0; i + 1 < width && buffer[i] == '0'; i++) buffer[i] = ' ';
    buffer[width > 0 ? width : 0] = 0;
}

void ui_locked_box_draw(u32 picture_offset) {
    locked_box(picture_offset, box_fill, box_border);
    draw_box_text(build_constants().locked_text_x, box_text_y, g::locked_text, picture_at(picture_offset));
    g::locked_box_erased.set(0);
}

// The erase covers the box as it was drawn (the German build's box is wider than 128..256).
void ui_locked_box_erase(u32 picture_offset) {
    locked_box(picture_offset, 0, 0);
    g::locked_box_erased.set(1);
}

void ui_item_box_request(i32 item) {
    g::item_box_requested.set(1);
    g::item_box_item.set(item);
}

void ui_item_box_draw(u32 picture_offset) {
    i32 item = g::item_box_item.get();
    if (item < 0 || item >= g::item_name_table.count() / item_name_parts)
        log_printf("item box: no name for item %d\n", item);
    char part_1[item_name_chars + 1], part_2[item_name_chars + 1];
    inv_item_name(item, 0, part_1, sizeof part_1);
    inv_item_name(item, 1, part_2, sizeof part_2);
    // Each width is measured before the next font_text call overwrites the shared buffer.
    i32 w1 = font_text_width(font_text(part_1)), w2 = font_text_width(font_text(part_2));
    // Half the box's width, centred on x = 192: 20 pixels of margin on each side and 4 between the
    // parts. Widths 50 and 30 give h = 62, a box from 130 to 254, and texts at 150 and 204, the
    // second ending at 234.
    i32 h = (w1 + w2 + 44) / 2;
    i32 left = 192 - h, right = 192 + h;
    // The edges depend on the name, so they are kept for ui_item_box_erase, which has no other way
    // to know them.
    g::item_box_left.set(left);
    g::item_box_right.set(right);
    u8* picture = picture_at(picture_offset);
    ui_draw_framed_box(picture, left, box_top, right, box_bottom, box_fill, box_border);
    ui_draw_text(left + 20, box_text_y, part_1, picture);
    ui_draw_text(left + w1 + 24, box_text_y, part_2, picture);
}

void ui_item_box_erase(u32 picture_offset) {
    ui_draw_framed_box(picture_at(picture_offset), g::item_box_left.get(), box_top, g::item_box_right.get(), box_bottom,
                       0, 0);
    g::item_box_shown.set(0);
}

void ui_funds_box_draw(u32 picture_offset) {
    funds_box(picture_offset, box_fill, box_border);
    const BuildConstants& c = build_constants();
    draw_box_text(c.funds_text_1_x, funds_text_1_y, g::funds_text_1, picture_at(picture_offset));
    draw_box_text(c.funds_text_2_x, funds_text_2_y, g::funds_text_2, picture_at(picture_offset));
}

void ui_funds_box_erase(u32 picture_offset) {
    funds_box(picture_offset, 0, 0);
    g::funds_box_shown.set(0);
}

void ui_item_box_wait() { box_wait(g::item_box_shown, g::item_box_requested); }
void ui_funds_box_wait() { box_wait(g::funds_box_shown, g::funds_box_requested); }

i32 ui_wait_click() {
    if (g::attract_mode.get()) return pad_wait_press_frames(demo_click_fields);
    // A button still held from before must be let go first, or it would count as the click.
    pad_wait_release();
    pad_read_pointer();
    i32 x = g::pad_x.get(), y = g::pad_y.get();
    for (;;) {
        main_wait_field();
        i32 buttons = pad_read_pointer();
        // Movement is measured against the previous pass, so the position is stored again each
        // time round; a press or a movement tells the dimmer that the player is active.
        i32 moved = buttons || g::pad_x.get() != x || g::pad_y.get() != y;
        screen_idle_dimmer(moved, click_idle_limit, g::options_colour_flag.get() ? 2 : 1, 1, 0);
        x = g::pad_x.get();
        y = g::pad_y.get();
        if (buttons) return pad_wait_release();
        // Polled once a field while no button is down, so music that ends during a long wait
        // starts again.
        if (g::play_done.get()) snd_music_restart();
    }
}
