#include "game/room_view.h"

#include "game/main_memory.h"

#include <algorithm>

void room_light_level_step() {
    i32 timer = std::max(g::room_light_timer.get() - 1, 0);
    g::room_light_timer.set(timer);
    i32 total = g::room_light_total.get();
    i32 level = timer >= 32 && total >= timer ? 63
                : timer == 0                  ? 0
                : total < timer               ? 2 * total - 2 * timer + 63
                                              : 2 * timer;
    g::room_light_level.set(level);
}

void room_lines_build() {
    u8* words = res_ptr(res_background_lines);
    i32 lines = std::clamp(g::room_height_lines.get(), 0, background_line_words);
    u32 first = static_cast<u32>(res(res_background_picture) + g::view_x_pixels.get());
    u32 width = static_cast<u32>(g::room_width_pixels.get());
    for (i32 i = 0; i < lines; i++) store_u32(words + 4 * i, display_line_word(first + static_cast<u32>(i) * width));
}
