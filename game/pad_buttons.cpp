/*
 * Reads the pointer with its buttons masked to two bits, and builds two click tests on that read.
 */
#include "game/pad_buttons.h"

#include "game/main.h"
#include "game/main_memory.h"
#include "runtime/input/controls.h"

i32 pad_pointer_read(u8* x, u8* y) {
    pointer_read(res(res_video_path), g::resource_table.bytes(res_pad_buttons), x, y);
    i32 buttons = res(res_pad_buttons) & 3;
    res_set(res_pad_buttons, buttons);
    return buttons;
}

i32 pad_button_pressed() {
    if (!pad_pointer_read(nullptr, nullptr)) return 0;
    while (pad_pointer_read(nullptr, nullptr)) continue;
    return 1;
}

i32 pad_wait_press_frames(i32 n) {
    for (i32 i = 0; i < n; i++) {
        // The wait comes before the test, so n of 0 returns 0 without a read.
        main_wait_field();
        if (pad_button_pressed()) return 1;
    }
    return 0;
}
