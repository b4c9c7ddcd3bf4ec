/*
 * Works in place on game memory through fixed-width loads and stores, turning u32 game addresses
 * into pointers at the moment of use. The byte-order fixers read big-endian and write host order,
 * so a block must pass through them just once after loading; on a little-endian host a second pass
 * would undo the first. The colour cyclers keep their countdowns in the game's own arrays between
 * calls.
 */
#include "runtime/system/helpers.h"

#include "runtime/system/game_memory.h"
#include "runtime/system/global_places.h"
#include "runtime/system/log.h"

ColourCycleSet cycle_set_a, cycle_set_b;

namespace {

constexpr int resource_effect_spawn_list = 65;
constexpr int resource_sprite_bank_list = 71;
constexpr int sprite_bank_list_most = 8;
constexpr int effect_spawn_list_longs = 512;
constexpr u32 macro_block_bytes = 2048;
// Caps the script table's end at 16 + 4 * 50 = 216 bytes, inside the block.
constexpr u32 macro_scripts_most = 50;
constexpr u32 macro_script_table = 16;
constexpr u32 adpcm_group_bytes = 128;
constexpr u32 adpcm_group_header_bytes = 16;

u8* resource_entry(int entry) {
    return from_game_addr<u8>(load_u32(global_places.resource_table + 4 * entry));
}

void swap_long(u8* p) { store_u32(p, load_be32(p)); }

// A list field holds a node's address; the list itself is such a field.
u8* next_of(u8* field) { return from_game_addr<u8>(load_u32(field)); }
i32 key_of(u8* node) { return load_i32(node + 4); }

} // namespace

void palette_cycle_set_a() {
    palette_cycle_step(cycle_set_a.lengths, cycle_set_a.countdowns, cycle_set_a.periods, cycle_set_a.starts,
                       cycle_set_a.words, cycle_set_a_cycles, cycle_set_a_words);
}

void palette_cycle_set_b() {
    palette_cycle_step(cycle_set_b.lengths, cycle_set_b.countdowns, cycle_set_b.periods, cycle_set_b.starts,
                       cycle_set_b.words, cycle_set_b_cycles, cycle_set_b_words);
}

void palette_cycle_step(u8* lengths, u8* countdowns, const u8* periods, const u8* starts, u8* words, i32 count,
                        i32 word_count) {
    for (i32 i = 0; i < count; i++) {
        i32 length = load_i16(lengths + 2 * i), period = load_i16(periods + 2 * i), start = load_i16(starts + 2 * i);
        // A run of one word has nothing to rotate. Start is 1-based: with 16 words, start 15 and
        // length 2 end exactly at word 16 and pass, while start 16 would reach 17. A skipped cycle
        // keeps its countdown.
        if (length <= 1 || period == 0 || start <= 0 || start - 1 + length > word_count) continue;
        // A stored 1 fires on this call. A stored 0 wraps to 65535 and so waits 65536 calls.
        u16 countdown = static_cast<u16>(load_u16(countdowns + 2 * i) - 1);
        if (countdown == 0) {
            countdown = static_cast<u16>(period);
            // The colours move one word up, the last one to the front; opcodes stay.
            u8* run = words + 4 * (start - 1);
            // The last colour is picked up before the loop overwrites it. Colours A, B, C become
            // C, A, B, each under the top byte its word already had.
            u32 carried = load_u32(run + 4 * (length - 1)) & 0xFFFFFF;
            for (i32 k = 0; k < length; k++) {
                u32 word = load_u32(run + 4 * k);
                store_u32(run + 4 * k, (word & 0xFF000000) | carried);
                carried = word & 0xFFFFFF;
            }
        }
        store_u16(countdowns + 2 * i, countdown);
    }
}

void byteorder_swap_longs(void* p, i32 n) {
    for (i32 i = 0; i < n; i++) swap_long(static_cast<u8*>(p) + 4 * i);
}

void byteorder_swap_words(void* p, i32 n) {
    for (i32 i = 0; i < n; i++) store_u16(static_cast<u8*>(p) + 2 * i, load_be16(static_cast<u8*>(p) + 2 * i));
}

void byteorder_fix_room_record() {
    u8* banks = resource_entry(resource_sprite_bank_list);
    for (int i = 0; i < sprite_bank_list_most; i++) {
        swap_long(banks + 4 * i);
        // The end mark reads the same in either byte order. It is swapped like the rest, and the
        // words after it are left alone.
        if (load_u32(banks + 4 * i) == 0xFFFFFFFF) break;
    }
    byteorder_swap_longs(resource_entry(resource_effect_spawn_list), effect_spawn_list_longs);
}

void byteorder_fix_macro_block(u8* block) {
    // The header must be turned first, since the data offset and the script count are read from
    // it.
    byteorder_swap_longs(block, 4);
    u32 data_offset = load_u32(block + 8), scripts = load_u32(block + 12);
    if (scripts > macro_scripts_most || data_offset >= macro_block_bytes) {
        log_printf("macro data looks wrong: %u scripts from %u\n", scripts, data_offset);
        return;
    }
    byteorder_swap_longs(block + macro_script_table, static_cast<i32>(scripts));
    // The words run from the data offset to the block's end: an offset of 256 gives (2048 - 256) /
    // 2 = 896 of them.
    byteorder_swap_words(block + data_offset, static_cast<i32>((macro_block_bytes - data_offset) / 2));
}

void adpcm_sector_merge(u8* dst, const u8* src) {
    for (u32 group = 0; group < adpcm_sector_bytes; group += adpcm_group_bytes) {
        // Only the odd header bytes are taken from src; the even ones stay as dst has them.
        for (u32 k = 1; k < adpcm_group_header_bytes; k += 2) dst[group + k] = src[group + k];
        // OR keeps the bits of both sectors, so src's units come through unchanged only where dst
        // holds zero bits.
        for (u32 k = adpcm_group_header_bytes; k < adpcm_group_bytes; k++) dst[group + k] |= src[group + k];
    }
}

void list_insert_sorted(u8* list, u8* node) {
    // field is the link to be rewritten, either the list itself or a node's first word, so
    // inserting at the front needs no separate case. Equal non-zero keys stay in order of
    // insertion, while the newest key 0 node comes first.
    u8* field = list;
    // Key 0 goes in front; any other key after every node whose key is not greater.
    if (key_of(node) != 0)
        while (u8* next = next_of(field)) {
            if (key_of(next) > key_of(node)) break;
            field = next;
        }
    // The node must take over the old link before that link is overwritten, or the rest of the
    // chain is lost.
    store_u32(node, load_u32(field));
    store_u32(field, to_game_addr(node));
}

// An empty list gives null and stays as it is. The removed node keeps its old link to the next
// one.
u8* list_pop_head(u8* list) {
    u8* head = next_of(list);
    if (head) store_u32(list, load_u32(head));
    return head;
}

i32 string_copy_bounded(const char* src, char* dst, i32 n) {
    if (!src || !dst || n <= 0) return 0;
    i32 copied = 0;
    while (copied < n && src[copied]) {
        dst[copied] = src[copied];
        copied++;
    }
    // Cut text is terminated too: "abc" with n = 2 stores "ab" and returns 3.
    dst[copied] = 0;
    return copied + 1;
}

i32 string_copy_bounded_2(const char* src, char* dst, i32 n) { return string_copy_bounded(src, dst, n); }
