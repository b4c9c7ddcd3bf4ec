// The companion disc: finding it, reading and checking the second hero's pictures, and the
// swaps of the game's hero bank.
#include "runtime/additions/companion.h"

#include "runtime/additions/quicksave.h"
#include "runtime/disc/disc_image.h"
#include "runtime/input/settings.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/global_places.h"
#include "runtime/system/log.h"
#include "runtime/system/safe_point.h"
#include "runtime/system/save_regions.h"
#include "runtime/video/present.h"
#include "tests/test_support.h"

#include <SDL3/SDL.h>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// The game thread runs main_game, which calls whatever is stored here. A test must store its
// function before it starts the thread, because the pointer starts out null.
std::atomic<void (*)()> game_body;
} // namespace

void main_game() { game_body.load()(); }

namespace {

using fixture::Sector;

// Overwrites four bytes, highest byte first, as the banks store their numbers: 109 becomes 00 00
// 00 6D. There is no bounds check, so at + 4 must not pass the end of the vector.
void put_be32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

using fixture::sprite_bank;

// Always gives 24 offsets, one for each frame. With step 800 and first 40 they run 40, 840 and so
// on up to 18440, which still lies inside a bank of 24576 bytes after its 108-byte head.
std::vector<uint32_t> offsets_every(uint32_t step, uint32_t first = 0) {
    std::vector<uint32_t> o;
    for (uint32_t i = 0; i < 24; i++) o.push_back(first + i * step);
    return o;
}

// The prime 251 keeps the pattern from repeating at a power of two, so bytes read from a wrong
// place show up. Different seeds give tables that differ, which lets the tests tell one hero's
// table from the other's.
std::vector<uint8_t> frame_table(uint8_t seed) {
    std::vector<uint8_t> t(frame_bank_bytes);
    for (size_t i = 0; i < t.size(); i++) t[i] = static_cast<uint8_t>(i * seed % 251);
    return t;
}

Sector data_sector(uint8_t channel, std::vector<uint8_t> bytes, uint8_t bits = 0) {
    return fixture::sector(channel, fixture::data | bits, 0, std::move(bytes));
}

// The second hero's data file: from sector 174 the bank's 12 sectors on channel 4 and the
// table on channel 5; the record ends after them (a sector behind it must not count).
struct PicturesFile {
    // These offsets are 40 + 800i and the game's own are 900j. The two are never equal, so an
    // address in the bank always tells which hero's frame it points to.
    std::vector<uint8_t> bank = sprite_bank(7, offsets_every(800, 40));
    std::vector<uint8_t> table = frame_table(3);
    int extra_bank_sectors = 0;
    // Decides what lies on channel 5. With in_record the table sits among the bank's sectors, with
    // after_record it comes only behind the end-of-record mark, and with missing it is nowhere and
    // only filler follows the record.
    enum { in_record, missing, after_record } table_place = in_record;
    uint32_t size = 0; // 0: as the sectors reach

    // Builds the sector list afresh from the current fields, so a test can spoil bank or table
    // first and then make the file. By default the bank takes sectors 174 to 176 and 178 to 186,
    // the table takes 177, and the filler behind the record takes 187.
    fixture::File file() const {
        std::vector<std::pair<uint32_t, Sector>> placed;
        uint32_t k = 174;
        // Cuts the bank into whole sectors, so its size must be a multiple of 2048. The table
        // follows the third bank sector, at 4096, so a reader has to sort the sectors by channel
        // and cannot just take them in a row.
        for (size_t at = 0; at < bank.size(); at += 2048) {
            placed.push_back({k++, data_sector(4, std::vector<uint8_t>(bank.begin() + at, bank.begin() + at + 2048))});
            if (at == 4096 && table_place == in_record) placed.push_back({k++, data_sector(5, table)});
        }
        for (int i = 0; i < extra_bank_sectors; i++)
            placed.push_back({k++, data_sector(4, std::vector<uint8_t>(2048, 0xEE))});
        // The mark goes on the last bank sector, or on the last extra one if there are any. It
        // must be set before the next line adds the sector that lies outside the record.
        placed.back().second.submode |= fixture::end_of_record;
        placed.push_back({k++, data_sector(5, table_place == after_record ? table : std::vector<uint8_t>(2048, 0xDD))});
        fixture::File f = fixture::realtime_file("bdata.rtr", {}, placed);
        // Changes only the size the file claims, while the sectors stay placed. With 174 * 2048
        // the file ends right before sector 174, where the record would begin.
        if (size) f.size = size;
        return f;
    }
};

fixture::Disc companion_disc(const PicturesFile& pictures, bool with_module = true, bool with_pictures = true) {
    fixture::Disc disc;
    if (with_module) disc.files.push_back(fixture::data_file("cdi_brem", std::vector<uint8_t>(3000, 0x4E)));
    if (with_pictures) disc.files.push_back(pictures.file());
    return disc;
}

// The game's hero pictures in game memory, where the game keeps them.
struct GameHero {
    u8* resources;
    u8* bank_table;
    u8* frame_pictures;
    u8* shown;
    u8* bank;
    u8* table;
    std::vector<uint8_t> own_bank = sprite_bank(5, offsets_every(900));
    std::vector<uint8_t> own_table = frame_table(11);

    // Needs game memory to exist, since everything is allocated there and linked by game
    // addresses. The host copies own_bank and own_table stay behind as the reference that later
    // checks compare with. shown_frame must be 0 to 23.
    void set_up(int shown_frame) {
        resources = static_cast<u8*>(mem_alloc(105 * 4));
        bank_table = static_cast<u8*>(mem_alloc(6 * 4));
        frame_pictures = static_cast<u8*>(mem_alloc(21 * 24 * 4));
        shown = static_cast<u8*>(mem_alloc(21 * 4));
        bank = static_cast<u8*>(mem_alloc(sprite_bank_bytes));
        table = static_cast<u8*>(mem_alloc(frame_bank_bytes));
        std::memcpy(bank, own_bank.data(), own_bank.size());
        std::memcpy(table, own_table.data(), own_table.size());
        store_u32(resources + 4 * resource_hero_sprite_bank, to_game_addr(bank));
        store_u32(bank_table, to_game_addr(table));
        // The game's own frame pointers, as it sets them from its bank; actor 1's too.
        for (int i = 0; i < 48; i++) store_u32(frame_pictures + 4 * i, frame(i % 24) + (i >= 24 ? 1 : 0));
        store_u32(shown, frame(shown_frame));
        // A marker in actor 1's place of the shown-picture table. A swap may only change the
        // hero's entry, and expect_brem_pictures checks that this value survives.
        store_u32(shown + 4, 0x12345678);
        // The companion functions get no arguments for these tables and find them through
        // global_places, so the tables are filled before they are published here.
        global_places.resource_table = resources;
        global_places.frame_bank_table = bank_table;
        global_places.frame_picture_table = frame_pictures;
        global_places.actor_frame_picture = shown;
    }
    // Reads the offset from the host copy, not from game memory, so the result stays the own
    // hero's address even while the other bank is installed. 108 is 12 bytes of head plus 24
    // offsets of 4 bytes. Frame 5 of the own bank lies at bank + 108 + 4500.
    u32 frame(int i) const { return to_game_addr(bank) + 108 + load_be32(own_bank.data() + 12 + 4 * i); }
    u32 frame_pointer(int i) const { return load_u32(frame_pictures + 4 * i); }
    u32 shown_pointer() const { return load_u32(shown); }
    bool holds(const u8* bank_bytes, const u8* table_bytes) const {
        return std::memcmp(bank, bank_bytes, sprite_bank_bytes) == 0 &&
               std::memcmp(table, table_bytes, frame_bank_bytes) == 0;
    }
};

class Companion : public testing::Test {
protected:
    // Game memory must be there before a test allocates in it. The mounted game disc's drive slot
    // is remembered so that load can check that reading a second disc gives the current drive
    // back.
    void SetUp() override {
        log_open();
        game_memory_create();
        settings = default_settings;
        ASSERT_TRUE(mount_disc(fixture::game_disc("nl")));
        game_slot = disc_image_current_drive();
    }
    static std::string log() { return read_file("tivor_port.log"); }
    // An empty string stands for no message, since a std::string must not be made from a null
    // pointer.
    static std::string message() {
        const char* m = present_overlay_line(nullptr, SDL_GetTicks());
        return m ? m : "";
    }
    // Loads with the disc written as path (none when empty).
    void load(const fixture::Disc* disc, const std::string& path = "brem.bin") {
        if (disc) {
            ASSERT_TRUE(fixture::write_image(*disc, path));
        }
        companion_load_pictures();
        EXPECT_EQ(disc_image_current_drive(), game_slot) << "the game disc's slot is current again";
        // The region is registered even when no disc is found or its pictures are bad. Quick saves
        // carry the region count in their header and refuse another count, so it must not depend
        // on whether a companion disc is present.
        ASSERT_EQ(save_region_count, 1);
        EXPECT_EQ(save_regions[0].start, &companion_installed);
        EXPECT_EQ(save_regions[0].size, 4);
    }
    DriveSlot* game_slot = nullptr;
};

TEST_F(Companion, NoDiscMeansNoPicturesAndNoLogLine) {
    load(nullptr);
    EXPECT_EQ(companion_available, 0);
    EXPECT_EQ(log().find("brem disc"), std::string::npos);
    EXPECT_STREQ(companion_hero_menu_text(), "Tivor (no Brem disc found)");
    // Without pictures the toggle must leave the setting alone and only show the hint. It must not
    // write the settings file either, which a successful toggle does.
    companion_toggle_hero();
    EXPECT_EQ(settings.hero, 0);
    EXPECT_EQ(message(), "No Brem disc found: put its .bin next to companion_test");
    EXPECT_FALSE(file_exists("tivor_port.ini"));
}

TEST_F(Companion, ReadsTheDiscTheSearchFinds) {
    PicturesFile pictures;
    pictures.extra_bank_sectors = 2; // beyond the bank's 24576 bytes: dropped
    fixture::Disc disc = companion_disc(pictures);
    load(&disc);
    EXPECT_EQ(companion_available, 1);
    EXPECT_NE(log().find("brem disc: ./brem.bin (his pictures read)\n"), std::string::npos) << log();
    // The bank comes back whole although the table's sector lies between its third and fourth
    // sectors, and although two more sectors of the same channel follow it.
    EXPECT_EQ(std::vector<uint8_t>(companion_bank, companion_bank + sprite_bank_bytes), pictures.bank);
    EXPECT_EQ(std::vector<uint8_t>(companion_table, companion_table + frame_bank_bytes), pictures.table);
    EXPECT_STREQ(companion_hero_menu_text(), "Tivor");
    settings.hero = 1;
    EXPECT_STREQ(companion_hero_menu_text(), "Brem");
}

TEST_F(Companion, TheSettingsPathComesFirstAndAFailingOneFallsBackToTheSearch) {
    PicturesFile pictures;
    fixture::Disc disc = companion_disc(pictures);
    mkdir("elsewhere", 0755);
    // The image lies only in this folder and load writes no other, so it can be found only through
    // the setting. The log then names the path as it was set, without the "./" that the search
    // puts in front.
    ASSERT_TRUE(fixture::write_image(disc, "elsewhere/mine.bin"));
    snprintf(settings.brem_disc, sizeof settings.brem_disc, "elsewhere/mine.bin");
    load(nullptr);
    EXPECT_EQ(companion_available, 1);
    EXPECT_NE(log().find("brem disc: elsewhere/mine.bin (his pictures read)\n"), std::string::npos) << log();
}

struct FallbackCase {
    const char* name;
    const char* setting;
};

class CompanionFallback : public Companion, public testing::WithParamInterface<FallbackCase> {};

TEST_P(CompanionFallback, ToTheSearch) {
    // The game disc is a CD-i image without the module; "missing.bin" does not exist.
    snprintf(settings.brem_disc, sizeof settings.brem_disc, "%s", GetParam().setting);
    PicturesFile pictures;
    fixture::Disc disc = companion_disc(pictures);
    // A working image lies where the search looks. The setting that leads nowhere must not stop
    // the search, and the log must name the image that was really used.
    load(&disc);
    EXPECT_EQ(companion_available, 1);
    EXPECT_NE(log().find("brem disc: ./brem.bin (his pictures read)\n"), std::string::npos) << log();
}

INSTANTIATE_TEST_SUITE_P(Setting, CompanionFallback,
                         testing::Values(FallbackCase{"a missing file", "missing.bin"},
                                         FallbackCase{"an image without the module", "disc.bin"}),
                         CaseName());

// spoil has two ways to do damage. It can change the pictures and leave the disc empty, so that
// the test builds the disc from them, or it can fill in the disc itself when the fault lies in the
// disc.
struct BadCase {
    const char* name;
    void (*spoil)(PicturesFile&, fixture::Disc&);
};

class CompanionBadPictures : public Companion, public testing::WithParamInterface<BadCase> {};

TEST_P(CompanionBadPictures, AreNotAvailable) {
    PicturesFile pictures;
    fixture::Disc disc;
    GetParam().spoil(pictures, disc);
    // Building the disc after spoil matters: the file copies the bank and table bytes, so later
    // changes to pictures would not reach the image.
    if (disc.files.empty()) disc = companion_disc(pictures);
    load(&disc);
    EXPECT_EQ(companion_available, 0);
    EXPECT_NE(log().find("brem disc: ./brem.bin (couldn't read his pictures)\n"), std::string::npos) << log();
    EXPECT_STREQ(companion_hero_menu_text(), "Tivor (no Brem disc found)");
}

// The frame cases test both edges of the range check. Offset 24576 - 108 puts frame 23 at 24576,
// one past the last byte. Offset 0xFFFFFFA0 plus 108 is 12 when cut to 32 bits, which would look
// like a place inside the bank if the sum were not checked for wrapping.
INSTANTIATE_TEST_SUITE_P(
    Disc, CompanionBadPictures,
    testing::Values(
        BadCase{"bank without PAC0", [](PicturesFile& p, fixture::Disc&) { p.bank[3] = '1'; }},
        BadCase{"bank with another picture offset", [](PicturesFile& p, fixture::Disc&) { put_be32(p.bank, 8, 109); }},
        BadCase{"no table", [](PicturesFile& p, fixture::Disc&) { p.table_place = PicturesFile::missing; }},
        BadCase{"the table after the record's end",
                [](PicturesFile& p, fixture::Disc&) { p.table_place = PicturesFile::after_record; }},
        BadCase{"a frame beyond the bank",
                [](PicturesFile& p, fixture::Disc&) { put_be32(p.bank, 12 + 4 * 23, sprite_bank_bytes - 108); }},
        BadCase{"a frame offset that wraps", [](PicturesFile& p, fixture::Disc&) { put_be32(p.bank, 12, 0xFFFFFFA0); }},
        BadCase{"no data file", [](PicturesFile& p, fixture::Disc& d) { d = companion_disc(p, true, false); }},
        BadCase{"a data file of 174 sectors", [](PicturesFile& p, fixture::Disc&) { p.size = 174 * 2048; }},
        BadCase{"a read error",
                [](PicturesFile& p, fixture::Disc& d) {
                    d = companion_disc(p);
                    // The module's 3000 bytes take 2 sectors and the record starts after 174
                    // sectors of its file. The 5 sectors left hold three bank sectors, the table
                    // and a fourth bank sector, so the table can be read but the bank cannot.
                    d.image_sectors = 24 + 2 + 174 + 5; // the image ends inside the bank
                }}),
    CaseName());

class CompanionSwap : public Companion {
protected:
    // The base set-up comes first because it creates the game memory that hero.set_up allocates
    // from. Availability is asserted again here, since a failed assertion inside load only leaves
    // load. The 48 pointers are kept before any swap as the exact values to get back.
    void SetUp() override {
        Companion::SetUp();
        disc = companion_disc(pictures);
        load(&disc);
        ASSERT_EQ(companion_available, 1);
        hero.set_up(5);
        for (int i = 0; i < 48; i++) own_frames.push_back(hero.frame_pointer(i));
    }
    // The swap overwrites the bank in place, so the base address is still the game's own bank and
    // only the offset comes from the second hero's bank. His frame 5 lies at bank + 108 + 4040,
    // the own one at bank + 108 + 4500.
    u32 brem_frame(int i) const {
        return to_game_addr(hero.bank) + 108 + load_be32(pictures.bank.data() + 12 + 4 * i);
    }
    // Checks all that a swap touches together: bank, table, frame pointers, shown frame and the
    // flag. If one of them lagged behind, the game would draw one hero's frames with the other's
    // data.
    void expect_own_pictures() {
        EXPECT_TRUE(hero.holds(hero.own_bank.data(), hero.own_table.data()));
        for (int i = 0; i < 48; i++) ASSERT_EQ(hero.frame_pointer(i), own_frames[i]) << i;
        EXPECT_EQ(hero.shown_pointer(), hero.frame(5));
        EXPECT_EQ(companion_installed.load(), 0);
    }
    void expect_brem_pictures() {
        EXPECT_TRUE(hero.holds(pictures.bank.data(), pictures.table.data()));
        for (int i = 0; i < 24; i++) ASSERT_EQ(hero.frame_pointer(i), brem_frame(i)) << i;
        for (int i = 24; i < 48; i++) ASSERT_EQ(hero.frame_pointer(i), own_frames[i]) << "actor 1's stay";
        EXPECT_EQ(hero.shown_pointer(), brem_frame(5));
        EXPECT_EQ(load_u32(hero.shown + 4), 0x12345678u);
        EXPECT_EQ(companion_installed.load(), 1);
    }
    PicturesFile pictures;
    fixture::Disc disc;
    GameHero hero;
    std::vector<u32> own_frames;
};

TEST_F(CompanionSwap, TogglingTwiceGivesBackTheOwnPicturesExactly) {
    companion_toggle_hero(); // before the game holds its bank: the setting only
    EXPECT_EQ(settings.hero, 1);
    EXPECT_TRUE(hero.holds(hero.own_bank.data(), hero.own_table.data()));
    companion_toggle_hero();
    EXPECT_EQ(settings.hero, 0);

    // Only from here on does a toggle reach the pictures. The setting is 0 again at this point, so
    // keeping the copy must leave game memory as it was.
    companion_save_own_bank();
    expect_own_pictures();
    companion_toggle_hero();
    EXPECT_EQ(settings.hero, 1);
    expect_brem_pictures();
    EXPECT_NE(read_file("tivor_port.ini").find("hero = brem\n"), std::string::npos);
    companion_toggle_hero();
    EXPECT_EQ(settings.hero, 0);
    expect_own_pictures();
    EXPECT_NE(read_file("tivor_port.ini").find("hero = tivor\n"), std::string::npos);
}

TEST_F(CompanionSwap, TheHeroSettingIsAppliedWhenTheGameHasItsBank) {
    settings.hero = 1;
    // A flag of 1 while game memory still holds the own bank must not be taken to mean that the
    // swap is done. The own bytes have to be copied first and the second hero's installed after
    // that, or the copy would hold the wrong hero.
    companion_installed.store(1);
    companion_save_own_bank();
    EXPECT_EQ(std::vector<uint8_t>(own_bank_copy, own_bank_copy + sprite_bank_bytes), hero.own_bank);
    EXPECT_EQ(std::vector<uint8_t>(own_table_copy, own_table_copy + frame_bank_bytes), hero.own_table);
    expect_brem_pictures();
}

TEST_F(CompanionSwap, TheShownFrameIsRemappedByItsPlaceBeforeTheSwap) {
    // The second hero's frame k lies where the own frame k + 1 was: remapped pointer by
    // pointer, the shown frame 5 would move on to 6, 7 ... 23.
    for (int k = 0; k < 24; k++)
        put_be32(pictures.bank, 12 + 4 * k, load_be32(hero.own_bank.data() + 12 + 4 * ((k + 1) % 24)));
    // Replaces the bytes that were read from the disc, so the changed offsets count without
    // another image. It must happen before companion_apply_bank, which installs from
    // companion_bank.
    std::memcpy(companion_bank, pictures.bank.data(), sprite_bank_bytes);
    companion_save_own_bank();
    companion_apply_bank(1);
    // Both checks name the same address, bank + 108 + 5400: the second hero's frame 5 and the own
    // frame 6. This overlap is why the frame's index has to be found before any pointer changes.
    EXPECT_EQ(hero.shown_pointer(), brem_frame(5));
    EXPECT_EQ(hero.shown_pointer(), hero.frame(6));
}

TEST_F(CompanionSwap, AnOwnBankWithAFrameOutsideItIsNeverSwapped) {
    // Offset 24576 lies beyond the bank even before the 108 is added. The host copy is changed
    // along with game memory so that holds can still show that nothing was written.
    put_be32(hero.own_bank, 12 + 4 * 7, sprite_bank_bytes);
    std::memcpy(hero.bank, hero.own_bank.data(), sprite_bank_bytes);
    settings.hero = 1;
    companion_save_own_bank();
    EXPECT_EQ(own_bank_saved.load(), 0);
    EXPECT_TRUE(hero.holds(hero.own_bank.data(), hero.own_table.data()));
    // The setting still changes, from 1 to 0, while the pictures stay. Without a saved own bank
    // there would be nothing to put back after a swap.
    companion_toggle_hero();
    EXPECT_EQ(settings.hero, 0);
    EXPECT_TRUE(hero.holds(hero.own_bank.data(), hero.own_table.data()));
    EXPECT_EQ(companion_installed.load(), 0);
}

TEST_F(CompanionSwap, PicturesInTheGameStackBlockAreNeverSwapped) {
    u8* block = stack_block_watch();
    for (bool bank_there : {true, false}) {
        SCOPED_TRACE(bank_there ? "the bank" : "the frame table");
        u8* moved = block + 0x2000;
        std::memcpy(moved, bank_there ? hero.bank : hero.table, bank_there ? sprite_bank_bytes : frame_bank_bytes);
        // Moves only one of the two into the stack block and leaves the other in its normal place,
        // so each has to be checked on its own.
        store_u32(bank_there ? hero.resources + 4 * resource_hero_sprite_bank : hero.bank_table, to_game_addr(moved));
        // Watches afresh after the test's own writes, so that only a change made by the companion
        // code is reported below.
        stack_block_watch();
        settings.hero = 1;
        companion_save_own_bank();
        EXPECT_EQ(own_bank_saved.load(), 0);
        // Calls the swap directly as well, since it must refuse by itself when no own bank was
        // saved, whatever its caller wants.
        companion_apply_bank(1);
        EXPECT_EQ(stack_block_first_change(), std::nullopt);
        store_u32(hero.resources + 4 * resource_hero_sprite_bank, to_game_addr(hero.bank));
        store_u32(hero.bank_table, to_game_addr(hero.table));
    }
}

TEST_F(CompanionSwap, AQuickLoadGetsThePicturesTheSettingWants) {
    companion_reapply_after_load(); // nothing before the game holds its bank
    EXPECT_TRUE(hero.holds(hero.own_bank.data(), hero.own_table.data()));
    EXPECT_EQ(companion_installed.load(), 0);

    settings.hero = 1;
    companion_save_own_bank();
    expect_brem_pictures();
    // A snapshot taken with the second hero comes back while the setting says the own hero.
    settings.hero = 0;
    // The wanted pictures follow from the setting, while companion_installed only tells which ones
    // are there now. The two differ here, as after a snapshot taken with the other hero.
    companion_reapply_after_load();
    expect_own_pictures();
    // A second call with the right pictures already in place must change nothing, the shown
    // frame's pointer included.
    companion_reapply_after_load();
    expect_own_pictures();
    // And the other way round.
    settings.hero = 1;
    companion_reapply_after_load();
    expect_brem_pictures();
}

// The game drawing its hero, again and again between its safe points: whatever it reads
// there must be one whole set of pictures, never a swap half made.
GameHero* watched;
// Read by the game thread without a lock, so it is filled in SetUp before the thread starts and
// left alone afterwards.
std::vector<uint8_t> watched_brem_table;
std::atomic<u64> game_rounds;
std::atomic<bool> seen_half_swap;

// Checks the frame pointers against the offsets of the bank that is in memory at this moment, so
// pointers of one hero with the bank of the other fail. The bank then decides which table must be
// beside it, and the shown pointer must be one of the 24 frames.
bool whole_set(const GameHero& h) {
    u32 pictures = to_game_addr(h.bank) + 108;
    bool shown_is_a_frame = false;
    for (int i = 0; i < 24; i++) {
        if (h.frame_pointer(i) != pictures + load_be32(h.bank + 12 + 4 * i)) return false;
        shown_is_a_frame = shown_is_a_frame || h.shown_pointer() == h.frame_pointer(i);
    }
    bool own_bank = std::memcmp(h.bank, h.own_bank.data(), sprite_bank_bytes) == 0;
    const u8* table = own_bank ? h.own_table.data() : watched_brem_table.data();
    return shown_is_a_frame && std::memcmp(h.table, table, frame_bank_bytes) == 0;
}

void draw_hero_repeatedly() {
    for (;;) {
        // Checks for 2 ms at a stretch without a safe point, so a swap that did not wait for the
        // game would very likely fall into this time. The sleep after it is where the game can be
        // held.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
        do {
            if (!whole_set(*watched)) seen_half_swap = true;
        } while (std::chrono::steady_clock::now() < until);
        game_rounds++;
        os_sleep_tick();
    }
}

class CompanionInGame : public CompanionSwap {
protected:
    // The order matters: the base set-up asserts that exactly one save region is registered, so
    // the runtime's own regions may only be added after it.
    void SetUp() override {
        CompanionSwap::SetUp();
        game_stack_create();
        quicksave_register_runtime_regions();
        watched = &hero;
        watched_brem_table = pictures.table;
    }
    // The game's hero lives in this fixture: the game stays parked while it goes.
    void TearDown() override {
        // The game thread loops for ever and reads the fixture's hero through watched. It is held
        // here before the fixture's members are destroyed. A test that failed before the start has
        // no thread to park.
        if (game_thread) {
            EXPECT_TRUE(quicksave_park_game(game_thread));
        }
    }
    static void start_game() {
        game_body = draw_hero_repeatedly;
        game_thread_start();
        ASSERT_TRUE(eventually([] { return game_rounds.load() > 3; }));
    }
};

TEST_F(CompanionInGame, TheMenusSwapWaitsForTheGameAndAQuickLoadFollowsTheSetting) {
    settings.hero = 1;
    companion_save_own_bank();
    expect_brem_pictures();
    start_game();
    quicksave_save(game_thread, 1);
    ASSERT_EQ(message(), "Saved to slot 1");

    // An odd number of toggles, so the setting goes from 1 to 0. Each one swaps while the game is
    // drawing, which gives a half-made swap eleven chances to be seen.
    for (int i = 0; i < 11; i++) companion_toggle_hero();
    EXPECT_EQ(settings.hero, 0);
    expect_own_pictures();
    EXPECT_FALSE(seen_half_swap.load());

    // The snapshot holds the second hero; the setting now wants the own one.
    quicksave_load(game_thread, 1);
    ASSERT_EQ(message(), "Loaded slot 1");
    expect_own_pictures();
    // Saved and loaded with the second hero, he stays.
    companion_toggle_hero();
    quicksave_save(game_thread, 2);
    quicksave_load(game_thread, 2);
    ASSERT_EQ(message(), "Loaded slot 2");
    expect_brem_pictures();

    // game_rounds lies in host memory outside the snapshot, so it keeps rising over a load and
    // shows that the thread really runs again.
    u64 rounds = game_rounds.load();
    EXPECT_TRUE(eventually([&] { return game_rounds.load() > rounds + 3; })) << "the game goes on";
    EXPECT_FALSE(seen_half_swap.load());
}

} // namespace
