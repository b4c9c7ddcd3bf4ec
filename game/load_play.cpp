/*
 * Keeps the records that steer a disc play: one play block, three channel arrays and a set of
 * lists, all in the memory region that load_play_block_setup divides up. The block points at the
 * arrays, an array entry points at a list, and the list names a buffer, its capacity and an info
 * record. A load begins the block, routes its channels and then calls load_play_from; the setup
 * must have run before, since the accessors read the addresses it stores.
 */
#include "game/load_play.h"

#include "game/main_memory.h"
#include "runtime/disc/paths.h"
#include "runtime/disc/play.h"
#include "runtime/system/log.h"

#include <algorithm>

namespace {

// Entries are 4-byte game addresses, so 32 channels clear 128 bytes. A zero entry means no list.
void clear_channels(u32 array, i32 count) { std::memset(from_game_addr<u8>(array), 0, static_cast<size_t>(count) * 4); }

} // namespace

u8* load_play_block() { return from_game_addr<u8>(g::play_block.get()); }
u32 load_video_channels() { return g::play_video_channels.get(); }
u32 load_audio_channels() { return g::play_audio_channels.get(); }
u32 load_data_channels() { return g::play_data_channels.get(); }
u8* load_list(i32 k) { return from_game_addr<u8>(g::play_lists.get(k)); }

void load_play_block_setup() {
    u32 records = static_cast<u32>(res(res_play_records));
    // The addresses are stored first because the clearing and filling below reach the records
    // through them.
    g::play_block.set(records);
    g::play_video_channels.set(records + play_records_video);
    g::play_audio_channels.set(records + play_records_audio);
    g::play_data_channels.set(records + play_records_data);
    for (i32 k = 0; k < play_list_count; k++)
        g::play_lists.set(k, records + play_records_lists + 28 * static_cast<u32>(k));
    load_clear_video_channels();
    load_clear_data_channels();
    load_clear_audio_channels();
    load_play_block_fill(0, signal_play_status, 0, 0, 0, load_video_channels(), load_audio_channels(),
                         load_data_channels());
    // Leaves each list without a buffer and with capacity 0 until a load fills it.
    for (i32 k = 0; k < play_list_count; k++) std::memset(load_list(k), 0, play_list_size);
}

void load_play_block_fill(u16 status, i16 signal, i32 records, i32 channel_mask, u16 audio_mask, u32 video_lists,
                          u32 audio_lists, u32 data_lists) {
    load_play_block_write(load_play_block(), status, signal, records, channel_mask, audio_mask, video_lists,
                          audio_lists, data_lists);
}

void load_play_block_write(u8* b, u16 status, i16 signal, i32 records, i32 channel_mask, u16 audio_mask,
                           u32 video_lists, u32 audio_lists, u32 data_lists) {
    store_u16(b + play_block_status, status);
    store_u16(b + play_block_signal, static_cast<u16>(signal));
    store_u32(b + play_block_records_left, static_cast<u32>(records));
    store_u32(b + play_block_channel_mask, static_cast<u32>(channel_mask));
    store_u16(b + play_block_audio_output, audio_mask);
    store_u32(b + play_block_video_lists, video_lists);
    store_u32(b + play_block_audio_lists, audio_lists);
    store_u32(b + play_block_data_lists, data_lists);
}

void load_play_list_fill(u8* list, u8 control, u8 submode, u8 coding, i16 signal, u32 next, u32 buffer, i32 capacity,
                         u32 info, i32 filled) {
    // Clears the record first, so that bytes not covered by the stores below keep nothing from an
    // earlier load.
    std::memset(list, 0, play_list_size);
    list[play_list_control] = control;
    list[play_list_submode] = submode;
    list[play_list_coding] = coding;
    store_u16(list + play_list_signal, static_cast<u16>(signal));
    store_u32(list + play_list_next, next);
    store_u32(list + play_list_buffer, buffer);
    store_u32(list + play_list_capacity, static_cast<u32>(capacity));
    store_u32(list + play_list_info, info);
    store_u32(list + play_list_filled, static_cast<u32>(filled));
}

// Redirects a list in place: signal, info record and capacity stay as they were, so a buffer of
// another size needs its capacity stored by the caller.
void load_play_list_set_buffer(u8* list, u8 control, u32 buffer, i32 filled) {
    list[play_list_control] = control;
    store_u32(list + play_list_buffer, buffer);
    store_u32(list + play_list_filled, static_cast<u32>(filled));
}

// Resets the record and returns its game address for a list's info field. Callers give list k
// record k, so lists in use together do not share one.
u32 load_info_record_init(i32 i) {
    PlayInfoRecord record = {};
    record.kind = 27;
    g::play_info_records.set(i, record);
    return g::play_info_records.addr(i);
}

void load_clear_data_channels() { clear_channels(load_data_channels(), 32); }
void load_clear_video_channels() { clear_channels(load_video_channels(), 32); }
void load_clear_audio_channels() { clear_channels(load_audio_channels(), 16); }

// Finds the block that holds buffer and counts the whole sectors from there to the block's end, at
// most wanted. With 5000 bytes left and sectors of 2048, the result is 2.
i32 load_capacity(u32 buffer, i32 sector_bytes, i32 wanted) {
    static const struct {
        i32 entry;
        u32 size;
    } blocks[] = {{res_plane_a_block, plane_a_block_size}, {res_plane_b_block, plane_b_block_size},
                  {res_work_block, work_block_size}};
    for (const auto& b : blocks) {
        u32 start = static_cast<u32>(res(b.entry));
        // A block whose address is 0 is passed over. The start is compared before the subtraction,
        // which would otherwise wrap for a lower buffer.
        if (!start || buffer < start || buffer - start >= b.size) continue;
        i32 fit = static_cast<i32>((start + b.size - buffer) / static_cast<u32>(sector_bytes));
        return std::min(fit, wanted);
    }
    log_printf("load: buffer %08x lies in none of the blocks\n", buffer);
    // Capacity 0 leaves the list no room for a sector in an unknown place.
    return 0;
}

void load_route(u32 array, i32 channel, i32 k, u32 buffer, i32 sector_bytes, i32 wanted, i16 signal) {
    u8* list = load_list(k);
    // Channel and list numbers are independent: a room's picture uses video channel 4 with list 5,
    // since its data channels take lists 0 to 4.
    store_u32(from_game_addr<u8>(array) + 4 * channel, to_game_addr(list));
    load_play_list_fill(list, 0, 0, 0, signal, 0, buffer, load_capacity(buffer, sector_bytes, wanted),
                        load_info_record_init(k), 0);
}

void load_play_block_begin(i32 records, i32 channel_mask) {
    load_play_block_fill(0, signal_play_status, records, channel_mask, 0, load_video_channels(), 0,
                         load_data_channels());
    load_clear_video_channels();
    load_clear_data_channels();
}

void load_play_from(i32 path, i32 sector) {
    // Cleared before the play starts; later, a flag raised by the new play could be wiped and a
    // waiting load would sleep on.
    g::play_done.set(0);
    g::play_trigger.set(0);
    g::play_abort.set(0);
    if (path < 0) {
        // Reports a path that did not open as an aborted play that has ended, so waits return and
        // the retry sees a failure.
        g::play_abort.set(1);
        g::play_done.set(1);
        return;
    }
    path_seek(path, sector * data_sector_bytes, 0);
    ss_play(path, load_play_block());
}
