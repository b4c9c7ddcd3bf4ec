/*
 * Serves sectors and root-directory files from raw disc images through whichever of two drive
 * slots is current. Mounting fills the slot's file list from the disc label, path table and root
 * directory; lookups and loads then use that list. The selection is shared state, so a caller that
 * needs a certain disc must select its slot first.
 */
#include "runtime/disc/disc_image.h"

#include "platform/platform.h"
#include "runtime/system/log.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>

namespace {

DriveSlot drive_slots[2] = {{-1, 0, {}, 0}, {-1, 0, {}, 0}};
DriveSlot* current_drive = &drive_slots[0];

const DiscDirEntry* find_entry(const char* name) {
    for (int i = 0; i < current_drive->entry_count; i++)
        if (std::strcmp(current_drive->entries[i].name, name) == 0) return &current_drive->entries[i];
    return nullptr;
}

} // namespace

// index must be 0 or 1; it isn't checked. Later reads, lookups and mounts use this slot.
DriveSlot* disc_image_select_drive(int index) {
    current_drive = &drive_slots[index];
    return current_drive;
}

DriveSlot* disc_image_current_drive() { return current_drive; }

int disc_image_read_sector(u32 sector, u8* buffer) {
    if (current_drive->fd < 0 || i64{sector} >= current_drive->sector_count) return 0;
    // A positioned read: reads from two threads can never interleave a seek and a read.
    size_t done = 0;
    // Widened before multiplying: in 32 bits the product would wrap from sector 1826092 on.
    off_t offset = static_cast<off_t>(sector) * sector_size;
    // pread may return fewer bytes than asked, so it repeats until the sector is whole; end of
    // file or an error fails the read.
    while (done < sector_size) {
        ssize_t n = pread(current_drive->fd, buffer + done, sector_size - done, offset + static_cast<off_t>(done));
        if (n <= 0) return 0;
        done += static_cast<size_t>(n);
    }
    return 1;
}

void disc_image_decode_subheader(const u8* raw, SectorInfo* info) {
    info->file_number = raw[16];
    info->channel = raw[17];
    info->submode = raw[18];
    info->coding = raw[19];
    u8 submode = raw[18];
    info->form2 = (submode & submode_form2) != 0;
    info->end_of_record = (submode & submode_end_of_record) != 0;
    info->end_of_file = (submode & submode_end_of_file) != 0;
    info->video = (submode & submode_video) != 0;
    info->audio = (submode & submode_audio) != 0;
    info->data = (submode & submode_data) != 0;
    // Points into raw rather than copying, so info's payload is valid only as long as the caller's
    // buffer.
    info->payload = raw + sector_payload_offset;
    info->payload_length = info->form2 ? form2_payload_size : form1_payload_size;
}

int disc_image_mount(const char* path) {
    DriveSlot* slot = current_drive;
    // The old image goes first, so a failed mount doesn't bring it back; the slot then lists no
    // files.
    if (slot->fd >= 0) close(slot->fd);
    slot->fd = -1;
    slot->sector_count = 0;
    slot->entry_count = 0;

    slot->fd = open(path, O_RDONLY | O_CLOEXEC);
    if (slot->fd < 0) return 0;
    struct stat info;
    if (fstat(slot->fd, &info) != 0) return 0;
    // The division drops a partial sector at the end of the image.
    slot->sector_count = static_cast<i64>(info.st_size) / sector_size;

    u8 sector[sector_size];
    const u8* user = sector + sector_payload_offset;
    if (!disc_image_read_sector(16, sector) || std::memcmp(user + 1, "CD-I ", 5) != 0) return 0;
    // The label gives the path table's sector, and the table's first record, the root's, gives the
    // directory's. Each address is loaded before the read overwrites the shared buffer.
    if (!disc_image_read_sector(load_be32(user + 148), sector)) return 0;
    if (!disc_image_read_sector(load_be32(user + 2), sector)) return 0;

    // Takes entries from the directory's first sector only, up to the slot's 64.
    for (int offset = 0; offset < form1_payload_size && slot->entry_count < drive_slot_entries;) {
        const u8* record = user + offset;
        int length = record[0];
        if (length == 0) break;
        int name_length = record[32];
        // One-byte names 0 and 1 stand for the directory itself and its parent, not files.
        if (!(name_length == 1 && record[33] <= 1)) {
            DiscDirEntry* entry = &slot->entries[slot->entry_count++];
            int kept = name_length < 31 ? name_length : 31;
            std::memcpy(entry->name, record + 33, static_cast<size_t>(kept));
            entry->name[kept] = 0;
            // ISO 9660 style records store numbers in both byte orders; these offsets pick the
            // big-endian halves.
            entry->first_sector = load_be32(record + 6);
            entry->size = load_be32(record + 14);
        }
        offset += length;
    }
    return slot->entry_count > 0;
}

int disc_image_find_file(const char* name, u32* first_sector, u32* size) {
    const DiscDirEntry* entry = find_entry(name);
    if (!entry) return 0;
    *first_sector = entry->first_sector;
    *size = entry->size;
    return 1;
}

u8* disc_image_load_file(const char* name, u32* size) {
    const DiscDirEntry* entry = find_entry(name);
    if (!entry) return nullptr;
    // The spare 2048 bytes make room for the last copy, which always takes a whole payload: a
    // 3000-byte file writes 4096 bytes into a 5048-byte buffer.
    u8* buffer = static_cast<u8*>(calloc(1, size_t{entry->size} + form1_payload_size));
    if (!buffer) fatal_error("Out of memory loading %s from the disc.", name);
    u8 sector[sector_size];
    u32 filled = 0;
    for (u32 n = entry->first_sector; filled < entry->size; n++) {
        // Files lie in consecutive sectors. After a failed read the remaining bytes stay zero from
        // calloc.
        if (!disc_image_read_sector(n, sector)) break;
        std::memcpy(buffer + filled, sector + sector_payload_offset, form1_payload_size);
        filled += form1_payload_size;
    }
    *size = entry->size;
    return buffer;
}

namespace {

struct SearchState {
    const char* folder;
    const char* name;
    char* path;
    size_t path_size;
    bool found;
};

// Mounts each candidate in the current slot, replacing the one before, and returns false once an
// image lists the wanted name.
bool try_image(const char* file, void* context) {
    SearchState* search = static_cast<SearchState*>(context);
    snprintf(search->path, search->path_size, "%s/%s", search->folder, file);
    u32 first, size;
    if (disc_image_mount(search->path) && disc_image_find_file(search->name, &first, &size)) {
        search->found = true;
        return false;
    }
    return true;
}

} // namespace

int disc_image_search(const char* name, char* path, size_t path_size) {
    // The working directory comes before "disc", so a match there wins.
    for (const char* folder : {".", "disc"}) {
        SearchState search = {folder, name, path, path_size, false};
        platform_list_files(folder, ".bin", try_image, &search);
        if (search.found) return 1;
    }
    return 0;
}
