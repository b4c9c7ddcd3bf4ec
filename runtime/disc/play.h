// Real-time play: the game describes where each channel's sectors of an interleaved disc
// file should go and starts the play on an open disc-file path; the main thread's clock work
// then reads the file at the CD's 75 sectors a second (or 64 sectors a repeat when nothing
// needs pacing), routes every sector by channel and kind, and tells the game by signals.
#pragma once

#include "runtime/common.h"

#include <mutex>

// PlayControlBlock: 26 bytes the game writes (host order, 2-byte packing). Byte offsets.
enum : int {
    play_block_status = 0,        // u16
    play_block_signal = 2,        // i16: sent at a trigger, an end of record and the end
    play_block_records_left = 4,  // i32
    play_block_channel_mask = 8,  // i32: bit c selects channel c
    play_block_audio_output = 12, // u16: bit c sends channel c's audio to the sound output
    play_block_video_lists = 14,  // u32 address of 32 list addresses, by channel, or 0
    play_block_audio_lists = 18,  // u32 address of 16 list addresses, by channel & 15, or 0
    play_block_data_lists = 22,   // u32 address of 32 list addresses, by channel, or 0
    play_block_size = 26,
};

// PlayControlList: 28 bytes the game writes (host order, 2-byte packing). Byte offsets.
enum : int {
    play_list_control = 0,  // u8, the game's own
    play_list_submode = 2,  // u8, not read
    play_list_coding = 3,   // u8, not read
    play_list_signal = 4,   // i16: sent when the list becomes full; 0 sends nothing
    play_list_next = 6,     // u32 address of the list that takes over when full, or 0
    play_list_buffer = 10,  // u32 address of the sectors' destination
    play_list_capacity = 14, // i32, in sectors
    play_list_info = 18,    // u32, the game's own
    play_list_filled = 24,  // i32: the runtime's one write; the game resets it
    play_list_size = 28,
};

// Status bits the runtime ORs into a block.
enum : u16 {
    play_status_end = 0x0001,     // an end of record, or the end of the play
    play_status_trigger = 0x0010, // a trigger sector
    play_status_abort = 0x8000,   // the disc could not be read: the game retries the load
};

// One running play. Guarded by play_lock; a quick-save region.
struct PlaySlot {
    i32 active;
    i32 path;
    i32 first_sector;
    i32 size;       // the file's size in bytes
    i32 next_index; // of the next sector to read, from the file's first sector
    u32 block;      // game address of the PlayControlBlock
    i32 paced;      // 75 sectors a second, else 64 a repeat
    i32 music;      // its direct sound counts as music for the volume
    double accumulator;
};
constexpr int play_slot_count = 4;
static_assert(sizeof(PlaySlot) * play_slot_count == 160);

extern PlaySlot play_slots[play_slot_count];
extern std::mutex play_lock;

// Game thread.
void ss_play(i32 path, void* block);
// Ends every play of the path at once, without a signal.
void play_stop_path(i32 path);
// 1 while a play of the path runs.
i32 play_path_active(i32 path);

// Main thread, once per repeat of clock work.
void play_pump();

void play_register_save();
// Quick load: the disc audio of the moment before goes.
void play_clear_audio();

// Runtime-internal. play_sector reads and routes one sector; it returns 1 when the slot
// stops for this pump and reports 1 (the play ends with its signal), 2 (it ends, its last
// signal already sent) or 3 (the disc failed: it ends with the abort bit), else 0.
i32 play_sector(PlaySlot* slot, i32* report);
void play_list_append(u32 lists, i32 index, const u8* source, i32 length);
