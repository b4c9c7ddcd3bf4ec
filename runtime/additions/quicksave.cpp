#include "runtime/additions/quicksave.h"

#include "platform/platform.h"
#include "runtime/additions/bumper_player.h"
#include "runtime/additions/companion.h"
#include "runtime/audio/sound_map.h"
#include "runtime/disc/paths.h"
#include "runtime/disc/play.h"
#include "runtime/input/controls.h"
#include "runtime/input/settings.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/log.h"
#include "runtime/system/program_names.h"
#include "runtime/system/safe_file.h"
#include "runtime/system/safe_point.h"
#include "runtime/system/save_regions.h"
#include "runtime/system/signals.h"
#include "runtime/video/present.h"
#include "runtime/video/video_tables.h"
#include "versions/globals_layout.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <time.h>
#include <vector>

void quicksave_register_runtime_regions() {
    video_register_save_regions();
    audio_register_save_state();
    play_register_save();
    path_alarm_register_save();
    pointer_register_save_regions();
    signal_register_save_regions();
}

namespace {

void mix(QuicksaveChecksum* sum, u64 word) {
    u64 value = (sum->value ^ word) * 0x100000001b3ull;
    sum->value = value ^ (value >> 32);
}

} // namespace

void quicksave_checksum_add(QuicksaveChecksum* sum, const void* bytes, size_t size) {
    const u8* p = static_cast<const u8*>(bytes);
    for (; size > 0 && sum->pending_size > 0; p++, size--) {
        sum->pending |= u64{*p} << (8 * sum->pending_size);
        if (++sum->pending_size == 8) {
            mix(sum, sum->pending);
            sum->pending = 0;
            sum->pending_size = 0;
        }
    }
    for (; size >= 8; p += 8, size -= 8) mix(sum, load_u64(p));
    for (; size > 0; p++, size--) sum->pending |= u64{*p} << (8 * sum->pending_size++);
}

u64 quicksave_checksum_end(QuicksaveChecksum sum) {
    if (sum.pending_size > 0) mix(&sum, sum.pending);
    return sum.value;
}

u64 quicksave_checksum(const void* bytes, size_t size) {
    QuicksaveChecksum sum = quicksave_checksum_start;
    quicksave_checksum_add(&sum, bytes, size);
    return quicksave_checksum_end(sum);
}

namespace {

bool write_counted(FILE* file, const void* bytes, size_t size, QuicksaveChecksum* sum) {
    quicksave_checksum_add(sum, bytes, size);
    // The stream is the main thread's alone: no lock for each of the many small writes.
    return size == 0 || fwrite_unlocked(bytes, 1, size, file) == size;
}

bool in_hole(size_t at, QuicksaveHole hole) { return at - hole.offset < hole.size; }

// The first non-zero byte from at (size when none), the hole counting as zeros.
size_t next_nonzero(const u8* start, size_t size, size_t at, QuicksaveHole hole) {
    while (at < size) {
        if (in_hole(at, hole)) {
            at = hole.offset + hole.size;
            continue;
        }
        size_t stop = at < hole.offset ? std::min(size, hole.offset) : size;
        // Game memory is mostly zeros: step over them a word at a time.
        while (at + 8 <= stop && load_u64(start + at) == 0) at += 8;
        while (at < stop && start[at] == 0) at++;
        if (at < stop) return at;
    }
    return size;
}

// The end of the literal run from at (a non-zero byte, or the end). A lone zero between
// non-zero bytes stays in the run; two zeros, or a zero at the very end, end it. A hole
// counts as zeros, so no run reaches into it.
size_t literal_end(const u8* start, size_t size, size_t at, QuicksaveHole hole) {
    size_t stop = at < hole.offset ? std::min(size, hole.offset) : size;
    // Eight places at a time: a word of (byte | next byte) without a zero byte holds no
    // place where two zeros meet.
    constexpr u64 ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    while (at + 9 <= stop) {
        u64 pairs = load_u64(start + at) | load_u64(start + at + 1);
        if (((pairs - ones) & ~pairs & highs) != 0) break;
        at += 8;
    }
    for (; at < stop; at++)
        if (start[at] == 0 && (at + 1 == stop || start[at + 1] == 0)) return at;
    return stop;
}

// Where [at, at + n) of a block lands in destination, the hole left out: bytes, or zeros
// when bytes is null.
void put_outside_hole(u8* destination, size_t at, const u8* bytes, size_t n, QuicksaveHole hole) {
    size_t hole_end = hole.offset + hole.size;
    size_t pieces[2][2] = {{at, std::min(at + n, std::max(at, hole.offset))}, {std::max(at, hole_end), at + n}};
    for (const auto& piece : pieces) {
        if (piece[0] >= piece[1]) continue;
        if (bytes)
            std::memcpy(destination + piece[0], bytes + (piece[0] - at), piece[1] - piece[0]);
        else
            std::memset(destination + piece[0], 0, piece[1] - piece[0]);
    }
}

// True when the literal bytes for [at, at + n) hold only zeros where they meet the hole.
bool zeros_in_hole(size_t at, const u8* bytes, size_t n, QuicksaveHole hole) {
    size_t from = std::max(at, hole.offset), to = std::min(at + n, hole.offset + hole.size);
    for (size_t i = from; i < to; i++)
        if (bytes[i - at] != 0) return false;
    return true;
}

} // namespace

bool quicksave_write_block(FILE* file, const u8* start, size_t size, QuicksaveChecksum* sum, QuicksaveHole hole) {
    size_t at = 0;
    while (at < size) {
        size_t literal_start = next_nonzero(start, size, at, hole);
        size_t end = literal_end(start, size, literal_start, hole);
        u32 counts[2] = {static_cast<u32>(literal_start - at), static_cast<u32>(end - literal_start)};
        if (!write_counted(file, counts, sizeof counts, sum) ||
            !write_counted(file, start + literal_start, end - literal_start, sum))
            return false;
        at = end;
    }
    return true;
}

int quicksave_read_block(const u8** cursor, const u8* end, u8* destination, size_t size, QuicksaveHole hole) {
    const u8* p = *cursor;
    size_t covered = 0;
    while (covered < size) {
        if (end - p < 8) return 0;
        u64 zeros = load_u32(p), literals = load_u32(p + 4);
        p += 8;
        if (zeros + literals > size - covered || literals > static_cast<u64>(end - p)) return 0;
        // A record that covers nothing would let a damaged file spin here for ever.
        if (zeros + literals == 0) return 0;
        if (!zeros_in_hole(covered + zeros, p, literals, hole)) return 0;
        if (destination) {
            put_outside_hole(destination, covered, nullptr, zeros, hole);
            put_outside_hole(destination, covered + zeros, p, literals, hole);
        }
        p += literals;
        covered += zeros + literals;
    }
    *cursor = p;
    return 1;
}

namespace {

struct SlotPath {
    char text[32];
};

// Creates the "saves" folder when it is missing.
SlotPath slot_path(i32 slot) {
    saves_folder_create();
    SlotPath path;
    snprintf(path.text, sizeof path.text, "saves/quick%d.state", slot);
    return path;
}

} // namespace

const char* quicksave_slot_text() {
    static char text[48];
    static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    SlotPath slot = slot_path(settings.quick_save_slot);
    const char* path = slot.text;
    struct stat info;
    struct tm local;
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
    QuicksaveChecksum* sum = static_cast<QuicksaveChecksum*>(context);
    for (int i = 0; i < info->dlpi_phnum; i++) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_NOTE) continue;
        const u8* note = reinterpret_cast<const u8*>(info->dlpi_addr + segment.p_vaddr);
        const u8* end = note + segment.p_memsz;
        while (end - note >= static_cast<long>(sizeof(ElfW(Nhdr)))) {
            const ElfW(Nhdr)* header = reinterpret_cast<const ElfW(Nhdr)*>(note);
            const u8* name = note + sizeof(ElfW(Nhdr));
            const u8* desc = name + ((header->n_namesz + 3) & ~3u);
            if (header->n_type == NT_GNU_BUILD_ID && header->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                quicksave_checksum_add(sum, desc, header->n_descsz);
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
        QuicksaveChecksum sum = quicksave_checksum_start;
        dl_iterate_phdr(find_build_id, &sum);
        // The three language builds differ in their records, so the tag goes in too.
        quicksave_checksum_add(&sum, globals_layout.tag, sizeof globals_layout.tag);
        u64 value = quicksave_checksum_end(sum);
        id = static_cast<u32>(value ^ (value >> 32));
        if (!id) id = 1;
    }
    return id;
}

// ---- Parking the game and the snapshot ---------------------------------------------------

namespace {

static_assert(sizeof(PlatformContext) == 72 && offsetof(PlatformContext, rsp) == 48 &&
                  offsetof(PlatformContext, rip) == 56 && offsetof(PlatformContext, mxcsr) == 64 &&
                  offsetof(PlatformContext, x87_control) == 68,
              "the context record of the slot files");
constexpr char magic[4] = {'P', 'O', 'R', 'T'};
constexpr size_t header_size = 16;
constexpr size_t checksum_size = 8;

// The one check of whether the parked game thread stands inside a runtime activity whose
// state lies in no save region (the intro movie's player): it can be neither saved nor
// replaced then.
bool game_state_outside_snapshot() { return bumper_playing.load() != 0; }

// Parked for a snapshot, which needs all of the game's state in the regions.
bool park_for_snapshot(PlatformThread* thread) {
    if (!quicksave_park_game(thread)) return false;
    if (game_state_outside_snapshot()) {
        quicksave_release_game();
        return false;
    }
    return true;
}

// The game memory as one block: the guard page below the game stack cannot be read or
// written, and stands as zeros.
QuicksaveHole guard_hole() {
    if (!game_stack_guard) return {};
    return {static_cast<size_t>(game_stack_guard - game_memory_base), game_stack_guard_size};
}

u8* stack_low() { return game_stack_guard + game_stack_guard_size; }
u8* stack_end() { return game_stack_block + game_stack_size; }

// The parked thread's frames carry the sanitizer's marks, which would stop the copy.
void unmark_game_stack() {
    if (game_stack_block) platform_unmark_stack(stack_low(), static_cast<size_t>(stack_end() - stack_low()));
}

size_t globals_block_size() { return globals_layout.size + globals_spare_bytes; }

bool write_snapshot(const char* path) {
    SafeFile file;
    if (!safe_file_open(&file, path)) return false;
    // Large writes: the file is a few megabytes.
    setvbuf(file.stream, nullptr, _IOFBF, 1 << 20);
    u8 header[header_size];
    std::memcpy(header, magic, 4);
    store_u32(header + 4, quicksave_build_id());
    store_u32(header + 8, to_game_addr(game_memory_base));
    store_u32(header + 12, static_cast<u32>(save_region_count));
    QuicksaveChecksum sum = quicksave_checksum_start;
    unmark_game_stack();
    bool written = write_counted(file.stream, header, sizeof header, &sum) &&
                   write_counted(file.stream, &parked_context, sizeof parked_context, &sum) &&
                   quicksave_write_block(file.stream, game_globals, globals_block_size(), &sum);
    for (i32 i = 0; written && i < save_region_count; i++)
        written = quicksave_write_block(file.stream, static_cast<const u8*>(save_regions[i].start),
                                        static_cast<size_t>(save_regions[i].size), &sum);
    written = written && quicksave_write_block(file.stream, game_memory_base, game_memory_size, &sum, guard_hole());
    u64 checksum = quicksave_checksum_end(sum);
    written = written && fwrite(&checksum, sizeof checksum, 1, file.stream) == 1;
    if (!written) {
        safe_file_abandon(&file);
        return false;
    }
    return safe_file_commit(&file);
}

// The blocks after the context, in file order, each decoded into destination (or only
// checked, when decode is false: a region with a check of its own is decoded aside for it).
// 1 when all were whole and fit; *cursor is then past the last one.
bool read_blocks(const u8** cursor, const u8* end, bool decode) {
    if (!quicksave_read_block(cursor, end, decode ? game_globals : nullptr, globals_block_size())) return false;
    std::vector<u8> aside;
    for (i32 i = 0; i < save_region_count; i++) {
        const SaveRegion& region = save_regions[i];
        size_t size = static_cast<size_t>(region.size);
        u8* destination = decode ? static_cast<u8*>(region.start) : nullptr;
        if (!decode && region.check) {
            aside.assign(size, 0);
            destination = aside.data();
        }
        if (!quicksave_read_block(cursor, end, destination, size)) return false;
        if (!decode && region.check && !region.check(destination)) return false;
    }
    return quicksave_read_block(cursor, end, decode ? game_memory_base : nullptr, game_memory_size, guard_hole());
}

// Everything after the header, checked before the game is touched: the blocks' records and
// sizes, the checksum, and a context that resumes at the safe point on the game stack.
bool snapshot_whole(const u8* file, size_t size, PlatformContext* context) {
    const u8* end = file + size;
    const u8* cursor = file + header_size;
    if (static_cast<size_t>(end - cursor) < sizeof *context) return false;
    std::memcpy(context, cursor, sizeof *context);
    cursor += sizeof *context;
    if (!read_blocks(&cursor, end, false) || static_cast<size_t>(end - cursor) != checksum_size) return false;
    if (load_u64(cursor) != quicksave_checksum(file, size - checksum_size)) return false;
    // Every park calls out from the same place, which the parked thread's own context names.
    return context->rip == parked_context.rip && context->rsp >= reinterpret_cast<uintptr_t>(stack_low()) &&
           context->rsp < reinterpret_cast<uintptr_t>(stack_end());
}

// The whole slot file, or null when it cannot be read.
u8* read_whole(FILE* stream, size_t* size) {
    struct stat info;
    if (fstat(fileno(stream), &info) != 0) return nullptr;
    *size = static_cast<size_t>(info.st_size);
    u8* bytes = static_cast<u8*>(malloc(std::max<size_t>(*size, 1)));
    if (bytes && fread(bytes, 1, *size, stream) != *size) {
        free(bytes);
        bytes = nullptr;
    }
    return bytes;
}

void restore_snapshot(const u8* file, size_t size, const PlatformContext& context) {
    unmark_game_stack();
    const u8* cursor = file + header_size + sizeof context;
    // Checked already: a failure here means the memory changed under us.
    if (!read_blocks(&cursor, file + size, true)) fatal_error("The quick save is damaged.");
    parked_context = context;
}

// The header's checks, in their order; false, with the message shown, when the file is
// refused.
bool header_fits(const u8* file, size_t size) {
    if (size < header_size || std::memcmp(file, magic, 4) != 0 ||
        load_u32(file + 12) != static_cast<u32>(save_region_count)) {
        present_show_message("That save isn't from this version");
        return false;
    }
    if (load_u32(file + 4) != quicksave_build_id()) {
        present_show_message("That save is from another build of %s", program_name());
        return false;
    }
    if (load_u32(file + 8) != to_game_addr(game_memory_base)) {
        present_show_message("Can't load: memory is at another address this time");
        return false;
    }
    return true;
}

// With the game held still: the checks after the header, then the file into the game.
// False, with the message shown, when the file is refused; nothing has changed then.
bool replace_game(const u8* file, size_t size) {
    PlatformContext context;
    if (!snapshot_whole(file, size, &context)) {
        present_show_message("The quick save is damaged.");
        return false;
    }
    restore_snapshot(file, size, context);
    return true;
}

void load_snapshot(PlatformThread* thread, i32 slot, const u8* file, size_t size) {
    if (!park_for_snapshot(thread)) {
        present_show_message("Can't load right now");
        return;
    }
    if (!replace_game(file, size)) {
        quicksave_release_game();
        return;
    }
    // The runtime's own state follows the restored one.
    audio_reset_after_load();
    play_clear_audio();
    path_forget_saves_files();
    companion_reapply_after_load();
    quicksave_release_game();
    present_show_message("Loaded slot %d", slot);
}

} // namespace

void quicksave_save(PlatformThread* thread, i32 slot) {
    if (!park_for_snapshot(thread)) {
        present_show_message("Can't save right now");
        return;
    }
    bool written = write_snapshot(slot_path(slot).text);
    quicksave_release_game();
    if (written)
        present_show_message("Saved to slot %d", slot);
    else
        present_show_message("Couldn't write the save");
}

bool quicksave_read_file(const u8* file, size_t size) { return header_fits(file, size) && replace_game(file, size); }

void quicksave_load(PlatformThread* thread, i32 slot) {
    FILE* stream = fopen(slot_path(slot).text, "rbe");
    if (!stream) {
        present_show_message("Slot %d is empty", slot);
        return;
    }
    // The whole file is read and checked before anything of the game changes.
    size_t size = 0;
    u8* file = read_whole(stream, &size);
    fclose(stream);
    if (!file)
        present_show_message("The quick save is damaged.");
    else if (header_fits(file, size))
        load_snapshot(thread, slot, file, size);
    free(file);
}
