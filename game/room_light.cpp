/*
 * Sets the same weight on both plane-B line tables, so a flip between them keeps the light.
 */
#include "game/room_light.h"

#include "game/main_memory.h"
#include "game/screen.h"

void room_light_apply() {
    i32 flash = g::palette_flash_count.get();
    i32 level = flash == 4 || flash == 2 ? 63 : g::room_light_level.get();
    screen_plane_level_set(res(res_lines_b0), 1, level);
    screen_plane_level_set(res(res_lines_b1), 1, level);
}
