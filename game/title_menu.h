// The options menu: a framed panel drawn into the menu picture (resource entry 103, 416 bytes
// a line) that rolls in over the screen, with pages to start, load, save, watch the demo and
// quit. Its texts and the pages' entry counts are the game's data; where the data gives none
// (or a count outside the page's entries) our own serve. The result is left in the menu's
// flags (menu_done, menu_start, menu_demo, menu_quit ...) for the title loop.
#pragma once

#include "runtime/common.h"
#include "versions/game_records.h"

enum MenuPage : i32 {
    menu_page_main,
    menu_page_load,
    menu_page_save,
    menu_page_new_game,
    menu_page_quit_save, // quit, with the offer to save first
    menu_page_quit,
    menu_page_warning, // nothing can be saved
    menu_page_count
};
// The entries of each page, and the slots of the texts: the title, the warning's title, the
// page headings, then the entries page by page, then page 0's first while a game runs.
constexpr i32 menu_page_entries[menu_page_count] = {6, 4, 4, 2, 3, 2, 2};
constexpr i32 menu_text_bytes = 32;
constexpr i32 menu_text_title = 0, menu_text_warning_title = 1, menu_text_headings = 2, menu_text_entries = 9,
              menu_text_resume = 32;
constexpr i32 menu_back_entry = 3; // of the load and save pages
constexpr i32 menu_demo_entry = 5;
constexpr i32 menu_idle_passes = 1400;
// Colours of the menu picture.
constexpr i32 menu_colour_title = 77, menu_colour_heading = 78, menu_colour_entry = 79, menu_colour_selected = 82,
              menu_colour_unavailable = 19, menu_colour_panel = 20, menu_colour_line = 65;

// A page's entry count: the data's when it lies in 1..the page's entries, else that number.
i32 title_menu_entry_count(i32 page);
// The text of a slot into out (at least menu_text_bytes + 1 bytes): the data's, or ours when
// the data's is empty.
void title_menu_text(i32 slot, char* out);

// The whole menu: opened on its first page, run until done, rolled out.
void title_menu_run();
void title_menu_show_page(i32 page);
void title_menu_input_loop();
// Carries out entry of the page shown.
void title_menu_choose(i32 entry);
// On the load and save pages, whether the selection may move by step (-1 or 1) past the
// entries that cannot be chosen; the selection is left on the entry before the one found,
// so that the caller's own step lands on it. Other pages always allow it.
i32 title_menu_cursor_step(i32 step);
void title_menu_draw_page();
void title_menu_draw_entry(i32 entry, i32 colour);
void title_menu_clear_entries();
void title_menu_clear_panel();
void title_menu_draw_frame();
void title_menu_roll_in();
void title_menu_roll_out();
void title_menu_entries_roll_in();
void title_menu_entries_roll_out();
// 25 fields, then the direction read again, so that the movement meanwhile does not count.
void title_menu_pause_read(InputRecord* input);
