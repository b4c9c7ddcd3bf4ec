// Cutscenes and story movies: run-length pictures streamed from the movie file into a ring of
// three buffers in plane-A memory, each shown by pointing line 0 of a plane-A line table at
// it, their sound straight to the disc-audio output; the stories' pages on plane B at the
// record ends; and the intro at start-up through the runtime's intro player.
#pragma once

#include "runtime/common.h"

// A cutscene (record n of the movie file): 1 when the player skipped it, else 0.
i32 movie_play(i32 n);
// 0 the opening story (which hands over to the world map), 1 the ending.
void movie_story_play(i32 which);
// 1 when a pointer button is down: the movie file's play is stopped, the buttons come up and
// the sound is muted. Else 0.
i32 movie_skip_check();
// Shows the line table of the page (lines_a0 for page 1, lines_a1 for page 0) and turns the
// page; returns the old page.
i32 movie_page_flip();
// 0, or the game's error number when the data module cannot be made or attached.
i32 movie_bumper_run();

// What the game hands its intro program at the data module's data offset (host order).
struct __attribute__((packed)) BumperParams {
    i32 field_table_a, field_table_b;
    i32 lines_a, lines_b; // lines_a0 and lines_b0
    i32 lines;            // 480
    i32 tall_display;
    u32 play_block;
    i32 zero;
    u32 plane_a, plane_b; // picture memory
    char video_device[64];
};
