/*
 * Copies one part of an item's name out of the global-data block, checking table index, address
 * and length before reading text.
 */
#include "game/inv_names.h"

#include "game/places.h"

void inv_item_name(i32 item, i32 part, char* out, i32 out_size) {
    if (out_size <= 0) return;
    out[0] = 0;
    if (item < 0 || part < 0 || part >= item_name_parts || item * item_name_parts >= g::item_name_table.count())
        return;
    u32 address = g::item_name_table.get(item * item_name_parts + part);
    u32 block = to_game_addr(game_globals), size = globals_layout.size;
    if (address < block || address - block >= size) return;
    const u8* text = game_globals + (address - block);
    u32 room = size - (address - block);
    i32 n = 0;
    // Stopping at n + 1 keeps a byte for the terminator: out_size 65 takes at most 64 characters.
    for (; static_cast<u32>(n) < room && n + 1 < out_size && text[n]; n++) out[n] = static_cast<char>(text[n]);
    out[n] = 0;
}
