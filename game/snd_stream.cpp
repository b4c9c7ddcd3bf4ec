/*
 * Starts narration and holds the helpers it shares with the music: stopping disc plays, seeking,
 * setting the attenuation word and pointing the sound maps. The state lives in game globals, so
 * the last level and its form can still be read after a volume call. Narration stops the other
 * streams before it touches the maps and the volume.
 */
#include "game/snd_stream.h"

#include "game/load_play.h"
#include "game/main_memory.h"
#include "runtime/audio/audio_device.h"
#include "runtime/audio/sound_map.h"
#include "runtime/disc/paths.h"
#include "runtime/disc/play.h"
#include "runtime/system/helpers.h"

#include <climits>

namespace {

constexpr u32 descriptor_unread = 28;

} // namespace

void snd_stop_streams() {
    play_stop_path(g::music_file_path.get());
    play_stop_path(g::main_file_path.get());
    play_stop_path(g::movie_file_path.get());
}

void snd_volume_mono(i32 level) {
    g::snd_volume_level.set(static_cast<u8>(level));
    g::snd_volume_stereo_form.set(0);
    // Levels 0..254 become 0..25, and 255 stays 255; the product copies the value into all four
    // bytes: level 248 gives 24, or 0x18181818.
    u32 a = level <= 254 ? static_cast<u32>(level) / 10 : 255;
    audio_mix_set_attenuation(res(res_audio_path), a * 0x01010101u);
}

void snd_volume_stereo(i32 level) {
    g::snd_volume_level.set(static_cast<u8>(level));
    g::snd_volume_stereo_form.set(1);
    u32 a = level <= 254 ? static_cast<u32>(level) / 12 : 255;
    // The fixed 255 bytes mute the crossed paths, so the level moves the two straight ones: 248 /
    // 12 = 20 gives 0xFF14FF14.
    audio_mix_set_attenuation(res(res_audio_path), 0xFF00FF00u | a << 16 | a);
}

void snd_map_point(i32 b, u32 data, u32 bytes, i32 groups) {
    u8* descriptor = from_game_addr<u8>(g::snd_map_descriptor.get(b));
    store_u32(descriptor + sound_map_descriptor_buffer, data);
    store_u32(descriptor + sound_map_descriptor_bytes, bytes);
    store_u16(descriptor + sound_map_descriptor_groups, static_cast<u16>(groups));
    store_u16(descriptor + descriptor_unread, 0);
}

void snd_seek_sector(i32 path, i64 sector) {
    // Multiplied in 64 bits, so a huge sector cannot wrap into a position that passes the range
    // test.
    i64 position = sector * data_sector_bytes;
    if (position < 0 || position > INT32_MAX)
        path_seek(path, 0, 2);
    else
        path_seek(path, static_cast<i32>(position), 0);
}

void snd_soundmap_reset() {
    for (i32 b = 0; b < 2; b++) snd_map_point(b, g::snd_map_buffer.get(b), adpcm_sector_bytes, snd_map_groups);
}

i64 snd_narration_sector(const BuildConstants& build, i32 clip) {
    return i64{clip} + (clip <= 15 ? build.narration_first_sector : build.narration_second_sector);
}

void snd_narration_play(i32 clip) {
    snd_stop_streams();
    snd_soundmap_reset();
    snd_volume_mono(0);
    u16 mask = g::channel_mask_table.get(clip & 15);
    load_play_block_fill(0, signal_play_status, 1, mask, mask, 0, 0, 0);
    g::play_trigger.set(0);
    g::play_done.set(0);
    g::play_abort.set(0);
    i32 main = g::main_file_path.get();
    snd_seek_sector(main, snd_narration_sector(build_constants(), clip));
    ss_play(main, from_game_addr<u8>(g::play_block.get()));
}
