/*
 * Codes memory blocks as runs of zeros and literal bytes, decodes them again, and derives the slot
 * text and the program id. quicksave_write_block sends its output through write_counted, which
 * advances the caller's checksum. quicksave_read_block leaves checksums alone, so its caller has
 * to run quicksave_checksum over the coded bytes itself.
 */
#include "runtime/quicksave.h"

#include "runtime/settings.h"
#include "versions/globals_layout.h"

#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <time.h>

// Entries below save_region_count are in use, in the order they were added. Each holds only an
// address and a size, so the memory behind it must stay in place.
SaveRegion save_regions[max_save_regions];
i32 save_region_count;

void quicksave_add_region(void* start, i32 size) {
    if (save_region_count >= max_save_regions) return;
    save_regions[save_region_count++] = {start, size};
}

// Feeding one result in as the next fnv continues the sum: two pieces hashed in order give the
// same value as the two joined.
u64 quicksave_checksum(u64 fnv, const void* bytes, size_t size) {
    const u8* p = static_cast<const u8*>(bytes);
    for (size_t i = 0; i < size; i++) fnv = (fnv ^ p[i]) * 0x100000001b3ull;
    return fnv;
}

namespace {

// The checksum advances even when the write fails, so *fnv matches the file only after true.
bool write_counted(FILE* file, const void* bytes, size_t size, u64* fnv) {
    *fnv = quicksave_checksum(*fnv, bytes, size);
    return size == 0 || fwrite(bytes, 1, size, file) == size;
}

} // namespace

bool quicksave_write_block(FILE* file, const u8* start, size_t size, u64* fnv) {
    size_t at = 0;
    while (at < size) {
        size_t zeros = 0;
        while (at + zeros < size && start[at + zeros] == 0) zeros++;
        size_t literal_start = at + zeros, end = literal_start;
        // A lone zero between non-zero bytes stays in the literal run; two zeros, or a zero
        // at the very end, end it.
        while (end < size && (start[end] != 0 || (end + 1 < size && start[end + 1] != 0))) end++;
        // The bytes 0 0 5 0 7 0 0 become {2, 3} with 5 0 7, then {2, 0} without literals. Every
        // record covers at least one byte, so the loop ends. The counts are 32-bit, which limits a
        // block's size.
        u32 counts[2] = {static_cast<u32>(zeros), static_cast<u32>(end - literal_start)};
        if (!write_counted(file, counts, sizeof counts, fnv) ||
            !write_counted(file, start + literal_start, end - literal_start, fnv))
            return false;
        at = end;
    }
    return true;
}

// On failure *cursor stays put, but records before the bad one have already reached destination. A
// first pass with a null destination checks the block without writing.
int quicksave_read_block(const u8** cursor, const u8* end, u8* destination, size_t size) {
    const u8* p = *cursor;
    size_t covered = 0;
    while (covered < size) {
        if (end - p < 8) return 0;
        // Held as u64 so that the sum of two 32-bit counts can't wrap past the checks below.
        u64 zeros = load_u32(p), literals = load_u32(p + 4);
        p += 8;
        if (zeros + literals > size - covered || literals > static_cast<u64>(end - p)) return 0;
        // A record that covers nothing would let a damaged file spin here for ever.
        if (zeros + literals == 0) return 0;
        if (destination) {
            std::memset(destination + covered, 0, zeros);
            std::memcpy(destination + covered + zeros, p, literals);
        }
        p += literals;
        covered += zeros + literals;
    }
    *cursor = p;
    return 1;
}

const char* quicksave_slot_text() {
    static char text[48];
    static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // An existing directory just makes this call fail, so its result is ignored.
    mkdir("saves", 0755);
    char path[32];
    snprintf(path, sizeof path, "saves/quick%d.state", settings.quick_save_slot);
    struct stat info;
    struct tm local;
    // The && order matters: info is filled only when stat succeeds, and local only when
    // localtime_r does.
    if (stat(path, &info) != 0 || !localtime_r(&info.st_mtime, &local)) {
        snprintf(text, sizeof text, "%d, empty", settings.quick_save_slot);
    } else {
        snprintf(text, sizeof text, "%d, saved %d %s %02d:%02d", settings.quick_save_slot, local.tm_mday,
                 months[local.tm_mon], local.tm_hour, local.tm_min);
    }
    return text;
}

namespace {

// Finds the GNU build-id note of the program itself (the first object listed).
int find_build_id(struct dl_phdr_info* info, size_t, void* context) {
    u64* fnv = static_cast<u64*>(context);
    for (int i = 0; i < info->dlpi_phnum; i++) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_NOTE) continue;
        const u8* note = reinterpret_cast<const u8*>(info->dlpi_addr + segment.p_vaddr);
        const u8* end = note + segment.p_memsz;
        while (end - note >= static_cast<long>(sizeof(ElfW(Nhdr)))) {
            const ElfW(Nhdr)* header = reinterpret_cast<const ElfW(Nhdr)*>(note);
            const u8* name = note + sizeof(ElfW(Nhdr));
            // Name and descriptor are each padded to 4 bytes, so a 5-byte name would put desc 8
            // bytes on.
            const u8* desc = name + ((header->n_namesz + 3) & ~3u);
            // The 4 bytes compared include the terminating zero of "GNU".
            if (header->n_type == NT_GNU_BUILD_ID && header->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                *fnv = quicksave_checksum(*fnv, desc, header->n_descsz);
                return 1;
            }
            note = desc + ((header->n_descsz + 3) & ~3u);
        }
    }
    return 1; // only the program itself
}

} // namespace

u32 quicksave_build_id() {
    static u32 id;
    if (!id) {
        u64 fnv = quicksave_checksum_start;
        dl_iterate_phdr(find_build_id, &fnv);
        // The three language builds differ in their records, so the tag goes in too.
        fnv = quicksave_checksum(fnv, globals_layout.tag, sizeof globals_layout.tag);
        // Folds the high half into the low one, so all 64 bits affect the id.
        id = static_cast<u32>(fnv ^ (fnv >> 32));
        // Zero marks the id as not yet computed, so a computed zero becomes 1.
        if (!id) id = 1;
    }
    return id;
}
