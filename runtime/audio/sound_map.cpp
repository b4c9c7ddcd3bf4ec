#include "runtime/audio/sound_map.h"

#include "runtime/audio/audio_device.h"
#include "runtime/audio/cd_audio.h"
#include "runtime/input/settings.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/host_call.h"
#include "runtime/system/log.h"
#include "runtime/system/save_regions.h"
#include "runtime/system/signals.h"

#include <emmintrin.h>

AudioSinkStream* sound_map_stream;
std::mutex audio_lock;
SoundMapSlot sound_map_slots[sound_map_slot_count];
PendingSoundSignal pending_sound_signals[max_pending_sound_signals];
i32 pending_sound_signal_count;
u64 sound_map_bytes_put;
AdpcmPredictorState sound_map_predictor;

static_assert(sizeof(PendingSoundSignal) == 16, "saved as 256 bytes");

namespace {

// The largest map, decoded as stereo frames.
i16 mix_buffer[sound_map_max_groups * 224];

// Scales each side by its volume, truncating, then sends both through the 2x2 mix, saturating
// to 16 bits and else truncating toward zero. Four frames at a time in SSE2 (the largest map
// runs inside the game's signal routine); frame counts are multiples of 56. The products
// sample * volume stay below 2^22, exact in float, and the float division then truncates
// exactly as the integer one would.
void mix_frames(i16* frames, i32 count, i32 music, i32 effects, float ll, float lr, float rl, float rr) {
    const float m = static_cast<float>(music), e = static_cast<float>(effects);
    const __m128 volume = _mm_setr_ps(m, e, m, e);
    const __m128 hundred = _mm_set1_ps(100.0f);
    const __m128 direct = _mm_setr_ps(ll, rr, ll, rr); // left to left, right to right
    const __m128 cross = _mm_setr_ps(rl, lr, rl, lr);  // the other side's share
    const __m128 low = _mm_set1_ps(-32768.0f), high = _mm_set1_ps(32767.0f);
    auto mix = [&](__m128i samples) {
        __m128 scaled =
            _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_div_ps(_mm_mul_ps(_mm_cvtepi32_ps(samples), volume), hundred)));
        __m128 swapped = _mm_shuffle_ps(scaled, scaled, _MM_SHUFFLE(2, 3, 0, 1));
        // Lane by lane: left * LL + right * RL, right * RR + left * LR.
        __m128 mixed = _mm_add_ps(_mm_mul_ps(scaled, direct), _mm_mul_ps(swapped, cross));
        return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(mixed, low), high));
    };
    for (i32 i = 0; i < count; i += 4, frames += 8) {
        __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frames));
        __m128i first = _mm_srai_epi32(_mm_unpacklo_epi16(in, in), 16); // frames 0 and 1, widened
        __m128i second = _mm_srai_epi32(_mm_unpackhi_epi16(in, in), 16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(frames), _mm_packs_epi32(mix(first), mix(second)));
    }
}

bool slot_in_use(i32 slot) { return slot >= 1 && slot < sound_map_slot_count && sound_map_slots[slot].in_use; }

// The groups to decode: never past the end of game memory nor into the game stack's block,
// whatever the descriptor says.
i32 groups_in_memory(const u8* buffer, i32 groups) {
    if (groups <= 0) return 0;
    size_t room = game_memory_usable_bytes(buffer) / adpcm_group_bytes;
    return static_cast<size_t>(groups) < room ? groups : static_cast<i32>(room);
}

} // namespace

i32 sound_map_create(i32 path, i32 coding, i32 groups, void* buffer_out) {
    host_call_enter();
    i32 slot = -1;
    {
        std::lock_guard<std::mutex> hold(audio_lock);
        for (i32 i = 1; i < sound_map_slot_count; i++)
            if (!sound_map_slots[i].in_use) {
                slot = i;
                break;
            }
        if (slot > 0) {
            u64 bytes = groups > 0 ? static_cast<u64>(groups) * adpcm_group_bytes : 0;
            u8* descriptor = static_cast<u8*>(mem_alloc(sound_map_descriptor_size));
            u8* buffer = descriptor && bytes <= game_memory_size ? static_cast<u8*>(mem_alloc(static_cast<u32>(bytes)))
                                                                 : nullptr;
            if (!buffer) {
                // The game creates its maps once at start, when memory is free; a map that
                // cannot be had is not handed out.
                mem_free(descriptor);
                slot = -1;
            } else {
                store_u32(descriptor + sound_map_descriptor_buffer, to_game_addr(buffer));
                store_u32(descriptor + sound_map_descriptor_bytes, static_cast<u32>(bytes));
                store_u16(descriptor + sound_map_descriptor_groups, static_cast<u16>(groups));
                sound_map_slots[slot].coding = coding;
                sound_map_slots[slot].descriptor = to_game_addr(descriptor);
                sound_map_slots[slot].in_use = 1;
                if (buffer_out) store_u32(buffer_out, to_game_addr(buffer));
            }
        }
    }
    host_call_leave();
    return slot;
}

u8* sound_map_descriptor(i32 path, i32 slot) {
    return slot_in_use(slot) ? from_game_addr<u8>(sound_map_slots[slot].descriptor) : nullptr;
}

i32 sound_map_play(i32 path, i32 slot, const SoundMapPlayStatus* status) {
    if (!slot_in_use(slot) || !sound_map_stream) return -1;
    host_call_enter();
    {
        std::lock_guard<std::mutex> hold(audio_lock);
        const u8* descriptor = from_game_addr<u8>(sound_map_slots[slot].descriptor);
        i32 groups = load_i16(descriptor + sound_map_descriptor_groups);
        if (groups <= 0) groups = load_i32(descriptor + sound_map_descriptor_bytes) / adpcm_group_bytes;
        if (groups > sound_map_max_groups) groups = sound_map_max_groups;
        const u8* buffer = from_game_addr<u8>(load_u32(descriptor + sound_map_descriptor_buffer));
        groups = groups_in_memory(buffer, groups);

        // Every map decodes as stereo: left music, right effects.
        u8 coding = static_cast<u8>(sound_map_slots[slot].coding | adpcm_coding_stereo);
        i32 frames = adpcm_decode_groups(&sound_map_predictor, buffer, groups, coding, mix_buffer);
        mix_frames(mix_buffer, frames, settings.music_volume, settings.effects_volume, mix_gains[mix_ll],
                   mix_gains[mix_lr], mix_gains[mix_rl], mix_gains[mix_rr]);
        audio_sink->put(sound_map_stream, mix_buffer, frames * 4);
        sound_map_bytes_put += static_cast<u64>(frames) * 4;

        if (status && status->signal && pending_sound_signal_count < max_pending_sound_signals)
            pending_sound_signals[pending_sound_signal_count++] = {sound_map_bytes_put, status->signal, 0};
    }
    host_call_leave();
    return 0;
}

void sound_map_stop_all(i32 path) {
    if (!sound_map_stream) return;
    host_call_enter();
    {
        std::lock_guard<std::mutex> hold(audio_lock);
        audio_sink->clear(sound_map_stream);
        pending_sound_signal_count = 0;
    }
    host_call_leave();
}

void audio_open() {
    if (!audio_device_start()) return;
    sound_map_stream = audio_sink->create_stream(2, 18900);
    audio_sink->pause_device(false);
}

void audio_register_save_state() {
    quicksave_add_region(sound_map_slots, sizeof sound_map_slots);
    quicksave_add_region(pending_sound_signals, sizeof pending_sound_signals);
    quicksave_add_region(&pending_sound_signal_count, sizeof pending_sound_signal_count);
    for (std::atomic<float>& gain : mix_gains) quicksave_add_region(&gain, sizeof gain);
}

void audio_tick_signals() {
    if (!sound_map_stream) return;
    std::lock_guard<std::mutex> hold(audio_lock);
    i64 queued = audio_sink->queued(sound_map_stream);
    if (queued < 0) queued = 0;
    // A sound is due once at most 3024 bytes of it (40 ms) remain unplayed.
    i64 mark = static_cast<i64>(sound_map_bytes_put) + 3024 - queued;
    i32 sent = 0;
    while (sent < pending_sound_signal_count && mark >= static_cast<i64>(pending_sound_signals[sent].end))
        signal_queue_push(pending_sound_signals[sent++].signal);
    for (i32 i = sent; i < pending_sound_signal_count; i++) pending_sound_signals[i - sent] = pending_sound_signals[i];
    pending_sound_signal_count -= sent;
}

void audio_reset_after_load() {
    if (!audio_device_open) return;
    if (sound_map_stream) audio_sink->clear(sound_map_stream);
    cd_audio_clear();
    sound_map_bytes_put = 0;
    // The count comes from the save file.
    if (pending_sound_signal_count < 0) pending_sound_signal_count = 0;
    if (pending_sound_signal_count > max_pending_sound_signals) pending_sound_signal_count = max_pending_sound_signals;
    // The restored signals were due some time after the snapshot: send them at the next tick.
    for (i32 i = 0; i < pending_sound_signal_count; i++) pending_sound_signals[i].end = 0;
}
