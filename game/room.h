// The room loop: one room from its entry to an exit, the player's leaving, a death or the
// game's end. A cyclic alarm sends signal 505 sixteen times a second; each tick checks exits
// and death, reads the input, runs the hero, the scroll and the actors, draws the next
// picture into the plane-A picture not shown, shows it, resolves hits and pickups, plays a
// pending dialogue, runs the colour cycles and erases the old positions in the picture that
// is drawn next. It holds one alarm at a time: a room's set-up deletes the previous one.
#pragma once

#include "runtime/common.h"

// Exit codes: 0..5 an exit taken (a row of the room's exits), or these.
constexpr i32 exit_to_map = -1, exit_game_finished = -2, exit_game_over = 22, exit_continue = 23;

// room_enter with the same arguments, the previous room cut to a byte.
i32 room_run(i32 room, i32 music, i32 a, i32 b, i32 entry_x, i32 entry_y, i32 scroll_x, i32 scroll_y, i32 reenter,
             i32 previous_room);
// The room's pictures cleared, its size and scroll (scroll x and y in cells, within the room),
// its line words shown, then its loop; one argument is not read.
i32 room_enter(i32 room, i32 music, i32 a, i32 unused, i32 entry_x, i32 entry_y, i32 scroll_x, i32 scroll_y,
               i32 reenter, i32 previous_room);
// The set-up (the hero at his entry cell, the actors, effects and pickups, a dialogue on
// entry, the first picture, the alarm), then a pass each tick until the room ends.
i32 room_loop(i32 music, i32 a, i32 entry_x, i32 entry_y, i32 reenter, i32 previous_room);

// A pass of the loop falls in two halves around its wait for the field that shows the
// picture; each gives room_goes_on, or the room's exit code (room_died: the hero's death,
// which room_loop settles).
constexpr i32 room_goes_on = 1000, room_died = 1001;
// From the exit check up to the pending action; later is 0 on the first pass, which runs
// neither the input read, the hero, the actors nor the use button.
i32 room_pass_until_shown(i32 music, i32 later);
// The pending dialogue, the colour cycles and the erase of the picture drawn next.
i32 room_pass_after_shown(i32 music);
// One later pass without its waits.
i32 room_tick(i32 music);
