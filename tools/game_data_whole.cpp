/*
 * Builds a complete small game on top of the sample game: two rooms that lead to each other, the
 * hero, and the tables and texts that play, menu and saving read. The helpers only make values,
 * such as terrain rows and fixed-width text slots; whole_game stores them in the GameData, mostly
 * as globals by name. What it does not set stays as sample_game left it, so that call has to come
 * first. Several tables depend on one another: exit bases on exit entries, and menu counts on the
 * order of the menu's texts.
 */
#include "tools/game_data_whole.h"

#include <algorithm>

namespace fixture {

namespace {

// A room of one screen: its ground, and an exit trigger at x under exit 79 (exit 1); room A's
// ground is lethal at whole_lethal_a_x.
std::vector<std::string> ground_rows(int32_t exit_x) {
    std::vector<std::string> rows(60, std::string(96, '.'));
    rows[whole_ground] = std::string(96, '#');
    // The exit's column tells the rooms apart, so the two must keep different ones, or both would
    // get the lethal cell.
    if (exit_x == whole_exit_a_x) rows[whole_ground][static_cast<size_t>(whole_lethal_a_x)] = 'X';
    rows[whole_ground][static_cast<size_t>(exit_x)] = 'E';
    // This is row 49, the same row that the map and exit entries below give.
    rows[whole_ground - 1][static_cast<size_t>(exit_x)] = 'O';
    return rows;
}

RoomData room(int32_t number, int32_t exit_x) {
    RoomShape shape;
    shape.number = number;
    shape.terrain = ground_rows(exit_x);
    return room_of(shape);
}

struct BuildTexts {
    const char* build;
    const char* save_title;
    const char* save_description;
};
// The first entry is also the fallback: whole_game starts from it and changes only when a build's
// tag matches.
const BuildTexts build_texts[] = {
    {"nl", "Opgeslagen spel #", "Tivor: een opgeslagen spel"},
    {"de", "Gespeichert Nr. #", "Tivor: ein gespeichertes Spiel"},
    {"fr", "Partie sauvee  #", "Tivor: une partie sauvee"},
};

// The menu's texts, slot by slot (32 bytes each): the title, the warning's, the headings, the
// pages' entries, the running game's first entry.
const char* const menu_texts[] = {
    "OPTIONS", "NO SAVING",
    "MENU", "LOAD", "SAVE", "NEW GAME?", "SAVE FIRST?", "QUIT?", "NO SAVING",
    "START", "LOAD", "SAVE", "NEW GAME", "QUIT", "DEMO",
    "SLOT 1", "SLOT 2", "SLOT 3", "BACK", "SLOT 1", "SLOT 2", "SLOT 3", "BACK",
    "YES", "NO", "SAVE FIRST", "QUIT", "BACK", "QUIT", "BACK", "GO ON", "QUIT",
    "GO ON"};

// Each text has to fit its slot, and be shorter to leave a zero after it. A longer one would run
// into the next slot, or past the buffer from the last.
std::vector<uint8_t> text_slots(const char* const* texts, size_t count, size_t slot_bytes) {
    std::vector<uint8_t> bytes(count * slot_bytes, 0);
    for (size_t k = 0; k < count; k++) {
        std::string t = texts[k];
        std::copy(t.begin(), t.end(), bytes.begin() + static_cast<std::ptrdiff_t>(k * slot_bytes));
    }
    return bytes;
}

} // namespace

GameData whole_game(const std::string& build) {
    GameData game = sample_game(build);
    game.base_data[2] = {2, Kind::data, interface_data_with_pictures(7 * 2048, 6)};
    game.base_data[4] = {4, Kind::data, hero_box_bank(whole_hero_colour)};
    set_hero_globals(game);
    for (const char* list : {"hero_frames_standing", "hero_frames_walking", "hero_frames_air", "hero_frames_attack",
                             "hero_frames_attack_air", "hero_frames_crouching"})
        set_global_values(game, list, {0, 1, 999});
    set_global_values(game, "death_frames", {999});
    std::vector<int64_t> hearts;
    // Ten positions, five apart: 70, 75 and so on to 115.
    for (int k = 0; k < 10; k++) hearts.push_back(70 + 5 * k);
    set_global_values(game, "heart_slot_x", hearts);
    set_global_values(game, "heart_y", {1});

    game.rooms = {room(whole_room_a, whole_exit_a_x), room(whole_room_b, whole_exit_b_x)};
    set_room_screens(game, whole_room_a, 1, 1);
    set_room_screens(game, whole_room_b, 1, 1);
    game.music_tracks = {{whole_room_a, 40}, {whole_room_b, 40}};
    // Every location leads to room A.
    std::vector<int64_t> entries;
    // Each entry is five values, room, x and y first, so the 15 locations make 75.
    for (int k = 0; k < 15; k++) entries.insert(entries.end(), {whole_room_a, whole_entry_a_x, whole_ground - 1, 0, 0});
    set_global_values(game, "map_entries", entries);
    std::vector<int64_t> bases(76, 0);
    // Room A keeps base 0. A room's exit is found at its base plus the exit's number, so exit 1 is
    // entry 1 for A and 6 + 1 = 7 for B, where the two copies below put them.
    bases[whole_room_b] = 6;
    set_global_values(game, "room_exit_base", bases);
    // Five values an entry, as in map_entries, hence the factor 5 in the copies' positions.
    std::vector<int64_t> exits(5 * 456, 0);
    const std::vector<int64_t> a_to_b = {whole_room_b, whole_entry_b_x, whole_ground - 1, 0, 0};
    const std::vector<int64_t> b_to_a = {whole_room_a, whole_entry_a_x, whole_ground - 1, 0, 0};
    std::copy(a_to_b.begin(), a_to_b.end(), exits.begin() + 5 * 1);
    std::copy(b_to_a.begin(), b_to_a.end(), exits.begin() + 5 * 7);
    set_global_values(game, "room_exits", exits);

    const BuildTexts* texts = &build_texts[0];
    for (const BuildTexts& t : build_texts)
        if (build == t.build) texts = &t;
    set_global_text(game, "save_file_name", whole_save_name);
    set_global_text(game, "save_title", texts->save_title);
    set_global_text(game, "save_description", texts->save_description);
    set_global_text(game, "save_wildcard_title", "*");
    set_global_values(game, "save_data_size_base", {65});
    set_global(game, "menu_texts", text_slots(menu_texts, std::size(menu_texts), 32));
    // These counts split the pages' entries in menu_texts, in order: 6 from START to DEMO, 4 for
    // each list of slots, then 2, 3, 2 and 2. They add up to 23, which with the 9 texts before
    // them and the one after makes 33. Adding or removing an entry there means changing its count
    // here.
    set_global_values(game, "menu_entry_counts", {6, 4, 4, 2, 3, 2, 2});
    std::vector<int64_t> items(28, 0);
    items[0] = 1;
    items[21] = 3;
    set_global_values(game, "item_count_defaults", items);
    set_global_text(game, "locked_text", "LOCKED");
    set_global_text(game, "funds_text_1", "NOT ENOUGH");
    set_global_text(game, "funds_text_2", "MONEY");
    set_global_text(game, "error_text_1", "DISC ERROR");
    set_global_text(game, "error_text_2", "CHECK THE DISC");
    return game;
}

} // namespace fixture
