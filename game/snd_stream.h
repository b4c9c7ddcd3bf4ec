// The sound's streams and volumes, below the engine: the stop of every play that a load or a
// screen change makes, the two volume forms, narration, and where the sound maps point.
#pragma once

#include "runtime/common.h"
#include "versions/game_places.h"

constexpr i32 snd_map_groups = 18; // a map of one sector

// Stops the plays of the music file, the main data file and the movie file.
void snd_stop_streams();
// Level 0 (loud) to 255 (muted): mono feeds both channels to both speakers, stereo keeps
// left and right apart. Either thread.
void snd_volume_mono(i32 level);
void snd_volume_stereo(i32 level);
// Plays narration clip n from the main data file straight to the disc-audio output.
void snd_narration_play(i32 clip);
// The main data file's sector of a narration clip in a build.
i64 snd_narration_sector(const BuildConstants& build, i32 clip);
// Points both maps' descriptors back at their own buffers.
void snd_soundmap_reset();
// Points map b's descriptor at bytes of sound, groups of them to play.
void snd_map_point(i32 b, u32 data, u32 bytes, i32 groups);
// Seeks a disc file to a sector that comes from disc data: a byte position beyond the seek's
// reach, or before the file, seeks to the file's end, where a play ends at once.
void snd_seek_sector(i32 path, i64 sector);
