// The names the program shows: the game's title (the window's and the error box's) and the
// running program's own file name ("tivor_nl", say), for the messages that name it.
#pragma once

extern const char game_title[];

const char* program_name();
