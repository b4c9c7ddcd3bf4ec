// Save games: the game's progress packed into the save data, written to and loaded from the
// three slot files of the non-volatile store, and the scan of which slots hold a save.
//
// The save data are the 99 bytes that begin with the record: the packed progress flags and
// item counters (61 bytes), 29 bytes of the game's globals after them, the size base and 5
// colour bytes of the options menu, carried as they are. A load changes nothing unless the
// whole file reads well; a save replaces a slot's file only once the new one is complete.
#pragma once

#include "runtime/common.h"

constexpr i32 save_slot_count = 3;
constexpr i32 save_record_size = 61;
constexpr i32 save_file_data_size = 99;
// What save_game_write returns when the store has no room for a new slot file.
constexpr i32 save_no_room = 99;
// The store's room that a slot file needs.
constexpr i32 save_room_needed = save_file_data_size + 128;

// The slot's digit into the save file's name and title.
void save_names_set_slot(i32 slot);
// progress_flags and item_counts into the record, and back: the unpack starts a new game's
// items and map, sets nothing equipped and reveals the locations of progress flags 147..158.
void save_record_pack();
void save_record_unpack();

// Slot 1..3. 0, save_no_room, or a non-zero error code; a failure leaves the old file whole.
i32 save_game_write(i32 slot);
// 0, or a non-zero error code with the game as it was.
i32 save_game_load(i32 slot);

// The scan's decision, from the slots without a save that loads and the store's free bytes
// (by slot - 1).
struct SaveSlotsDecision {
    u8 usable[save_slot_count];
    u8 storage_warning;
};
SaveSlotsDecision save_slots_decide(const u8 missing[save_slot_count], i32 free_space);
// Fills save_slot_missing, save_slot_usable and save_storage_warning from the files.
void save_slots_scan();
