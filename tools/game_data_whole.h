// The whole synthetic game of a build, for the play from the title through rooms and back to
// the map, and for trying by hand (make_disc --whole): the sample game with the hero (a box
// of one colour in every frame) and his short frame lists, the life meter, rooms A and B of
// one screen each on their ground (every map location leads to A), room A's exit trigger
// leading to B and a lethal cell left of its entry, B's trigger back to A, both rooms' music,
// and every text, table and default of the game's data that the play reads: the save file's
// name and texts, the menu's texts and entry counts, the new game's item counts, the box
// texts and the disc error notice's. Each is set through the places table, so the module
// holds the ones with a place and the port area the others.
#pragma once

#include "tools/game_data.h"

#include <string>

namespace fixture {

constexpr int32_t whole_room_a = 0, whole_room_b = 1;
constexpr int32_t whole_ground = 50;          // both rooms' ground row
constexpr int32_t whole_entry_a_x = 20;       // where map location 0 and B's exit put the hero
constexpr int32_t whole_exit_a_x = 60;        // room A's trigger under exit 79: to B
constexpr int32_t whole_lethal_a_x = 12;      // room A's lethal cell, left of the entry
constexpr int32_t whole_entry_b_x = 10;
constexpr int32_t whole_exit_b_x = 80;        // room B's trigger under exit 79: back to A
constexpr int32_t whole_award_x = 40;         // in B, the place of the award that ends the stay
constexpr int32_t whole_award_event = 18;     // it reveals location 1
constexpr uint8_t whole_hero_colour = 120;
// The save file's name and title with the slot's digit at its '#' (characters 10 and 16).
constexpr const char* whole_save_name = "/nvr/tivor#.nvri";

GameData whole_game(const std::string& build);

} // namespace fixture
