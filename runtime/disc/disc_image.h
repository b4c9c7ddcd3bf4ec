// Reads CD-i disc images: raw 2352-byte Mode 2 sectors with the disc label, the path table
// and the root directory. Two images can be mounted: slot 0 the game disc, slot 1 the
// companion disc.
#pragma once

#include "runtime/common.h"

#include <cstddef>

constexpr int sector_size = 2352;
constexpr int sector_payload_offset = 24;
constexpr int form1_payload_size = 2048;
constexpr int form2_payload_size = 2324;
constexpr int drive_slot_entries = 64;

// Submode bits of a sector's subheader.
enum : u8 {
    submode_end_of_record = 0x01,
    submode_video = 0x02,
    submode_audio = 0x04,
    submode_data = 0x08,
    submode_trigger = 0x10,
    submode_form2 = 0x20,
    submode_end_of_file = 0x80,
};

struct DiscDirEntry {
    char name[32]; // at most 31 characters, exactly as on the disc
    u32 first_sector;
    u32 size;
};

struct DriveSlot {
    int fd; // -1 when no image is open
    i64 sector_count;
    DiscDirEntry entries[drive_slot_entries];
    i32 entry_count;
};

struct SectorInfo {
    u8 file_number, channel, submode, coding;
    i32 form2, end_of_record, end_of_file, video, audio, data;
    const u8* payload;
    i32 payload_length;
};

DriveSlot* disc_image_select_drive(int index);
DriveSlot* disc_image_current_drive();
// 1 when all 2352 bytes of the sector were read into buffer, else 0.
int disc_image_read_sector(u32 sector, u8* buffer);
void disc_image_decode_subheader(const u8* raw_sector, SectorInfo* info);
// 1 when the image opened, carries a CD-i label and its root directory lists a file.
int disc_image_mount(const char* path);
int disc_image_find_file(const char* name, u32* first_sector, u32* size);
// The whole file in a new host buffer (free it with free), or null when not on the disc.
u8* disc_image_load_file(const char* name, u32* size);
// Looks for an image listing name in the working directory and its "disc" folder; on
// success the image is mounted in the current slot and its path is in path.
int disc_image_search(const char* name, char* path, size_t path_size);
