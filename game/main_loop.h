// The game's main loop, between map mode and room mode, and its signal routine.
#pragma once

#include "game/room.h"
#include "runtime/common.h"
#include "versions/game_records.h"

// The routine handed to os_set_intercept: runs on the main thread with the game suspended,
// and only stores into globals and records (and re-arms the frame signal, silences the
// sound at a trigger and hands other signals to the sound engine).
void main_signal_intercept(i32 sig);

// The main loop's state between rooms: the cells a room is entered with, the room before
// and the exit code of the last room.
struct MainLoop {
    RoomEntry entry;
    u8 previous_room;
    i32 exit_code;
};
// What a room's exit code d leads to: the next room and its cells, a continue, a reload or
// map mode.
void main_room_exit(MainLoop* loop, i32 d);
// Room mode once (a room loaded, run and left) and map mode once (the map until a place is
// chosen).
void main_room_mode(MainLoop* loop);
void main_map_mode(MainLoop* loop);
