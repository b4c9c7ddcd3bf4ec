// The options menu on the display as main_game sets it up, with the field wait, the end of
// the program and the save layer's writes and loads stood in at link time: the cursor's step
// over the slots' states, each choice as a table, the data's counts and texts over ours, the
// page drawn, the menu after the data file failed for good.
#include "game/main.h"
#include "game/title_menu.h"
#include "runtime/input/controls.h"
#include "runtime/system/game_thread.h"
#include "tests/game/screen_fixture.h"
#include "tests/test_support.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

// The program's end, as an exception the test catches.
struct ProgramEnd {
    i32 code;
};
extern "C" [[noreturn]] void __wrap__Z9main_exiti(i32 code) { throw ProgramEnd{code}; }
// No time passes in a field.
extern "C" void __wrap__Z15main_wait_fieldv() {}
// The panel's heights as it slides.
std::vector<i32> slides;
extern "C" void __wrap__Z18screen_panel_slidei(i32 height) { slides.push_back(height); }
// The slots written and loaded, and what each call gives.
std::vector<i32> slots_written, slots_loaded;
i32 write_result, load_result;
extern "C" i32 __wrap__Z15save_game_writei(i32 slot) {
    slots_written.push_back(slot);
    return write_result;
}
extern "C" i32 __wrap__Z14save_game_loadi(i32 slot) {
    slots_loaded.push_back(slot);
    return load_result;
}

namespace {

// What the pointer does at each of its reads, by number.
std::function<void(i32)> pointer_script;
i32 pointer_reads;

class OptionsMenu : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        game_sleep_step = [] {
            if (pointer_script) pointer_script(++pointer_reads);
        };
        for (i32 slot = 1; slot <= 3; slot++) g::save_slot_usable.set(slot, 1);
    }
    // Slot states: 'e' empty (and writable), 'f' full, 'x' full and not writable, '-' empty
    // and not writable.
    static void slots(const char* states) {
        for (i32 slot = 1; slot <= 3; slot++) {
            char c = states[slot - 1];
            g::save_slot_missing.set(slot, c == 'e' || c == '-');
            g::save_slot_usable.set(slot, c == 'e' || c == 'f');
        }
    }
};

// ---- The cursor's step ------------------------------------------------------------------

struct StepCase {
    const char* name;
    i32 page;
    const char* slots;
    i32 selection, step;
    i32 allowed, landing; // where the caller's own step lands
};

class CursorSteps : public OptionsMenu, public testing::WithParamInterface<StepCase> {};

TEST_P(CursorSteps, OverTheSlotsStates) {
    const StepCase& c = GetParam();
    slots(c.slots);
    g::menu_page.set(static_cast<u8>(c.page));
    g::menu_entry_count.set(static_cast<u8>(menu_page_entries[c.page]));
    g::menu_selection.set(static_cast<u8>(c.selection));
    EXPECT_EQ(title_menu_cursor_step(c.step), c.allowed);
    EXPECT_EQ(g::menu_selection.get() + (c.allowed ? c.step : 0), c.landing);
}

INSTANTIATE_TEST_SUITE_P(
    Slots, CursorSteps,
    testing::Values(StepCase{"load, past an empty slot down", 1, "fef", 0, 1, 1, 2},
                    StepCase{"load, past two empty ones to back", 1, "fee", 0, 1, 1, 3},
                    StepCase{"load, up past an empty one", 1, "fef", 2, -1, 1, 0},
                    StepCase{"load, all empty: up from back refused", 1, "eee", 3, -1, 0, 3},
                    StepCase{"load, the next is free to take", 1, "fff", 1, 1, 1, 2},
                    StepCase{"load, down from back refused", 1, "fff", 3, 1, 0, 3},
                    StepCase{"save, past a slot not writable", 2, "fxf", 0, 1, 1, 2},
                    StepCase{"save, empty slots are writable", 2, "eee", 2, -1, 1, 1},
                    StepCase{"save, none writable: up from back refused", 2, "xx-", 3, -1, 0, 3},
                    StepCase{"other pages always allow it", 0, "---", 2, 1, 1, 3}),
    CaseName());

// All three slots empty: the load page opens on back.
TEST_F(OptionsMenu, TheLoadPageRestsOnBackWhenEverySlotIsEmpty) {
    slots("eee");
    title_menu_show_page(menu_page_load);
    EXPECT_EQ(g::menu_selection.get(), 3);
    EXPECT_EQ(g::menu_drawn_selection.get(), 3);
    slots("eff");
    title_menu_show_page(menu_page_load);
    EXPECT_EQ(g::menu_selection.get(), 1);
}

// ---- Choosing ------------------------------------------------------------------------------

struct ChoiceCase {
    const char* name;
    i32 page, entry;
    // The state: a game runs, something was saved in this menu, the slots, the data file failed
    // for good, quitting after the save, what a save or load gives.
    bool running, saved;
    const char* slots;
    bool failed, quit_after_save;
    i32 result;
    // Afterwards: the flags (done, start, demo, quit, quit after save, saved), the page, the
    // program's end code (-1 none), the slot written or loaded (0 none).
    const char* flags;
    i32 page_after, exit_code, slot;
};

class Choices : public OptionsMenu, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(Choices, DoWhatTheirEntrySays) {
    const ChoiceCase& c = GetParam();
    g::game_running.set(c.running);
    slots(c.slots);
    g::save_storage_warning.set(c.page == menu_page_warning);
    g::menu_warning_title.set(c.page == menu_page_warning);
    g::room_light_timer.set(9);
    title_menu_show_page(c.page);
    g::menu_saved.set(c.saved);
    g::menu_quit_after_save.set(c.quit_after_save);
    g::load_failures.set(c.failed ? 3 : 0);
    write_result = load_result = c.result;
    i32 code = -1;
    try {
        title_menu_choose(c.entry);
    } catch (const ProgramEnd& end) {
        code = end.code;
    }
    EXPECT_EQ(code, c.exit_code);
    std::string flags;
    for (const g::Global<u8>* f : {&g::menu_done, &g::menu_start, &g::menu_demo, &g::menu_quit,
                                   &g::menu_quit_after_save, &g::menu_saved})
        flags += f->get() ? '1' : '0';
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(g::menu_page.get(), c.page_after);
    std::vector<i32> slot = c.slot ? std::vector<i32>{c.slot} : std::vector<i32>{};
    EXPECT_EQ(c.page == menu_page_load ? slots_loaded : slots_written, slot);
    if (c.page == menu_page_load && c.flags[0] == '1') EXPECT_EQ(g::room_light_timer.get(), 0);
    if (c.page == menu_page_warning && c.entry == 0) {
        EXPECT_EQ(g::save_storage_warning.get(), 0);
        EXPECT_EQ(g::menu_warning_title.get(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Choices,
    testing::Values(
        ChoiceCase{"start without a game", 0, 0, false, false, "fff", false, false, 0, "110000", 0, -1, 0},
        ChoiceCase{"resume a game", 0, 0, true, false, "fff", false, false, 0, "100000", 0, -1, 0},
        ChoiceCase{"to the load page", 0, 1, true, false, "fff", false, false, 0, "000000", 1, -1, 0},
        ChoiceCase{"to the save page", 0, 2, true, false, "fff", false, false, 0, "000000", 2, -1, 0},
        ChoiceCase{"to the new game's question", 0, 3, true, false, "fff", false, false, 0, "000000", 3, -1, 0},
        ChoiceCase{"quit a game with a slot to save in", 0, 4, true, false, "xex", false, false, 0, "000000", 4, -1,
                   0},
        ChoiceCase{"quit without a game", 0, 4, false, false, "fff", false, false, 0, "000000", 5, -1, 0},
        ChoiceCase{"quit after a save in this menu", 0, 4, true, true, "fff", false, false, 0, "000001", 5, -1, 0},
        ChoiceCase{"quit a game with no slot writable", 0, 4, true, false, "xx-", false, false, 0, "000000", 5, -1,
                   0},
        ChoiceCase{"the demo", 0, 5, false, false, "fff", false, false, 0, "101000", 0, -1, 0},
        ChoiceCase{"load slot 2", 1, 1, false, false, "fff", false, false, 0, "100000", 1, -1, 2},
        ChoiceCase{"a load that fails stays", 1, 0, false, false, "fff", false, false, 5, "000000", 1, -1, 1},
        ChoiceCase{"back from loading", 1, 3, false, false, "fff", false, false, 0, "000000", 0, -1, 0},
        ChoiceCase{"save in slot 1", 2, 0, true, false, "fff", false, false, 0, "000001", 0, -1, 1},
        ChoiceCase{"save, then quit", 2, 2, true, false, "fff", false, true, 0, "100111", 2, -1, 3},
        ChoiceCase{"a save that fails quits nothing", 2, 1, true, false, "fff", false, true, 99, "000010", 2, -1, 2},
        ChoiceCase{"a save when the data failed ends it", 2, 0, true, false, "fff", true, false, 0, "000000", 2, 0,
                   1},
        ChoiceCase{"back from saving", 2, 3, true, false, "fff", false, false, 0, "000000", 0, -1, 0},
        ChoiceCase{"back from saving when the data failed", 2, 3, true, false, "fff", true, false, 0, "000000", 2, 0,
                   0},
        ChoiceCase{"a new game", 3, 0, true, false, "fff", false, false, 0, "110000", 3, -1, 0},
        ChoiceCase{"no new game", 3, 1, true, false, "fff", false, false, 0, "000000", 0, -1, 0},
        ChoiceCase{"save before quitting", 4, 0, true, false, "fff", false, false, 0, "000010", 2, -1, 0},
        ChoiceCase{"quit without saving", 4, 1, true, false, "fff", false, false, 0, "100100", 4, -1, 0},
        ChoiceCase{"quit when the data failed ends it", 4, 1, true, false, "fff", true, false, 0, "000000", 4, 0, 0},
        ChoiceCase{"back from quitting with a save", 4, 2, true, false, "fff", false, false, 0, "000000", 0, -1, 0},
        ChoiceCase{"quit", 5, 0, false, false, "fff", false, false, 0, "100100", 5, -1, 0},
        ChoiceCase{"back from quitting", 5, 1, false, false, "fff", false, false, 0, "000000", 0, -1, 0},
        ChoiceCase{"past the warning", 6, 0, false, false, "---", false, false, 0, "000000", 0, -1, 0},
        ChoiceCase{"quit at the warning", 6, 1, false, false, "---", false, false, 0, "100100", 6, -1, 0}),
    CaseName());

// ---- Counts, texts and the page drawn ------------------------------------------------------

TEST_F(OptionsMenu, TheDataCountsWinWithinThePagesEntries) {
    const u8 data[7] = {3, 0, 5, 2, 1, 255, 2};
    for (i32 p = 0; p < 7; p++) g::menu_entry_counts.set(p, data[p]);
    const i32 counts[7] = {3, 4, 4, 2, 1, 2, 2};
    for (i32 p = 0; p < 7; p++) EXPECT_EQ(title_menu_entry_count(p), counts[p]) << "page " << p;
}

TEST_F(OptionsMenu, TheDataTextsWinOverOurs) {
    char text[menu_text_bytes + 1];
    title_menu_text(menu_text_headings, text);
    EXPECT_STREQ(text, "Main menu");
    const std::string full(32, 'Q');
    std::memcpy(g::menu_texts.bytes(menu_text_headings * menu_text_bytes), full.data(), full.size());
    title_menu_text(menu_text_headings, text);
    EXPECT_EQ(std::string(text), full) << "a text that fills its slot";
    title_menu_text(menu_text_resume, text);
    EXPECT_STREQ(text, "Continue");
}

// The heading centred on 192 at y h + 25 in the heading's colour, the entries at the widest
// one's left edge, the selected one in its colour; the data's heading drawn, not ours.
TEST_F(OptionsMenu, APageAsItIsDrawn) {
    std::memcpy(g::menu_texts.bytes((menu_text_headings + 3) * menu_text_bytes), "Opnieuw?", 8);
    title_menu_clear_panel();
    title_menu_show_page(menu_page_new_game);
    const u8* picture = res_ptr(res_picture_a0);
    i32 w = fixture::font_text_width("Opnieuw?"), x = 192 - w / 2, h = 27;
    auto at = [&](i32 px, i32 py) { return picture[py * 416 + px]; };
    EXPECT_EQ(at(x, h + 25), menu_colour_heading);
    EXPECT_EQ(at(x - 1, h + 25), menu_colour_panel);
    EXPECT_EQ(at(x, 2 * h + 21), menu_colour_line);
    i32 left = 192 - std::max(fixture::font_text_width("Yes"), fixture::font_text_width("No")) / 2;
    EXPECT_EQ(at(left, 2 * h + 27), menu_colour_selected) << "entry 0";
    EXPECT_EQ(at(left, 2 * h + 27 + 20), menu_colour_selected) << "entry 0, its 21st row";
    EXPECT_EQ(at(left, 2 * h + 27 + 21 + 26), menu_colour_entry) << "entry 1, its last row";
    EXPECT_EQ(at(left - 1, 2 * h + 27), menu_colour_panel);
}

std::vector<i32> steps_of_3(i32 from, i32 to) {
    std::vector<i32> lines;
    for (i32 line = from; from < to ? line < to : line > to; line += from < to ? 3 : -3) lines.push_back(line);
    lines.push_back(to);
    return lines;
}

// In from 0 to 237 in steps of 3, then 239, the volume following while a game runs and ending
// at 127; out from 239 to 2, then 0, muting as the program quits with both planes dark.
TEST_F(OptionsMenu, ThePanelRollsInAndOutInStepsOf3) {
    g::game_running.set(1);
    title_menu_roll_in();
    EXPECT_EQ(slides, steps_of_3(0, 239));
    EXPECT_EQ(slides[79], 237);
    EXPECT_EQ(g::snd_volume_level.get(), 127);
    EXPECT_EQ(g::menu_panel_shown.get(), 1);
    slides.clear();
    g::menu_quit.set(1);
    title_menu_roll_out();
    EXPECT_EQ(slides, steps_of_3(239, 0));
    EXPECT_EQ(slides[79], 2);
    EXPECT_EQ(g::snd_volume_level.get(), 255);
    EXPECT_EQ(line_cell(res(res_lines_b1), 0, 1), 0xDC000000u) << "plane B dark";
    EXPECT_EQ(line_cell(res(res_lines_a0), 0, 1), 0xDB000000u) << "plane A dark";
    EXPECT_EQ(g::menu_panel_shown.get(), 0);
    // The entries alone, below the heading.
    slides.clear();
    title_menu_entries_roll_in();
    EXPECT_EQ(slides, steps_of_3(62, 239));
    slides.clear();
    title_menu_entries_roll_out();
    EXPECT_EQ(slides, steps_of_3(239, 62));
}

// The demo's end puts the selection on the demo entry of the main page only; the load page
// after it opens on its own first entry.
TEST_F(OptionsMenu, AfterTheDemoTheMainPageOpensOnItsEntry) {
    g::demo_just_ended.set(1);
    title_menu_show_page(menu_page_main);
    EXPECT_EQ(g::menu_selection.get(), menu_demo_entry);
    title_menu_show_page(menu_page_load);
    EXPECT_EQ(g::menu_selection.get(), 0);
    g::menu_entry_counts.set(0, 3);
    title_menu_show_page(menu_page_main);
    EXPECT_EQ(g::menu_selection.get(), 2) << "a page of 3 entries: its last";
}

// After the data file failed for good the menu opens on page 4, the selection goes no
// further than its second entry, and that entry ends the program.
TEST_F(OptionsMenu, AfterTheDataFailedTheMenuOffersToSaveOrQuit) {
    g::load_failures.set(3);
    g::game_running.set(1);
    pointer_position.x = 384;
    pointer_position.y = 240;
    i32 deepest = 0;
    pointer_script = [&](i32 read) {
        deepest = std::max<i32>(deepest, g::menu_selection.get());
        if (read < 40) pointer_position.y = pointer_position.y + 2;
        pointer_position.buttons = read == 60 ? 1 : 0;
    };
    i32 code = -1;
    try {
        title_menu_run();
    } catch (const ProgramEnd& end) {
        code = end.code;
    }
    pointer_script = nullptr;
    EXPECT_EQ(code, 0);
    EXPECT_EQ(g::menu_page.get(), menu_page_quit_save);
    EXPECT_EQ(g::menu_selection.get(), 1);
    EXPECT_EQ(deepest, 1);
}

} // namespace
