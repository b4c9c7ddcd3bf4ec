/*
 * Ends the program: the streams stop first, then three fields pass before the cursor is hidden and
 * os_exit is called.
 */
#include "game/main_end.h"

#include "game/main.h"
#include "game/main_memory.h"
#include "game/screen.h"
#include "game/snd_stream.h"
#include "runtime/system/os_services.h"
#include "runtime/video/video_tables.h"

void main_exit(i32 code) {
    if (g::load_failures.get() == 3) screen_fade_out_a();
    snd_stop_streams();
    for (i32 i = 0; i < 3; i++) main_wait_field();
    cursor_hide(res(res_video_path));
    os_exit(code);
}
