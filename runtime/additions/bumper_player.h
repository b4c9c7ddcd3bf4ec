// The intro movie. The game starts an intro program from its disc at start-up; the runtime
// plays that program's movie "bumper.rtf" itself, on the calling (game) thread: run-length
// frames and a closing DYUV still into a picture of its own, the sound to the disc-audio
// output, a button to skip, then a fade. While it plays, the composition shows its picture.
#pragma once

#include "runtime/common.h"

#include <atomic>
#include <cstddef>

constexpr int bumper_width = 384, bumper_height = 240;
constexpr int bumper_pixels = bumper_width * bumper_height;
constexpr i32 bumper_full_fade = 63;

// Written by the player while the main thread's composition reads them (a shown frame may
// mix two moments, as the planes may).
extern u32 bumper_picture[bumper_pixels]; // 0x00RRGGBB
extern std::atomic<i32> bumper_fade;      // 0..63
extern std::atomic<i32> bumper_playing;   // 1 while the player runs

// Plays "bumper.rtf" of the current disc to its end (nothing when the disc has none);
// returns 0.
i32 bumper_player_run();
// The picture with its fade into out (384 x 240 pixels 0x00RRGGBB).
void bumper_player_copy_picture(u32* out);

// The value of the named entry of a parameter block of size bytes, or -1. Nothing outside
// the block is read.
i32 bumper_player_find_value(const u8* block, size_t size, const char* name);

// Paints one run-length frame of size bytes into picture; colours are the 128 colours.
void bumper_player_decode_frame(const u8* data, size_t size, const u32* colours, u32* picture);
// Paints the DYUV still (240 lines of 384 pixels in 192 byte pairs, 92160 bytes).
constexpr size_t bumper_still_bytes = 92160;
void bumper_player_decode_still(const u8* data, u32* picture);

// The one data module the game makes and attaches: it writes its parameters for the intro
// program at the data offset.
struct DataModuleRecord {
    u8 header[48];
    u32 data_offset;
    u8 rest[204];
};
static_assert(sizeof(DataModuleRecord) == 256);
constexpr u32 data_module_data_offset = 64;
// The record, its data offset set to 64.
DataModuleRecord* bumper_player_module();

// The player's clock, its sleeps and the pointer's buttons. The player keeps its own pace
// (75 sectors a second), not the main loop's; tests put a clock of their own in place.
struct BumperPlayerClock {
    u64 (*now_ns)();
    void (*sleep_ms)(u32 ms); // in 1 ms steps, each passing the quick-save safe point
    u32 (*buttons)();         // one pointer read
};
extern BumperPlayerClock bumper_player_clock;
