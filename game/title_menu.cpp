/*
 * Draws and runs the options menu in a plane-A picture and leaves the player's choice in flags for
 * title_loop. title_menu_run opens the first page and stays in title_menu_input_loop, where a
 * click goes to title_menu_choose, which opens another page through title_menu_show_page or sets
 * menu_done. Page, selection and the shown state of the panel are globals these functions share.
 * Pages are drawn while the panel or its entries are rolled away, so title_menu_clear_panel and
 * title_menu_draw_frame come before the first title_menu_show_page.
 */
#include "game/title_menu.h"

#include "game/main.h"
#include "game/main_end.h"
#include "game/main_memory.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/save.h"
#include "game/screen.h"
#include "game/snd_stream.h"
#include "game/title_music.h"
#include "game/ui.h"
#include "runtime/video/draw.h"
#include "runtime/video/font.h"

#include <algorithm>

namespace {

constexpr i32 centre_x = 192;
constexpr i32 roll_step = 3, roll_last = 239;
constexpr i32 idle_limit = 54000;
constexpr i32 failed_for_good = 3;
constexpr i32 pause_fields = 25;
// The frame around the panel's fill, and the title's line.
constexpr i32 frame_left = 51, frame_top = 19, frame_right = 328, frame_bottom = 214, title_y = 23;

// The first text slot of each page's entries.
constexpr i32 first_entry_slot[menu_page_count] = {0, 6, 10, 14, 16, 19, 21};

// Ours, where the data has none: by slot as menu_texts holds them.
const char* const placeholder_texts[] = {
    "Options", "Nothing can be saved",
    // Headings.
    "Main menu", "Load a game", "Save the game", "Start a new game?", "Save before quitting?", "Quit the game?",
    "Saving is not possible",
    // Page 0.
    "Start", "Load", "Save", "New game", "Quit", "Demo",
    // Pages 1 and 2.
    "Slot 1", "Slot 2", "Slot 3", "Back", "Slot 1", "Slot 2", "Slot 3", "Back",
    // Pages 3 to 6.
    "Yes", "No", "Save first", "Quit", "Back", "Quit", "Back", "Go on", "Quit",
    // Page 0's first entry while a game runs.
    "Continue"};
// Texts are looked up by slot number, the resume text last, so a text added or dropped without its
// slot stops the build here.
static_assert(sizeof placeholder_texts / sizeof placeholder_texts[0] == menu_text_resume + 1);

// While this holds, the menu opens on the quit-save page unless the storage warning comes first,
// and the ways out of that page end the program.
bool failed() { return g::load_failures.get() == failed_for_good; }
u8* menu_picture() { return res_ptr(res_picture_a0); }
i32 line_height() { return g::font_descriptor.get(0); }

// A text as the font measures it: in game memory.
const char* measured(i32 slot, i32* width) {
    char text[menu_text_bytes + 1];
    title_menu_text(slot, text);
    // menu_text is one shared buffer: the next call overwrites the returned text, so it has to be
    // drawn before another is measured.
    g::menu_text.set_text(text);
    const char* in_memory = reinterpret_cast<const char*>(g::menu_text.bytes());
    *width = font_text_width(in_memory);
    return in_memory;
}

i32 entry_slot(i32 page, i32 entry) {
    if (page == menu_page_main && entry == 0 && g::game_running.get()) return menu_text_resume;
    // Page 2's entry 1, for example, is text 10 + 1 = 11 counted from menu_text_entries.
    return menu_text_entries + first_entry_slot[page] + entry;
}

// A slot of the load or save page that may be chosen; back always may.
bool choosable(i32 page, i32 entry) {
    if (entry >= menu_back_entry) return true;
    // Entries count from 0 but save slots from 1, and the two tables have opposite senses: missing
    // here, usable below.
    if (page == menu_page_load) return !g::save_slot_missing.get(entry + 1);
    if (page == menu_page_save) return g::save_slot_usable.get(entry + 1) != 0;
    return true;
}

bool slot_page(i32 page) { return page == menu_page_load || page == menu_page_save; }

void draw_centred(i32 slot, i32 y, i32 colour, i32* x0 = nullptr, i32* width = nullptr) {
    i32 w;
    const char* text = measured(slot, &w);
    i32 x = centre_x - w / 2;
    ui_text_to_buffer(x, y, text, menu_picture(), colour);
    if (x0) *x0 = x;
    if (width) *width = w;
}

// The widest entry is centred and the others share its left edge: widths 60 and 101 give x = 192 -
// 50 = 142 for both.
i32 entries_left() {
    i32 page = g::menu_page.get(), widest = 0;
    for (i32 e = 0; e < g::menu_entry_count.get(); e++) {
        i32 w;
        measured(entry_slot(page, e), &w);
        widest = std::max(widest, w);
    }
    return centre_x - widest / 2;
}

// The panel down to each line from first to last in steps of 3, and exactly to last.
template <class Each>
void roll(i32 first, i32 last, Each each) {
    // From 0 to 239 the lines are 0, 3, ... 237, then 239; back, they are 239, 236, ... 2, then 0.
    // Steps of 3 miss the end line, so it is done apart.
    i32 step = last > first ? roll_step : -roll_step;
    for (i32 line = first; step > 0 ? line < last : line > last; line += step) {
        screen_panel_slide(line);
        each(line);
    }
    screen_panel_slide(last);
    each(last);
}

void planes_level(i32 level) {
    for (i32 entry : {res_lines_a0, res_lines_a1}) screen_plane_level_set(res(entry), 0, level);
    for (i32 entry : {res_lines_b0, res_lines_b1}) screen_plane_level_set(res(entry), 1, level);
}

bool some_slot_writable() {
    for (i32 slot = 1; slot <= save_slot_count; slot++)
        if (g::save_slot_usable.get(slot)) return true;
    return false;
}

void choose_load(i32 entry) {
    if (entry >= menu_back_entry) return title_menu_show_page(menu_page_main);
    // A save that does not load leaves the game as it was, and the menu on its page.
    if (save_game_load(entry + 1) != 0) return;
    // menu_start stays 0, which lets title_loop go on with the loaded game instead of setting up a
    // new one.
    g::menu_done.set(1);
    player_life_max_compute();
    g::room_light_timer.set(0);
}

// When failed() holds, both ways out end the program: Back at once, a slot after the write has
// been tried.
void choose_save(i32 entry) {
    if (entry >= menu_back_entry) {
        if (failed()) main_exit(0);
        return title_menu_show_page(menu_page_main);
    }
    i32 result = save_game_write(entry + 1);
    if (failed()) main_exit(0);
    // A save that failed is no save: nothing quits on it, and the page stays.
    if (result != 0) return;
    g::menu_saved.set(1);
    if (g::menu_quit_after_save.get()) {
        g::menu_done.set(1);
        g::menu_quit.set(1);
    } else {
        title_menu_show_page(menu_page_main);
    }
}

void done_with(const g::Global<u8>& flag) {
    g::menu_done.set(1);
    flag.set(1);
}

} // namespace

i32 title_menu_entry_count(i32 page) {
    i32 entries = menu_page_entries[page];
    // A count from the data can only shorten a page: with 6 entries, 5 gives 5, while 0 or 7 gives
    // 6.
    i32 count = g::menu_entry_counts.get(page);
    return count >= 1 && count <= entries ? count : entries;
}

// out needs menu_text_bytes + 1 bytes, as a text that fills its slot has no end mark. The
// placeholder for an empty slot must fit there too.
void title_menu_text(i32 slot, char* out) {
    const u8* text = g::menu_texts.bytes(slot * menu_text_bytes);
    i32 n = 0;
    for (; text && n < menu_text_bytes && text[n]; n++) out[n] = static_cast<char>(text[n]);
    out[n] = 0;
    if (n == 0) std::strcpy(out, placeholder_texts[slot]);
}

void title_menu_run() {
    g::font_descriptor.set(1, plane_line_bytes);
    i32 first = menu_page_main;
    g::menu_warning_title.set(0);
    if (g::save_storage_warning.get()) {
        first = menu_page_warning;
        g::menu_warning_title.set(1);
    } else if (failed()) {
        first = menu_page_quit_save;
    }
    g::menu_done.set(0);
    g::menu_saved.set(0);
    title_menu_clear_panel();
    title_menu_draw_frame();
    title_menu_show_page(first);
    // A button still held from before the menu would otherwise choose the first entry at once.
    pad_wait_release();
    g::menu_idle_count.set(0);
    title_menu_input_loop();
    title_menu_roll_out();
    pad_recentre();
    // Cleared only now, since the main page's selection and the roll-in's volume read them while
    // the menu runs.
    g::demo_just_ended.set(0);
    g::demo_select_entry.set(0);
}

void title_menu_show_page(i32 page) {
    g::menu_page.set(static_cast<u8>(page));
    i32 count = title_menu_entry_count(page);
    g::menu_entry_count.set(static_cast<u8>(count));
    // A return to the main page drops a half-made choice, such as a save asked for on the way to
    // quitting.
    if (page == menu_page_main) {
        g::menu_start.set(0);
        g::menu_demo.set(0);
        g::menu_quit.set(0);
        g::menu_quit_after_save.set(0);
    }
    // After the demo the menu comes back on its entry.
    bool demo = page == menu_page_main && (g::demo_just_ended.get() || g::demo_select_entry.get());
    g::menu_selection.set(static_cast<u8>(demo ? std::min(menu_demo_entry, count - 1) : 0));
    // The old entries roll away before they are cleared and redrawn, so the change is not seen. A
    // hidden panel rolls in whole instead.
    if (g::menu_panel_shown.get() && g::menu_entries_shown.get()) title_menu_entries_roll_out();
    title_menu_clear_entries();
    title_menu_draw_page();
    if (!g::menu_panel_shown.get())
        title_menu_roll_in();
    else if (!g::menu_entries_shown.get())
        title_menu_entries_roll_in();
}

void title_menu_input_loop() {
    InputRecord input = {};
    while (!g::menu_done.get()) {
        // Passes count only with no game running and outside the idle intro. At the limit,
        // menu_start sends title_loop into the story movie, and idle_intro_mode brings it back
        // here instead of starting a game.
        if (!g::game_running.get() && !g::idle_intro_mode.get()) {
            g::menu_idle_count.set(g::menu_idle_count.get() + 1);
            if (g::menu_idle_count.get() == menu_idle_passes) {
                g::idle_intro_end.set(0);
                g::idle_intro_mode.set(1);
                g::title_repeat.set(1);
                g::idle_script_pos.set(0);
                g::menu_start.set(1);
                g::menu_done.set(1);
                break;
            }
        }
        main_wait_field();
        if (g::play_done.get() && !g::idle_intro_mode.get()) title_music_start();
        pad_read_direction(&input);
        if (g::idle_intro_end.get()) {
            g::idle_intro_end.set(0);
            g::idle_intro_mode.set(0);
            g::menu_idle_count.set(0);
        }
        i32 direction = input.direction, buttons = res(res_pad_buttons) & 3;
        screen_idle_dimmer(direction || buttons, idle_limit, failed() ? 0 : 1, !g::game_running.get(), 1);
        if (buttons) {
            input.direction = 0;
            res_set(res_pad_buttons, 0);
            pad_wait_release();
            title_menu_choose(g::menu_selection.get());
            continue;
        }
        i32 selection = g::menu_selection.get();
        // Codes 7, 8 and 1 go up, 3 to 5 down. title_menu_cursor_step may move menu_selection past
        // unavailable slots, so it is read again afterwards rather than taken from selection.
        if ((direction == 1 || direction == 7 || direction == 8) && selection > 0 && title_menu_cursor_step(-1))
            g::menu_selection.set(static_cast<u8>(g::menu_selection.get() - 1));
        else if (direction >= 3 && direction <= 5 && selection < g::menu_entry_count.get() - 1 &&
                 title_menu_cursor_step(1))
            g::menu_selection.set(static_cast<u8>(g::menu_selection.get() + 1));
        if (g::menu_page.get() == menu_page_quit_save && failed() && g::menu_selection.get() > 1)
            g::menu_selection.set(1);
        if (g::menu_selection.get() != g::menu_drawn_selection.get()) {
            title_menu_draw_entry(g::menu_selection.get(), menu_colour_selected);
            title_menu_draw_entry(g::menu_drawn_selection.get(), menu_colour_entry);
            g::menu_drawn_selection.set(g::menu_selection.get());
            title_menu_pause_read(&input);
        }
    }
}

void title_menu_choose(i32 entry) {
    switch (g::menu_page.get()) {
    case menu_page_main:
        switch (entry) {
        case 0:
            // With a game running only menu_done is set, and title_loop returns to that game.
            if (!g::game_running.get()) g::menu_start.set(1);
            g::menu_done.set(1);
            break;
        case 1: return title_menu_show_page(menu_page_load);
        case 2: return title_menu_show_page(menu_page_save);
        case 3: return title_menu_show_page(menu_page_new_game);
        case 4:
            // The save question comes only when a game runs, nothing was saved since the menu
            // opened and some slot can be written.
            return title_menu_show_page(!g::menu_saved.get() && g::game_running.get() && some_slot_writable()
                                   ? menu_page_quit_save
                                   : menu_page_quit);
        case 5: return done_with(g::menu_demo);
        }
        break;
    case menu_page_load: return choose_load(entry);
    case menu_page_save: return choose_save(entry);
    case menu_page_new_game:
        if (entry == 0) return done_with(g::menu_start);
        return title_menu_show_page(menu_page_main);
    case menu_page_quit_save:
        if (entry == 0) {
            g::menu_quit_after_save.set(1);
            return title_menu_show_page(menu_page_save);
        }
        if (entry == 1) {
            // This ends the program at once; through menu_quit, title_loop plays the quit scroll
            // first.
            if (failed()) main_exit(0);
            return done_with(g::menu_quit);
        }
        return title_menu_show_page(menu_page_main);
    case menu_page_quit:
        if (entry == 0) return done_with(g::menu_quit);
        return title_menu_show_page(menu_page_main);
    case menu_page_warning:
        if (entry == 1) return done_with(g::menu_quit);
        // The warning's title is drawn with the frame, which title_menu_show_page leaves alone. So
        // the panel rolls out, is redrawn with the flag cleared, and rolls in again whole.
        g::save_storage_warning.set(0);
        g::menu_warning_title.set(0);
        title_menu_roll_out();
        title_menu_clear_panel();
        title_menu_draw_frame();
        return title_menu_show_page(menu_page_main);
    }
}

i32 title_menu_cursor_step(i32 step) {
    i32 page = g::menu_page.get();
    if (!slot_page(page)) return 1;
    // The selection is left one step short of the entry found, and the caller adds the step: from
    // entry 0 with slot 2 missing it becomes 1 here, then 2. If no entry can be chosen that way,
    // it stays and 0 comes back.
    for (i32 e = g::menu_selection.get() + step; e >= 0 && e < g::menu_entry_count.get(); e += step)
        if (choosable(page, e)) {
            g::menu_selection.set(static_cast<u8>(e - step));
            return 1;
        }
    return 0;
}

void title_menu_draw_page() {
    i32 page = g::menu_page.get(), h = line_height();
    i32 x, w;
    draw_centred(menu_text_headings + page, h + 25, menu_colour_heading, &x, &w);
    for (i32 y : {2 * h + 21, 2 * h + 22}) ui_fill_rect(x, y, x + w - 1, y, menu_picture(), menu_colour_line);
    i32 count = g::menu_entry_count.get(), selection = g::menu_selection.get();
    // The selection starts past slots that cannot be chosen, at the last entry at the latest.
    if (slot_page(page))
        while (selection < count - 1 && !choosable(page, selection)) selection++;
    g::menu_selection.set(static_cast<u8>(selection));
    for (i32 e = 0; e < count; e++)
        title_menu_draw_entry(e, e == selection ? menu_colour_selected
                                 : choosable(page, e) ? menu_colour_entry
                                                      : menu_colour_unavailable);
    g::menu_drawn_selection.set(static_cast<u8>(selection));
}

void title_menu_draw_entry(i32 entry, i32 colour) {
    i32 h = line_height(), w;
    // Has to come before the text is fetched, as it measures the page's entries through the same
    // buffer. With h = 20 the rows lie 14 apart: 67, 81, 95.
    i32 x = entries_left();
    const char* text = measured(entry_slot(g::menu_page.get(), entry), &w);
    ui_text_to_buffer(x, 2 * h + entry * (h - 6) + 27, text, menu_picture(), colour);
}

void title_menu_clear_entries() {
    // Starts at the heading's y, so the heading goes too, while the title and the frame stay.
    ui_fill_rect(66, line_height() + 25, 318, 210, menu_picture(), menu_colour_panel);
}

void title_menu_clear_panel() {
    picture_clear_416x240(menu_picture());
    ui_fill_rect(53, 21, 326, 212, menu_picture(), menu_colour_panel);
}

void title_menu_draw_frame() {
    ui_draw_framed_box(menu_picture(), frame_left, frame_top, frame_right, frame_bottom, menu_colour_panel,
                       menu_colour_line);
    bool warning = g::menu_warning_title.get();
    draw_centred(warning ? menu_text_warning_title : menu_text_title, title_y,
                 warning ? menu_colour_heading : menu_colour_title);
}

void title_menu_roll_in() {
    screen_order_a_front();
    bool volume = g::game_running.get() && !g::demo_just_ended.get();
    // For a game in progress the volume argument climbs with the line from 0 to 119, then ends on
    // 127.
    roll(0, roll_last, [&](i32 line) {
        if (volume) snd_volume_stereo(line / 2);
    });
    if (volume) snd_volume_stereo(127);
    g::menu_panel_shown.set(1);
    g::menu_entries_shown.set(1);
}

void title_menu_roll_out() {
    bool quitting = g::menu_quit.get(), leaving = quitting || g::menu_start.get() || g::menu_demo.get();
    bool running = g::game_running.get();
    i32 d = g::snd_volume_stereo_form.get() ? 2 : 1;
    // Quitting takes both planes' level from 63 to 0. Leaving takes the volume argument up to 255,
    // from 136 in stereo form, else from 16; going back to a running game takes it from 119 to 0.
    roll(roll_last, 0, [&](i32 line) {
        if (quitting) planes_level(63 * line / roll_last);
        if (leaving)
            snd_volume_stereo(255 - line / d);
        else if (running)
            snd_volume_stereo(line / 2);
    });
    screen_order_b_front();
    snd_volume_stereo(leaving ? 255 : 0);
    g::menu_panel_shown.set(0);
    g::menu_entries_shown.set(0);
}

void title_menu_entries_roll_in() {
    // The title at y = 23 is one line high and ends above this line, so it stays in view while the
    // entries change.
    roll(line_height() + 35, roll_last, [](i32) {});
    g::menu_entries_shown.set(1);
}

void title_menu_entries_roll_out() {
    roll(roll_last, line_height() + 35, [](i32) {});
    g::menu_entries_shown.set(0);
}

void title_menu_pause_read(InputRecord* input) {
    // These fields set the cursor's pace: a direction held down moves it about one entry in 25
    // fields.
    for (i32 i = 0; i < pause_fields; i++) main_wait_field();
    pad_read_direction(input);
}
