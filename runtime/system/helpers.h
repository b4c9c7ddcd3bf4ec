// Small routines the game calls on its own thread: the colour cycler, byte-order fixers for
// disc data, the merge of a sound-effect sector into a sound-map sector, a sorted list of
// chained nodes and bounded string copies. None takes a lock.
#pragma once

#include "runtime/common.h"

// Where the game keeps one ColourCycleSet: four arrays of i16, one entry per cycle, and the
// colour-load words that the cycles rotate. The game logic sets these at start-up.
struct ColourCycleSet {
    u8* starts; // 1-based index of the first word of the cycle's run; 0 is off
    u8* periods;
    u8* countdowns;
    u8* lengths; // words in the run
    u8* words;   // u32 colour-load instructions
};
extern ColourCycleSet cycle_set_a, cycle_set_b;
constexpr int cycle_set_a_cycles = 6, cycle_set_a_words = 16;
constexpr int cycle_set_b_cycles = 4, cycle_set_b_words = 32;

void palette_cycle_set_a();
void palette_cycle_set_b();
// One step of count cycles over word_count colour-load words. Start and length come from
// room data: a cycle whose run does not lie within the words is left alone.
void palette_cycle_step(u8* lengths, u8* countdowns, const u8* periods, const u8* starts, u8* words, i32 count,
                        i32 word_count);

void byteorder_swap_longs(void* p, i32 n);
void byteorder_swap_words(void* p, i32 n);
// Turns the room record's sprite bank list and the room's effect spawn list to host order.
void byteorder_fix_room_record();
// Turns a 2048-byte macro block to host order.
void byteorder_fix_macro_block(u8* block);

constexpr u32 adpcm_sector_bytes = 2304;
// Lays the odd sound units of src over those of dst, sound group by sound group.
void adpcm_sector_merge(u8* dst, const u8* src);

// A node holds the u32 address of the next node (0 ends the list), then an i32 key; a list
// is the u32 address of its first node.
void list_insert_sorted(u8* list, u8* node);
u8* list_pop_head(u8* list);

// Copies up to n characters and a NUL (n + 1 bytes at most); returns the number copied + 1,
// or 0 when a pointer is null or n <= 0.
i32 string_copy_bounded(const char* src, char* dst, i32 n);
i32 string_copy_bounded_2(const char* src, char* dst, i32 n);
