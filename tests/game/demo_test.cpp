// The attract demo's and the idle intro's input as tables, on the display as main_game sets
// it up: a room script's counts, commands and end, the click that ends it, the scripts read
// only within their sizes; on the map the walk, the bits of an input byte, the end and the
// narration wait; the inventory the demo leaves; the narration list.
#include "game/demo.h"
#include "game/map.h"
#include "runtime/input/controls.h"
#include "runtime/system/game_thread.h"
#include "tests/game/screen_fixture.h"
#include "tests/test_support.h"

#include <atomic>
#include <gtest/gtest.h>

// The room's music restarts and the narration clips, counted in place of the engine's.
std::atomic<i32> music_restarts;
// The linker's wrap option sends calls of a wrapped symbol to the name with __wrap_ before it.
// Here that symbol is the mangled C++ name of snd_music_restart(), and extern "C" keeps it from
// being mangled again, so a change of the wrapped function's parameters needs a new name here too.
extern "C" void __wrap__Z17snd_music_restartv() { music_restarts++; }
std::vector<i32> clips_played;
// Starting a clip marks the play as running, so a test that wants the next clip has to set
// play_done back to 1 itself.
extern "C" void __wrap__Z18snd_narration_playi(i32 clip) {
    clips_played.push_back(clip);
    g::play_done.set(0);
}

namespace {

// Reads of the pointer left before a button held down comes up.
i32 reads_to_release;

// One reading of a script's input byte: the direction from its low bits, the buttons from bits 5
// to 7. 0x25 is direction 5 with buttons 1, 0xE8 direction 8 with buttons 7.
struct Tick {
    i32 direction, buttons;
    bool operator==(const Tick&) const = default;
};

class Demo : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Counts down once a call and lifts the button when it reaches 0; at 0 it leaves the
        // pointer alone. Without it a button set by click() would stay down, and a loop that
        // sleeps until it is up would not end.
        game_sleep_step = [] {
            if (reads_to_release > 0 && --reads_to_release == 0) pointer_position.buttons = 0;
        };
        // The tests start with the demo on and no clip playing; one that needs a running clip sets
        // play_done to 0 itself.
        g::attract_mode.set(1);
        g::play_done.set(1);
    }
    // The room script after the start marker, which the map walk has passed.
    static void room_script(const std::vector<u8>& bytes) {
        g::demo_script.clear();
        // Byte 0 is left as clear() leaves it, in the start marker's place, so a script of three
        // bytes fills entries 1 to 3 and the reading starts at 1.
        for (size_t i = 0; i < bytes.size(); i++) g::demo_script.set(static_cast<i32>(i + 1), bytes[i]);
        g::demo_script_pos.set(1);
    }
    static void click() {
        pointer_position.buttons = 1;
        // With 2, the first sleep step still sees the button down and the second lets it up.
        reads_to_release = 2;
    }
    // A tick's outputs; -1 where the reader wrote none.
    static Tick tick() {
        // Starting from -1 tells a reader that wrote nothing, (-1, -1), from one that wrote no
        // input, (0, 0).
        Tick t = {-1, -1};
        demo_next_input(&t.direction, &t.buttons);
        return t;
    }
    // Each call moves the script on, so the list holds n ticks in a row and the next call
    // continues after them.
    static std::vector<Tick> ticks(i32 n) {
        std::vector<Tick> out;
        for (i32 i = 0; i < n; i++) out.push_back(tick());
        return out;
    }
};

// gtest finds this through the namespace of Tick, the vector's element type, and prints a failing
// list as (5, 1) (3, 0).
void PrintTo(const std::vector<Tick>& ticks, std::ostream* out) {
    for (const Tick& t : ticks) *out << " (" << t.direction << ", " << t.buttons << ")";
}

std::vector<Tick> repeated(i32 n, Tick t) { return std::vector<Tick>(static_cast<size_t>(n), t); }
// The left list is taken by value, so the append changes a copy and not the caller's list.
std::vector<Tick> operator+(std::vector<Tick> a, const std::vector<Tick>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- Rooms --------------------------------------------------------------------------------

struct RoomCase {
    const char* name;
    std::vector<u8> script;
    // The ticks expected in order; the length of this list is also how many ticks the test reads.
    std::vector<Tick> ticks;
};

class RoomScripts : public Demo, public testing::WithParamInterface<RoomCase> {};

TEST_P(RoomScripts, GiveTheirTicks) {
    const RoomCase& c = GetParam();
    room_script(c.script);
    EXPECT_EQ(ticks(static_cast<i32>(c.ticks.size())), c.ticks);
    // The cases stop at their last listed tick, before any end byte, so the demo must still be on.
    EXPECT_EQ(g::attract_mode.get(), 1);
}

// Below 0x80 a script is pairs of a count and an input byte. {1, 0x06, 2, 0xE8, 1, 1} gives
// direction 6 once, direction 8 with buttons 7 twice, then direction 1 once. The bytes 0x87 to
// 0xFE have no input byte after them: each takes one tick by itself.
INSTANTIATE_TEST_SUITE_P(
    Counts, RoomScripts,
    testing::Values(RoomCase{"a count of 0 holds one tick", {0, 0x25, 1, 0x03}, {{5, 1}, {3, 0}}},
                    RoomCase{"a count of 127 holds 127", {127, 0x02, 1, 0x44},
                             repeated(127, {2, 0}) + repeated(1, {4, 2})},
                    RoomCase{"counts of 1 and 2", {1, 0x06, 2, 0xE8, 1, 1}, {{6, 0}, {8, 7}, {8, 7}, {1, 0}}},
                    RoomCase{"0x87 to 0xFE each a tick without input", {0x87, 0xC0, 0xFE, 1, 0x01},
                             {{0, 0}, {0, 0}, {0, 0}, {1, 0}}}),
    CaseName());

TEST_F(Demo, TheNarrationWaitLetsNoInputThroughUntilThePlayEnds) {
    g::play_done.set(0);
    room_script({0x80, 1, 0x07});
    EXPECT_EQ(tick(), (Tick{0, 0}));
    EXPECT_EQ(g::demo_waiting.get(), 1);
    // While it waits the reader leaves the outputs alone, so the -1 set by tick() stays.
    EXPECT_EQ(ticks(3), repeated(3, {-1, -1}));
    g::play_done.set(1);
    EXPECT_EQ(tick(), (Tick{-1, -1})) << "the tick that finds it ended";
    EXPECT_EQ(g::demo_waiting.get(), 0);
    EXPECT_EQ(g::narration_may_continue.get(), 1);
    // The pair after 0x80 is read one tick after the wait ends, and that same read takes the
    // narration's permission back, so it lasts a single tick.
    EXPECT_EQ(tick(), (Tick{7, 0}));
    EXPECT_EQ(g::narration_may_continue.get(), 0);
}

// SetUp leaves play_done at 1, so 0x80 gives its permission in the tick that reads it and the pair
// follows in the next, with no wait between.
TEST_F(Demo, AnEndedPlayLetsTheNarrationGoOnAtOnce) {
    room_script({0x80, 1, 0x07});
    EXPECT_EQ(tick(), (Tick{0, 0}));
    EXPECT_EQ(g::demo_waiting.get(), 0);
    EXPECT_EQ(g::narration_may_continue.get(), 1);
    EXPECT_EQ(tick(), (Tick{7, 0}));
}

// 0x81 holds the narration back after its wait; 0x82 lets it go.
TEST_F(Demo, TheHeldNarrationWaitsForItsGo) {
    g::play_done.set(0);
    room_script({0x81, 0x82, 1, 0x07});
    tick();
    EXPECT_EQ(g::demo_waiting.get(), 1);
    EXPECT_EQ(g::demo_narration_hold.get(), 1);
    g::play_done.set(1);
    tick();
    // The play has ended, but the hold set by 0x81 keeps the permission back until the next tick
    // reads 0x82.
    EXPECT_EQ(g::narration_may_continue.get(), 0);
    EXPECT_EQ(tick(), (Tick{0, 0}));
    EXPECT_EQ(g::demo_narration_hold.get(), 0);
    EXPECT_EQ(g::narration_may_continue.get(), 1);
}

TEST_F(Demo, TheRoomsCommands) {
    g::actor_damage.set(0, 5);
    store_u32(g::hero_state.bytes(), 2);
    u8* record = res_ptr(res_object_records);
    // A fill that is neither 0 nor the value written, so a stray write by 0x86 shows up in the
    // check at the end.
    std::memset(record, 0x11, 20 * 176);
    room_script({0x83, 0x84, 0x84, 0x85, 0x86});
    tick();
    EXPECT_EQ(g::item_counts.get(25), 1);
    EXPECT_EQ(g::actor_damage.get(0), 0);
    tick();
    // 0x84 switches the value 4 in the hero's state: 2 becomes 6, and the second 0x84 takes it
    // back to 2.
    EXPECT_EQ(load_i32(g::hero_state.bytes()), 6);
    tick();
    EXPECT_EQ(load_i32(g::hero_state.bytes()), 2);
    tick();
    EXPECT_EQ(g::funds_box_requested.get(), 1);
    tick();
    // One byte of the 20 records of 176 may change: offset 80 of record 7, byte 7 * 176 + 80 =
    // 1312, which becomes 2.
    for (i32 i = 0; i < 20 * 176; i++) ASSERT_EQ(record[i], i == 7 * 176 + 80 ? 2 : 0x11) << i;
}

// The end: the inventory back, the demo over, the room's music again.
TEST_F(Demo, TheEndByteEndsTheDemoInTheRoom) {
    room_script({1, 0x02, 255});
    tick();
    EXPECT_EQ(tick(), (Tick{0, 0}));
    EXPECT_EQ(g::attract_mode.get(), 0);
    EXPECT_EQ(music_restarts.load(), 1);
}

struct EndCase {
    const char* name;
    i32 pos;
};

class ScriptEnds : public Demo, public testing::WithParamInterface<EndCase> {};

// The script is read within its size: a count without its input byte, or no byte at all,
// reads as the end.
TEST_P(ScriptEnds, ReadAsItsEnd) {
    // The script's last byte is a count of 3, whose input byte would lie at 4096, past the
    // storage. The other positions lie outside the storage themselves and must give the same end.
    g::demo_script.set(4095, 3);
    g::demo_script_pos.set(GetParam().pos);
    EXPECT_EQ(tick(), (Tick{0, 0}));
    EXPECT_EQ(g::attract_mode.get(), 0);
    EXPECT_EQ(music_restarts.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(Positions, ScriptEnds,
                         testing::Values(EndCase{"a count as the last byte", 4095}, EndCase{"past the end", 4096},
                                         EndCase{"far past it", 1 << 30}, EndCase{"before it", -1}),
                         CaseName());

TEST_F(Demo, AClickInARoomLeavesForTheMapWithTheScriptAtItsEnd) {
    g::demo_script_end.set(40);
    room_script({100, 0x02});
    tick();
    click();
    // The count of 100 would still hold direction 2 here; the click gives no input instead and
    // drops what is left of the count.
    EXPECT_EQ(tick(), (Tick{0, 0}));
    EXPECT_EQ(g::demo_script_pos.get(), 40);
    EXPECT_EQ(g::demo_hold_count.get(), 0);
    EXPECT_EQ(g::demo_select_entry.get(), 1);
    EXPECT_EQ(g::room_leave_flag.get(), 1);
    EXPECT_EQ(g::attract_mode.get(), 1) << "the map ends it";
}

// ---- The map --------------------------------------------------------------------------------

// The map loop's steps that take the input: the script, the cursor, the reading kept.
void map_pass() {
    demo_map_next_input();
    map_cursor_move();
    // The reading is kept after the cursor has moved, so the next pass finds this pass's reading
    // in pad_last_x and pad_last_y.
    g::pad_last_x.set(g::pad_x.get());
    g::pad_last_y.set(g::pad_y.get());
}

struct WalkCase {
    const char* name;
    // The point on the map is the scroll plus the cursor, so the far corner is 256 + 320 = 576
    // across and 160 + 200 = 360 down.
    i32 cursor_x, cursor_y, scroll_x, scroll_y;
    // Both axes walk in the same pass, so the longer way decides. From the far corner 576 - 100 =
    // 476 pixels across take 238 passes, the 280 down only 140, and one more pass finds the point
    // reached: 239.
    i32 passes; // until the marker is passed
};

class Walks : public Demo, public testing::WithParamInterface<WalkCase> {};

TEST_P(Walks, LeadTheMapPointTo100And80) {
    const WalkCase& c = GetParam();
    g::map_cursor_x.set(c.cursor_x);
    g::map_cursor_y.set(c.cursor_y);
    g::map_scroll_x.set(c.scroll_x);
    g::map_scroll_y.set(c.scroll_y);
    // The reading equals the one kept, so no movement is pending before the first pass.
    g::pad_x.set(192);
    g::pad_y.set(120);
    g::pad_last_x.set(192);
    g::pad_last_y.set(120);
    // Values left over on purpose: passing the marker must clear the byte and its count.
    g::demo_map_byte.set(9);
    g::demo_map_count.set(9);
    i32 passes = 0;
    // The position stays 0 until the marker is passed; the limit of 1000 turns a walk that never
    // arrives into a failure instead of a hang.
    while (g::demo_script_pos.get() == 0 && passes < 1000) {
        map_pass();
        passes++;
    }
    EXPECT_EQ(passes, c.passes);
    EXPECT_EQ(g::map_scroll_x.get() + g::map_cursor_x.get(), 100);
    EXPECT_EQ(g::map_scroll_y.get() + g::map_cursor_y.get(), 80);
    EXPECT_EQ(g::demo_map_byte.get(), 0);
    EXPECT_EQ(g::demo_map_count.get(), 0);
}

// One pass a step of 2 pixels and one to find both reached.
INSTANTIATE_TEST_SUITE_P(Starts, Walks,
                         testing::Values(WalkCase{"from the top left", 0, 0, 0, 0, 51},
                                         WalkCase{"from the far corner", 256, 160, 320, 200, 239},
                                         WalkCase{"from the point itself", 100, 80, 0, 0, 1}),
                         CaseName());

struct BitCase {
    const char* name;
    u8 input;
    i32 read_dx, read_dy;     // on the pass that reads the byte
    i32 repeat_dx, repeat_dy; // on a pass that repeats it
    i32 buttons;
};

class MapBits : public Demo, public testing::WithParamInterface<BitCase> {};

TEST_P(MapBits, MoveTheReading) {
    const BitCase& c = GetParam();
    // A count of 2 makes the first pass read the byte and the second repeat it.
    room_script({2, c.input});
    g::pad_x.set(150);
    g::pad_y.set(100);
    demo_map_next_input();
    EXPECT_EQ(g::pad_x.get() - 150, c.read_dx);
    EXPECT_EQ(g::pad_y.get() - 100, c.read_dy);
    EXPECT_EQ(res(res_pad_buttons), c.buttons);
    // Back to the same base, so the second difference holds the repeating pass's movement alone.
    g::pad_x.set(150);
    g::pad_y.set(100);
    demo_map_next_input();
    EXPECT_EQ(g::pad_x.get() - 150, c.repeat_dx);
    EXPECT_EQ(g::pad_y.get() - 100, c.repeat_dy);
    EXPECT_EQ(res(res_pad_buttons), c.buttons);
}

// With 0x05 the reading pass moves down once for bit 2 and once for bit 0, giving (0, 2); the
// repeating pass takes bit 0 as right, giving (1, 1). 0xA0 shifted down by 5 gives buttons 5.
INSTANTIATE_TEST_SUITE_P(
    Bytes, MapBits,
    testing::Values(BitCase{"bit 3 up", 0x08, 0, -1, 0, -1, 0}, BitCase{"bit 2 down", 0x04, 0, 1, 0, 1, 0},
                    BitCase{"bit 3 before bit 2", 0x0C, 0, -1, 0, -1, 0}, BitCase{"bit 1 left", 0x02, -1, 0, -1, 0, 0},
                    BitCase{"bit 0 down when read, right when repeated", 0x01, 0, 1, 1, 0, 0},
                    BitCase{"bit 1 before bit 0", 0x03, -1, 0, -1, 0, 0},
                    BitCase{"bits 2 and 0 down twice when read", 0x05, 0, 2, 1, 1, 0},
                    BitCase{"bits 3 and 0 cancel when read", 0x09, 0, 0, 1, -1, 0},
                    BitCase{"bits 5 to 7 the buttons", 0xA0, 0, 0, 0, 0, 5}),
    CaseName());

// The state shared by both ways out on the map, the end byte and the click; demo_select_entry
// tells them apart, so the callers check it themselves.
void expect_demo_ended_on_the_map() {
    EXPECT_EQ(g::attract_mode.get(), 0);
    EXPECT_EQ(res(res_pad_buttons), 2) << "the menu through button 2";
    EXPECT_EQ(g::demo_just_ended.get(), 1);
    EXPECT_EQ(g::pad_x.get(), 192);
    EXPECT_EQ(g::pad_last_y.get(), 120);
    // The pointer is put at twice the pad's reading across: 2 * 192 = 384.
    EXPECT_EQ(pointer_position.x.load(), 384);
    EXPECT_EQ(g::demo_map_byte.get(), 0);
    EXPECT_EQ(g::demo_map_count.get(), 0);
}

TEST_F(Demo, TheEndByteEndsTheDemoOnTheMap) {
    room_script({1, 0x01, 255});
    demo_map_next_input();
    demo_map_next_input();
    expect_demo_ended_on_the_map();
    EXPECT_EQ(g::demo_select_entry.get(), 0);
}

TEST_F(Demo, AClickOnTheMapEndsTheDemo) {
    // A count of 50 leaves the byte still held at the second pass, so it is the click that ends
    // the demo and not the script.
    room_script({50, 0x01});
    demo_map_next_input();
    click();
    demo_map_next_input();
    expect_demo_ended_on_the_map();
    EXPECT_EQ(g::demo_select_entry.get(), 1);
}

// 0x80 on the map also drops the byte, its count and the buttons.
TEST_F(Demo, TheNarrationWaitOnTheMapDropsTheInput) {
    room_script({1, 0x21, 0x80, 1, 0x08});
    demo_map_next_input();
    EXPECT_EQ(res(res_pad_buttons), 1);
    demo_map_next_input();
    // No clip is playing, so 0x80 both drops the button from 0x21 and gives the narration its
    // permission within this pass.
    EXPECT_EQ(res(res_pad_buttons), 0);
    EXPECT_EQ(g::demo_map_byte.get(), 0);
    EXPECT_EQ(g::narration_may_continue.get(), 1);
    g::pad_y.set(100);
    demo_map_next_input();
    EXPECT_EQ(g::pad_y.get(), 99);
    EXPECT_EQ(g::narration_may_continue.get(), 0);
}

// ---- Inventory, narration, the idle script ----------------------------------------------

struct Inventory {
    std::vector<u16> counts;
    u8 equipped;
    bool operator==(const Inventory&) const = default;
};
Inventory inventory() {
    Inventory in;
    for (i32 i = 0; i < 28; i++) in.counts.push_back(g::item_counts.get(i));
    in.equipped = g::equipped_item.get();
    return in;
}

// The parameter chooses the reader that meets the end byte: true the map's, false the room's.
class DemoInventory : public Demo, public testing::WithParamInterface<bool> {};

// The demo's own inventory, then, whatever it bought or used, the one before it back.
TEST_P(DemoInventory, ComesBackAsItWas) {
    // These counts differ from the demo's own for most of the items checked below, such as 20
    // against 38 for item 21, so a restore that did nothing would show.
    const i32 before[] = {0, 4, 1, 1, 1, 1, 1, 0, 9, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 20, 1, 1, 7, 4, 1, 1};
    for (i32 i = 0; i < 28; i++) g::item_counts.set(i, static_cast<u16>(before[i]));
    g::equipped_item.set(3);
    // Off before demo_enter(), so the check after it proves that the call itself turns the demo
    // on.
    g::attract_mode.set(0);
    const Inventory kept = inventory();
    demo_enter();
    EXPECT_EQ(g::attract_mode.get(), 1);
    EXPECT_EQ(g::equipped_item.get(), 99);
    const i32 given[][2] = {{0, 1}, {22, 3}, {8, 9}, {7, 3}, {21, 38}, {25, 0}, {24, 0}};
    for (auto [item, count] : given) EXPECT_EQ(g::item_counts.get(item), count) << "item " << item;
    // Bought and used.
    g::item_counts.set(21, 3);
    g::item_counts.set(22, 0);
    g::item_counts.set(8, 2);
    g::item_counts.set(25, 1);
    g::item_counts.set(24, 2);
    g::equipped_item.set(8);
    // The end byte stands first, so a single read by either reader ends the demo.
    room_script({255});
    if (GetParam())
        demo_map_next_input();
    else
        tick();
    EXPECT_EQ(inventory(), kept);
    EXPECT_EQ(g::attract_mode.get(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ends, DemoInventory, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "OnTheMap" : "InARoom"; });

// A clip when the play has ended and the script lets it; the list's end plays nothing.
TEST_F(Demo, TheNarrationListPlaysWithinItsSize) {
    // Either condition alone must hold the list back: first the play has ended without the
    // script's permission, then the permission is there while a clip plays.
    g::narration_may_continue.set(0);
    demo_narration_next();
    EXPECT_EQ(g::demo_narration_pos.get(), 0);
    g::narration_may_continue.set(1);
    g::play_done.set(0);
    demo_narration_next();
    EXPECT_EQ(g::demo_narration_pos.get(), 0);
    for (i32 i = 0; i < 64; i++) g::demo_narration_list.set(i, static_cast<u8>(i + 100));
    std::vector<i32> clips;
    // The list has 64 entries, so the 65th call finds its end: the position stays at 64 and no
    // clip is added.
    for (i32 n = 1; n <= 65; n++) {
        // The clip started by the round before has set play_done to 0, which would stop this
        // round's.
        g::play_done.set(1);
        demo_narration_next();
        EXPECT_EQ(g::demo_narration_pos.get(), std::min(n, 64));
        // Entry n - 1 holds n - 1 + 100, so round 1 plays clip 100 and round 64 clip 163.
        if (n <= 64) clips.push_back(99 + n);
    }
    EXPECT_EQ(clips_played, clips);
}

TEST_F(Demo, TheIdleScriptGivesNoInputPastItsEndUntilAClick) {
    g::attract_mode.set(0);
    // The idle script has no counts: each byte is one reading, 0x24 direction 4 with buttons 1 and
    // 0x48 direction 8 with buttons 2.
    g::idle_script.set(0, 0x24);
    g::idle_script.set(1, 0x48);
    g::idle_script_pos.set(0);
    auto read = [] {
        Tick t = {-1, -1};
        demo_idle_next_input(&t.direction, &t.buttons);
        return t;
    };
    EXPECT_EQ(read(), (Tick{4, 1}));
    EXPECT_EQ(read(), (Tick{8, 2}));
    // 2048 lies just past the script's end: the read gives no input, and the position must not
    // move on.
    g::idle_script_pos.set(2048);
    EXPECT_EQ(read(), (Tick{0, 0}));
    EXPECT_EQ(g::idle_script_pos.get(), 2048);
    EXPECT_EQ(g::idle_intro_end.get(), 0);
    click();
    EXPECT_EQ(read(), (Tick{0, 0}));
    EXPECT_EQ(g::idle_intro_end.get(), 1);
}

} // namespace
