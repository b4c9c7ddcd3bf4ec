// The world map and the attract demo on fuzzed data: the 15 locations and their marker
// numbers, the revealed flags and the debug switch, a start of the view, and a demo script
// with its end marker, read through 400 passes of the map's demo input, cursor and lit
// location, then 400 room ticks of the script. Every pass must end (the fuzzer's time limit),
// nothing may leave its memory (the sanitizers), the view stays within the map, and once the
// lit marker is taken back the map picture is as it was.
//
// The input: 15 location records of 9 big-endian 16-bit values, 15 big-endian marker
// numbers (i32), 15 revealed bytes, the debug switch, the view's start (cursor x, y, scroll
// x, y as 16-bit values, taken within their ranges), the end marker (big-endian i32), then
// the script's bytes.
#include "game/demo.h"
#include "game/main_memory.h"
#include "game/map.h"
#include "game/places.h"
#include "game/screen.h"
#include "game/snd.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/global_places.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/game_data.h"

#include <algorithm>

namespace {

constexpr size_t record_bytes = 18, header_size = 15 * record_bytes + 15 * 4 + 15 + 1 + 8 + 4;
constexpr i32 passes = 400, ticks = 400;
constexpr u32 map_bytes = map_width * map_height;
std::vector<u8> map_picture;

void set_up() {
    if (!fuzz_game_display()) return;
    snd_maps_create();
    // No music file: a restart of the room's music waits for no sector. Each sleep is a field.
    g::music_file_path.set(-1);
    game_sleep_step = [] { g::field_flag.set(1); };
    map_picture = fixture::pattern(map_bytes, 7);
    std::vector<u8> markers = fixture::pattern(81920, 8);
    std::memcpy(res_ptr(res_sprite_data), markers.data(), markers.size());
    fuzz_globals_keep();
}

struct Reader {
    const u8* at;
    u16 u16_next() {
        u16 v = load_be16(at);
        at += 2;
        return v;
    }
    i32 i32_next() {
        i32 v = static_cast<i32>(load_be32(at));
        at += 4;
        return v;
    }
};

void map_pass() {
    demo_map_next_input();
    map_cursor_move();
    map_hotspot_track();
    g::pad_last_x.set(g::pad_x.get());
    g::pad_last_y.set(g::pad_y.get());
    FUZZ_CHECK(g::map_scroll_x.get() >= 0 && g::map_scroll_x.get() <= map_scroll_x_max);
    FUZZ_CHECK(g::map_scroll_y.get() >= 0 && g::map_scroll_y.get() <= map_scroll_y_max);
    FUZZ_CHECK(g::map_hotspot_current.get() >= -1 && g::map_hotspot_current.get() < map_location_count);
}

FuzzInput seed(const std::vector<fixture::MapPlace>& places, const std::vector<i32>& pictures, u8 debug,
               const std::vector<u8>& script, i32 end_marker) {
    FuzzInput input;
    for (const fixture::MapPlace& p : places)
        for (i32 v : {p.marker_x, p.marker_y, p.marker_w, p.marker_h, p.hotspot_x, p.hotspot_y, p.hotspot_w,
                      p.hotspot_h, p.location})
            input.insert(input.end(), {static_cast<u8>(v >> 8), static_cast<u8>(v)});
    for (i32 k = 0; k < 15; k++) {
        u32 v = static_cast<u32>(pictures[static_cast<size_t>(k) % pictures.size()]);
        input.insert(input.end(), {static_cast<u8>(v >> 24), static_cast<u8>(v >> 16), static_cast<u8>(v >> 8),
                                   static_cast<u8>(v)});
    }
    for (i32 k = 0; k < 15; k++) input.push_back(k % 2);
    input.push_back(debug);
    input.insert(input.end(), {0, 0, 0, 0, 0, 0, 0, 0});
    u32 end = static_cast<u32>(end_marker);
    input.insert(input.end(), {static_cast<u8>(end >> 24), static_cast<u8>(end >> 16), static_cast<u8>(end >> 8),
                               static_cast<u8>(end)});
    input.insert(input.end(), script.begin(), script.end());
    return input;
}

} // namespace

std::vector<FuzzInput> fuzz_seeds() {
    using fixture::DemoCommand;
    std::vector<fixture::MapPlace> places;
    for (i32 k = 0; k < 15; k++) {
        i32 x = 24 + 136 * (k % 5), y = 40 + 140 * (k / 5);
        places.push_back({x, y, 32, 16, x - 8, y - 8, 48, 32, k % 4});
    }
    std::vector<u8> walk = fixture::demo_script(
        {fixture::script_map_move(15, -1, -1, 0), fixture::script_map_move(20, 1, 1, 0),
         fixture::script_command(DemoCommand::wait_narration), fixture::script_map_move(3, 0, 0, 1),
         fixture::script_hold(10, 2, 1), fixture::script_command(DemoCommand::turn),
         fixture::script_command(DemoCommand::wake_guard), fixture::script_command(DemoCommand::wait_hold),
         fixture::script_command(DemoCommand::narration_go), fixture::script_end()});
    std::vector<FuzzInput> seeds = {seed(places, {0, 1, 2}, 0, walk, static_cast<i32>(walk.size() - 1)),
                                    seed(places, {34, 35, -1}, 1, walk, 2)};
    // Markers past the map's edges and larger than the save buffer.
    places[3] = {696, 430, 8, 10, 690, 420, 14, 20, 1};
    places[4] = {10, 10, 200, 103, 0, 0, 704, 440, 2};
    seeds.push_back(seed(places, {5}, 1, walk, 9999));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    set_up();
    if (size < header_size) return 0;
    fuzz_globals_restore();
    // The room's records lie in the map picture's bytes, as they do in the game.
    std::memcpy(res_ptr(res_background_picture), map_picture.data(), map_bytes);
    Reader in{data};
    for (i32 i = 0; i < map_location_count; i++) {
        MapLocation l;
        u16* fields = reinterpret_cast<u16*>(&l);
        for (i32 f = 0; f < 9; f++) store_u16(fields + f, in.u16_next());
        g::map_locations.set(i, l);
    }
    for (i32 i = 0; i < map_location_count; i++) g::map_marker_pictures.set(i, in.i32_next());
    for (i32 i = 0; i < map_location_count; i++) g::map_location_revealed.set(i, *in.at++);
    g::debug_switch.set(*in.at++);
    g::map_cursor_x.set(in.u16_next() % 355);
    g::map_cursor_y.set(in.u16_next() % 227);
    g::map_scroll_x.set(in.u16_next() % (map_scroll_x_max + 1));
    g::map_scroll_y.set(in.u16_next() % (map_scroll_y_max + 1));
    g::demo_script_end.set(in.i32_next());
    size_t script = std::min<size_t>(size - header_size, static_cast<size_t>(g::demo_script.count()));
    g::demo_script.clear();
    std::memcpy(g::demo_script.bytes(), data + header_size, script);

    g::attract_mode.set(1);
    g::play_done.set(1);
    g::map_hotspot_current.set(-1);
    for (i32 p = 0; p < passes && g::attract_mode.get(); p++) map_pass();
    map_unhighlight_current();
    FUZZ_CHECK(std::memcmp(res_ptr(res_background_picture), map_picture.data(), map_bytes) == 0);

    // The rest of the script in a room.
    g::attract_mode.set(1);
    for (i32 t = 0; t < ticks && g::attract_mode.get(); t++) {
        i32 direction, buttons;
        demo_next_input(&direction, &buttons);
        g::play_done.set(1);
    }
    return 0;
}
