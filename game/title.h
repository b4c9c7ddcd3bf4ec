// The title: the title sequence after the intro, the title loop that runs the options menu
// and carries out its choice (a new game, a loaded one, the attract demo, the idle intro,
// the end of the program), and the quit scroll. The menu itself is title_menu.h, its music
// title_music.h.
#pragma once

#include "game/title_music.h"
#include "runtime/common.h"

// The movie file's records of the title sequence and of the quit scroll.
constexpr i32 title_sequence_sector = 87000, title_scroll_sector = 90041, title_scroll_records = 18;
constexpr i32 demo_cutscene = 50;

// Runs the menu until play goes on: a game started, loaded or resumed, or the attract demo.
// Quitting ends the program here.
void title_loop();
// The title picture on plane B with the title movie's pictures on plane A, until the record
// ends or a button is pressed.
void title_sequence_play();
// The quit scroll: the pictures of its record move up the screen line by line, then fade.
void title_scroll_play();
void title_scroll_stream_start();
