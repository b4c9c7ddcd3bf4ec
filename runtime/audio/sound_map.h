// Sound maps: ADPCM sound groups in game memory played on demand on one stereo 18900 Hz
// stream (left music, right effects), through the game's 2x2 attenuation mix, with a signal
// to the game when a sound has nearly been played; and the start-up, quick-save and
// quick-load steps of the whole sound output.
#pragma once

#include "runtime/audio/adpcm.h"
#include "runtime/audio/audio_sink.h"

#include <atomic>
#include <mutex>

extern AudioSinkStream* sound_map_stream;
// Guards the slots, the writes to sound_map_stream, sound_map_bytes_put and the pending
// signals.
extern std::mutex audio_lock;

struct SoundMapSlot {
    std::atomic<i32> in_use;
    std::atomic<i32> coding;     // as given at creation
    std::atomic<u32> descriptor; // game address of its SoundMapDescriptor
};
static_assert(sizeof(SoundMapSlot) == 12, "saved as 96 bytes");
constexpr int sound_map_slot_count = 8; // 1..7 are handed out
extern SoundMapSlot sound_map_slots[sound_map_slot_count];

// SoundMapDescriptor: 30 bytes in game memory, host order, 2-byte packing.
constexpr int sound_map_descriptor_size = 30;
constexpr int sound_map_descriptor_buffer = 10; // u32 game address of the sound groups
constexpr int sound_map_descriptor_bytes = 14;  // i32 size of the buffer
constexpr int sound_map_descriptor_groups = 26; // i16 groups to play (0 or less: size / 128)
constexpr int sound_map_max_groups = 1152;

// Written by the game.
struct SoundMapPlayStatus {
    i16 unused;
    i16 signal; // sent when at most 3024 bytes of the sound remain unplayed; 0 none
};

struct PendingSoundSignal {
    u64 end; // sound_map_bytes_put just after the sound was queued
    i32 signal;
    i32 unused;
};
constexpr int max_pending_sound_signals = 16;
extern PendingSoundSignal pending_sound_signals[max_pending_sound_signals];
extern i32 pending_sound_signal_count;
// Bytes put on sound_map_stream since start or the last quick load.
extern u64 sound_map_bytes_put;
extern AdpcmPredictorState sound_map_predictor;

// The game's calls; path is the audio device's path number and is not used.
// A slot 1..7, or -1 when all are in use. buffer_out, when given, receives the buffer's
// 32-bit game address.
i32 sound_map_create(i32 path, i32 coding, i32 groups, void* buffer_out);
u8* sound_map_descriptor(i32 path, i32 slot);
// 0, or -1 for a bad slot or no stream.
i32 sound_map_play(i32 path, i32 slot, const SoundMapPlayStatus* status);
void sound_map_stop_all(i32 path);

// The runtime's own calls.
void audio_open();
void audio_register_save_state();
// Once per repeat of the clock work, on the main thread.
void audio_tick_signals();
// After a quick load, with the game thread parked.
void audio_reset_after_load();
