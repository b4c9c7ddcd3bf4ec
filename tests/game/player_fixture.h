// A player at the keys of the game runner: keys held field by field, clicks, the menu's
// pages and entries, and the states of the title, the menu and the map that a test waits for.
#pragma once

#include "game/places.h"
#include "tests/game/game_runner.h"

#include <atomic>
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

inline std::vector<int> keys_held;

// The runner with the keys of keys_held down in every field.
inline void start_playing(GameRunnerOptions options = {}) {
    game_runner_set_input([](i64) {
        FieldInput in;
        in.keys = keys_held;
        return in;
    });
    game_runner_start(options);
}

inline void hold(int key, i64 fields) {
    keys_held = {key};
    game_runner_run(fields);
    keys_held.clear();
}
inline void click() { hold(SDL_SCANCODE_RETURN, 2); }

inline bool until(i64 fields, const std::function<bool()>& condition) {
    return game_runner_run(fields, condition).end == RunEnd::condition;
}

// The menu is up and reads its input.
inline bool menu_up() { return g::menu_entries_shown.get() && g::menu_panel_shown.get() && !g::menu_done.get(); }
inline void wait_for_menu() {
    ASSERT_TRUE(until(2000, menu_up));
    game_runner_run(5);
}
// A page opened from another: its entries rolled out and in again.
inline void wait_for_page(i32 page) {
    ASSERT_TRUE(until(300, [page] { return g::menu_page.get() == page && !g::menu_entries_shown.get(); }));
    ASSERT_TRUE(until(300, menu_up));
    game_runner_run(5);
}
// Down one entry: the pointer moves down for a field, then the menu pauses.
inline void menu_down(i32 entries) {
    for (i32 i = 0; i < entries; i++) {
        hold(SDL_SCANCODE_DOWN, 1);
        game_runner_run(30);
    }
}

inline i64 play_field(i32 sector, const std::string& file) {
    for (const PlayStart& p : game_runner_plays())
        if (p.sector == sector && p.file == file) return p.field;
    return -1;
}

// The rooms entered so far: each entry clears the visit flags. The programs that include this
// wrap story_clear_room_flags (_Z22story_clear_room_flagsv).
inline std::atomic<i32> room_entries;
extern "C" void __real__Z22story_clear_room_flagsv();
extern "C" void __wrap__Z22story_clear_room_flagsv() {
    room_entries++;
    __real__Z22story_clear_room_flagsv();
}
inline i32 rooms_entered() { return room_entries.load(); }
// Called between fields: once a room has ticked twice, the player leaves it for the map.
inline void leave_a_ticking_room() {
    if (g::room_mode.get() && g::room_alarm_id.get() > 0 && g::tick_count.get() >= 2) g::room_leave_flag.set(1);
}

inline bool on_the_map() { return g::map_shown.get() && !g::menu_panel_shown.get() && g::menu_done.get(); }

// The plays of a movie of the movie file: the records from (n - 1) * 1500.
inline i32 movie_plays(i32 n) {
    i32 count = 0;
    for (const PlayStart& p : game_runner_plays())
        if (p.file == "tivor.rtf" && p.sector == (n - 1) * 1500) count++;
    return count;
}
constexpr i32 opening_story = 51, demo_cutscene_movie = 50;

// From the menu at the start: a new game, through the opening story (which shows the map's
// lines itself), until its map runs.
inline void new_game_to_the_map() {
    wait_for_menu();
    click();
    ASSERT_TRUE(until(900, [] { return g::game_running.get() && on_the_map(); }));
}
// On the sample's map from (128, 60): left onto location 0, until it is lit, and the click.
inline void choose_location_0() {
    hold(SDL_SCANCODE_LEFT, 33);
    ASSERT_TRUE(until(20, [] { return g::map_hotspot_current.get() == 0; }));
    click();
}
// The game from its start through the map's location 0 into its room, until the room ticks.
inline void play_into_location_0(const fixture::GameData& game) {
    GameRunnerOptions options;
    options.game = game;
    start_playing(options);
    new_game_to_the_map();
    choose_location_0();
    ASSERT_TRUE(
        until(600, [] { return g::room_mode.get() && g::room_alarm_id.get() > 0 && g::tick_count.get() > 0; }));
}
