// The attract demo and the idle intro: the game played from the demo script of its data (on
// the world map, then in the rooms, with narration clips of its list between) and the menu
// driven by the idle script. The direction reader, the map loop and the room loop take their
// input from here while attract_mode or idle_intro_mode is set; a click ends either.
//
// The scripts and the list are read only within their sizes: past its end the demo script
// reads as its end byte, the idle script gives no input, the list plays nothing more.
//
// A script byte: 0..127 a count n, and the next byte the input held for n ticks (at least
// one); 128..254 a command; 255 the end. An input byte has the direction code in bits 0-4
// (on the map pointer steps: bit 3 up, else bit 2 down; bit 1 left, else bit 0) and the
// buttons in bits 5-7.
#pragma once

#include "runtime/common.h"

constexpr i32 demo_end_byte = 255;
// The commands of a script.
constexpr i32 demo_wait_narration = 0x80, demo_wait_hold = 0x81, demo_narration_go = 0x82,
              demo_shield = 0x83, demo_turn = 0x84, demo_short_of_money = 0x85, demo_wake_guard = 0x86;
// Where the map walk at the script's start leads the map point.
constexpr i32 demo_walk_x = 100, demo_walk_y = 80;

// A room tick's input from the demo script: a direction code and the buttons.
void demo_next_input(i32* direction, i32* buttons);
// A menu read's input from the idle script.
void demo_idle_next_input(i32* direction, i32* buttons);
// A map pass's input from the demo script: the pointer reading (pad_x, pad_y) moves and the
// buttons (resource entry 0) are set.
void demo_map_next_input();
// The list's next narration clip, once the play on the stream has ended and the script lets
// it go on.
void demo_narration_next();
// 1 when the script's next byte ends the demo.
i32 demo_script_ended();

// Enters the demo: the script and the list from their starts, the inventory kept and the
// demo's own given.
void demo_enter();
// The demo's end in a room or on the map: the inventory back, and on the map (demo_end) the
// menu opened through button 2 on the demo entry.
void demo_restore_inventory();
void demo_end();
void demo_idle_end();
