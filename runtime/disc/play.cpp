/*
 * Reads the sectors of running plays and hands each to the sound output or to a buffer the game
 * has listed for its channel. ss_play fills a free slot, play_pump gives each active slot a budget
 * of sectors, play_sector routes them, and play_list_append copies payloads into the game's lists.
 * play_lock guards the slots. Control blocks and lists stay in the game's memory and are consulted
 * again for each sector read, so a change the game makes there takes effect during the play.
 */
#include "runtime/disc/play.h"

#include "runtime/audio/cd_audio.h"
#include "runtime/disc/disc_image.h"
#include "runtime/disc/paths.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/host_call.h"
#include "runtime/system/log.h"
#include "runtime/system/save_regions.h"
#include "runtime/system/signals.h"
#include "versions/globals_layout.h"

PlaySlot play_slots[play_slot_count];
std::mutex play_lock;

namespace {

// 75 sectors a second at 60000/1001 repeats a second, as the value has always been stored.
constexpr double sectors_per_repeat = 1.2512499999999998;
constexpr i32 unpaced_sectors = 64;
// An audio sector's 18 sound groups.
constexpr i32 audio_sector_bytes = 2304;

u8* block_of(const PlaySlot* slot) { return from_game_addr<u8>(slot->block); }

void add_status(u8* block, u16 bits) {
    store_u16(block + play_block_status, static_cast<u16>(load_u16(block + play_block_status) | bits));
}

void send_block_signal(const u8* block) { signal_queue_push(load_i16(block + play_block_signal)); }

// The game's records and buffers lie in game memory or in its global-data block; a copy
// never lands outside them nor in the game stack's block, whatever the counts in a list say.
bool game_can_hold(i64 address, i64 size) {
    i64 globals = static_cast<i64>(reinterpret_cast<uintptr_t>(game_globals));
    i64 globals_bytes = i64{globals_layout.size} + globals_spare_bytes;
    const void* at = reinterpret_cast<const void*>(static_cast<uintptr_t>(address));
    return game_memory_usable(at, static_cast<size_t>(size)) ||
           (address >= globals && size <= globals_bytes && address - globals <= globals_bytes - size);
}

// Report 2 skips the signal because play_sector has already set the end bit and sent it; report 3
// sets the end and abort bits together before the one signal.
void end_play(PlaySlot* slot, i32 report) {
    slot->active = 0;
    if (report == 2) return;
    u8* block = block_of(slot);
    add_status(block, report == 3 ? play_status_end | play_status_abort : play_status_end);
    send_block_signal(block);
}

bool name_has(i32 path, const char* word) { return std::strstr(path_name(path), word) != nullptr; }

} // namespace

// The sector is dropped when an address is 0 or outside the game's memory, or when the list is
// full. The fill count picks the place: with 2304-byte audio sectors and a count of 3, the copy
// starts at byte 6912 of the buffer.
void play_list_append(u32 lists, i32 index, const u8* source, i32 length) {
    i64 entry_address = i64{lists} + 4 * index;
    if (!lists || !game_can_hold(entry_address, 4)) return;
    u8* entry = from_game_addr<u8>(static_cast<u32>(entry_address));
    u32 list_address = load_u32(entry);
    if (!list_address || !game_can_hold(list_address, play_list_size)) return;
    u8* list = from_game_addr<u8>(list_address);
    u32 buffer = load_u32(list + play_list_buffer);
    i32 capacity = load_i32(list + play_list_capacity);
    i32 filled = load_i32(list + play_list_filled);
    if (!buffer || filled >= capacity) return;
    i64 destination = i64{buffer} + i64{filled} * length;
    if (!game_can_hold(destination, length)) return;
    std::memcpy(from_game_addr<u8>(static_cast<u32>(destination)), source, static_cast<size_t>(length));
    store_u32(list + play_list_filled, static_cast<u32>(filled + 1));
    // With capacity 4, the sector that raises the count from 3 to 4 gets past this line. The
    // channel's entry then moves to the next list; without one it keeps the full list, and later
    // sectors are dropped until the game resets the count.
    if (filled + 1 < capacity) return;
    if (i16 signal = load_i16(list + play_list_signal)) signal_queue_push(signal);
    if (u32 next = load_u32(list + play_list_next)) store_u32(entry, next);
}

i32 play_sector(PlaySlot* slot, i32* report) {
    *report = 0;
    // The product is taken in 64 bits so that a large index can't overflow it. A partly filled
    // last sector is still read: with 2048-byte payloads, a file of 5000 bytes gives indexes 0 to
    // 2, and index 3 ends the play.
    if (i64{slot->next_index} * form1_payload_size >= slot->size) {
        *report = 1;
        return 1;
    }
    u8 raw[sector_size];
    if (!disc_image_read_sector(static_cast<u32>(slot->first_sector + slot->next_index), raw)) {
        *report = 3;
        return 1;
    }
    // Counted before the channel test, so sectors of unselected channels are passed over and still
    // use up the budget.
    slot->next_index++;
    SectorInfo sector;
    disc_image_decode_subheader(raw, &sector);
    int c = sector.channel & 31;
    u8* block = block_of(slot);

    // An unselected channel's sector has its trigger and end of record ignored, but its end of
    // file still ends the play.
    if (!(load_u32(block + play_block_channel_mask) >> c & 1)) {
        if (!sector.end_of_file) return 0;
        *report = 1;
        return 1;
    }

    u32 audio_lists = load_u32(block + play_block_audio_lists);
    u32 video_lists = load_u32(block + play_block_video_lists);
    u32 data_lists = load_u32(block + play_block_data_lists);
    if (sector.audio) {
        // Direct output wins over the lists. The mask has 16 bits, so channels 16 to 31 can only
        // go to the lists, where channel 18 shares entry 2.
        if (load_u16(block + play_block_audio_output) >> c & 1) {
            cd_audio_play_sector(sector.payload, sector.coding, slot->music);
        } else if (audio_lists) {
            play_list_append(audio_lists, sector.channel & 15, sector.payload, audio_sector_bytes);
        }
    } else if (sector.video) {
        if (video_lists) play_list_append(video_lists, c, sector.payload, sector.payload_length);
    } else if (sector.data) {
        if (data_lists) play_list_append(data_lists, c, sector.payload, sector.payload_length);
    }

    i32 stop = 0;
    // A trigger by itself ends only this pump's batch; the slot stays active and goes on at the
    // next repeat.
    if (sector.submode & submode_trigger) {
        add_status(block, play_status_trigger);
        send_block_signal(block);
        stop = 1;
    }
    if (sector.end_of_record) {
        add_status(block, play_status_end);
        send_block_signal(block);
        // While records are left, an end of record only pauses the play until the next pump; a
        // count of 1 falls to 0 and ends it.
        i32 records = load_i32(block + play_block_records_left) - 1;
        store_u32(block + play_block_records_left, static_cast<u32>(records));
        if (records <= 0) *report = 2;
        return 1;
    }
    if (sector.end_of_file) {
        *report = 1;
        return 1;
    }
    return stop;
}

void ss_play(i32 path, void* block) {
    i32 first, size, position;
    if (!path_disc_file_info(path, &first, &size, &position)) {
        log_printf("ss_play: path %ld is not a disc file\n", static_cast<long>(path));
        return;
    }
    // Must come before the lock below, since play_stop_path takes play_lock itself and the mutex
    // isn't recursive.
    play_stop_path(path);
    const u8* record = static_cast<const u8*>(block);
    i32 paced = load_u16(record + play_block_audio_output) || load_u32(record + play_block_audio_lists) ||
                name_has(path, "anim");
    i32 music = name_has(path, "music");

    host_call_enter();
    {
        std::lock_guard<std::mutex> hold(play_lock);
        for (PlaySlot& slot : play_slots) {
            if (slot.active) continue;
            slot.path = path;
            slot.first_sector = first;
            slot.size = size;
            slot.next_index = position / form1_payload_size;
            slot.block = to_game_addr(block);
            slot.paced = paced;
            slot.music = music;
            slot.accumulator = 0;
            slot.active = 1;
            break;
        }
    }
    host_call_leave();
}

void play_stop_path(i32 path) {
    host_call_enter();
    {
        std::lock_guard<std::mutex> hold(play_lock);
        for (PlaySlot& slot : play_slots) {
            if (!slot.active || slot.path != path) continue;
            slot.active = 0;
            if (load_u16(block_of(&slot) + play_block_audio_output)) play_clear_audio();
        }
    }
    host_call_leave();
}

i32 play_path_active(i32 path) {
    i32 active = 0;
    host_call_enter();
    {
        std::lock_guard<std::mutex> hold(play_lock);
        for (const PlaySlot& slot : play_slots) active |= slot.active && slot.path == path;
    }
    host_call_leave();
    return active;
}

void play_pump() {
    std::lock_guard<std::mutex> hold(play_lock);
    for (PlaySlot& slot : play_slots) {
        if (!slot.active) continue;
        i32 budget = unpaced_sectors;
        if (slot.paced) {
            // The fraction carries over between repeats: the first budgets are 1, 1, 1 and 2, as
            // the sum reaches about 2.005 on the fourth. What a stop leaves of a budget isn't
            // carried over.
            slot.accumulator += sectors_per_repeat;
            budget = static_cast<i32>(slot.accumulator);
            slot.accumulator -= budget;
        }
        for (i32 n = 0; n < budget; n++) {
            i32 report;
            i32 stop = play_sector(&slot, &report);
            if (report) end_play(&slot, report);
            if (stop) break;
        }
    }
}

namespace {

// The play slots as a quick save holds them: each running play's control block lies where
// the game's records do.
bool play_slots_fit(const u8* bytes) {
    for (int i = 0; i < play_slot_count; i++) {
        PlaySlot slot;
        std::memcpy(&slot, bytes + i * sizeof slot, sizeof slot);
        // Only active slots are checked, since a free one may still hold an old address.
        if (slot.active && !game_can_hold(slot.block, play_block_size)) return false;
    }
    return true;
}

} // namespace

void play_register_save() { quicksave_add_region(play_slots, sizeof play_slots, play_slots_fit); }

void play_clear_audio() { cd_audio_clear(); }
