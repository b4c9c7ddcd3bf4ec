// Quick saves: nine slots, each a snapshot of the whole running game in "saves/quick%d.state".
#pragma once

#include "runtime/common.h"

#include <cstddef>
#include <cstdio>

struct SaveRegion {
    void* start;
    i32 size;
};

constexpr int max_save_regions = 64;
extern SaveRegion save_regions[max_save_regions];
extern i32 save_region_count;

// Appends a region; ignored once 64 are held.
void quicksave_add_region(void* start, i32 size);

// The text the settings menu and the slot keys show for the current slot:
// "%d, saved %d %s %02d:%02d" or "%d, empty". Overwritten by the next call.
const char* quicksave_slot_text();

// The 32-bit id of this program file: a snapshot loads only into the build that made it.
u32 quicksave_build_id();

// ---- The zero-run coding of a block ------------------------------------------------------
// Records of {u32 zero count z, u32 literal count k, k bytes}, covering the block exactly.

// Writes the coding of the size bytes at start; false when a write fails. fnv is the running
// checksum of everything written (see quicksave_checksum).
bool quicksave_write_block(FILE* file, const u8* start, size_t size, u64* fnv);

// Decodes one block of size bytes from the coded bytes at *cursor (up to end) into
// destination, or only checks it when destination is null. 1 when the block was whole and
// its records cover it exactly, with *cursor moved past it; else 0.
int quicksave_read_block(const u8** cursor, const u8* end, u8* destination, size_t size);

// The running checksum the file carries after its last block (64-bit FNV-1a).
u64 quicksave_checksum(u64 fnv, const void* bytes, size_t size);
constexpr u64 quicksave_checksum_start = 0xcbf29ce484222325ull;
