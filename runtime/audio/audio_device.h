// The audio device, and the game's 2x2 attenuation mix that every stream played on it goes
// through: the sound maps' stream by all four gains, disc audio by the master gain.
#pragma once

#include "runtime/common.h"

#include <atomic>

// 0 when opening the device failed: every later sound call then does nothing.
extern bool audio_device_open;

// The attenuation mix; both threads read it.
enum { mix_ll, mix_lr, mix_rl, mix_rr, mix_master, mix_gain_count };
extern std::atomic<float> mix_gains[mix_gain_count];

// Opens the default playback device, still paused; logs why when there is none.
bool audio_device_start();
void audio_set_paused(i32 paused);

// The game's call; path is the audio device's path number and is not used.
// Bits 31-24 left-to-right, 23-16 left-to-left, 15-8 right-to-left, 7-0 right-to-right:
// b decibels of attenuation each, muted when bit 7 is set.
void audio_mix_set_attenuation(i32 path, u32 word);
