#include "game/snd.h"

#include "game/main_memory.h"
#include "runtime/disc/play.h"
#include "runtime/audio/audio_device.h"

void snd_stop_streams() {
    play_stop_path(g::music_file_path.get());
    play_stop_path(g::main_file_path.get());
    play_stop_path(g::movie_file_path.get());
}

void snd_volume_mono(i32 level) {
    g::snd_volume_level.set(static_cast<u8>(level));
    u32 a = level <= 254 ? static_cast<u32>(level) / 10 : 255;
    audio_mix_set_attenuation(res(res_audio_path), a * 0x01010101u);
}

void snd_volume_stereo(i32 level) {
    g::snd_volume_level.set(static_cast<u8>(level));
    u32 a = level <= 254 ? static_cast<u32>(level) / 12 : 255;
    audio_mix_set_attenuation(res(res_audio_path), 0xFF00FF00u | a << 16 | a);
}
