#include "game/save.h"

#include "game/main.h"
#include "game/map.h"
#include "game/nvfile.h"
#include "game/places.h"
#include "runtime/disc/paths.h"

namespace {

constexpr i32 heap_colour = 129;
constexpr i32 size_base = 65;
constexpr i32 carried_size = 90; // the record and the globals after it
constexpr i32 first_reveal_flag = 147, last_reveal_flag = 158, reveal_event_base = 129;

// The slot's texts, each ended within its storage (one more than the global's).
struct SlotNames {
    char name[65];
    char title[34];
    char description[42];
};

SlotNames slot_names(i32 slot) {
    save_names_set_slot(slot);
    SlotNames names;
    g::save_file_name.text(names.name, sizeof names.name);
    g::save_title.text(names.title, sizeof names.title);
    g::save_description.text(names.description, sizeof names.description);
    return names;
}

// A failure's code: game_errno, or fallback where the failing step stored none.
i32 failure(i32 fallback) { return game_errno() ? game_errno() : fallback; }

// The 99 bytes in the order of the file.
void save_data_gather(u8* out) {
    std::memcpy(out, g::save_data.bytes(), carried_size);
    store_u32(out + carried_size, static_cast<u32>(g::save_data_size_base.get()));
    std::memcpy(out + carried_size + 4, g::save_data_colours.bytes(), g::save_data_colours.size());
}

void save_data_scatter(const u8* in) {
    std::memcpy(g::save_data.bytes(), in, carried_size);
    g::save_data_size_base.set(load_i32(in + carried_size));
    std::memcpy(g::save_data_colours.bytes(), in + carried_size + 4, g::save_data_colours.size());
}

// Reads the slot's save data into save_file_buffer: 0 when all of it came from a file that
// opened and closed well, else the failure's code.
i32 save_slot_read(i32 slot) {
    SlotNames names = slot_names(slot);
    NvFileHandle* file = nvfile_open(names.name, names.title, heap_colour);
    i32 got = file ? nvfile_read(file, g::save_file_buffer.bytes(), save_file_data_size) : -1;
    if (got == save_file_data_size) return nvfile_close(file) == 0 ? 0 : failure(nvfile_error_io);
    // A short data part is no save either.
    if (got >= 0) set_game_errno(nvfile_error_io);
    nvfile_close(file); // a missing file's null handle stores nvfile_error_no_handle
    return failure(nvfile_error_io);
}

bool flag_set(const u8* flags, i32 n) { return (flags[n / 8] >> (n % 8)) & 1; }

} // namespace

void save_names_set_slot(i32 slot) {
    char digit = static_cast<char>('0' + slot);
    g::save_file_name.set(10, digit);
    g::save_title.set(16, digit);
}

void save_record_pack() {
    u8* record = g::save_data.bytes();
    std::memcpy(record, g::progress_flags.bytes(), g::progress_flags.size());
    u8* counts = record + g::progress_flags.size();
    for (i32 i = 0; i <= 20; i++) counts[i] = static_cast<u8>(g::item_counts.get(i));
    store_be16(counts + 21, g::item_counts.get(21));
    for (i32 i = 22; i <= 27; i++) counts[i + 1] = static_cast<u8>(g::item_counts.get(i));
}

void save_record_unpack() {
    main_new_game_items();
    const u8* record = g::save_data.bytes();
    std::memcpy(g::progress_flags.bytes(), record, g::progress_flags.size());
    const u8* counts = record + g::progress_flags.size();
    for (i32 i = 0; i <= 20; i++) g::item_counts.set(i, counts[i]);
    g::item_counts.set(21, load_be16(counts + 21));
    for (i32 i = 22; i <= 27; i++) g::item_counts.set(i, counts[i + 1]);
    g::equipped_item.set(99);
    main_new_game_locations();
    for (i32 flag = first_reveal_flag; flag <= last_reveal_flag; flag++)
        if (flag_set(g::progress_flags.bytes(), flag)) map_location_reveal(flag - reveal_event_base, 0);
}

i32 save_game_write(i32 slot) {
    SlotNames names = slot_names(slot);
    g::save_data_size_base.set(size_base);
    if (nvfile_free_space() < save_room_needed) {
        // No room for another file: only one already there may be replaced.
        NvFileHandle* old = nvfile_open(names.name, names.title, heap_colour);
        if (!old) return save_no_room;
        nvfile_close(old);
    }
    // The new file takes the old one's place at its close, not before.
    NvFileHandle* file = nvfile_create(names.name, names.title, names.description, save_file_data_size, heap_colour);
    if (!file) return failure(nvfile_error_create);
    save_record_pack();
    save_data_gather(g::save_file_buffer.bytes());
    i32 moved = nvfile_write(file, g::save_file_buffer.bytes(), save_file_data_size);
    if (moved != save_file_data_size) {
        if (moved >= 0) set_game_errno(nvfile_error_io);
        nvfile_discard(file);
        return failure(nvfile_error_io);
    }
    if (nvfile_close(file) != 0) return failure(nvfile_error_io);
    g::save_slot_missing.set(slot, 0);
    return 0;
}

i32 save_game_load(i32 slot) {
    if (i32 code = save_slot_read(slot)) return code;
    save_data_scatter(g::save_file_buffer.bytes());
    save_record_unpack();
    return 0;
}

SaveSlotsDecision save_slots_decide(const u8 missing[save_slot_count], i32 free_space) {
    SaveSlotsDecision decision = {};
    i32 count = 0;
    for (i32 s = 0; s < save_slot_count; s++) {
        decision.usable[s] = !missing[s];
        count += missing[s] != 0;
    }
    constexpr i32 plenty = 3 * save_file_data_size + 384;
    if (free_space > plenty || (count == 1 && free_space >= save_room_needed) ||
        (count == 2 && free_space >= 2 * save_room_needed)) {
        for (u8& usable : decision.usable) usable = 1;
    } else if (count == 3) {
        if (free_space >= 2 * save_room_needed)
            decision.usable[0] = decision.usable[1] = 1;
        else if (free_space >= save_room_needed)
            decision.usable[0] = 1;
        else
            decision.storage_warning = 1;
    } else if (count == 2 && free_space >= save_room_needed) {
        // The first slot without a save, of slots 1 and 2.
        decision.usable[missing[0] ? 0 : 1] = 1;
    }
    return decision;
}

void save_slots_scan() {
    u8 missing[save_slot_count];
    for (i32 slot = 1; slot <= save_slot_count; slot++) missing[slot - 1] = save_slot_read(slot) != 0;
    SaveSlotsDecision decision = save_slots_decide(missing, nvfile_free_space());
    for (i32 slot = 1; slot <= save_slot_count; slot++) {
        g::save_slot_missing.set(slot, missing[slot - 1]);
        g::save_slot_usable.set(slot, decision.usable[slot - 1]);
    }
    g::save_storage_warning.set(decision.storage_warning);
}
