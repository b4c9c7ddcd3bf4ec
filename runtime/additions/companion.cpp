#include "runtime/additions/companion.h"

#include "runtime/disc/disc_image.h"
#include "runtime/input/settings.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/global_places.h"
#include "runtime/system/host_call.h"
#include "runtime/system/log.h"
#include "runtime/system/program_names.h"
#include "runtime/system/safe_point.h"
#include "runtime/system/save_regions.h"
#include "runtime/video/present.h"

#include <algorithm>
#include <cstdio>

u8 companion_bank[sprite_bank_bytes];
u8 companion_table[frame_bank_bytes];
u8 own_bank_copy[sprite_bank_bytes];
u8 own_table_copy[frame_bank_bytes];
std::atomic<i32> own_bank_saved;
i32 companion_available;
std::atomic<i32> companion_installed;

namespace {

constexpr u32 pictures_first_sector = 174; // of "bdata.rtr"
constexpr u32 pictures_file_least = pictures_first_sector * form1_payload_size;
constexpr u8 bank_channel = 4, table_channel = 5;
constexpr u32 bank_pictures_field = 8, bank_offsets_field = 12;

// The game's hero pictures, where the game keeps them.
struct HeroPictures {
    u8* bank;    // the sprite bank
    u8* table;   // frame-descriptor bank 0
    u8* frames;  // the hero's 24 frame-picture addresses
    u8* current; // the hero's shown frame picture's address
};

bool hero_pictures(HeroPictures* hero) {
    const GlobalPlaces& g = global_places;
    if (!g.resource_table || !g.frame_bank_table || !g.frame_picture_table || !g.actor_frame_picture) return false;
    hero->bank = from_game_addr<u8>(load_u32(g.resource_table + 4 * resource_hero_sprite_bank));
    hero->table = from_game_addr<u8>(load_u32(g.frame_bank_table));
    hero->frames = g.frame_picture_table;
    hero->current = g.actor_frame_picture;
    return game_memory_usable(hero->bank, sprite_bank_bytes) && game_memory_usable(hero->table, frame_bank_bytes);
}

bool companion_bank_valid(const u8* bank) {
    return std::memcmp(bank, "PAC0", 4) == 0 && load_be32(bank + bank_pictures_field) == sprite_bank_pictures &&
           companion_frame_offsets_valid(bank);
}

// The sprite bank (channel 4) and frame descriptors (channel 5) from the file's sector 174 on.
bool read_pictures() {
    u32 first = 0, size = 0;
    if (!disc_image_find_file("bdata.rtr", &first, &size) || size <= pictures_file_least) return false;
    u32 bank_bytes = 0, table_bytes = 0;
    u8 raw[sector_size];
    for (u64 k = pictures_first_sector; k * form1_payload_size < size; k++) {
        if (!disc_image_read_sector(static_cast<u32>(first + k), raw)) return false;
        SectorInfo info;
        disc_image_decode_subheader(raw, &info);
        u32 length = static_cast<u32>(info.payload_length);
        if (info.data && info.channel == bank_channel && bank_bytes + length <= sprite_bank_bytes) {
            std::memcpy(companion_bank + bank_bytes, info.payload, length);
            bank_bytes += length;
        } else if (info.data && info.channel == table_channel) {
            u32 taken = std::min(length, frame_bank_bytes - table_bytes);
            std::memcpy(companion_table + table_bytes, info.payload, taken);
            table_bytes += taken;
        }
        if (info.end_of_record) break;
    }
    return companion_bank_valid(companion_bank) && table_bytes == frame_bank_bytes;
}

// Finds the disc in the current slot: the hero setting's path when it names one, else the
// image folders. Its path goes to path.
bool find_disc(char* path, size_t path_size) {
    u32 first = 0, size = 0;
    if (settings.brem_disc[0] && disc_image_mount(settings.brem_disc) &&
        disc_image_find_file("cdi_brem", &first, &size)) {
        snprintf(path, path_size, "%s", settings.brem_disc);
        return true;
    }
    return disc_image_search("cdi_brem", path, path_size);
}

i32 wanted_bank() { return settings.hero == 1 && companion_available ? 1 : 0; }

// The game must not be drawing the hero while his pictures change: from the main thread the
// swap is made with the game parked at its safe point. False when it could not be parked.
bool install_with_game_held(i32 which) {
    if (on_game_thread() || !game_thread) {
        companion_apply_bank(which);
        return true;
    }
    if (!quicksave_park_game(game_thread)) return false;
    companion_apply_bank(which);
    quicksave_release_game();
    return true;
}

} // namespace

bool companion_frame_offsets_valid(const u8* bank) {
    for (int i = 0; i < hero_frame_count; i++)
        if (u64{sprite_bank_pictures} + load_be32(bank + bank_offsets_field + 4 * i) >= sprite_bank_bytes) return false;
    return true;
}

void companion_load_pictures() {
    disc_image_select_drive(1);
    char path[260];
    if (find_disc(path, sizeof path)) {
        companion_available = read_pictures();
        log_printf("brem disc: %s (%s)\n", path,
                   companion_available ? "his pictures read" : "couldn't read his pictures");
    } else {
        companion_available = 0;
    }
    disc_image_select_drive(0);
    quicksave_add_region(&companion_installed, sizeof companion_installed);
}

void companion_save_own_bank() {
    companion_installed.store(0);
    HeroPictures hero;
    // A bank whose frames would point outside it is never swapped.
    if (!hero_pictures(&hero) || !companion_frame_offsets_valid(hero.bank)) {
        own_bank_saved.store(0);
        return;
    }
    std::memcpy(own_bank_copy, hero.bank, sprite_bank_bytes);
    std::memcpy(own_table_copy, hero.table, frame_bank_bytes);
    own_bank_saved.store(1);
    if (wanted_bank()) companion_apply_bank(1);
}

void companion_apply_bank(i32 which) {
    HeroPictures hero;
    if (!hero_pictures(&hero)) return;
    std::memcpy(hero.bank, which ? companion_bank : own_bank_copy, sprite_bank_bytes);
    std::memcpy(hero.table, which ? companion_table : own_table_copy, frame_bank_bytes);
    // The shown frame is found among the old pointers before any of them changes: a new
    // pointer may equal an old one further on.
    u32 current = load_u32(hero.current);
    int shown = -1;
    for (int i = 0; i < hero_frame_count && shown < 0; i++)
        if (load_u32(hero.frames + 4 * i) == current) shown = i;
    u32 pictures = to_game_addr(hero.bank) + sprite_bank_pictures;
    for (int i = 0; i < hero_frame_count; i++)
        store_u32(hero.frames + 4 * i, pictures + load_be32(hero.bank + bank_offsets_field + 4 * i));
    if (shown >= 0) store_u32(hero.current, load_u32(hero.frames + 4 * shown));
    companion_installed.store(which);
}

void companion_toggle_hero() {
    if (!companion_available) {
        present_show_message("No Brem disc found: put its .bin next to %s", program_name());
        return;
    }
    i32 hero = settings.hero ? 0 : 1;
    if (own_bank_saved.load() && !install_with_game_held(hero)) {
        present_show_message("Can't change the hero right now");
        return;
    }
    settings.hero = hero;
    settings_save();
}

const char* companion_hero_menu_text() {
    if (!companion_available) return "Tivor (no Brem disc found)";
    return settings.hero == 1 ? "Brem" : "Tivor";
}

void companion_reapply_after_load() {
    if (!own_bank_saved.load()) return;
    i32 wanted = wanted_bank();
    if (companion_installed.load() != wanted) companion_apply_bank(wanted);
}
