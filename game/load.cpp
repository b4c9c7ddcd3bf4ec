/*
 * Fills the memory regions from the disc, one play at a time. A load begins the shared play block,
 * routes channels to list records that name the target buffers, starts a play and sleeps until
 * flags report its progress or end. For the main file, load_retry_next_copy then decides whether
 * the loop runs again; afterwards big-endian data is swapped, copied or turned into picture
 * addresses. A room's load also redirects its lists midway, at the trigger. The loads share one
 * play block and its lists, so they must not overlap, and load_open_files has to come first.
 */
#include "game/load.h"

#include "game/actor_setup.h"
#include "game/main_end.h"
#include "game/main_memory.h"
#include "game/screen.h"
#include "game/snd_stream.h"
#include "game/title.h"
#include "runtime/additions/companion.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/helpers.h"
#include "runtime/system/log.h"
#include "runtime/disc/paths.h"
#include "runtime/disc/play.h"

#include <algorithm>

namespace {

// The number of sectors asked for; load_capacity lowers it to what is left of the target's block.
constexpr i32 as_rule_capacity = 255;
constexpr i32 full_picture_sector = 90000, tall_full_picture_sector = 96000;
constexpr u32 palette_colours_offset = 4, palette_colours_bytes = 384;
constexpr u32 cycle_bytes = 36;
constexpr u32 sprite_data_bytes = 81920, room_sprites_2_bytes = 20480;
constexpr u32 sfx_bytes = 32768, sfx_4_bytes = 9814;
constexpr u32 sprite_bank_header = 12 + 4 * frames_per_actor; // id, two sizes, 24 picture offsets
// Room sprite banks keep their pictures from byte 156 (the interface banks, as the hero's, from 108).
constexpr u32 room_bank_pictures = 156;
constexpr i32 sprite_bank_table_entries = 4, sprite_bank_ids = 8;

// As a rule up to 255 sectors with the load-full signal.
void route(u32 array, i32 channel, i32 k, u32 buffer, i32 sector_bytes, i32 wanted, bool full_signal) {
    load_route(array, channel, k, buffer, sector_bytes, wanted, full_signal ? signal_load_full : 0);
}

u32 res_addr(i32 entry) { return static_cast<u32>(res(entry)); }

// The start of every try of a load: the streams stopped, then the block.
void begin_try(i32 records, i32 channel_mask) {
    snd_stop_streams();
    // Routes must follow this call: it clears the video and data channel arrays, so a list hooked
    // up earlier would be lost, and a channel that is not routed again stays 0.
    load_play_block_begin(records, channel_mask);
}

// Relies on load_play_from having cleared play_done. For a path that failed to open, that call
// sets the flag itself, so the wait ends there too.
void wait_for_done() {
    while (!g::play_done.get()) os_sleep_tick();
}

// Must run while the record still holds the palette: for a room entered from the map, the second
// part loads a frame bank over the same region.
void room_colours_from_palette() {
    std::memcpy(g::room_colours.bytes(), res_ptr(res_palette_record) + palette_colours_offset, palette_colours_bytes);
}

// Tests the whole range without forming address + size, which could wrap. With a region of 100
// bytes and a size of 30, offsets 0 to 70 pass; size is compared first so that region_size - size
// cannot go below zero.
bool inside(u32 address, u32 size, u32 region, u32 region_size) {
    return address >= region && size <= region_size && address - region <= region_size - size;
}

// The 24 frame pictures of a sprite bank at data: its big-endian offsets from byte 12,
// counted from pictures.
void bank_pictures(u32 data, u32 pictures, u32 first_slot) {
    const u8* bank = from_game_addr<u8>(data);
    for (i32 j = 0; j < frames_per_actor; j++)
        g::effect_frame_pictures.set(static_cast<i32>(first_slot) + j,
                                     static_cast<i32>(data + pictures + load_be32(bank + 12 + 4 * j)));
}

// The next sprite bank after the one at data: data + its two big-endian sizes at 4 and 8.
u32 next_bank(u32 data) {
    // The sizes are taken as they come, so callers pass the result through inside before reading a
    // header there.
    const u8* bank = from_game_addr<u8>(data);
    return data + load_be32(bank + 4) + load_be32(bank + 8);
}

void room_sprite_banks_setup(i32 room) {
    g::room_sprite_banks.clear();
    const u8* ids = res_ptr(res_sprite_bank_ids);
    u32 region = res_addr(res_sprite_data);
    u32 data = region;
    i32 count = 0;
    while (count < sprite_bank_ids && load_i32(ids + 4 * count) != -1) count++;
    // The id list ends at -1 or after eight entries. With six ids, count is 6, the line is logged
    // and banks 0 to 3 are entered.
    if (count > sprite_bank_table_entries)
        log_printf("room %d: %d sprite banks, the first %d taken\n", room, count, sprite_bank_table_entries);
    for (i32 i = 0; i < count && i < sprite_bank_table_entries; i++) {
        // The chain's sizes come from the disc: a bank must lie in the sprite data to be read.
        if (!inside(data, sprite_bank_header, region, sprite_data_bytes)) {
            log_printf("room %d: sprite bank %d lies outside the sprite data\n", room, i + 1);
            // The next bank's place is computed from this one's header, so the chain cannot be
            // followed further; the remaining entries stay cleared.
            break;
        }
        g::room_sprite_banks.set(i, SpriteBankEntry{load_i32(ids + 4 * i), data});
        data = next_bank(data);
    }
}

// From the map only: the interface frame bank and the pictures of the effect frame table.
void room_map_only_setup(i32 room) {
    // The second part of the load left this bank in the palette record's region. The room's
    // colours were copied out at the switch, so the region is free to serve as a staging buffer.
    u32 bank_4 = g::frame_bank_table.get(4);
    std::memcpy(from_game_addr<u8>(bank_4), res_ptr(res_palette_record), frame_bank_size);
    u32 sprites = res_addr(res_room_sprites_2);
    bank_pictures(sprites, room_bank_pictures, 0);
    // Slots 0 to 23 come from the first bank, 24 to 47 from this second one and 48 to 71 from
    // load_frame_pointers.
    u32 second = next_bank(sprites);
    if (inside(second, sprite_bank_header, sprites, room_sprites_2_bytes)) {
        bank_pictures(second, room_bank_pictures, frames_per_actor);
    } else {
        log_printf("room %d: its second sprite data lies outside its region\n", room);
        // Zeroes the second bank's 24 slots, so that no picture address of an earlier room is left
        // in them.
        for (i32 j = 0; j < frames_per_actor; j++) g::effect_frame_pictures.set(frames_per_actor + j, 0);
    }
    load_frame_pointers(res_ptr(res_frame_pointer_data));
    // The three sets repeat the same 24 addresses, 58 bytes apart in bank 4. Set 2, frame 3 is
    // entry 51 and gets bank_4 + 174.
    for (i32 set = 0; set < 3; set++)
        for (i32 j = 0; j < frames_per_actor; j++)
            g::effect_frame_collisions.set(set * frames_per_actor + j, static_cast<i32>(bank_4 + 58 * j));
}

void cycle_set_a_from_room() {
    // Reads the copy saved by load_room_switch, since the region it came from is already a target
    // of the second part. Its 36 bytes are six starts, six periods and six lengths, each a signed
    // big-endian 16-bit value.
    const u8* bytes = g::room_cycle_bytes.bytes();
    for (i32 i = 0; i < 6; i++) {
        g::cycle_a_starts.set(i, static_cast<i16>(load_be16(bytes + 2 * i)));
        g::cycle_a_periods.set(i, static_cast<i16>(load_be16(bytes + 12 + 2 * i)));
        g::cycle_a_lengths.set(i, static_cast<i16>(load_be16(bytes + 24 + 2 * i)));
    }
}

// The sound effects' buffers: nodes 0-3 and 5 one after another from entry 52, node 4 at
// entry 51; a node's sectors past its region are cut.
void sfx_nodes_setup() {
    u32 shared = res_addr(res_sfx), used = 0;
    for (i32 k : {0, 1, 2, 3, 5, 4}) {
        u32 region = k == 4 ? res_addr(res_sfx_4) : shared + used;
        u32 room = k == 4 ? sfx_4_bytes : sfx_bytes - used;
        // Rounds down to whole sectors. Because used grows by the count after the cut, it never
        // passes sfx_bytes and the subtraction above cannot wrap.
        u32 sectors = g::snd_sfx_node_sectors.get(k), fit = room / audio_sector_bytes;
        if (sectors > fit) {
            log_printf("sound effect %d: %u sectors cut to %u\n", k, sectors, fit);
            sectors = fit;
        }
        SoundNode node = {};
        node.sectors = sectors;
        node.data = region;
        g::snd_sfx_nodes.set(k, node);
        if (k != 4) used += sectors * audio_sector_bytes;
    }
}

} // namespace

void load_open_files() {
    char name[65];
    const g::Global<char>* names[] = {&g::main_file_name_0, &g::main_file_name_1, &g::main_file_name_2};
    names[g::main_file_copy.get() % 3]->text(name, sizeof name);
    g::main_file_path.set(path_open(name, 1));
    g::movie_file_name.text(name, sizeof name);
    g::movie_file_path.set(path_open(name, 1));
    load_play_block_setup();
}

void load_base_data() {
    u32 a1 = res_addr(res_picture_a1);
    // The a1 region is only a staging area for three of the six channels: two palettes at 0 and
    // 2048 and a frame bank at 4096, copied to their own places below.
    const u32 targets[6] = {a1, a1 + 2048, res_addr(res_interface), res_addr(res_script_block),
                            res_addr(res_hero_pictures), a1 + 4096};
    g::load_failures.set(0);
    do {
        begin_try(1, 127);
        for (i32 k = 0; k < 6; k++)
            route(load_data_channels(), k, k, targets[k], data_sector_bytes, as_rule_capacity, true);
        load_play_from(g::main_file_path.get(), build_constants().base_data_sector);
        wait_for_done();
    } while (load_retry_next_copy());

    u8* words = from_game_addr<u8>(a1);
    // Has to come before the swap: bytes 5 to 7 are the low three of word 1 only while the words
    // are in disc order.
    std::memset(words + 5, 0, 3); // colour 0 of the first palette is black
    byteorder_swap_longs(words, 130);
    byteorder_swap_longs(words + 2048, 130);
    byteorder_fix_macro_block(res_ptr(res_script_block));
    std::memcpy(g::startup_palette.bytes(), words, g::startup_palette.size());
    std::memcpy(from_game_addr<u8>(g::palette_words.get()), words + 2048, 130 * 4);
    std::memcpy(res_ptr(res_frame_bank_0), words + 4096, frame_bank_size);
    companion_save_own_bank();
}

void load_room_switch() {
    if (!g::load_switch_armed.get()) return;
    // Disarmed first, so that the switch is made once per try, whichever of the signal routine and
    // load_room gets here first.
    g::load_switch_armed.set(0);
    for (i32 k = 0; k < 5; k++) {
        ListTarget target = g::load_switch_targets.get(k);
        u8* list = load_list(k);
        load_play_list_set_buffer(list, 0, target.buffer, 0);
        // Stored separately because load_play_list_set_buffer leaves the capacity of the first
        // part in place.
        store_u32(list + play_list_capacity, static_cast<u32>(target.capacity));
    }
    // List 2 filled this region in the first part and list 0 now points at it, so these bytes must
    // be taken before more sectors arrive.
    std::memcpy(g::room_cycle_bytes.bytes(), res_ptr(res_sprite_data), cycle_bytes);
    room_colours_from_palette();
}

void load_room(i32 room, i32 from_map) {
    u32 a1 = res_addr(res_picture_a1);
    const u32 first[5] = {res_addr(res_sprite_bank_ids), res_addr(res_effect_spawn_list), res_addr(res_sprite_data),
                          res_addr(res_terrain_map), res_addr(res_palette_record)};
    // The map-only parts of a room entered from another room have no buffer: they stay.
    const u32 second[5] = {res_addr(res_sprite_data), a1, from_map ? res_addr(res_palette_record) : 0,
                           from_map ? res_addr(res_room_sprites_2) : 0,
                           from_map ? res_addr(res_frame_pointer_data) : 0};
    g::load_failures.set(0);
    do {
        // From the map the play covers two records, otherwise one. Mask 31 selects channels 0 to
        // 4.
        begin_try(from_map ? 2 : 1, 31);
        for (i32 k = 0; k < 5; k++) {
            route(load_data_channels(), k, k, first[k], data_sector_bytes, as_rule_capacity, true);
            // A target of 0 gets capacity 0 directly; load_capacity would log address 0 as lying
            // in none of the blocks.
            i32 capacity = second[k] ? load_capacity(second[k], data_sector_bytes, as_rule_capacity) : 0;
            g::load_switch_targets.set(k, ListTarget{second[k], capacity});
        }
        route(load_video_channels(), 4, 5, res_addr(res_background_picture), video_sector_bytes, as_rule_capacity,
              true);
        // The switch is made at the trigger, before the next pump can fill the first-part
        // buffers with second-part sectors.
        g::load_switch_armed.set(1);
        // Rooms lie 192 sectors apart: room 3 starts 576 sectors after room_first_sector.
        load_play_from(g::main_file_path.get(), build_constants().room_first_sector + room_sectors * room);
        while (!g::play_done.get() && !g::play_trigger.get()) os_sleep_tick();
        if (!g::play_abort.get()) {
            // Does nothing when the signal routine has already made the switch. It must precede
            // the cycle setup, which reads the bytes the switch saves.
            load_room_switch();
            cycle_set_a_from_room();
            screen_palette_load_room();
            // The play may end with records left (a file that ends inside its record): then
            // the wait ends with it, and the load has failed.
            while (load_i32(load_play_block() + play_block_records_left) > 0 && !g::play_abort.get() &&
                   play_path_active(g::main_file_path.get()))
                os_sleep_tick();
            if (load_i32(load_play_block() + play_block_records_left) > 0 && !g::play_abort.get()) {
                log_printf("room %d: the play ended with records left\n", room);
                // Makes load_retry_next_copy count the short play as a failure and go on to the
                // next copy.
                g::play_abort.set(1);
            }
        }
        // An aborted try may never have reached its trigger; disarming keeps its targets from
        // being applied during a later play.
        g::load_switch_armed.set(0);
    } while (load_retry_next_copy());

    byteorder_fix_room_record();
    actor_marks_forget();
    room_sprite_banks_setup(room);
    // Banks 1 to 3 lie one after another where list 1 put the second part: bank 2 is read from a1
    // + frame_bank_size.
    for (i32 bank = 1; bank <= 3; bank++)
        std::memcpy(from_game_addr<u8>(g::frame_bank_table.get(bank)),
                    from_game_addr<u8>(a1) + frame_bank_size * (bank - 1), frame_bank_size);
    if (from_map) room_map_only_setup(room);
}

void load_map_screen(i32 unused) {
    g::load_failures.set(0);
    do {
        begin_try(1, 3);
        route(load_data_channels(), 0, 0, res_addr(res_palette_record), data_sector_bytes, as_rule_capacity, true);
        route(load_video_channels(), 0, 1, res_addr(res_background_picture), video_sector_bytes, as_rule_capacity,
              true);
        route(load_video_channels(), 1, 2, res_addr(res_sprite_data), video_sector_bytes, as_rule_capacity, true);
        load_play_from(g::main_file_path.get(), 0);
        wait_for_done();
    } while (load_retry_next_copy());
    // Waits for the loop to end, so the colours come from the try that succeeded.
    room_colours_from_palette();
    screen_palette_load_room();
}

void load_full_picture() {
    // The movie file's path may still be playing; it is stopped before the shared play block is
    // refilled. This load plays once, outside the retry, which only changes copies of the main
    // file.
    play_stop_path(g::movie_file_path.get());
    load_play_block_begin(1, 2);
    route(load_video_channels(), 1, 0, res_addr(res_background_picture), video_sector_bytes, as_rule_capacity, false);
    route(load_data_channels(), 1, 1, res_addr(res_palette_record), data_sector_bytes, as_rule_capacity, false);
    load_play_from(g::movie_file_path.get(), res(res_tall_display) ? tall_full_picture_sector : full_picture_sector);
    wait_for_done();
    room_colours_from_palette();
    screen_palette_load_room();
}

void load_sfx_bank() {
    sfx_nodes_setup();
    g::load_failures.set(0);
    do {
        snd_stop_streams();
        load_clear_audio_channels();
        // Filled directly because load_play_block_begin passes no audio lists. Mask 63 selects
        // channels 0 to 5, one for each sound node.
        load_play_block_fill(0, signal_play_status, 1, 63, 0, 0, load_audio_channels(), 0);
        for (i32 k = 0; k < 6; k++) {
            SoundNode node = g::snd_sfx_nodes.get(k);
            u8* list = load_list(k);
            store_u32(from_game_addr<u8>(load_audio_channels()) + 4 * k, to_game_addr(list));
            // The capacity is the node's sector count, already cut to its region by
            // sfx_nodes_setup, so load_capacity is not asked.
            load_play_list_fill(list, 0, 0, 0, 0, 0, node.data, static_cast<i32>(node.sectors),
                                load_info_record_init(k), 0);
        }
        load_play_from(g::main_file_path.get(), build_constants().sfx_bank_sector);
        wait_for_done();
    } while (load_retry_next_copy());
}

void load_interface_graphics(u8* base) {
    u32 address = to_game_addr(base);
    g::interface_save_under.set(address + 23242);
    for (i32 i = 0; i < frames_per_actor; i++) {
        // Two banks lie in the data: the one at base fills entries 24 to 47, the one 8146 bytes
        // later entries 0 to 23. Offsets count from each bank's own picture area, not from base.
        g::interface_pictures.set(24 + i, address + load_be32(base + 12 + 4 * i) + sprite_bank_pictures);
        g::interface_pictures.set(i, address + 8146 + load_be32(base + 8146 + 12 + 4 * i) + sprite_bank_pictures);
    }
    load_font_setup(base + 13006);
}

void load_font_setup(u8* glyph_data) {
    u32 address = to_game_addr(glyph_data);
    const i32 values[5] = {27, 416, static_cast<i32>(address), static_cast<i32>(address + 192),
                           static_cast<i32>(address + 384)};
    for (i32 i = 0; i < 5; i++) g::font_descriptor.set(i, values[i]);
}

// Fills the third group of effect pictures, slots 48 to 71.
void load_frame_pointers(u8* data) { bank_pictures(to_game_addr(data), room_bank_pictures, 2 * frames_per_actor); }

i32 load_retry_next_copy() {
    if (!g::play_abort.get()) return 0;
    // The count excludes the present failure: at 0 and 1 another copy is tried, at 2 three tries
    // have failed and the notice is shown.
    if (g::load_failures.get() > 1) {
        g::load_failures.set(3);
        load_error_notice();
        if (!g::game_running.get()) main_exit(0);
        g::game_running.set(0);
        title_loop();
        // When title_loop comes back, the caller's loop makes another try.
        return 1;
    }
    // The pump reads by sector: a play outlives its path, and the copy opened next may get
    // another number.
    play_stop_path(g::main_file_path.get());
    path_close(g::main_file_path.get());
    g::load_failures.set(g::load_failures.get() + 1);
    // Wraps round the three names: after copy 2 comes copy 0.
    g::main_file_copy.set((g::main_file_copy.get() + 1) % 3);
    char name[65];
    const g::Global<char>* names[] = {&g::main_file_name_0, &g::main_file_name_1, &g::main_file_name_2};
    names[g::main_file_copy.get()]->text(name, sizeof name);
    // A failed open needs no check here: load_play_from turns a negative path into an abort, which
    // the next call of this function counts.
    g::main_file_path.set(path_open(name, 1));
    return 1;
}
