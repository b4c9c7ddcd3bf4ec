/*
 * Reads a movie file sector by sector at 75 a second and sends each payload by kind and channel to
 * the parameter reader, the frame buffer, the still buffer or the audio output. Frames are decoded
 * into the shared picture as soon as their last sector is in, and the still follows once the
 * frames are done. The parameters must come before the frames, since they give the colours and the
 * frame sizes. Time, sleeps and buttons all go through bumper_player_clock, while another thread
 * may copy the picture out at the current fade level.
 */
#include "runtime/additions/bumper_player.h"

#include "runtime/audio/cd_audio.h"
#include "runtime/disc/disc_image.h"
#include "runtime/input/controls.h"
#include "runtime/system/game_thread.h"
#include "runtime/video/dyuv.h"

#include <algorithm>
#include <chrono>

u32 bumper_picture[bumper_pixels];
std::atomic<i32> bumper_fade{bumper_full_fade};
std::atomic<i32> bumper_playing;

namespace {

u64 steady_now_ns() {
    return static_cast<u64>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

void game_sleep_ms(u32 ms) {
    for (u32 i = 0; i < ms; i++) os_sleep_tick();
}

u32 pointer_buttons() {
    u32 buttons = 0;
    pointer_read(0, &buttons, nullptr, nullptr);
    return buttons;
}

DataModuleRecord data_module_record;

constexpr u8 parameter_magic[4] = {0xBA, 0xBE, 0xFA, 0xCE};
constexpr u32 entries_most = 32;
constexpr size_t entries_offset = 16, entry_size = 10;
constexpr u32 name_offset_limit = 2000, value_limit = 2048;
constexpr int colour_count = 128;
constexpr int frame_sizes_most = 64;
constexpr u32 frame_sizes_default_bytes = 256;
constexpr size_t frame_buffer_bytes = 160 * form2_payload_size;
constexpr size_t still_buffer_bytes = 48 * form2_payload_size;
constexpr int sectors_per_second = 75;
constexpr u8 parameter_channel = 16, frame_channel = 15, still_channel = 16, sound_channel = 15;
constexpr u32 button_mask = 3;
// The wait after the last sector is at most 60 x 16 = 960 ms. The wait for the button's release is
// at most 100 x 16 = 1600 ms, after which the player returns even if it is still held.
constexpr u32 end_wait_ms = 16, end_wait_steps = 60, release_wait_steps = 100;
constexpr i32 fade_step = 4;
constexpr u32 dyuv_line_start = 0x908080; // Y 0x90, U and V 0x80

// Everything of one playing, cleared when it starts.
struct PlayerState {
    // Payloads are only ever appended during a playing, so the buffer must hold the frames of the
    // whole movie.
    u8 frames[frame_buffer_bytes];
    size_t frame_bytes;
    u8 still[still_buffer_bytes];
    size_t still_bytes;
    u32 colours[colour_count];
    u32 frame_sizes[frame_sizes_most];
    int frame_count;
    int next_frame;
    u64 next_frame_sector; // where the next frame starts in the frame buffer, in sectors
    bool still_shown;
};
PlayerState state;

void read_parameter_block(const u8* block, size_t size) {
    i32 cluts = bumper_player_find_value(block, size, "cluts");
    // Colours that would lie past the end of the block keep their former value, black after the
    // clearing at the start.
    if (cluts >= 0)
        for (int i = 0; i < colour_count && cluts + 4 * size_t(i) + 4 <= size; i++)
            state.colours[i] = load_be32(block + cluts + 4 * i) & 0xFFFFFF;

    i32 first = bumper_player_find_value(block, size, "frame_sizes");
    state.frame_count = 0;
    if (first < 0) return;
    // The table of sizes ends where the "offset" value points: from 100 to 140 gives 10 frames.
    // Without a usable end it is taken as 256 bytes, which is 64 sizes, and in either case it
    // stops at the end of the block.
    i32 end = bumper_player_find_value(block, size, "offset");
    size_t last = end > first ? size_t(end) : size_t(first) + frame_sizes_default_bytes;
    last = std::min(last, size);
    int count = last > size_t(first) ? static_cast<int>(std::min<size_t>((last - first) / 4, frame_sizes_most)) : 0;
    for (int i = 0; i < count; i++) state.frame_sizes[i] = load_be32(block + first + 4 * i);
    state.frame_count = count;
}

// Returns true when this payload let the last frame be decoded.
bool take_frame_data(const SectorInfo& info) {
    size_t length = static_cast<size_t>(info.payload_length);
    if (state.frame_bytes + length > frame_buffer_bytes) return false;
    std::memcpy(state.frames + state.frame_bytes, info.payload, length);
    state.frame_bytes += length;
    bool decoded = false;
    // One payload may complete several frames or none. Each frame starts on a payload boundary:
    // with sizes 3 and 2 the first takes payloads 0 to 2, and the second is decoded once five are
    // in.
    while (state.next_frame < state.frame_count) {
        u64 first = state.next_frame_sector * form2_payload_size;
        u64 end = (state.next_frame_sector + state.frame_sizes[state.next_frame]) * form2_payload_size;
        if (end > state.frame_bytes) break;
        bumper_player_decode_frame(state.frames + first, static_cast<size_t>(end - first), state.colours,
                                   bumper_picture);
        state.next_frame_sector += state.frame_sizes[state.next_frame];
        state.next_frame++;
        decoded = true;
    }
    return decoded && state.next_frame == state.frame_count;
}

void take_still_data(const SectorInfo& info) {
    size_t length = static_cast<size_t>(info.payload_length);
    if (state.still_bytes + length > still_buffer_bytes) return;
    std::memcpy(state.still + state.still_bytes, info.payload, length);
    state.still_bytes += length;
}

// Reads, routes and shows what the sector holds.
void play_sector(const SectorInfo& info) {
    bool last_frame_now = false;
    // Channel numbers are shared, so the kind of sector decides too: 16 carries both parameters
    // and the still, 15 both frames and sound.
    if (info.data && info.channel == parameter_channel) {
        read_parameter_block(info.payload, static_cast<size_t>(info.payload_length));
    } else if (info.video && info.channel == frame_channel) {
        last_frame_now = take_frame_data(info);
    } else if (info.video && info.channel == still_channel) {
        take_still_data(info);
    } else if (info.audio && info.channel == sound_channel) {
        cd_audio_play_sector(info.payload, info.coding, 0);
    }
    // The still replaces the last frame once only. If its data is not complete when that frame is
    // decoded, it waits for a later sector that ends a record.
    bool frames_done = state.frame_count > 0 && state.next_frame == state.frame_count;
    if (frames_done && (last_frame_now || info.end_of_record) && !state.still_shown &&
        state.still_bytes >= bumper_still_bytes) {
        bumper_player_decode_still(state.still, bumper_picture);
        state.still_shown = true;
    }
}

bool button_down() { return (bumper_player_clock.buttons() & button_mask) != 0; }

// The sectors at the disc's pace; false when a button skipped the rest.
bool play_file(u32 first_sector, u32 size) {
    u64 start = bumper_player_clock.now_ns();
    u8 raw[sector_size];
    // The size counts form 1 payloads whatever form the sectors have, and a part of one at the end
    // still counts as a sector.
    for (u64 k = 0; k * form1_payload_size < size; k++) {
        // Due times are measured from the start, not from the sector before, so delays don't add
        // up: sector 75 is due at exactly 1 s, and late sectors follow without a wait until the
        // pace is caught up.
        u64 due = k * 1'000'000'000ull / sectors_per_second;
        while (bumper_player_clock.now_ns() - start < due) bumper_player_clock.sleep_ms(1);
        if (button_down()) return false;
        // An unreadable sector ends the movie as its normal end does, with the wait for a button.
        if (!disc_image_read_sector(static_cast<u32>(first_sector + k), raw)) break;
        SectorInfo info;
        disc_image_decode_subheader(raw, &info);
        play_sector(info);
    }
    return true;
}

} // namespace

BumperPlayerClock bumper_player_clock = {steady_now_ns, game_sleep_ms, pointer_buttons};

// Accepted values lie below 2048, so -1 can't be mistaken for one. They are not checked against
// size, so the caller must do that before reading there.
i32 bumper_player_find_value(const u8* block, size_t size, const char* name) {
    if (size < entries_offset || std::memcmp(block, parameter_magic, 4) != 0) return -1;
    u32 count = std::min(load_be32(block + 4), entries_most);
    for (u32 e = 0; e < count; e++) {
        size_t at = entries_offset + entry_size * e;
        if (at + entry_size > size) break;
        u32 name_offset = load_be32(block + at), value = load_be32(block + at + 4);
        // An entry out of range is passed over and the search goes on. The test against size also
        // keeps the subtraction for room from wrapping.
        if (name_offset >= name_offset_limit || value >= value_limit || name_offset >= size) continue;
        const char* entry_name = reinterpret_cast<const char*>(block + name_offset);
        size_t room = size - name_offset;
        // A name without its NUL inside the block matches nothing.
        if (strnlen(entry_name, room) < room && std::strcmp(entry_name, name) == 0) return static_cast<i32>(value);
    }
    return -1;
}

// A byte below 0x80 is one pixel of that colour; from 0x80 up, its low 7 bits are the colour and
// the next byte the run length. So 05 83 0A paints one pixel of colour 5 and ten of colour 3.
// Where the data ends early, the rest of the picture keeps what it showed.
void bumper_player_decode_frame(const u8* data, size_t size, const u32* colours, u32* picture) {
    size_t at = 0;
    for (int line = 0; line < bumper_height && at < size; line++) {
        u32* row = picture + line * bumper_width;
        int x = 0;
        while (x < bumper_width && at < size) {
            u8 b = data[at++];
            if (b < 0x80) {
                row[x++] = colours[b];
                continue;
            }
            // A run of 0, or one whose length byte is missing, goes to the end of the line.
            int n = at < size ? data[at++] : 0;
            // A run never crosses into the next line: at x = 380 a length of 10 paints 4 pixels.
            if (n == 0 || n > bumper_width - x) n = bumper_width - x;
            std::fill(row + x, row + x + n, colours[b & 0x7F]);
            x += n;
        }
    }
}

void bumper_player_decode_still(const u8* data, u32* picture) {
    // Every line starts from the same colour, so none depends on the one above. Two bytes make two
    // pixels, which is why bumper_width serves as the step in both bytes and pixels.
    for (int line = 0; line < bumper_height; line++)
        video_dyuv_decode_line(dyuv_line_start, data + line * bumper_width, picture + line * bumper_width);
}

void bumper_player_copy_picture(u32* out) {
    u32 fade = static_cast<u32>(std::clamp(bumper_fade.load(std::memory_order_relaxed), 0, bumper_full_fade));
    if (fade == bumper_full_fade) {
        std::memcpy(out, bumper_picture, sizeof bumper_picture);
        return;
    }
    // Each channel's faded value, worked out once for this level.
    u32 faded[256];
    // The table saves a division per channel and pixel. At fade 21 a channel of 255 becomes 255 *
    // 21 / 63 = 85.
    for (u32 c = 0; c < 256; c++) faded[c] = c * fade / bumper_full_fade;
    for (int i = 0; i < bumper_pixels; i++) {
        u32 p = bumper_picture[i];
        out[i] = faded[p >> 16 & 0xFF] << 16 | faded[p >> 8 & 0xFF] << 8 | faded[p & 0xFF];
    }
}

DataModuleRecord* bumper_player_module() {
    data_module_record.data_offset = data_module_data_offset;
    return &data_module_record;
}

i32 bumper_player_run() {
    u32 first_sector = 0, size = 0;
    if (!disc_image_find_file("bumper.rtf", &first_sector, &size)) return 0;

    // The old picture and fade are cleared before bumper_playing is set, so that the composition
    // doesn't show the end of an earlier playing.
    std::memset(&state, 0, sizeof state);
    std::memset(bumper_picture, 0, sizeof bumper_picture);
    bumper_fade.store(bumper_full_fade);
    bumper_playing.store(1);

    // At the end the player may still press a button to go on; a press during play skips.
    if (play_file(first_sector, size))
        for (u32 i = 0; i < end_wait_steps && !button_down(); i++) bumper_player_clock.sleep_ms(end_wait_ms);

    // Levels run 63, 59 and so on down to 3: 16 steps of 16 ms, about a quarter of a second. A
    // skipped movie fades too, from whatever picture it had reached.
    for (i32 level = bumper_full_fade; level > 0; level -= fade_step) {
        bumper_fade.store(level);
        bumper_player_clock.sleep_ms(end_wait_ms);
    }
    bumper_playing.store(0);
    cd_audio_clear();
    // The press that ended the movie must not reach the game.
    for (u32 i = 0; i < release_wait_steps && button_down(); i++) bumper_player_clock.sleep_ms(end_wait_ms);
    return 0;
}
