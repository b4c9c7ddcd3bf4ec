// The companion disc's picture banks on a fuzzed "bdata.rtr" (its sectors from 174 on, as
// fuzz_sectors), on a disc that is otherwise the companion game's: the read at start-up and,
// when the pictures were taken, their swap into the game's hero bank, whose 24 frame
// pointers must then all lie inside it.
#include "runtime/additions/companion.h"
#include "runtime/disc/disc_image.h"
#include "runtime/input/settings.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/global_places.h"
#include "tests/fuzz/fuzz_support.h"

#include <string>

namespace {

constexpr u32 pictures_first_sector = 174;
// The bank and the table take 13 sectors; more only make the image larger.
constexpr size_t sectors_most = 40;

// The game's hero tables in game memory, where the runtime finds them.
u8* hero_bank;

void set_up() {
    if (hero_bank) return;
    fuzz_game_memory();
    u8* resources = static_cast<u8*>(mem_alloc(105 * 4));
    u8* bank_table = static_cast<u8*>(mem_alloc(6 * 4));
    hero_bank = static_cast<u8*>(mem_alloc(sprite_bank_bytes));
    store_u32(resources + 4 * resource_hero_sprite_bank, to_game_addr(hero_bank));
    store_u32(bank_table, to_game_addr(mem_alloc(frame_bank_bytes)));
    global_places.resource_table = resources;
    global_places.frame_bank_table = bank_table;
    global_places.frame_picture_table = static_cast<u8*>(mem_alloc(21 * 24 * 4));
    global_places.actor_frame_picture = static_cast<u8*>(mem_alloc(21 * 4));
}

fixture::Disc companion_disc(const std::vector<fixture::Sector>& sectors) {
    std::vector<std::pair<u32, fixture::Sector>> placed;
    for (size_t i = 0; i < sectors.size(); i++) placed.push_back({pictures_first_sector + static_cast<u32>(i), sectors[i]});
    fixture::Disc disc;
    disc.files.push_back(fixture::data_file("cdi_brem", std::vector<u8>(100, 0x4E)));
    disc.files.push_back(fixture::realtime_file("bdata.rtr", {}, placed));
    return disc;
}

} // namespace

std::vector<FuzzInput> fuzz_seeds() {
    using namespace fixture;
    std::vector<u32> offsets;
    for (u32 i = 0; i < hero_frame_count; i++) offsets.push_back(40 + 800 * i);
    std::vector<u8> bank = sprite_bank(7, offsets), table(frame_bank_bytes, 0x33);
    std::vector<Sector> sectors;
    for (size_t at = 0; at < bank.size(); at += form1_payload_size) {
        sectors.push_back(sector(4, data, 0, {bank.begin() + static_cast<long>(at),
                                              bank.begin() + static_cast<long>(at + form1_payload_size)}));
        if (at == 4096) sectors.push_back(sector(5, data, 0, table));
    }
    sectors.back().submode |= end_of_record;
    std::vector<FuzzInput> seeds = {fuzz_sector_records(sectors)};
    // The table after the record's end, which must not count.
    sectors.erase(sectors.begin() + 3);
    sectors.push_back(sector(5, data, 0, table));
    seeds.push_back(fuzz_sector_records(sectors));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    set_up();
    const char* path = fuzz_image(companion_disc(fuzz_sectors(data, size, sectors_most)));
    std::snprintf(settings.brem_disc, sizeof settings.brem_disc, "%s", path);
    settings.hero = 1;
    companion_load_pictures();
    if (!companion_available) return 0;
    FUZZ_CHECK(companion_frame_offsets_valid(companion_bank));
    companion_apply_bank(1);
    u32 low = to_game_addr(hero_bank), high = low + sprite_bank_bytes;
    for (int i = 0; i < hero_frame_count; i++) {
        u32 frame = load_u32(global_places.frame_picture_table + 4 * i);
        FUZZ_CHECK(frame >= low + sprite_bank_pictures && frame < high);
    }
    return 0;
}
