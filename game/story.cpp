/*
 * Decides what talking, killing, entering a room, trying an exit or reaching an event changes in
 * the story. The rules are constant tables, checked while compiling and scanned from the top,
 * where the first matching row is applied and ends the search. Results go into story flags, item
 * counts and request globals such as pending_dialogue; dialogues are not played here, just left
 * pending. The tables meet through the flags: an event's award sets the flag that an exit lock
 * tests. Actor events split on actor_active: an active actor talks, an inactive one counts as
 * killed.
 */
#include "game/story.h"

#include "game/actor_setup.h"
#include "game/main_memory.h"
#include "game/map.h"
#include "game/places.h"
#include "game/player_actions.h"
#include "game/room_light.h"
#include "game/room_view.h"
#include "game/ui.h"

namespace {

// Marks an empty item or flag field, so a table row cannot name flag 255; item numbers end at 27
// and never meet it.
constexpr u8 none = 255;
// Also the value of pending_dialogue when nothing waits, which story_event_for_actor tests before
// it sets a delay.
constexpr i8 no_dialogue = -1;
constexpr i32 item_count = 28, last_dialogue = 55;
constexpr i32 first_visit_flag = 95, last_visit_flag = 126;
// Event 3, for example, sets flag 132, which opens the exit at tile 84 of room 0.
constexpr i32 event_flag_base = 129;
constexpr i32 bomb_delay = 10;
constexpr u32 object_record_bytes = 176, record_behaviour_kind = 80;
// Below this behaviour kind an actor answers only the hero's strike and its death.
constexpr u8 first_talking_kind = 2;

// ---- The rules ------------------------------------------------------------------------------

// An exit shut while its flag is clear. Every exit not listed is open.
struct ExitLock {
    u8 room, tile, flag;
};
// The flags are those of events 0..17, each used here. Room 53's two exits share flag 146 and open
// together, while room 23's two open separately, on 129 and 137.
constexpr ExitLock exit_locks[] = {
    {0, 84, 132},  {7, 79, 139},  {8, 79, 140},  {14, 79, 130}, {17, 84, 134}, {23, 89, 129}, {23, 77, 137},
    {30, 79, 131}, {39, 79, 138}, {47, 84, 133}, {52, 79, 141}, {53, 91, 146}, {53, 89, 146}, {54, 79, 135},
    {56, 84, 142}, {68, 79, 136}, {70, 79, 143}, {71, 84, 144}, {74, 79, 145},
};

// The events first..last: flag event + 129 set, the event's map location revealed (and the map
// centred on it), the stay in the room ended, an item given with its name shown, the life
// meter refilled (unless the hero has been killed).
struct Award {
    u8 first, last;
    bool sets_flag, reveals, leaves;
    u8 item;
    bool refills;
};
// Event 20 sets flag 149, reveals location 20 and ends the stay. The highest flag set here is 158,
// right below 159..161, which the talk and kill rules use to give a container once; a longer flag
// range would run into them.
constexpr Award awards[] = {
    {0, 17, true, false, false, none, false},   {18, 29, true, true, true, none, false},
    {30, 46, false, false, true, none, false},  {47, 47, false, false, false, 25, true},
    {48, 48, false, false, false, 27, false},   {49, 49, false, false, false, 19, false},
    {50, 50, false, false, false, 14, false},   {51, 51, false, false, false, 15, false},
    {52, 52, false, false, false, 17, false},   {53, 53, false, false, false, 0, false},
    {54, 54, false, false, false, 10, false},
};

enum class Condition : u8 { none, item_owned, flag_set };

// Talking to an active actor: the first row of the room and actor whose condition holds
// applies. It starts its dialogue (none keeps pending_dialogue), gives an item (counter 1),
// takes up to two (counter 0), sets a flag, removes actor 1, heals the hero at once, and has
// the room loop refill the life meter and add a life container after the dialogue.
struct TalkRule {
    u8 room, actor;
    Condition condition;
    u8 subject; // the item or the flag of the condition
    i8 dialogue;
    u8 give, take_1, take_2, flag;
    bool removes, heals, refills, container;
};
constexpr Condition always = Condition::none, item = Condition::item_owned, flag = Condition::flag_set;
// Row order carries the trades. In room 22 the first talk reaches the last row and gives item 18;
// the next finds 18 and starts dialogue 4; with item 16 as well, the first row gives 5 and takes
// both. The row for 16 must stand before the row for 18, since the hero may hold both by then.
constexpr TalkRule talk_rules[] = {
    // room, actor, condition, subject, dialogue, give, take, take, flag, removes, heals, refills, container
    {4, 1, always, 0, 31, none, none, none, none, false, false, false, false},
    {9, 1, always, 0, 33, 12, none, none, none, true, false, false, false},
    {12, 1, flag, 6, 46, none, none, none, none, false, true, true, false},
    {12, 1, always, 0, 14, none, none, none, none, false, true, true, false},
    {13, 1, always, 0, 15, none, none, none, none, true, false, false, false},
    {16, 1, item, 6, 5, none, none, none, none, false, false, false, false},
    {16, 1, item, 3, 5, none, none, none, none, false, false, false, false},
    {16, 1, always, 0, 11, 6, none, none, none, false, false, false, false},
    {18, 1, always, 0, 2, none, none, none, none, false, false, false, false},
    {21, 1, always, 0, 26, 13, none, none, none, false, false, false, false},
    {22, 1, item, 16, 8, 5, 18, 16, none, true, false, false, false},
    {22, 1, item, 18, 4, none, none, none, none, false, false, false, false},
    {22, 1, always, 0, 7, 18, none, none, none, false, false, false, false},
    {24, 1, always, 0, 45, none, none, none, none, false, false, false, false},
    {29, 1, item, 17, 28, 24, 17, none, none, false, false, true, false},
    {29, 1, item, 24, 48, none, none, none, none, false, false, false, false},
    {29, 1, always, 0, 27, none, none, none, none, false, false, false, false},
    {32, 1, item, 19, 10, 4, 19, none, none, true, false, false, false},
    {32, 1, always, 0, 9, none, none, none, none, false, false, false, false},
    {36, 1, item, 15, 17, 9, 15, none, none, false, false, false, false},
    {36, 1, item, 9, 47, none, none, none, none, false, false, false, false},
    {36, 1, always, 0, 16, none, none, none, none, false, false, false, false},
    {37, 1, always, 0, 6, none, none, none, none, false, false, false, false},
    {38, 1, always, 0, 20, none, none, none, 31, true, false, false, false},
    {40, 1, always, 0, 23, none, none, none, none, false, false, false, false},
    {40, 2, always, 0, 24, 1, none, none, none, true, false, false, false},
    {42, 1, item, 14, 19, 3, 14, 6, none, true, false, false, false},
    {42, 1, always, 0, 18, none, none, none, none, false, false, false, false},
    {45, 4, flag, 159, 49, none, none, none, none, false, true, true, false},
    {45, 4, always, 0, 30, 16, none, none, 159, false, true, true, true},
    {45, 5, flag, 159, 49, none, none, none, none, false, true, true, false},
    {45, 5, always, 0, 30, 16, none, none, 159, false, true, true, true},
    {50, 1, always, 0, 34, none, none, none, none, false, false, false, false},
    {55, 1, always, 0, 35, none, none, none, none, false, false, false, false},
    {57, 1, always, 0, 38, none, none, none, 24, true, false, false, false},
    {60, 1, always, 0, 37, none, none, none, none, true, false, false, false},
    {63, 1, always, 0, 41, 2, none, none, none, true, false, false, false},
    {64, 1, always, 0, 39, none, none, none, none, false, false, false, false},
    {68, 1, always, 0, 42, none, none, none, none, false, false, false, false},
    {75, 1, always, 0, 55, none, none, none, none, false, false, false, false},
};

// Actor 1's death: its dialogue (none keeps pending_dialogue); while the container flag is
// clear it is set, and the room loop adds a life container and refills the life meter after
// the dialogue; then up to three flags are set.
struct KillRule {
    u8 room;
    i8 dialogue;
    u8 container_flag;
    u8 flags[3];
};
// In room 39 the first kill sets flag 160 and grants the container; a later one brings dialogue 22
// alone. Room 73 has no dialogue and just sets flag 36.
constexpr KillRule kill_rules[] = {
    {8, 32, none, {32, none, none}},  {28, 13, none, {none, none, none}}, {39, 22, 160, {none, none, none}},
    {59, 36, 161, {33, 34, none}},    {66, 40, none, {35, none, none}},   {73, no_dialogue, none, {36, none, none}},
    {74, 44, none, {23, 33, 34}},
};
// Room 45's three guards: the last of actors 1..3 to die wakes actors 4 and 5 with its dialogue.
constexpr i32 guard_room = 45, guard_last = 3, guards_dialogue = 29;

// A room's dialogue at its entry while its actor 1 is active; room 45's also resets the dark
// room's light.
struct AltDialogue {
    u8 room;
    i8 dialogue;
    bool resets_light;
};
// Rooms 28, 39 and 74 have a kill rule too, so actor 1 has one dialogue at entry and another at
// its death: 12 and 13 in room 28.
constexpr AltDialogue alt_dialogues[] = {{28, 12, false}, {39, 21, false}, {45, 25, true}, {74, 43, false}};

// ---- What the tables must hold ----------------------------------------------------------------

constexpr bool is_item(u8 i) { return i == none || i < item_count; }
constexpr bool is_dialogue(i8 d) { return d == no_dialogue || (d >= 0 && d <= last_dialogue); }
// The number is unsigned, so the upper bound is enough.
constexpr bool is_room(u8 r) { return r < room_count; }

// Runs in the static_assert below, so a bad row stops the build and the game needs no check of its
// own.
constexpr bool exit_locks_sound() {
    constexpr u8 exit_tiles[] = {77, 79, 84, 89, 91};
    for (const ExitLock& a : exit_locks) {
        bool tile = false;
        for (u8 t : exit_tiles) tile = tile || a.tile == t;
        if (!tile || !is_room(a.room) || a.flag < event_flag_base || a.flag > event_flag_base + 17) return false;
        // story_exit_open stops at the first row for a room and tile, so the flag of a second one
        // would never be tested.
        for (const ExitLock& b : exit_locks)
            if (&a != &b && a.room == b.room && a.tile == b.tile) return false;
    }
    return true;
}
static_assert(exit_locks_sound(), "an exit lock twice, or a tile, room or flag out of range");

constexpr bool awards_sound() {
    i32 next = 0;
    for (const Award& a : awards) {
        // Comparing first with the running next catches gaps and overlaps alike: after the row
        // 0..17, the next row must begin at 18.
        if (a.first != next || a.last < a.first || !is_item(a.item)) return false;
        if (a.sets_flag && a.last + event_flag_base > 255) return false;
        next = a.last + 1;
    }
    return next == 55;
}
static_assert(awards_sound(), "the awards must cover events 0..54 once each, in order");

constexpr bool talk_rules_sound() {
    for (const TalkRule& a : talk_rules) {
        // Actor 0 is refused because story_event_for_actor turns away numbers below 1 and such a
        // row could never apply.
        if (!is_room(a.room) || a.actor < 1 || a.actor >= actor_count || !is_dialogue(a.dialogue)) return false;
        if (!is_item(a.give) || !is_item(a.take_1) || !is_item(a.take_2)) return false;
        if (a.condition == Condition::item_owned && a.subject >= item_count) return false;
        bool unconditional_before = false;
        for (const TalkRule& b : talk_rules) {
            // Stops at the row itself, so it is compared with earlier rows alone; a row that
            // always holds may still follow conditional ones.
            if (&b == &a) break;
            if (b.room != a.room || b.actor != a.actor) continue;
            // A row behind one that always holds is never reached; the same condition twice
            // neither.
            if (b.condition == Condition::none || (b.condition == a.condition && b.subject == a.subject))
                unconditional_before = true;
        }
        if (unconditional_before) return false;
    }
    return true;
}
static_assert(talk_rules_sound(), "a talk rule out of range, twice, or behind one that always holds");

constexpr bool kill_rules_sound() {
    for (const KillRule& a : kill_rules) {
        // Room 45 must stay out of this table: kill reaches the table for guard 1 while other
        // guards live, but returns before it when he dies last, so a row would depend on the order
        // of the deaths.
        if (!is_room(a.room) || a.room == guard_room || !is_dialogue(a.dialogue)) return false;
        for (const KillRule& b : kill_rules)
            if (&a != &b && a.room == b.room) return false;
    }
    return true;
}
static_assert(kill_rules_sound(), "a kill rule twice or out of range");

constexpr bool alt_dialogues_sound() {
    for (const AltDialogue& a : alt_dialogues) {
        // Having no dialogue is refused here, unlike in the other tables, because story_event_alt
        // stores the number without the test in set_dialogue.
        if (!is_room(a.room) || a.dialogue < 0 || a.dialogue > last_dialogue) return false;
        for (const AltDialogue& b : alt_dialogues)
            if (&a != &b && a.room == b.room) return false;
    }
    return true;
}
static_assert(alt_dialogues_sound(), "an entry dialogue twice or out of range");

// ---- Applying them ------------------------------------------------------------------------------

void set_dialogue(i8 d) {
    // Storing the marker would wipe out a dialogue that is already waiting.
    if (d != no_dialogue) g::pending_dialogue.set(d);
}
void set_item(u8 i, u16 count) {
    // The count is overwritten, not added to, so receiving an item twice still leaves 1.
    if (i != none) g::item_counts.set(i, count);
}
void set_flag(u8 f) {
    if (f != none) story_flag_set(f);
}

bool holds(const TalkRule& r) {
    switch (r.condition) {
    // A count of 0 means not owned, which is how the take fields undo an earlier gift.
    case Condition::item_owned: return g::item_counts.get(r.subject) != 0;
    case Condition::flag_set: return story_flag_test(r.subject) != 0;
    case Condition::none: break;
    }
    return true;
}

void talk(i32 room, i32 actor) {
    for (const TalkRule& r : talk_rules) {
        if (r.room != room || r.actor != actor || !holds(r)) continue;
        set_dialogue(r.dialogue);
        // Gifts come before takes, so a row naming one item in both would leave the hero without
        // it.
        set_item(r.give, 1);
        set_item(r.take_1, 0);
        set_item(r.take_2, 0);
        // Set after the row was chosen: in room 45 the first talk, to actor 4 or 5, grants the
        // container and sets 159, and later talks to either find the flag row first.
        set_flag(r.flag);
        if (r.removes) actor_mark_removed(1);
        if (r.heals) player_heal_and_refill();
        if (r.refills) g::dialogue_refills_life.set(1);
        if (r.container) g::dialogue_grants_container.set(1);
        // Without this return, room 29 would go on after giving item 24: the next row asks for 24,
        // would hold at once and replace dialogue 28.
        return;
    }
}

void kill(i32 room, i32 actor) {
    if (room == guard_room && actor <= guard_last) {
        bool guards_left = false;
        // The actor that just died is already inactive here, so the loop finds nobody only at the
        // last guard's death, whichever of the three it is.
        for (i32 i = 1; i <= guard_last; i++) guards_left = guards_left || g::actor_active.get(i);
        if (!guards_left) {
            g::pending_dialogue.set(guards_dialogue);
            g::dialogue_wakes_pair.set(1);
            return;
        }
    }
    // While guards remain in room 45, the code comes this far too, but the table has no row for
    // that room and nothing happens.
    if (actor != 1) return;
    for (const KillRule& r : kill_rules) {
        if (r.room != room) continue;
        set_dialogue(r.dialogue);
        // The flag limits the container and the refill to one time, even if the actor is killed
        // again; the dialogue and the flags below do not depend on it.
        if (r.container_flag != none && !story_flag_test(r.container_flag)) {
            story_flag_set(r.container_flag);
            g::dialogue_grants_container.set(1);
            g::dialogue_refills_life.set(1);
        }
        for (u8 f : r.flags) set_flag(f);
        return;
    }
}

u8 behaviour_kind(i32 actor) {
    // Records start with actor 1, so actor 3's byte is at 2 * 176 + 80 = 432. Actor 0 would wrap
    // to a huge offset; the caller must rule it out first.
    return res_ptr(res_object_records)[static_cast<u32>(actor - 1) * object_record_bytes + record_behaviour_kind];
}

} // namespace

void story_clear_room_flags() {
    // On other entries flags 95..126 keep their values, so what they record lasts from room to
    // room until the next entry from the map.
    if (!g::entered_from_map.get()) return;
    for (i32 n = first_visit_flag; n <= last_visit_flag; n++) story_flag_clear(n);
}

i32 story_exit_open(i32 tile, i32 room) {
    for (const ExitLock& lock : exit_locks)
        if (lock.room == room && lock.tile == tile) return story_flag_test(lock.flag) ? 1 : 0;
    return 1;
}

i32 story_exit_try(i32 tile, i32 room) {
    // With the switch on, even a locked exit passes, with no box shown and no flag changed.
    if (g::debug_switch.get()) return 1;
    i32 open = story_exit_open(tile, room);
    if (!open) {
        // Picks the plane-A picture now on screen, 0 giving A0's offset and 1 giving A1's, since a
        // box drawn into the other would stay unseen.
        ui_locked_box_draw(picture_a0_offset + (picture_a1_offset - picture_a0_offset) * res(res_plane_a_shown));
        ui_wait_click();
        // Clears the press that ended the wait, so that it is not read again as input for the
        // room.
        res_set(res_pad_buttons, 0);
    }
    return open;
}

// Returns 0 when the event ends the stay in the room, else 1; a number outside 0..54 changes
// nothing and returns 1.
i32 story_event_award(i32 a) {
    for (const Award& award : awards) {
        if (a < award.first || a > award.last) continue;
        if (award.reveals) map_location_reveal(a, 1);
        if (award.sets_flag) story_flag_set(a + event_flag_base);
        if (award.leaves) g::room_leave_flag.set(1);
        if (award.item != none) {
            g::item_counts.set(award.item, 1);
            // Event 47 is the one that refills; a killed hero still gets its item 25 and the item
            // box, but no life.
            if (award.refills && !g::hero_dead.get()) player_life_refill();
            ui_item_box_request(award.item);
        }
        return award.leaves ? 0 : 1;
    }
    return 1;
}

void story_event_for_actor(i32 room, i32 actor, i32 cause) {
    // Comes before the reads below, which use the number as an index into the object records and
    // actor_active.
    if (actor < 1 || actor >= actor_count) return;
    if (cause != story_cause_strike && behaviour_kind(actor) < first_talking_kind) return;
    if (!g::actor_active.get(actor)) {
        kill(room, actor);
        return;
    }
    talk(room, actor);
    // Tests what is pending rather than what talk just set, so a dialogue that was already waiting
    // is delayed as well.
    if (g::pending_dialogue.get() != no_dialogue && cause == story_cause_bomb) g::dialogue_delay.set(bomb_delay);
}

void story_event_alt(i32 room) {
    // Once actor 1 is gone the entry dialogue stays silent, and room 45 skips the light reset too.
    if (!g::actor_active.get(1)) return;
    for (const AltDialogue& alt : alt_dialogues) {
        if (alt.room != room) continue;
        g::pending_dialogue.set(alt.dialogue);
        if (alt.resets_light) {
            room_light_timer_reset();
            room_light_level_step();
            room_light_apply();
        }
        return;
    }
}
