// The game's one shared play control block, its channel arrays of list addresses and its six
// play control lists with their information records (resource entry 94), which every load,
// the narration and the movies fill; and the sizes of the sectors they route.
#pragma once

#include "runtime/common.h"

// The play records at resource entry 94: the block, then the video (32), audio (16) and
// data (32) channel arrays of list addresses, then the six lists.
constexpr u32 play_records_video = 26, play_records_audio = 154, play_records_data = 218, play_records_lists = 346;
constexpr u32 play_records_size = 514;
constexpr i32 play_list_count = 6;
constexpr i32 signal_play_status = 501, signal_load_full = 503;
constexpr i32 data_sector_bytes = 2048, video_sector_bytes = 2324, audio_sector_bytes = 2304;

// Lays the records out from resource entry 94, all cleared.
void load_play_block_setup();
// The block and the game addresses of its three channel arrays.
u8* load_play_block();
u32 load_video_channels();
u32 load_audio_channels();
u32 load_data_channels();
// Fills the shared play control block; load_play_block_write fills any other.
void load_play_block_fill(u16 status, i16 signal, i32 records, i32 channel_mask, u16 audio_mask, u32 video_lists,
                          u32 audio_lists, u32 data_lists);
void load_play_block_write(u8* block, u16 status, i16 signal, i32 records, i32 channel_mask, u16 audio_mask,
                           u32 video_lists, u32 audio_lists, u32 data_lists);
void load_play_list_fill(u8* list, u8 control, u8 submode, u8 coding, i16 signal, u32 next, u32 buffer, i32 capacity,
                         u32 info, i32 filled);
void load_play_list_set_buffer(u8* list, u8 control, u32 buffer, i32 filled);
// Play information record i, its first word 27 and the rest cleared; returns its address.
u32 load_info_record_init(i32 i);
void load_clear_data_channels();
void load_clear_video_channels();
void load_clear_audio_channels();
// List k of the six.
u8* load_list(i32 k);
// The whole sectors of sector_bytes that fit from buffer to the end of the block it lies
// in (plane A, plane B or work block), at most wanted; 0 outside them.
i32 load_capacity(u32 buffer, i32 sector_bytes, i32 wanted);
// Channel c of a channel array takes list k, which fills buffer with up to wanted sectors,
// cut to what fits in the buffer's block, and sends signal (0 none) when full.
void load_route(u32 array, i32 channel, i32 k, u32 buffer, i32 sector_bytes, i32 wanted, i16 signal);
// The shared block for records on the channels of channel_mask, with the video and data arrays,
// both cleared.
void load_play_block_begin(i32 records, i32 channel_mask);
// Clears the signal routine's flags and starts the play of path at sector; a path that did not
// open fails at once, as an aborted play does.
void load_play_from(i32 path, i32 sector);
