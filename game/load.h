// Disc loading: the game's one shared play control block with its channel arrays and six
// lists, the main data and movie files, and the loads of the base data, rooms, the map
// screen, stills, full pictures and the sound-effect bank into the regions of the memory
// layout. A failed load is retried on the next of the main data file's three copies; the
// third failure shows the disc error notice.
#pragma once

#include "runtime/common.h"

// The play records at resource entry 94: the block, then the video (32), audio (16) and
// data (32) channel arrays of list addresses, then the six lists.
constexpr u32 play_records_video = 26, play_records_audio = 154, play_records_data = 218, play_records_lists = 346;
constexpr u32 play_records_size = 514;
constexpr i32 play_list_count = 6;
constexpr i32 signal_play_status = 501, signal_load_full = 503;
constexpr i32 data_sector_bytes = 2048, video_sector_bytes = 2324, audio_sector_bytes = 2304;
constexpr i32 room_sectors = 192;

void load_open_files();
void load_play_block_setup();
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
// List k of the six.
u8* load_list(i32 k);

void load_base_data();
void load_room(i32 room, i32 from_map);
void load_map_screen(i32 unused);
void load_still(i32 kind);
void load_full_picture();
void load_sfx_bank();
void load_interface_graphics(u8* base);
void load_font_setup(u8* glyph_data);
void load_frame_pointers(u8* data);
// 1 to repeat the load, 0 when it succeeded.
i32 load_retry_next_copy();
void load_error_notice();
void load_error_box_draw(u32 picture_offset);

// The whole sectors of sector_bytes that fit from buffer to the end of the block it lies
// in (plane A, plane B or work block), at most wanted; 0 outside them.
i32 load_capacity(u32 buffer, i32 sector_bytes, i32 wanted);
// A room's switch at its trigger, prepared by load_room: the lists move to their second-part
// buffers and the colour-cycle values and the palette are kept before the second part can
// overwrite them. Stores only: the signal routine makes it, or load_room when no trigger
// came. Does nothing unless armed.
void load_room_switch();
