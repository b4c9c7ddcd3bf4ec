// The companion disc: an image of the companion game "Brem: The Sundermark", whose hero's
// pictures can stand in for the hero's own. They are read once at start-up; once the game
// holds its own hero bank, a copy of it is kept and the two can be swapped by the hero
// setting, from the settings menu and after a quick load.
#pragma once

#include "runtime/common.h"

#include <atomic>

constexpr u32 sprite_bank_bytes = 24576;
constexpr u32 frame_bank_bytes = 1392; // 24 FrameCollision records of 58 bytes
constexpr int hero_frame_count = 24;
constexpr u32 sprite_bank_pictures = 108; // where the frame pictures' offsets count from

extern u8 companion_bank[sprite_bank_bytes];
extern u8 companion_table[frame_bank_bytes];
extern u8 own_bank_copy[sprite_bank_bytes];
extern u8 own_table_copy[frame_bank_bytes];
extern std::atomic<i32> own_bank_saved;      // set by the game thread, read by the menu's
extern i32 companion_available;              // fixed at start-up
extern std::atomic<i32> companion_installed; // 0 own pictures, 1 the second hero's; a save region

// Start-up, after the settings are read: looks for the disc in drive slot 1 and reads the
// pictures; registers companion_installed as the first quick-save region.
void companion_load_pictures();
// The game, once it has loaded its own hero bank (game thread).
void companion_save_own_bank();
// Installs the second hero's (1) or the own (0) pictures into the game's hero bank, frame
// descriptors and frame pointers, the shown frame kept. The game must not be drawing: call
// it on the game thread or with the game parked.
void companion_apply_bank(i32 which);
// The settings menu's hero row (main thread).
void companion_toggle_hero();
const char* companion_hero_menu_text();
// After a quick load, with the game parked: the pictures the hero setting wants.
void companion_reapply_after_load();

// A bank whose 24 frame offsets all point inside it.
bool companion_frame_offsets_valid(const u8* bank);
