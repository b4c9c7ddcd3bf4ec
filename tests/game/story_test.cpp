// The story's rules: the flags' bits and the visit flags; the exit locks by a few exact rows;
// the event awards (flags, map locations, the room's end, items, the refill); the dialogue of
// talks, strikes and deaths as a table of events in turn; the entry dialogues; and through the
// game runner the locked exit's wait for a click (in the demo at most 200 fields, with the
// debug switch none at all) and award 47's refill, 20 fields a heart.
#include "game/main.h"
#include "game/main_loop.h"
#include "game/main_memory.h"
#include "game/places.h"
#include "game/room_view.h"
#include "game/story.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/os_services.h"
#include "runtime/system/signals.h"
#include "tests/game/screen_fixture.h"
#include "tests/test_support.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

// Checks the story rules on two levels. The Story and Dialogues tests set the globals themselves,
// call the story functions directly and read back what changed. The LockedExit and Award47 tests
// hand a body to the game runner, step it a number of fields at a time and compare field counts
// taken just before and after the call. Settings and answers pass between test and body through
// atomics, which have to be set before the start. Two game functions are replaced at link time, so
// removals and refills can be observed without their usual effects.
void main_game() { game_runner_body(); }

// The actors removed, in turn, in place of the actors' removal.
std::vector<i32> removed;
// The name follows the linker's wrap scheme on the mangled symbol of actor_mark_removed(i32), so
// calls to that function land here. A change to its name or parameter types changes the symbol,
// and this replacement has to be renamed with it.
extern "C" void __wrap__Z18actor_mark_removedi(i32 i) { removed.push_back(i); }
// The refills: counted, and run for real only in the runner's tests (they wait for fields).
std::atomic<i32> refills;
// False from static initialisation, so refills in the Story tests are only counted; award_body
// turns it on.
std::atomic<bool> refill_for_real;
// The linker binds this name to the real player_life_refill, which is otherwise out of reach once
// its symbol is wrapped.
extern "C" void __real__Z18player_life_refillv();
// Counts before passing the call on, so a refill still waiting for fields is already in the count.
extern "C" void __wrap__Z18player_life_refillv() {
    refills++;
    if (refill_for_real) __real__Z18player_life_refillv();
}

namespace {

constexpr i32 strike = story_cause_strike, bomb = story_cause_bomb;

// Byte 80 of actor's object record.
void set_kind(i32 actor, u8 kind) { res_ptr(res_object_records)[176 * (actor - 1) + 80] = kind; }

// The story's state as a new room finds it: no flags, no items, actors 1..20 active and of
// behaviour kind 2, no dialogue pending.
class Story : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        g::progress_flags.clear();
        g::item_counts.clear();
        for (i32 i = 0; i < actor_count; i++) g::actor_active.set(i, 1);
        // Starts at 1, unlike the loop above, because actor 0 has no object record.
        for (i32 i = 1; i < actor_count; i++) set_kind(i, 2);
        g::pending_dialogue.set(-1);
    }
    // Lists the set flags in ascending order, so the expected lists in the tests must be sorted
    // too.
    static std::vector<i32> flags_set() {
        std::vector<i32> set;
        for (i32 n = 0; n < 256; n++)
            if (story_flag_test(n)) set.push_back(n);
        return set;
    }
};

// ---- Flags ----------------------------------------------------------------------------------

TEST_F(Story, FlagNIsBitNMod8OfByteNDiv8) {
    for (i32 n : {0, 7, 8, 130, 255}) story_flag_set(n);
    // Numbers outside 0..255 must leave the 32 bytes as the five valid flags made them.
    story_flag_set(256);
    story_flag_set(-1);
    // Flags 0 and 7 share byte 0 as 0x01 + 0x80 = 0x81; 8 is bit 0 of byte 1; 130 = 16 * 8 + 2
    // gives 0x04 in byte 16; 255 = 31 * 8 + 7 gives 0x80 in byte 31.
    std::vector<u8> bytes(32, 0);
    bytes[0] = 0x81;
    bytes[1] = 0x01;
    bytes[16] = 0x04;
    bytes[31] = 0x80;
    EXPECT_EQ(std::vector<u8>(g::progress_flags.bytes(), g::progress_flags.bytes() + 32), bytes);
    // The test returns the masked bit, not 0 or 1, so callers may compare it with 0 but not with
    // 1.
    EXPECT_EQ(story_flag_test(7), 0x80);
    EXPECT_EQ(story_flag_test(130), 0x04);
    story_flag_clear(7);
    // Wrapped round, 256 would clear flag 0, which the checks below still expect to be set.
    story_flag_clear(256);
    EXPECT_EQ(g::progress_flags.get(0), 0x01);
    EXPECT_EQ(flags_set(), (std::vector<i32>{0, 8, 130, 255}));
}

TEST_F(Story, AnEntryFromTheMapClearsTheVisitFlags) {
    // Sets 41 flags, reaching past both ends of the visit flags so that the exact limits show.
    for (i32 n = 90; n <= 130; n++) story_flag_set(n);
    g::entered_from_map.set(0);
    story_clear_room_flags();
    EXPECT_EQ(flags_set().size(), 41u) << "an entry by an exit keeps them";
    g::entered_from_map.set(1);
    story_clear_room_flags();
    // Flags 95..126 are gone; the neighbours 94 and 127 show that neither end is overrun.
    EXPECT_EQ(flags_set(), (std::vector<i32>{90, 91, 92, 93, 94, 127, 128, 129, 130}));
}

// ---- Exit locks -------------------------------------------------------------------------------

struct ExitCase {
    // The tile is the exit's number within its room; the same tile can be locked in one room and
    // free in another, as 84 is in rooms 47 and 48.
    i32 room, tile;
    std::vector<i32> flags;
    i32 open;
};

TEST_F(Story, ExitsOpenByTheirFlags) {
    // Flags 145 and 147 are the neighbours of 146 and must not open room 53. In room 23 flag 137
    // opens only exit 77 and flag 129 only exit 89. Exits without a lock are open with no flag
    // set.
    const ExitCase cases[] = {
        // Room 53's lock shuts both of its exits.
        {53, 91, {}, 0},
        {53, 89, {}, 0},
        {53, 91, {146}, 1},
        {53, 89, {146}, 1},
        {53, 89, {145, 147}, 0},
        // Room 23's two locks stand apart.
        {23, 89, {137}, 0},
        {23, 77, {137}, 1},
        {23, 89, {129}, 1},
        {23, 77, {129}, 0},
        {47, 84, {}, 0},
        {47, 84, {133}, 1},
        {74, 79, {}, 0},
        {0, 84, {132}, 1},
        // Exits no row names.
        {23, 79, {}, 1},
        {47, 79, {}, 1},
        {48, 84, {}, 1},
        {0, 94, {}, 1},
    };
    for (const ExitCase& c : cases) {
        g::progress_flags.clear();
        for (i32 n : c.flags) story_flag_set(n);
        // The call takes the tile first and the room second, the reverse of the table's columns.
        EXPECT_EQ(story_exit_open(c.tile, c.room), c.open) << "room " << c.room << ", exit " << c.tile;
    }
}

// ---- Awards -----------------------------------------------------------------------------------

struct AwardCase {
    i32 event;
    bool hero_killed;
    // In the rows below, 0 goes with the events that end the room and 1 with those that let it go
    // on.
    i32 result;
    // The complete set of flags afterwards, not just the ones to look for; an extra flag fails the
    // row.
    std::vector<i32> flags;
    i32 location; // revealed, -1 for none
    bool leaves;
    i32 item;     // given with its name box, -1 for none
    i32 refills;
};

TEST_F(Story, AwardsOfTheEvents) {
    // Where an event sets a flag, it is number 129 + event: 17 gives 146, 29 gives 158. Events 35
    // and 46 only end the room. Event 47 gives item 25 even to a killed hero, but then without the
    // refill.
    const AwardCase cases[] = {
        {0, false, 1, {129}, -1, false, -1, 0},
        {17, false, 1, {146}, -1, false, -1, 0},
        {18, false, 0, {147}, 1, true, -1, 0},
        {20, false, 0, {149}, 13, true, -1, 0},
        {29, false, 0, {158}, 7, true, -1, 0},
        {35, false, 0, {}, -1, true, -1, 0},
        {46, false, 0, {}, -1, true, -1, 0},
        {47, false, 1, {}, -1, false, 25, 1},
        {47, true, 1, {}, -1, false, 25, 0},
        {48, false, 1, {}, -1, false, 27, 0},
        {53, false, 1, {}, -1, false, 0, 0},
        {54, false, 1, {}, -1, false, 10, 0},
    };
    for (const AwardCase& c : cases) {
        SCOPED_TRACE("event " + std::to_string(c.event));
        g::progress_flags.clear();
        g::item_counts.clear();
        g::map_location_revealed.clear();
        g::room_leave_flag.set(0);
        g::item_box_requested.set(0);
        // 99 lies outside the item numbers 0..27, so a box item left unwritten cannot pass for the
        // right one.
        g::item_box_item.set(99);
        g::hero_dead.set(c.hero_killed);
        refills = 0;
        EXPECT_EQ(story_event_award(c.event), c.result);
        EXPECT_EQ(flags_set(), c.flags);
        // Goes through all locations, so revealing a second one fails as well; with -1 no index
        // matches and every entry must be 0.
        for (i32 k = 0; k < g::map_location_revealed.count(); k++)
            EXPECT_EQ(g::map_location_revealed.get(k), k == c.location) << "location " << k;
        EXPECT_EQ(g::room_leave_flag.get(), c.leaves);
        EXPECT_EQ(g::item_box_requested.get(), c.item >= 0);
        // The given item must count exactly 1 and the other 27 must stay 0.
        for (i32 i = 0; i < 28; i++) EXPECT_EQ(g::item_counts.get(i), i == c.item) << "item " << i;
        if (c.item >= 0) {
            EXPECT_EQ(g::item_box_item.get(), c.item);
        }
        EXPECT_EQ(refills.load(), c.refills);
    }
}

// ---- Dialogues --------------------------------------------------------------------------------

// An event of an actor: it dies first when dies is set. Then the dialogue pending, the side
// flags and the delay it leaves; the room loop's play of the dialogue clears them before the
// next event (pending_dialogue back to the case's start value).
struct Event {
    i32 actor, cause;
    // A death is shown to the story by clearing the actor's active entry before the call; the
    // actor then stays inactive for the rest of the case.
    bool dies;
    i32 dialogue;
    // Positional in the table below: container, refills, wakes, then delay. Left out, they mean
    // that the event must leave the flag or delay at 0.
    bool container = false, refills = false, wakes = false;
    i32 delay = 0;
};
struct DialogueCase {
    const char* name;
    i32 room;
    // Runs after the fixture's SetUp, so it only adds what differs from a new room.
    std::function<void()> setup;
    std::vector<Event> events;
    // Runs once, after the last event, and so sees the sum of all the events' effects.
    std::function<void()> check;
    // Any value but -1 shows that an event leaves the pending dialogue alone: room 73's kill
    // starts with 17 and must still have 17 afterwards, while its flag 36 is set.
    i32 pending_before = -1;
};
// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const DialogueCase& c, std::ostream* out) { *out << c.name; }

void item(i32 i) { g::item_counts.set(i, 1); }
void nothing() {}
// Checks only the items listed; others may have changed unnoticed.
void items_are(const std::vector<std::pair<i32, i32>>& counts) {
    for (auto [i, n] : counts) EXPECT_EQ(g::item_counts.get(i), n) << "item " << i;
}

// Events of one case build on each other. In room 16 with neither item, the first strike gives
// dialogue 11 and item 6, and that item makes the second strike give 5. In room 45 whichever of
// actors 4 and 5 is struck first gives dialogue 30 with the container, and the other, or the same
// one again, gives 49. Room 59's first kill grants container and refill, the second only repeats
// dialogue 36.
const DialogueCase dialogue_cases[] = {
    {"room 22 three times with no items", 22, nothing,
     {{1, strike, false, 7}, {1, strike, false, 4}, {1, strike, false, 4}},
     [] {
         items_are({{18, 1}, {5, 0}});
         EXPECT_TRUE(removed.empty());
     }},
    {"room 22 with item 16", 22,
     [] {
         item(16);
         item(18);
     },
     {{1, strike, false, 8}},
     [] {
         items_are({{16, 0}, {18, 0}, {5, 1}});
         EXPECT_EQ(removed, std::vector<i32>{1});
     }},
    {"room 12 with flag 6", 12,
     [] {
         story_flag_set(6);
         g::actor_damage.set(0, 4);
         item(12);
     },
     {{1, strike, false, 46, false, true}},
     [] {
         EXPECT_EQ(g::actor_damage.get(0), 0) << "healed";
         items_are({{11, 1}});
     }},
    {"room 12 without flag 6", 12, [] { g::actor_damage.set(0, 4); }, {{1, strike, false, 14, false, true}},
     [] { EXPECT_EQ(g::actor_damage.get(0), 0); }},
    {"room 16 by item 3 or 6", 16, [] { item(3); }, {{1, strike, false, 5}}, [] { items_are({{6, 0}}); }},
    {"room 16 with neither", 16, nothing, {{1, strike, false, 11}, {1, strike, false, 5}},
     [] { items_are({{6, 1}}); }},
    {"room 40, actor 2 removes actor 1", 40, nothing, {{2, strike, false, 24}, {1, strike, false, 23}},
     [] {
         items_are({{1, 1}});
         EXPECT_EQ(removed, std::vector<i32>{1});
     }},
    {"room 45, actors 4 and 5 twice", 45, [] { g::actor_damage.set(0, 3); },
     {{4, strike, false, 30, true, true}, {4, strike, false, 49, false, true}, {5, strike, false, 49, false, true}},
     [] {
         EXPECT_EQ(story_flag_test(159), 0x80);
         items_are({{16, 1}});
         EXPECT_EQ(g::actor_damage.get(0), 0);
     }},
    {"room 45, actor 5 first", 45, nothing, {{5, strike, false, 30, true, true}, {4, strike, false, 49, false, true}},
     nothing},
    {"room 45, actor 1 dies while 2 and 3 stand", 45, nothing, {{1, strike, true, -1}}, nothing},
    {"room 59's kill", 59, nothing, {{1, strike, true, 36, true, true}, {1, strike, true, 36}},
     [] {
         for (i32 n : {161, 33, 34}) EXPECT_NE(story_flag_test(n), 0) << n;
         EXPECT_EQ(story_flag_test(160), 0);
     }},
    {"room 39's kill once won", 39, [] { story_flag_set(160); }, {{1, strike, true, 22}}, nothing},
    {"room 73's kill has no dialogue", 73, nothing, {{1, strike, true, 17}},
     [] { EXPECT_NE(story_flag_test(36), 0); }, 17},
    {"room 74's kill sets three flags", 74, nothing, {{1, strike, true, 44}},
     [] {
         for (i32 n : {23, 33, 34}) EXPECT_NE(story_flag_test(n), 0) << n;
     }},
    {"only actor 1's death counts", 8, nothing, {{2, strike, true, -1}, {1, strike, true, 32}},
     [] { EXPECT_NE(story_flag_test(32), 0); }},
    {"kind 1 hit by an effect", 4, [] { set_kind(1, 1); }, {{1, 0, false, -1}, {1, 0, true, -1}}, nothing},
    {"kind 1 struck", 4, [] { set_kind(1, 1); }, {{1, strike, false, 31}}, nothing},
    {"kind 1 dying", 8, [] { set_kind(1, 1); }, {{1, strike, true, 32}}, nothing},
    {"a bomb's talk waits", 4, nothing, {{1, bomb, false, 31, false, false, false, 10}}, nothing},
    {"a bomb's kill does not", 8, nothing, {{1, bomb, true, 32}}, nothing},
    {"a bomb without a dialogue", 3, nothing, {{1, bomb, false, -1}}, nothing},
    {"a room without rules", 3, nothing, {{1, strike, false, -1}, {2, strike, true, -1}}, nothing},
    {"an actor outside 1..20", 4, nothing, {{0, strike, false, -1}, {21, strike, false, -1}}, nothing},
};

// Each row gets a fresh fixture, so flags, items and actors do not carry over between cases.
class Dialogues : public Story, public testing::WithParamInterface<DialogueCase> {};

TEST_P(Dialogues, InTurn) {
    const DialogueCase& c = GetParam();
    // The list is a global that outlives the fixture, so removals from an earlier case have to be
    // dropped here.
    removed.clear();
    c.setup();
    for (size_t k = 0; k < c.events.size(); k++) {
        const Event& e = c.events[k];
        SCOPED_TRACE("event " + std::to_string(k));
        // These five resets stand in for the dialogue being played; without them a side flag from
        // one event would show up in the next.
        g::pending_dialogue.set(c.pending_before);
        g::dialogue_delay.set(0);
        g::dialogue_grants_container.set(0);
        g::dialogue_refills_life.set(0);
        g::dialogue_wakes_pair.set(0);
        // Must come before the call, which tells a death from a talk by the active entry, the
        // cause being strike in both.
        if (e.dies) g::actor_active.set(e.actor, 0);
        story_event_for_actor(c.room, e.actor, e.cause);
        EXPECT_EQ(g::pending_dialogue.get(), e.dialogue);
        EXPECT_EQ(g::dialogue_grants_container.get(), e.container);
        EXPECT_EQ(g::dialogue_refills_life.get(), e.refills);
        EXPECT_EQ(g::dialogue_wakes_pair.get(), e.wakes);
        EXPECT_EQ(g::dialogue_delay.get(), e.delay);
    }
    c.check();
}

INSTANTIATE_TEST_SUITE_P(Story, Dialogues, testing::ValuesIn(dialogue_cases));

// Room 45's three guards in every order: dialogue 29, which wakes actors 4 and 5, only on
// the last death.
TEST_F(Story, Room45sGuardsSpeakOnTheLastDeath) {
    // Starts sorted because next_permutation returns false once it wraps round to ascending order;
    // from here it passes through all 6 orders.
    std::vector<i32> order = {1, 2, 3};
    do {
        // Brings the guards back, since the previous order left all three dead.
        for (i32 i = 1; i <= 3; i++) g::actor_active.set(i, 1);
        std::vector<i32> dialogues, wakes;
        for (i32 actor : order) {
            // Reset for each death, so that a dialogue or wake flag is credited to the death that
            // caused it.
            g::pending_dialogue.set(-1);
            g::dialogue_wakes_pair.set(0);
            g::actor_active.set(actor, 0);
            story_event_for_actor(45, actor, strike);
            dialogues.push_back(g::pending_dialogue.get());
            wakes.push_back(g::dialogue_wakes_pair.get());
        }
        EXPECT_EQ(dialogues, (std::vector<i32>{-1, -1, 29})) << order[0] << order[1] << order[2];
        EXPECT_EQ(wakes, (std::vector<i32>{0, 0, 1}));
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(Story, EntryDialoguesWhileActor1Stands) {
    // Rooms 22 and 0 have no entry dialogue and must leave -1 pending.
    const std::pair<i32, i32> cases[] = {{28, 12}, {39, 21}, {45, 25}, {74, 43}, {22, -1}, {0, -1}};
    for (auto [room, dialogue] : cases) {
        g::pending_dialogue.set(-1);
        story_event_alt(room);
        EXPECT_EQ(g::pending_dialogue.get(), dialogue) << "room " << room;
    }
    // Room 28 gave dialogue 12 just above, so the silence now comes from actor 1 being inactive
    // alone.
    g::actor_active.set(1, 0);
    g::pending_dialogue.set(-1);
    story_event_alt(28);
    EXPECT_EQ(g::pending_dialogue.get(), -1);
}

// Room 45's entry dialogue puts out the dark room's light: timer 0, its level stepped to 0.
TEST_F(Story, Room45sEntryResetsTheLight) {
    // All three start away from 0, so a reset that does nothing cannot pass.
    g::room_light_timer.set(100);
    g::room_light_total.set(320);
    g::room_light_level.set(63);
    story_event_alt(45);
    EXPECT_EQ(g::room_light_timer.get(), 0);
    EXPECT_EQ(g::room_light_level.get(), 0);
}

// ---- Through the game runner ------------------------------------------------------------------

std::atomic<i32> result{-1};
// Field numbers from the runner's count, written by the body and read by the test; -1 means not
// reached yet.
std::atomic<i64> done_at{-1}, asked_at{-1};
std::atomic<i32> plane_shown, demo, debug;

// The block holds 32 bytes and then two pictures of 416 * 240 = 99840 bytes. With plane_shown 0
// the shown one starts at 32, with 1 at 99872.
u8* shown_picture() { return res_ptr(res_plane_a_block) + 32 + 99840 * plane_shown; }
// The mirror of the function above: plane_shown 0 gives 99872 and 1 gives 32.
u8* hidden_picture() { return res_ptr(res_plane_a_block) + 99872 - 99840 * plane_shown; }
// Both pictures from the shown one on, as they were before the question.
std::vector<u8> pictures_before;

// The screen has to be up and the switches set before the question; the fields are read right
// around the call, so their difference is the wait alone.
void locked_exit_body() {
    os_set_intercept(main_signal_intercept);
    screen_open_and_create();
    screen_setup_chains();
    g::attract_mode.set(demo);
    g::debug_switch.set(static_cast<u8>(debug.load()));
    res_set(res_plane_a_shown, plane_shown);
    main_wait_field();
    // Copied before the call so that any drawing by it can be found. The comparison is made only
    // with picture 0 shown, where the span from there covers both pictures.
    pictures_before.assign(shown_picture(), shown_picture() + 2 * 99840 + 32);
    asked_at = game_runner_fields();
    // Exit 84 of room 47, the one that flag 133 opens in the table of exits above.
    result = story_exit_try(84, 47);
    done_at = game_runner_fields();
    // The body never returns; it sleeps on, leaving the pictures and globals as the answer left
    // them for the test to read.
    for (;;) os_sleep_tick();
}

// The return key is down in click_field and the field after it and serves as the click; tests that
// want none pass -10. The atomics are filled first because the body reads them once it runs.
void start_at_the_exit(i32 shown, bool in_demo, bool with_debug, i64 click_field) {
    plane_shown = shown;
    demo = in_demo;
    debug = with_debug;
    game_runner_set_input([click_field](i64 field) {
        FieldInput in;
        if (field == click_field || field == click_field + 1) in.keys = {SDL_SCANCODE_RETURN};
        return in;
    });
    GameRunnerOptions options;
    options.body = locked_exit_body;
    options.before_start = [] { fast_forward_on = 1; };
    game_runner_start(options);
}

// The box's fill (colour 1) inside its frame at (128..256, 100..138) of a picture.
bool shows_locked_box(const u8* picture) { return picture[110 * 416 + 140] == 1 && picture[100 * 416 + 128] == 3; }

TEST(LockedExit, TheBoxStaysUntilAClick) {
    start_at_the_exit(1, false, false, 40);
    // Stops 10 fields short of the click, so the question must still be open.
    game_runner_run(30);
    EXPECT_EQ(result.load(), -1) << "still waiting";
    EXPECT_TRUE(shows_locked_box(shown_picture()));
    // The box is drawn straight into the shown picture; the hidden one must not get it.
    EXPECT_FALSE(shows_locked_box(hidden_picture()));
    EXPECT_EQ(g::locked_box_erased.get(), 0);
    game_runner_run(20);
    EXPECT_EQ(result.load(), 0);
    // The key goes down at field 40; the range allows a few fields for the click to be noticed and
    // the call to return.
    EXPECT_GE(done_at.load(), 41);
    EXPECT_LE(done_at.load(), 44);
    // The click is used up by the box and must not remain in the pad's buttons.
    EXPECT_EQ(res(res_pad_buttons), 0);
}

TEST(LockedExit, InTheShownPictureA0) {
    start_at_the_exit(0, false, false, 10);
    game_runner_run(30);
    EXPECT_EQ(result.load(), 0);
    // The answer has come by now, yet the box still stands: the call does not wipe it on return.
    EXPECT_TRUE(shows_locked_box(shown_picture()));
    EXPECT_FALSE(shows_locked_box(hidden_picture()));
}

TEST(LockedExit, InTheDemoAtMost200Fields) {
    start_at_the_exit(1, true, false, -10);
    // 150 fields are short of the limit and the 100 after them go past it, so the answer falls in
    // the second run.
    game_runner_run(150);
    EXPECT_EQ(result.load(), -1);
    game_runner_run(100);
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(done_at.load() - asked_at.load(), 200);
}

TEST(LockedExit, TheDebugSwitchOpensItAtOnce) {
    start_at_the_exit(0, false, true, -10);
    game_runner_run(5);
    EXPECT_EQ(result.load(), 1);
    // Equal field numbers mean that not a single field was waited for.
    EXPECT_EQ(done_at.load(), asked_at.load());
    EXPECT_TRUE(std::equal(pictures_before.begin(), pictures_before.end(), shown_picture())) << "nothing drawn";
}

std::atomic<i32> hero_killed;

// Uses the real refill, as its waiting is what is measured. Damage has to be there beforehand to
// show whether the refill took place.
void award_body() {
    os_set_intercept(main_signal_intercept);
    screen_open_and_create();
    screen_setup_chains();
    refill_for_real = true;
    g::life_containers.set(3);
    g::actor_damage.set(0, 5);
    g::hero_dead.set(static_cast<u8>(hero_killed.load()));
    main_wait_field();
    asked_at = game_runner_fields();
    result = story_event_award(47);
    done_at = game_runner_fields();
    for (;;) os_sleep_tick();
}

void start_award(bool killed) {
    hero_killed = killed;
    GameRunnerOptions options;
    options.body = award_body;
    options.before_start = [] { fast_forward_on = 1; };
    game_runner_start(options);
}

TEST(Award47, RefillsTheLifeMeter20FieldsAHeart) {
    start_award(false);
    // Long enough for the 60 fields of the refill with some to spare.
    game_runner_run(100);
    EXPECT_EQ(result.load(), 1);
    // Three life containers at 20 fields each make 60.
    EXPECT_EQ(done_at.load() - asked_at.load(), 60);
    EXPECT_EQ(g::actor_damage.get(0), 0);
    EXPECT_EQ(g::item_counts.get(25), 1);
    EXPECT_EQ(g::item_box_item.get(), 25);
}

TEST(Award47, NotForAKilledHero) {
    start_award(true);
    game_runner_run(10);
    EXPECT_EQ(result.load(), 1);
    // Without the refill the award takes no fields at all, so the short run above is enough.
    EXPECT_EQ(done_at.load(), asked_at.load());
    // The damage of 5 stays, while the item is given all the same.
    EXPECT_EQ(g::actor_damage.get(0), 5);
    EXPECT_EQ(g::item_counts.get(25), 1);
}

} // namespace
