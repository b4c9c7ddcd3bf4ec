// Quick saves: nine slots, each a snapshot of the whole running game in "saves/quick%d.state".
//
// A slot file, little-endian:
//   header, 16 bytes: "PORT", u32 build id, u32 game memory base, u32 region count;
//   the game thread's context at the safe point, 72 bytes: rbx, rbp, r12, r13, r14, r15,
//   rsp, rip (u64 each), MXCSR (u32), the x87 control word (u16), 2 zero bytes;
//   blocks in the zero-run coding: the global-data block (the build's size + 16 spare bytes),
//   each save region in the order of registration, the 16 MB game memory (the game stack's
//   guard page as zeros);
//   u64 checksum (quicksave_checksum) of every byte before it.
#pragma once

#include "runtime/common.h"

#include <cstddef>
#include <cstdio>

struct PlatformThread;

// Start-up, once the game stack exists: the runtime's regions after the companion disc's,
// in the order of the save file (display, sound, play, paths and alarms, pointer, signals).
void quicksave_register_runtime_regions();

// On the main thread, between ticks: save to or load from slot 1..9. The outcome is shown
// as the presentation's message; nothing but a successful load changes the game.
void quicksave_save(PlatformThread* thread, i32 slot);
void quicksave_load(PlatformThread* thread, i32 slot);

// The reader of a slot file's bytes, with the game held still (parked, or not started):
// every check of the file in its order, then, when all pass, the snapshot into the globals,
// the regions and the game memory, and parked_context the game thread's to resume. False,
// with the refusal shown, when the file is refused: nothing of the game has changed then.
// quicksave_load reads a slot the same way, parking the game after the header's checks.
bool quicksave_read_file(const u8* file, size_t size);

// The text the settings menu and the slot keys show for the current slot:
// "%d, saved %d %s %02d:%02d" or "%d, empty". Overwritten by the next call.
const char* quicksave_slot_text();

// The 32-bit id of this program file: a snapshot loads only into the build that made it.
u32 quicksave_build_id();

// ---- The zero-run coding of a block ------------------------------------------------------
// Records of {u32 zero count z, u32 literal count k, k bytes}, covering the block exactly.

// A part of a block, at least 2 bytes long, that cannot be touched (the game stack's guard
// page): it is written as zeros, and reading never writes it and takes only zeros for it.
struct QuicksaveHole {
    size_t offset;
    size_t size;
};

// The checksum the file carries after its last block: the bytes in file order taken as
// 64-bit little-endian words (the last one filled up with zeros), each mixed into the value.
struct QuicksaveChecksum {
    u64 value;
    u64 pending; // the bytes of a word not yet whole
    u32 pending_size;
};
constexpr QuicksaveChecksum quicksave_checksum_start = {0xcbf29ce484222325ull, 0, 0};
void quicksave_checksum_add(QuicksaveChecksum* sum, const void* bytes, size_t size);
u64 quicksave_checksum_end(QuicksaveChecksum sum);
// The checksum of one run of bytes.
u64 quicksave_checksum(const void* bytes, size_t size);

// Writes the coding of the size bytes at start; false when a write fails. sum takes in
// everything written.
bool quicksave_write_block(FILE* file, const u8* start, size_t size, QuicksaveChecksum* sum, QuicksaveHole hole = {});

// Decodes one block of size bytes from the coded bytes at *cursor (up to end) into
// destination, or only checks it when destination is null. 1 when the block was whole and
// its records cover it exactly, with *cursor moved past it; else 0.
int quicksave_read_block(const u8** cursor, const u8* end, u8* destination, size_t size, QuicksaveHole hole = {});
