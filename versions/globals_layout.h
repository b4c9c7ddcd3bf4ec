// The layout of the game's global-data block in each language build: its size, the
// language tag, and the offset and width of every 2- and 4-byte field, in field order.
// Field k is the same game variable in every build; only its offset differs.
#pragma once

#include "runtime/common.h"

constexpr int globals_field_count = 2699;
// The unpacked block carries 16 spare bytes after the build's size.
constexpr u32 globals_spare_bytes = 16;

struct GlobalsFieldEntry {
    u16 offset;
    u16 width; // 2 or 4
};

struct GlobalsLayout {
    u32 size;
    char tag[4];
    u32 field_count;
    u8 reserved[24];
    GlobalsFieldEntry fields[globals_field_count];
};

extern const GlobalsLayout globals_layout_nl, globals_layout_de, globals_layout_fr;

// The running build's record and block (its versions/ file defines both).
extern const GlobalsLayout& globals_layout;
extern u8 game_globals[];

// A listed global of the running build, by layout field index.
inline u8* globals_field(int field) { return game_globals + globals_layout.fields[field].offset; }
