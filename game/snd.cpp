#include "game/snd.h"

#include "game/load_play.h"
#include "game/main.h"
#include "game/main_memory.h"
#include "runtime/audio/audio_device.h"
#include "runtime/audio/sound_map.h"
#include "runtime/disc/paths.h"
#include "runtime/disc/play.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/helpers.h"
#include "runtime/system/log.h"
#include "runtime/system/os_services.h"
#include "runtime/system/signals.h"

static_assert(sizeof(SoundMapStatus) == sizeof(SoundMapPlayStatus) &&
              offsetof(SoundMapStatus, signal) == offsetof(SoundMapPlayStatus, signal));

namespace {

constexpr u8 map_coding = 5; // stereo, 18900 Hz, 4-bit
constexpr i32 tracks_per_run = 8, track_run_sectors = 9000;
// Refills in a row without a new music sector that mean the music has stopped. One alone
// does not: a refill comes about 10 ms after the sector it takes, the sectors follow the main
// loop's ticks, and a sound card drains in pulls of tens of milliseconds, so now and then a
// refill comes before its sector (and the next after two) while the track still plays.
constexpr i32 stale_refills_for_end = 2;

i32 audio_path() { return g::snd_audio_path.get(); }
bool flag(i32 bit) { return (g::snd_flags.get() & bit) != 0; }
void set_flag(i32 bit, bool on) { g::snd_flags.set(on ? g::snd_flags.get() | bit : g::snd_flags.get() & ~bit); }

SoundNode* node(i32 k) { return reinterpret_cast<SoundNode*>(g::snd_sfx_nodes.bytes(k)); }
SoundNode* node_at(u32 address) { return from_game_addr<SoundNode>(address); }
SoundNode* current() { return node_at(g::snd_sfx_current.get()); }
u8* queue() { return g::snd_sfx_queue.bytes(); }
u8* map_buffer(i32 b) { return from_game_addr<u8>(g::snd_map_buffer.get(b)); }

void node_idle(SoundNode* n) { n->flags &= static_cast<u8>(~(snd_node_playing | snd_node_queued)); }

// The current effect has ended: idle and off the chain.
void end_current() {
    SoundNode* n = current();
    node_idle(n);
    n->next = 0;
    g::snd_sfx_current.set(0);
}

i32 map_play(i32 b) {
    return sound_map_play(audio_path(), g::snd_map_slot.get(b),
                          reinterpret_cast<const SoundMapPlayStatus*>(g::snd_map_status.bytes(b)));
}

// Step 3 of the refill: the current effect moves on a sector or ends; with none, the queue's
// head starts (a node of no sectors is dropped).
void effect_advance() {
    if (SoundNode* n = current()) {
        i16 sector = static_cast<i16>(g::snd_sfx_sector.get() + 1);
        g::snd_sfx_sector.set(sector);
        if (sector >= static_cast<i64>(n->sectors)) end_current();
    }
    while (!current()) {
        u8* head = list_pop_head(queue());
        if (!head) break;
        SoundNode* n = reinterpret_cast<SoundNode*>(head);
        n->flags &= static_cast<u8>(~snd_node_queued);
        if (n->sectors == 0) {
            node_idle(n);
            n->next = 0;
            continue;
        }
        n->flags |= snd_node_playing;
        g::snd_sfx_sector.set(0);
        g::snd_sfx_current.set(to_game_addr(n));
    }
}

// The current effect's sector as game memory holds it; null (and the effect ended) when the
// offsets table or the sound's sector lies outside what may be read.
const u8* effect_source() {
    SoundNode* n = current();
    if (!n) return nullptr;
    i32 sector = g::snd_sfx_sector.get();
    if (sector >= 0 && sector < g::snd_sfx_sector_offsets.count()) {
        i64 address = i64{n->data} + g::snd_sfx_sector_offsets.get(sector);
        const u8* source = address >= 0 && address <= UINT32_MAX ? from_game_addr<u8>(static_cast<u32>(address))
                                                                  : nullptr;
        if (source && game_memory_usable(source, adpcm_sector_bytes)) return source;
    }
    end_current();
    return nullptr;
}

} // namespace

void snd_maps_create() {
    g::snd_audio_path.set(res(res_audio_path));
    g::snd_flags.set(snd_flag_started);
    g::snd_music_buffer_index.set(0);
    g::snd_sfx_current.set(0);
    g::snd_sfx_queue.set(0);
    g::snd_sfx_signal.set(signal_sfx_refill);
    g::snd_process_id.set(os_get_process_id());
    for (i32 b = 0; b < 2; b++) {
        i32 slot = sound_map_create(audio_path(), map_coding, snd_map_groups, g::snd_map_buffer.bytes(b));
        // Made once at start, when game memory is free.
        if (slot < 0) fatal_error("There is no room for the game's sound maps.");
        g::snd_map_slot.set(b, slot);
        g::snd_map_status.set(b, SoundMapStatus{0, signal_sfx_refill});
        g::snd_map_descriptor.set(b, to_game_addr(sound_map_descriptor(audio_path(), slot)));
    }
}

void snd_music_start(i32 track) {
    snd_stop_streams();
    res_set(res_music_track, track);
    if (g::attract_mode.get()) {
        snd_volume_mono(0);
        return;
    }
    snd_soundmap_reset();
    os_signal_mask(1);
    g::snd_music_buffer_index.set(0);
    g::snd_sfx_current.set(0);
    g::snd_sfx_queue.set(0);
    os_signal_mask(-1);

    // The channel as t & 7: a track number from the data never indexes before the array.
    i32 channel = track & (tracks_per_run - 1);
    g::snd_music_audio_lists.clear();
    g::snd_music_audio_lists.set(channel, g::snd_music_list_a.addr());
    load_play_block_write(g::snd_music_block.bytes(), 0, signal_music_play, 1, g::channel_mask_table.get(channel), 0,
                          0, g::snd_music_audio_lists.addr(), 0);
    load_play_list_fill(g::snd_music_list_a.bytes(), 0, 0, 0, signal_music_sector, g::snd_music_list_b.addr(),
                        g::snd_map_buffer.get(0), 1, load_info_record_init(0), 0);
    load_play_list_fill(g::snd_music_list_b.bytes(), 0, 0, 0, signal_music_sector, g::snd_music_list_a.addr(),
                        g::snd_map_buffer.get(1), 1, load_info_record_init(1), 0);

    os_signal_mask(1);
    snd_effect_flush(-1);
    os_signal_mask(-1);
    g::play_done.set(0);
    g::snd_refill_last.set(-1);
    g::snd_refill_misses.set(0);
    g::snd_music_sector_new.set(0);
    snd_volume_mono(0);
    i32 music = g::music_file_path.get();
    snd_seek_sector(music, i64{track / tracks_per_run} * track_run_sectors + track % tracks_per_run);

    // One refill chain: a chain still running (a restart) stops here, or every restart would
    // add one, and a map of delay to every effect.
    os_signal_mask(1);
    if (flag(snd_flag_cycle)) sound_map_stop_all(audio_path());
    set_flag(snd_flag_cycle, true);
    os_signal_mask(-1);
    ss_play(music, g::snd_music_block.bytes());
    // With no music file no signal ever comes.
    if (music >= 0)
        while (g::snd_music_buffer_index.get() == 0 && !g::play_done.get()) os_sleep_tick();

    std::memset(map_buffer(0), 0, adpcm_sector_bytes);
    main_wait_field();
    main_wait_field();
    g::snd_music_running.set(0);
    os_send_signal(g::snd_process_id.get(), signal_sfx_refill);
}

void snd_music_restart() { snd_music_start(res(res_music_track)); }

void snd_music_fade_out() {
    // Counted in an int: in the level's byte 248 + 8 would wrap to 0.
    for (i32 level = g::snd_volume_level.get(); level < 255; level += 8) {
        main_wait_field();
        snd_volume_stereo(level);
    }
    snd_volume_stereo(255);
    play_stop_path(g::music_file_path.get());
}

void snd_effect_play(i32 n) {
    if (n < 0 || n >= snd_effect_count) return;
    i32 k = g::snd_sfx_node_of_effect.get(n);
    if (k >= snd_node_count) return;
    SoundNode* effect = node(k);
    os_signal_mask(1);
    if (g::attract_mode.get()) {
        // No music and no cycle in the demo: the whole sound at once on map 0.
        snd_map_point(0, effect->data, effect->sectors * adpcm_sector_bytes,
                         static_cast<i32>(effect->sectors) * snd_map_groups);
        g::snd_map_status.set(0, SoundMapStatus{0, 0});
        map_play(0);
    } else if (flag(snd_flag_cycle)) {
        snd_effect_flush(k);
        list_insert_sorted(queue(), reinterpret_cast<u8*>(effect));
        effect->flags |= snd_node_queued;
    }
    os_signal_mask(-1);
}

void snd_effect_flush(i32 k) {
    if (SoundNode* n = current()) {
        if (k == -1)
            end_current();
        else if (n == node(k))
            g::snd_sfx_current.set(0);
    }
    while (u8* head = list_pop_head(queue())) node_idle(reinterpret_cast<SoundNode*>(head));
}

void snd_effects_stop() {
    if (!flag(snd_flag_cycle)) return;
    for (i32 level = 0; level <= 248; level += 8) {
        main_wait_field();
        snd_volume_mono(level);
    }
    snd_volume_mono(255);
    os_signal_mask(1);
    sound_map_stop_all(audio_path());
    play_stop_path(audio_path());
    set_flag(snd_flag_cycle, false);
    for (i32 k = 0; k < snd_node_count; k++) node_idle(node(k));
    os_signal_mask(-1);
}

void snd_signal_dispatch(i32 sig) {
    switch (sig) {
    case signal_music_play:
        g::play_done.set(1);
        g::snd_music_running.set(0);
        break;
    case signal_music_sector: {
        i32 index = g::snd_music_buffer_index.get();
        u8* list = index == 1 ? g::snd_music_list_b.bytes() : g::snd_music_list_a.bytes();
        list[play_list_control] = 0;
        store_u32(list + play_list_filled, 0);
        g::snd_music_buffer_index.set(index == 0 ? 1 : 0);
        g::snd_music_running.set(1);
        g::snd_music_sector_new.set(1);
        break;
    }
    default:
        snd_sfx_refill(sig);
        break;
    }
}

i32 snd_sfx_refill(i32 sig) {
    if (sig != g::snd_sfx_signal.get() || !flag(snd_flag_cycle)) return 0;
    i32 b = g::snd_music_buffer_index.get() == 0 ? 1 : 0;
    u8* buffer = map_buffer(b);
    // The same buffer as the last refill: no new music sector since (or two).
    if (b == g::snd_refill_last.get()) std::memset(buffer, 0, adpcm_sector_bytes);
    g::snd_refill_last.set(b);
    i32 misses = g::snd_music_sector_new.get() ? 0 : g::snd_refill_misses.get() + 1;
    g::snd_music_sector_new.set(0);
    g::snd_refill_misses.set(misses);
    if (misses >= stale_refills_for_end && g::snd_music_running.get()) {
        g::play_done.set(1);
        g::snd_music_running.set(0);
    }
    effect_advance();
    if (const u8* source = effect_source()) adpcm_sector_merge(buffer, source);
    g::snd_map_status.set(b, SoundMapStatus{0, signal_sfx_refill});
    if (map_play(b) == -1) {
        set_flag(snd_flag_cycle, false);
        return -1;
    }
    return 0;
}
