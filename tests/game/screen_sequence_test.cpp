// The display's sequences of writes, fields and volumes, recorded in order by stand-ins for
// the table writes, the volume calls, the cursor colour and the field wait (link-time wraps;
// the field wait returns at once): the fades' levels on their tables, the dimmer in each mode
// with its volumes and cursor colours, and the words of every step of the wipes and of the
// panel slide.
#include "game/main.h"
#include "game/snd.h"
#include "tests/game/screen_fixture.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

struct Event {
    std::string what; // a level ("a0 63"), "write", "block", "chain", "mono 4", "stereo 4", "cursor ...", "field"
    i32 table = 0, line = 0, next_table = 0;
    std::vector<u32> words = {};
};
std::vector<Event> events;

std::string table_name(i32 id) {
    const std::pair<i32, const char*> tables[] = {{res_lines_a0, "a0"},     {res_lines_a1, "a1"},
                                                  {res_lines_b0, "b0"},     {res_lines_b1, "b1"},
                                                  {res_head_lines_a, "ha"}, {res_head_lines_b, "hb"}};
    for (auto [entry, name] : tables)
        if (res(entry) == id) return name;
    return "table " + std::to_string(id);
}

void record(Event e) { events.push_back(std::move(e)); }

std::string hex(u32 value) {
    char text[16];
    snprintf(text, sizeof text, "%08X", value);
    return text;
}

} // namespace

extern "C" {
void __real__Z26video_line_table_write_oneiiiij(i32 path, i32 table, i32 line, i32 column, u32 word);
void __real__Z28video_line_table_write_blockiiiiiiPKj(i32 path, i32 table, i32 line, i32 column, i32 lines,
                                                       i32 columns, const u32* words);
void __real__Z22video_line_table_chainiiiii(i32 path, i32 table, i32 line, i32 next_table, i32 next_line);

void __wrap__Z26video_line_table_write_oneiiiij(i32 path, i32 table, i32 line, i32 column, u32 word) {
    u32 opcode = word >> 24;
    if (line == 0 && column == 1 && (opcode == 0xDB || opcode == 0xDC))
        record({table_name(table) + " " + std::to_string(word & 63)});
    else
        record({"write", table, line});
    __real__Z26video_line_table_write_oneiiiij(path, table, line, column, word);
}

void __wrap__Z28video_line_table_write_blockiiiiiiPKj(i32 path, i32 table, i32 line, i32 column, i32 lines,
                                                       i32 columns, const u32* words) {
    Event e{"block", table, line};
    for (i32 i = 0; i < lines * columns; i++) e.words.push_back(load_u32(words + i));
    record(e);
    __real__Z28video_line_table_write_blockiiiiiiPKj(path, table, line, column, lines, columns, words);
}

void __wrap__Z22video_line_table_chainiiiii(i32 path, i32 table, i32 line, i32 next_table, i32 next_line) {
    record({"chain", table, line, next_table});
    __real__Z22video_line_table_chainiiiii(path, table, line, next_table, next_line);
}

void __wrap__Z15snd_volume_monoi(i32 level) { record({"mono " + std::to_string(level)}); }
void __wrap__Z17snd_volume_stereoi(i32 level) { record({"stereo " + std::to_string(level)}); }
void __wrap__Z17cursor_set_colourii(i32 path, i32 value) { record({"cursor " + hex(static_cast<u32>(value))}); }
void __wrap__Z15main_wait_fieldv() { record({"field"}); }
}

namespace {

class Sequence : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        events.clear();
    }

    // The events named by their what alone.
    static std::vector<std::string> names(const std::vector<Event>& list) {
        std::vector<std::string> out;
        for (const Event& e : list) out.push_back(e.what);
        return out;
    }
    // The levels set, in order.
    static std::vector<std::string> levels() {
        std::vector<std::string> out;
        for (const Event& e : events)
            if (e.what.size() > 3 && e.what[2] == ' ') out.push_back(e.what);
        return out;
    }
};

using Names = std::vector<std::string>;

// Levels from..to (either way) on the tables of each step, plane B's while b_too holds.
Names level_steps(int from, int to, std::vector<const char*> a, std::vector<const char*> b,
                  const std::function<bool(int)>& b_too = [](int) { return true; }) {
    Names out;
    for (int level = from;; level += from < to ? 1 : -1) {
        for (const char* t : a) out.push_back(std::string(t) + " " + std::to_string(level));
        if (b_too(level))
            for (const char* t : b) out.push_back(std::string(t) + " " + std::to_string(level));
        if (level == to) break;
    }
    return out;
}

TEST_F(Sequence, TheFadesLevels) {
    struct Case {
        const char* name;
        std::function<void()> run;
        Names expected;
    };
    const Case cases[] = {
        {"fade out A", screen_fade_out_a, level_steps(63, 0, {"a0", "a1"}, {})},
        {"fade out B", screen_fade_out_b, level_steps(63, 0, {}, {"b0", "b1"})},
        {"fade in A", screen_fade_in_a, level_steps(0, 63, {"a0", "a1"}, {})},
        {"fade in B", screen_fade_in_b, level_steps(0, 63, {}, {"b0", "b1"})},
        {"fade in all", screen_fade_in_all, level_steps(0, 63, {"a0", "a1"}, {"b0", "b1"})},
        {"fade out all, plane B lit",
         [] {
             screen_plane_level_set(res(res_lines_b0), 1, 63);
             events.clear();
             screen_fade_out_all();
         },
         level_steps(63, 0, {"a0", "a1"}, {"b0", "b1"}, [](int level) { return level < 63; })},
        {"fade out all, plane B at 20",
         [] {
             screen_plane_level_set(res(res_lines_b0), 1, 20);
             events.clear();
             screen_fade_out_all();
         },
         level_steps(63, 0, {"a0", "a1"}, {"b0", "b1"}, [](int level) { return level < 20; })},
        {"restored in a lit room", screen_brightness_restore, level_steps(0, 63, {"a0", "a1"}, {"b0", "b1"})},
        {"restored in a dark room of light 30",
         [] {
             g::room_is_dark.set(1);
             g::room_light_total.set(320);
             g::room_light_timer.set(16); // its step makes 15 and the level 30
             screen_brightness_restore();
         },
         level_steps(0, 63, {"a0", "a1"}, {"b0", "b1"}, [](int level) { return level <= 30; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g::room_is_dark.set(0);
        events.clear();
        c.run();
        EXPECT_EQ(levels(), c.expected);
    }
    EXPECT_EQ(g::room_light_level.get(), 30);
}

// The fade-out's read-back of a table not in use leaves the no-op word, below every level.
TEST_F(Sequence, TheFadeOutOfAllWithoutPlaneBsTable) {
    res_set(res_lines_b0, 0);
    screen_fade_out_all();
    EXPECT_EQ(levels(), level_steps(63, 0, {"a0", "a1"}, {"table 0", "b1"}, [](int) { return false; }));
}

struct DimmerCase {
    const char* name;
    i32 mode, with_volume, stereo;
};

// The dimmer's events: each step a field, plane A, plane B by the mode, the volume; the
// cursor colour after a dim and before a brightening.
Names dimmer_events(const DimmerCase& c, bool dim, int light) {
    Names out;
    if (!dim) out.push_back("cursor 80008080");
    for (int level = dim ? 63 : 21; dim ? level >= 21 : level <= 63; level += dim ? -2 : 2) {
        out.push_back("field");
        out.push_back("a0 " + std::to_string(level));
        out.push_back("a1 " + std::to_string(level));
        if (c.mode == 1 || (c.mode == 2 && level <= light)) {
            out.push_back("b0 " + std::to_string(level));
            out.push_back("b1 " + std::to_string(level));
        }
        if (c.with_volume) out.push_back((c.stereo ? "stereo " : "mono ") + std::to_string(2 * (63 - level)));
    }
    if (dim) out.push_back("cursor 80000000");
    return out;
}

TEST_F(Sequence, TheDimmerInEachMode) {
    const DimmerCase cases[] = {{"mode 0, mono", 0, 1, 0},
                                {"mode 1, stereo", 1, 1, 1},
                                {"mode 2 in a light of 30, no volume", 2, 0, 0},
                                {"mode 2 in a light of 30, mono", 2, 1, 0}};
    g::room_light_level.set(30);
    for (const DimmerCase& c : cases) {
        SCOPED_TRACE(c.name);
        g::idle_count.set(100);
        events.clear();
        screen_idle_dimmer(0, 100, c.mode, c.with_volume, c.stereo);
        EXPECT_EQ(names(events), dimmer_events(c, true, 30));
        EXPECT_EQ(g::idle_count.get(), 101);
        events.clear();
        screen_idle_dimmer(1, 100, c.mode, c.with_volume, c.stereo);
        EXPECT_EQ(names(events), dimmer_events(c, false, 30));
        EXPECT_EQ(g::idle_count.get(), 0);
    }
}

// With the limit 13500 the 13501st call without input dims; the count then stays, and input
// brightens.
TEST_F(Sequence, TheDimmersCount) {
    for (i32 call = 1; call <= 13500; call++) screen_idle_dimmer(0, 13500, 1, 0, 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(g::idle_count.get(), 13500);
    screen_idle_dimmer(0, 13500, 1, 0, 0);
    EXPECT_EQ(names(events), dimmer_events({"", 1, 0, 0}, true, 0));
    events.clear();
    for (i32 call = 0; call < 1000; call++) screen_idle_dimmer(0, 13500, 1, 0, 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(g::idle_count.get(), 13501);
    screen_idle_dimmer(1, 13500, 1, 0, 0);
    EXPECT_EQ(names(events), dimmer_events({"", 1, 0, 0}, false, 0));
}

// Input on the call that reaches the limit comes before any dim: nothing is brightened (no
// dip to level 21), and the count starts again.
TEST_F(Sequence, InputAtTheLimitBeforeTheDimBrightensNothing) {
    g::idle_count.set(54000);
    screen_idle_dimmer(1, 54000, 1, 1, 0);
    EXPECT_TRUE(events.empty()) << events.front().what;
    EXPECT_EQ(g::idle_count.get(), 0);
    // Input below the limit only resets the count.
    g::idle_count.set(7);
    screen_idle_dimmer(1, 54000, 1, 1, 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(g::idle_count.get(), 0);
}

class Wipes : public Sequence {
protected:
    u8* old_picture() { return res_ptr(res_picture_a0) + 32; }
    u8* new_picture() { return res_ptr(res_picture_a1); }
    static u32 line_of(const u8* picture, int line) { return display_line_word(to_game_addr(picture) + 416 * line); }

    // The events as 30 steps k, each its volume k / 2, the block of words (rows 0..k-1 the
    // last k lines of the first picture, the others the lines of the second), the chain and
    // the field; then what comes after the last step.
    void expect_steps(bool demo, const std::vector<i32>& ks, const Names& after) {
        ASSERT_EQ(ks.size(), 30u);
        size_t at = 0;
        i32 hidden = res(res_lines_a1);
        for (i32 k : ks) {
            SCOPED_TRACE("step " + std::to_string(k));
            if (!demo) {
                ASSERT_LT(at, events.size());
                EXPECT_EQ(events[at++].what, "mono " + std::to_string(k / 2));
            }
            std::vector<u32> words;
            for (int i = 0; i < 240; i++)
                words.push_back(i < k ? line_of(old_picture(), 240 - k + i) : line_of(new_picture(), i));
            ASSERT_LT(at + 2, events.size());
            const Event& block = events[at++];
            EXPECT_EQ(block.what, "block");
            EXPECT_EQ(block.table, hidden);
            EXPECT_EQ(block.words, words);
            const Event& chain = events[at++];
            EXPECT_EQ(chain.what, "chain");
            EXPECT_EQ(chain.table, res(res_head_lines_a));
            EXPECT_EQ(chain.line, 2);
            EXPECT_EQ(chain.next_table, hidden);
            EXPECT_EQ(events[at++].what, "field");
            hidden = hidden == res(res_lines_a1) ? res(res_lines_a0) : res(res_lines_a1);
        }
        EXPECT_EQ(names(std::vector<Event>(events.begin() + static_cast<long>(at), events.end())), after);
        EXPECT_EQ(res(res_plane_a_shown), 0) << "30 flips";
    }
};

TEST_F(Wipes, TheOldPictureMovesUpOverTheNew) {
    for (bool demo : {false, true}) {
        SCOPED_TRACE(demo ? "in the demo" : "outside the demo");
        g::attract_mode.set(demo);
        std::memset(old_picture(), 9, 99840);
        events.clear();
        screen_wipe_up(old_picture(), new_picture());
        std::vector<i32> ks;
        for (int k = 240; k >= 8; k -= 8) ks.push_back(k);
        expect_steps(demo, ks, {"mono 0"});
        for (u32 i = 0; i < 99840; i++) ASSERT_EQ(old_picture()[i], 0) << i;
    }
}

TEST_F(Wipes, TheUpperPictureComesDownOverTheLower) {
    for (bool demo : {false, true}) {
        SCOPED_TRACE(demo ? "in the demo" : "outside the demo");
        g::attract_mode.set(demo);
        events.clear();
        screen_wipe_down(old_picture(), new_picture());
        std::vector<i32> ks;
        for (int k = 0; k <= 232; k += 8) ks.push_back(k);
        expect_steps(demo, ks, demo ? Names{} : Names{"mono 127"});
    }
}

struct Band {
    i32 first_row, last_row, first_line; // the rows show lines first_line, first_line + 1, ...
};
struct SlideCase {
    i32 height;
    std::vector<Band> bands; // every other row shows line 0
};

TEST_F(Sequence, ThePanelSlidesInBands) {
    const Band top = {13, 28, 13};
    const SlideCase cases[] = {
        {0, {{0, 0, 28}}},
        {5, {{0, 0, 28}, {1, 5, 218}}},
        {11, {{0, 0, 28}, {1, 11, 212}}},
        {29, {{3, 18, 13}, {19, 29, 212}}},
        {100, {top, {29, 89, 29}, {90, 100, 212}}},
        {222, {top, {29, 211, 29}, {212, 222, 212}}},
        {239, {top, {29, 211, 29}, {212, 222, 212}}},
    };
    u32 menu = static_cast<u32>(res(res_picture_a0));
    for (const SlideCase& c : cases) {
        SCOPED_TRACE("height " + std::to_string(c.height));
        events.clear();
        i32 shown = res(res_plane_a_shown);
        i32 hidden = shown == 1 ? res(res_lines_a0) : res(res_lines_a1);
        screen_panel_slide(c.height);
        ASSERT_EQ(names(events), (Names{"field", "block", "chain"}));
        EXPECT_EQ(events[1].table, hidden);
        EXPECT_EQ(events[2].next_table, hidden);
        EXPECT_EQ(res(res_plane_a_shown), 1 - shown);
        std::vector<u32> expected(240, display_line_word(menu));
        for (const Band& b : c.bands)
            for (i32 row = b.first_row; row <= b.last_row; row++)
                expected[row] = display_line_word(menu + 416 * (b.first_line + row - b.first_row));
        for (i32 row = 0; row < 240; row++)
            EXPECT_EQ(events[1].words[row], expected[row]) << "row " << row;
    }
}

} // namespace
