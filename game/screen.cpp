#include "game/screen.h"

#include "game/load_play.h"
#include "game/main.h"
#include "game/main_memory.h"
#include "game/room_view.h"
#include "game/snd_stream.h"
#include "runtime/disc/paths.h"
#include "runtime/system/os_services.h"
#include "runtime/video/draw.h"
#include "runtime/video/video_tables.h"

#include <algorithm>

namespace {

// The field table's 150 words are 12 header words, 130 palette words and 8 trailer words, so the
// palette begins at entry 12 and the trailer at 12 + 130 = 142. The order and parameter entries, 5
// and 6, lie inside the header.
constexpr i32 field_table_words = 150, picture_lines = 480, head_lines = 4, tall_lines = 40;
constexpr i32 header_words = 12, trailer_words = 8, palette_word_count = 130;
constexpr i32 palette_first = 12, trailer_first = 142, order_entry = 5, parameter_entry = 6;
constexpr u32 plain_lines = 0x78000400, run_length_lines = 0x78000402;
constexpr u32 bank_select = 0xC3000000, order_a_front = 0xC2000000, order_b_front = 0xC2000001;
constexpr u32 weight_a = 0xDB000000, weight_b = 0xDC000000;
// Steps of 2 from 63 meet 21 exactly, so the dimmer takes 22 steps down and the same 22 back up to
// full level.
constexpr i32 last_level = 63, dim_level = 21;
constexpr i32 cursor_dim = static_cast<i32>(0x80000000u), cursor_lit = static_cast<i32>(0x80008080u);
constexpr i32 wipe_step = 8;
// Bytes that stand before the 416x240 pixels of plane A's first picture.
constexpr i32 picture_a0_head = 32;

i32 video() { return res(res_video_path); }
u32 address(i32 entry) { return static_cast<u32>(res(entry)); }

// The index is kept to 6 bits, so 64 would wrap to colour 0 of the selected bank. Index 5 with
// 0x102030 gives 0x85102030.
u32 colour_load(i32 index, u32 rgb) { return 0x80000000u | (static_cast<u32>(index) << 24 & 0x3F000000u) | rgb; }
u32 rgb_of(const u8* c) { return static_cast<u32>(c[0]) << 16 | static_cast<u32>(c[1]) << 8 | c[2]; }

// An empty pattern would be found at the start of any text: it is not looked for.
bool pattern_found(const char* parameters, const g::Global<char>& pattern) {
    // The text lies in the one shared buffer of screen_service_text, so it has to be used before
    // another pattern is fetched.
    const char* p = screen_service_text(pattern);
    return parameters && p[0] && lib_find_substring(1, parameters, p) > 0;
}

// Must run before create_tables, which reads res_tall_display to decide whether the tall tables
// are made. Either pattern gives mode 0, but only the tall one sets the flag; without parameters
// neither is found and mode 1 is chosen.
void choose_display_mode(const char* device) {
    char* parameters = device_parameters(device);
    bool tall = pattern_found(parameters, g::tall_display_pattern);
    if (tall || pattern_found(parameters, g::display_pattern))
        video_display_mode_noop(video(), 0);
    else
        video_display_mode_noop(video(), 1);
    res_set(res_tall_display, tall ? 1 : 0);
    lib_free(parameters);
}

void probe_device() {
    i32 path = path_open(screen_service_text(g::probe_device_name), 0xC3);
    path_control_noop(path);
    path_close(path);
    video_control_noop(video(), 0);
}

// Both planes get two full line tables, so one can be rewritten while the other is shown. The tall
// tables exist only when res_tall_display is set, and screen_setup_chains tests the same flag
// before it uses them.
void create_tables() {
    i32 v = video();
    res_set(res_field_table_a, video_field_table_create(v, 0, field_table_words));
    res_set(res_field_table_b, video_field_table_create(v, 1, field_table_words));
    res_set(res_lines_a0, video_line_table_create(v, 0, picture_lines));
    res_set(res_lines_a1, video_line_table_create(v, 0, picture_lines));
    res_set(res_lines_b0, video_line_table_create(v, 1, picture_lines));
    res_set(res_lines_b1, video_line_table_create(v, 1, picture_lines));
    res_set(res_head_lines_a, video_line_table_create(v, 0, head_lines));
    res_set(res_head_lines_b, video_line_table_create(v, 1, head_lines));
    if (res(res_tall_display)) {
        res_set(res_tall_lines_a, video_line_table_create(v, 0, tall_lines));
        res_set(res_tall_lines_b, video_line_table_create(v, 1, tall_lines));
    }
}

// The pictures are places inside two allocations and can't be freed on their own. In plane B's
// block they follow at 384 * 240 = 92160 bytes. In plane A's, the first takes 32 + 416 * 240 =
// 99872 bytes and the second 99840, which puts the play area at 199712.
void allocate_blocks() {
    u8* plane_a = static_cast<u8*>(lib_malloc(plane_a_block_size, 0x80));
    u8* plane_b = static_cast<u8*>(lib_malloc(plane_b_block_size, 0x81));
    res_set_ptr(res_plane_a_block, plane_a);
    res_set_ptr(res_plane_b_block, plane_b);
    res_set_ptr(res_background_picture, plane_b);
    res_set_ptr(res_picture_b1, plane_b + 92160);
    res_set_ptr(res_still_picture, plane_b + 184320);
    res_set_ptr(res_terrain_region, plane_b + 276480);
    res_set_ptr(res_picture_a0, plane_a);
    res_set_ptr(res_picture_a1, plane_a + 99872);
    res_set_ptr(res_play_area, plane_a + 199712);
}

// Big-endian words of the game's data into a field table from first.
void write_words(i32 table, i32 first, const u8* words, i32 count) {
    for (i32 i = 0; i < count; i++) video_field_table_write_one(video(), table, first + i, load_be32(words + 4 * i));
}

// A set of headers: plane A's 12 words, then plane B's.
void write_headers(const g::Global<u8>& headers) {
    // This overwrites entries 0 to 11, the plane order and line parameters among them, so those
    // must be set after it.
    write_words(res(res_field_table_a), 0, headers.bytes(), header_words);
    write_words(res(res_field_table_b), 0, headers.bytes() + 4 * header_words, header_words);
}

// The palette words with the banks the plane needs (0 and 1, or 2 and 3), then the trailer.
void write_palette(i32 table, u32 first_bank) {
    // Two banks of one select word and 64 colours make the 130 words, with the selects at 0 and
    // 65. The selects are stored into the shared palette words themselves, so the banks of the
    // last call stay there until they are put back.
    u8* words = from_game_addr<u8>(g::palette_words.get());
    store_u32(words, bank_select | first_bank);
    store_u32(words + 4 * 65, bank_select | (first_bank + 1));
    video_field_table_write(video(), table, palette_first, palette_word_count, reinterpret_cast<const u32*>(words));
    write_words(table, trailer_first, g::field_trailer.bytes(), trailer_words);
}

// Column 0 of a line holds its address word; the level goes into column 1, so neither write
// disturbs the other.
void set_line_address(i32 table, i32 line, u32 picture) {
    video_line_table_write_one(video(), table, line, 0, display_line_word(picture));
}

void chain(i32 table, i32 line, i32 next_table) { video_line_table_chain(video(), table, line, next_table, 0); }

// Both tables of a plane at a level.
void level_a(i32 level) {
    // A flip may show either table, so both get the level; with only one set, the brightness would
    // jump at the next flip.
    screen_plane_level_set(res(res_lines_a0), 0, level);
    screen_plane_level_set(res(res_lines_a1), 0, level);
}
void level_b(i32 level) {
    screen_plane_level_set(res(res_lines_b0), 1, level);
    screen_plane_level_set(res(res_lines_b1), 1, level);
}

void tables_reset(i32 field_table, i32 first_table, u32 first_picture, i32 second_table, u32 second_picture) {
    video_field_table_write_one(video(), field_table, parameter_entry, run_length_lines);
    const std::pair<i32, u32> tables[] = {{first_table, first_picture}, {second_table, second_picture}};
    for (auto [table, picture] : tables) {
        set_line_address(table, 0, picture);
        for (i32 line = 1; line < plane_lines; line++)
            video_line_table_write_one(video(), table, line, 0, display_noop_word);
    }
}

u8* plane_a_line_words() { return res_ptr(res_plane_a_lines); }

// Row is the place on the screen and line the line of the picture. Keeping them apart lets the
// wipes and the panel move a picture by changing addresses only.
void put_line(u8* words, i32 row, u32 picture, i32 line) {
    store_u32(words + 4 * row, display_line_word(picture + static_cast<u32>(line * plane_line_bytes)));
}

// The plane-A line words into the table not shown, which the flip then shows.
void show_line_words() {
    // Shown is 0 while lines_a0 is on the screen and 1 for lines_a1, so the table written here is
    // the one the flip is about to link in.
    i32 hidden = res(res_plane_a_shown) == 1 ? res(res_lines_a0) : res(res_lines_a1);
    video_line_table_write_block(video(), hidden, 0, 0, plane_lines, 1,
                                 reinterpret_cast<const u32*>(plane_a_line_words()));
    screen_flip_buffers();
}

// Page 1 means that lines_b1 was linked in last, so lines_b0 is free to be rewritten; otherwise it
// is the other way round.
i32 plane_b_page_table() { return g::plane_b_page.get() == 1 ? res(res_lines_b0) : res(res_lines_b1); }

// The table must be filled before this call, since the new link puts it on the screen.
void next_plane_b_page(i32 table) {
    chain(res(res_head_lines_b), 2, table);
    g::plane_b_page.set(g::plane_b_page.get() == 1 ? 0 : 1);
}

// One step of the dimmer, after a field.
void dimmer_step(i32 level, i32 mode, i32 with_volume, i32 stereo) {
    // Waiting first keeps the change to one level a field. In mode 2 plane B is left alone while
    // the level is above the room's light, so a dark room is never brightened; modes other than 1
    // and 2 touch plane A only. The attenuation runs from 0 at level 63 to 2 * (63 - 21) = 84 at
    // level 21.
    main_wait_field();
    level_a(level);
    if (mode == 1 || (mode == 2 && level <= g::room_light_level.get())) level_b(level);
    if (with_volume) {
        i32 attenuation = 2 * (last_level - level);
        if (stereo)
            snd_volume_stereo(attenuation);
        else
            snd_volume_mono(attenuation);
    }
}

bool demo_runs() { return g::attract_mode.get() != 0; }

} // namespace

// The result points into one global buffer that the next call overwrites, so two results can't be
// held at once. The copy takes at most 32 characters and the end.
const char* screen_service_text(const g::Global<char>& text) {
    char copy[33];
    text.text(copy, sizeof copy);
    g::screen_text.set_text(copy);
    return reinterpret_cast<const char*>(g::screen_text.bytes());
}

// The order matters: the video path is used by the later steps, the display mode decides which
// tables are created, and the buffers must be allocated before they are cleared.
void screen_open_and_create() {
    char* device = device_name_by_type(3, 0);
    res_set(res_video_path, path_open(device, 3));
    choose_display_mode(device);
    screen_modules_probe();
    probe_device();
    create_tables();
    allocate_blocks();
    screen_buffers_clear();

    // For now the field tables lead straight to lines_a0 and lines_b0; screen_setup_chains later
    // puts the head tables between them.
    write_headers(g::startup_headers);
    i32 v = video();
    video_field_table_chain(v, res(res_field_table_a), res(res_lines_a0), 0);
    video_field_table_chain(v, res(res_field_table_b), res(res_lines_b0), 0);
    video_line_table_chain(v, res(res_lines_a0), 478, res(res_lines_a0), 478);
    video_line_table_chain(v, res(res_lines_b0), 478, res(res_lines_b0), 478);
    video_set_plane_tables(v, res(res_field_table_a), res(res_field_table_b));
    res_set(res_play_records, res(res_play_area));
    load_play_block_setup();
}

void screen_setup_chains() {
    screen_buffers_clear();
    res_set_ptr(res_work_block, lib_malloc(work_block_size, 0x80));
    main_memory_layout();

    // The headers come first because they also cover the order entry, which screen_order_b_front
    // then sets.
    write_headers(g::game_headers);
    screen_order_b_front();
    write_palette(res(res_field_table_a), 0);
    write_palette(res(res_field_table_b), 2);
    // Plane B's write_palette left banks 2 and 3 in the shared words; they go back to 0 and 1 for
    // later users of these words.
    u8* words = from_game_addr<u8>(g::palette_words.get());
    store_u32(words, bank_select);
    store_u32(words + 4 * 65, bank_select | 1);

    set_line_address(res(res_lines_a0), 0, address(res_picture_a0));
    set_line_address(res(res_lines_a1), 0, address(res_picture_a1));
    set_line_address(res(res_lines_b0), 0, address(res_background_picture));
    set_line_address(res(res_lines_b1), 0, address(res_background_picture));
    // Plane B starts black, since the table linked in below, lines_b0, is at level 0 while plane
    // A's tables are at full level.
    screen_plane_level_set(res(res_lines_a0), 0, last_level);
    screen_plane_level_set(res(res_lines_a1), 0, last_level);
    screen_plane_level_set(res(res_lines_b0), 1, 0);
    screen_plane_level_set(res(res_lines_b1), 1, last_level);
    video_line_table_write_one(video(), res(res_lines_a0), 406, 1, 0x60000000);
    video_line_table_write_one(video(), res(res_lines_a1), 406, 1, 0x60000000);

    // The head tables' first two lines are black; line 2 goes on to the picture shown.
    set_line_address(res(res_head_lines_a), 0, address(res_picture_a0));
    set_line_address(res(res_head_lines_b), 0, address(res_background_picture));
    screen_plane_level_set(res(res_head_lines_a), 0, 0);
    screen_plane_level_set(res(res_head_lines_b), 1, 0);
    chain(res(res_head_lines_a), 2, res(res_lines_a0));
    chain(res(res_head_lines_b), 2, res(res_lines_b0));

    i32 v = video();
    if (res(res_tall_display)) {
        chain(res(res_tall_lines_a), 38, res(res_head_lines_a));
        chain(res(res_tall_lines_b), 38, res(res_head_lines_b));
        for (i32 table : {res(res_lines_a0), res(res_lines_a1)}) chain(table, 478, res(res_tall_lines_a));
        for (i32 table : {res(res_lines_b0), res(res_lines_b1)}) chain(table, 478, res(res_tall_lines_b));
        set_line_address(res(res_tall_lines_a), 0, address(res_picture_a0));
        set_line_address(res(res_tall_lines_b), 0, address(res_background_picture));
        screen_plane_level_set(res(res_tall_lines_a), 0, 0);
        screen_plane_level_set(res(res_tall_lines_b), 1, 0);
        video_field_table_chain(v, res(res_field_table_a), res(res_tall_lines_a), 0);
        video_field_table_chain(v, res(res_field_table_b), res(res_tall_lines_b), 0);
    } else {
        video_field_table_chain(v, res(res_field_table_a), res(res_head_lines_a), 0);
        video_field_table_chain(v, res(res_field_table_b), res(res_head_lines_b), 0);
    }
    video_set_frame_signal(v, 500, 0);
    // Agrees with the link to lines_a0 made above; screen_flip_buffers works out the next table
    // from this value alone.
    res_set(res_plane_a_shown, 0);
}

void screen_buffers_clear() {
    // The head bytes lie outside the 416x240 picture and are cleared separately. The null test is
    // made before the offset is added, because null plus 32 would no longer look like null.
    if (u8* a0 = res_ptr(res_picture_a0)) {
        std::memset(a0, 0, picture_a0_head);
        picture_clear_416x240(a0 + picture_a0_head);
    }
    picture_clear_416x240(res_ptr(res_picture_a1));
    for (i32 entry : {res_play_area, res_background_picture, res_picture_b1, res_still_picture})
        picture_clear_384x240(res_ptr(entry));
}

i32 screen_modules_probe() {
    // The runtime's modules never fail and take no name; the game's data names them.
    const char* name = screen_service_text(g::data_module_name);
    void* first = module_create(name, 128, 0);
    void* second = module_create(name, 128, 0);
    // The code is read before the detach calls, so nothing they do can change the result.
    i32 result = first && second ? 0 : g::game_errno.get();
    if (first) module_detach(first);
    if (second) module_detach(second);
    return result;
}

// Colours come as two banks of 64, three bytes each, so the second bank begins at byte 192. Words
// 0 and 65 are the bank selects and are skipped: colour 0 of the second bank goes to word 66 and
// table entry 12 + 66 = 78. The selects already in the table stay in force.
void screen_palette_to_clut(i32 table, const u8* colours, u8* words) {
    for (i32 i = 0; i < 64; i++) {
        store_u32(words + 4 * (1 + i), colour_load(i, rgb_of(colours + 3 * i)));
        store_u32(words + 4 * (66 + i), colour_load(i, rgb_of(colours + 192 + 3 * i)));
    }
    video_field_table_write(video(), table, 13, 64, reinterpret_cast<const u32*>(words + 4));
    video_field_table_write(video(), table, 78, 64, reinterpret_cast<const u32*>(words + 4 * 66));
}

void screen_palette_load_room() {
    screen_palette_to_clut(res(res_field_table_b), g::room_colours.bytes(), g::room_clut_words.bytes());
}

// Each colour becomes the inverse of its average, repeated in all three channels: 255, 0, 0
// averages 85 and gives 170, or 0xAAAAAA. The room's colours are only read, so
// screen_palette_load_room brings the normal palette back.
void screen_negative_palette_b() {
    const u8* colours = g::room_colours.bytes();
    u8* words = g::room_clut_words.bytes();
    for (i32 bank = 0; bank < 2; bank++)
        for (i32 i = 0; i < 64; i++) {
            const u8* c = colours + 192 * bank + 3 * i;
            u32 grey = 255 - (static_cast<u32>(c[0]) + c[1] + c[2]) / 3;
            store_u32(words + 4 * (1 + 65 * bank + i), colour_load(i, grey * 0x010101u));
        }
    video_field_table_write(video(), res(res_field_table_b), 13, 64, reinterpret_cast<const u32*>(words + 4));
    video_field_table_write(video(), res(res_field_table_b), 78, 64, reinterpret_cast<const u32*>(words + 4 * 66));
}

// Takes colours 48 to 63 of the room's second bank and builds their load words with the index
// included.
void screen_cycle_build_a() {
    const u8* second_bank = g::room_colours.bytes() + 192;
    for (i32 j = 0; j < 16; j++) g::cycle_a_words.set(j, colour_load(48 + j, rgb_of(second_bank + 3 * (48 + j))));
}

// These words are copied ready made. The second bank's colours begin at word 66, so 98 is its
// colour 32 and the copy runs to colour 63.
void screen_cycle_build_b() {
    const u8* words = from_game_addr<u8>(g::palette_words.get());
    for (i32 j = 0; j < 32; j++) g::cycle_b_words.set(j, load_u32(words + 4 * (98 + j)));
}

// The order of both planes is a single word in plane A's field table, so this and
// screen_order_b_front replace each other's choice.
void screen_order_a_front() {
    video_field_table_write_one(video(), res(res_field_table_a), order_entry, order_a_front);
}
void screen_order_b_front() {
    video_field_table_write_one(video(), res(res_field_table_a), order_entry, order_b_front);
}

// Undoes screen_a_tables_reset: the parameter word goes back to plain lines, and the lines
// overwritten with no-ops get their addresses again.
void screen_a_params_restore() {
    video_field_table_write_one(video(), res(res_field_table_a), parameter_entry, plain_lines);
    screen_lines_a_upload();
}

void screen_a_tables_reset() {
    tables_reset(res(res_field_table_a), res(res_lines_a0), address(res_picture_a0), res(res_lines_a1),
                 address(res_picture_a1));
}

void screen_b_tables_reset() {
    tables_reset(res(res_field_table_b), res(res_lines_b0), address(res_background_picture), res(res_lines_b1),
                 address(res_picture_b1));
}

// One word buffer serves both tables in turn, so it must be uploaded before it is refilled.
// Picture A0's lines start after its 32 head bytes. Any rows arranged by a wipe or the panel are
// lost.
void screen_lines_a_upload() {
    u8* words = plane_a_line_words();
    const std::pair<i32, u32> tables[] = {{res_lines_a0, address(res_picture_a0) + picture_a0_head},
                                          {res_lines_a1, address(res_picture_a1)}};
    for (auto [table, picture] : tables) {
        for (i32 i = 0; i < plane_lines; i++) put_line(words, i, picture, i);
        video_line_table_write_block(video(), res(table), 0, 0, plane_lines, 1, reinterpret_cast<const u32*>(words));
    }
}

void screen_lines_b_upload() {
    room_lines_build();
    // The window of 240 words stays inside the 720 that the room's lines have.
    i32 first = std::clamp(g::view_y_pixels.get(), 0, background_line_words - plane_lines);
    auto words = reinterpret_cast<const u32*>(res_ptr(res_background_lines) + 4 * first);
    video_line_table_write_block(video(), res(res_lines_b0), 0, 0, plane_lines, 1, words);
    video_line_table_write_block(video(), res(res_lines_b1), 0, 0, plane_lines, 1, words);
}

// Returns the side that was shown before the flip, not the new one.
i32 screen_flip_buffers() {
    i32 shown = res(res_plane_a_shown);
    chain(res(res_head_lines_a), 2, shown == 1 ? res(res_lines_a0) : res(res_lines_a1));
    res_set(res_plane_a_shown, 1 - shown);
    return shown;
}

void screen_b_show_address(i32 offset) {
    i32 table = plane_b_page_table();
    set_line_address(table, 0, address(res_still_picture) + static_cast<u32>(offset));
    next_plane_b_page(table);
}

// Takes one word for each of the plane's lines, already in display form, and shows them at once.
void screen_b_load_lines(const u8* words) {
    i32 table = plane_b_page_table();
    video_line_table_write_block(video(), table, 0, 0, plane_lines, 1, reinterpret_cast<const u32*>(words));
    next_plane_b_page(table);
}

// The level is cut to 6 bits, so 64 would give 0. Plane B at level 21 is 0xDC000015.
void screen_plane_level_set(i32 table, i32 plane, i32 level) {
    video_line_table_write_one(video(), table, 0, 1, (plane ? weight_b : weight_a) | static_cast<u32>(level & 63));
}

// The fade loops wait for no field themselves; only the dimmer paces its levels that way.
void screen_fade_out_a() {
    for (i32 level = last_level; level >= 0; level--) level_a(level);
}
void screen_fade_out_b() {
    for (i32 level = last_level; level >= 0; level--) level_b(level);
}
void screen_fade_in_a() {
    for (i32 level = 0; level <= last_level; level++) level_a(level);
}
void screen_fade_in_b() {
    for (i32 level = 0; level <= last_level; level++) level_b(level);
}
void screen_fade_in_all() {
    for (i32 level = 0; level <= last_level; level++) {
        level_a(level);
        level_b(level);
    }
}

void screen_fade_out_all() {
    for (i32 level = last_level; level >= 0; level--) {
        level_a(level);
        // A table not in use leaves the word as it was: the no-op word, below every weight.
        g::screen_read_word.set(display_noop_word);
        video_line_table_read_block(video(), res(res_lines_b0), 0, 1, 1, 1,
                                    reinterpret_cast<u32*>(g::screen_read_word.bytes()));
        // Plane B is lowered only once the fade has come below the level it already has, so a dim
        // room doesn't flash bright first. With plane B at 20, levels 63 to 20 leave it alone and
        // 19 is the first one written.
        if (g::screen_read_word.get() > weight_b + static_cast<u32>(level)) level_b(level);
    }
}

void screen_brightness_restore() {
    screen_lines_a_upload();
    screen_lines_b_upload();
    // In a dark room plane B stops at the room's light level while plane A goes on to 63. The
    // light level is stepped before the loop compares against it.
    if (!g::room_is_dark.get()) return screen_fade_in_all();
    room_light_level_step();
    for (i32 level = 0; level <= last_level; level++) {
        level_a(level);
        if (level <= g::room_light_level.get()) level_b(level);
    }
}

// The idle count doubles as the state: up to limit the screen is bright, and limit + 1 means
// dimmed. With a limit of 100, a hundred idle calls count up, the next one dims and stores 101,
// and later ones do nothing. Dimming and its undoing run to their end inside one call, 22 fields
// each, and need the same mode both times to treat the same planes.
void screen_idle_dimmer(i32 input, i32 limit, i32 mode, i32 with_volume, i32 stereo) {
    i32 count = g::idle_count.get();
    if (!input) {
        if (count == limit) {
            for (i32 level = last_level; level >= dim_level; level -= 2) dimmer_step(level, mode, with_volume, stereo);
            cursor_set_colour(video(), cursor_dim);
        }
        // The count rests at limit + 1, which keeps the dim from running again and the counter
        // from growing without end.
        if (count <= limit) g::idle_count.set(count + 1);
        return;
    }
    // Only a dim that has run is undone: input on the call that reaches the limit finds the
    // screen still bright.
    if (count > limit) {
        cursor_set_colour(video(), cursor_lit);
        for (i32 level = dim_level; level <= last_level; level += 2) dimmer_step(level, mode, with_volume, stereo);
    }
    g::idle_count.set(0);
}

void screen_wipe_up(u8* old_picture, u8* new_picture) {
    u8* words = plane_a_line_words();
    u32 old_address = to_game_addr(old_picture), new_address = to_game_addr(new_picture);
    for (i32 k = plane_lines; k >= wipe_step; k -= wipe_step) {
        if (!demo_runs()) snd_volume_mono(k / 2);
        for (i32 i = 0; i < k; i++) put_line(words, i, old_address, plane_lines - k + i);
        for (i32 i = k; i < plane_lines; i++) put_line(words, i, new_address, i);
        show_line_words();
        main_wait_field();
    }
    picture_clear_416x240(old_picture);
    snd_volume_mono(0);
}

void screen_wipe_down(u8* upper, u8* lower) {
    u8* words = plane_a_line_words();
    u32 upper_address = to_game_addr(upper), lower_address = to_game_addr(lower);
    // Filled once before the loop: k only grows, so the rows not yet covered keep the lower
    // picture's lines.
    for (i32 i = 0; i < plane_lines; i++) put_line(words, i, lower_address, i);
    for (i32 k = 0; k < plane_lines; k += wipe_step) {
        if (!demo_runs()) snd_volume_mono(k / 2);
        for (i32 i = 0; i < k; i++) put_line(words, i, upper_address, plane_lines - k + i);
        show_line_words();
        main_wait_field();
    }
    if (!demo_runs()) snd_volume_mono(127);
}

void screen_panel_slide(i32 height) {
    // Bands of the menu picture: its top edge (lines 13..28), its middle (each row its own
    // line) and its bottom edge (lines 212..222) at row height; the rest line 0.
    u8* words = plane_a_line_words();
    u32 menu = address(res_picture_a0);
    for (i32 row = 0; row < plane_lines; row++) put_line(words, row, menu, 0);
    i32 row = std::min(height, 222);
    for (i32 j = 0; j <= 10 && row > 0; j++, row--) put_line(words, row, menu, 222 - j);
    for (i32 r = 29; r <= row; r++) put_line(words, r, menu, r);
    row = std::min(row, 28);
    for (i32 n = 15; n >= 0 && row >= 0; n--, row--) put_line(words, row, menu, 13 + n);
    // The wait puts a field between the previous flip and this write, so the table just taken off
    // the screen isn't rewritten in the same field.
    main_wait_field();
    show_line_words();
}
