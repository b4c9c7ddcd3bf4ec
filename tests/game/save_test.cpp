// Save games: the record, a save and its load, damaged and foreign files, a full disk and a
// folder that can't be written, a kill in the middle of saves, and the slot scan.
#include "game/save.h"

#include "game/nvfile.h"
#include "tests/game/save_fixture.h"
#include "tests/test_support.h"

#include <csignal>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <random>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using save_fixture::file_bytes;
using save_fixture::slot_file;
using save_fixture::slot_title;
using save_fixture::with_checksum;

// The explicit length keeps zero bytes, which a construction from a plain char pointer would take
// for the end.
std::string bytes_of(const u8* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

// What a load may change, and the file it may not.
struct GameState {
    // save_data holds 99 bytes in the order of a file's data part: 90 of save data, 4 of the size
    // base, 5 of colours. Tests can therefore hand it to file_bytes as it stands.
    std::string save_data, flags, revealed;
    std::vector<u16> counts;
    u8 equipped;
    bool operator==(const GameState&) const = default;
};

// Takes copies of the globals, so a state kept from before a call stays as it was. The map's saved
// view is left out, since a load doesn't touch it.
GameState game_state() {
    GameState s;
    s.save_data = bytes_of(g::save_data.bytes(), 90) + bytes_of(g::save_data_size_base.bytes(), 4) +
                  bytes_of(g::save_data_colours.bytes(), 5);
    s.flags = bytes_of(g::progress_flags.bytes(), 32);
    s.revealed = bytes_of(g::map_location_revealed.bytes(), 15);
    for (i32 i = 0; i < 28; i++) s.counts.push_back(g::item_counts.get(i));
    s.equipped = g::equipped_item.get();
    return s;
}

// A game of its own for each seed: flags, counters in the widths the record keeps, an
// equipped item, and the carried bytes of the save data.
void set_game(u32 seed) {
    std::mt19937 random(seed);
    for (i32 i = 0; i < 32; i++) g::progress_flags.set(i, static_cast<u8>(random()));
    // The record keeps one byte for each counter but 21, which gets two. A larger value elsewhere
    // would lose its high byte in the save, and the loaded counts could not equal the ones set
    // here.
    for (i32 i = 0; i < 28; i++) g::item_counts.set(i, static_cast<u16>(i == 21 ? random() % 65536 : random() % 256));
    // The values end at 22, so the 99 that a load leaves for nothing equipped always shows as a
    // change.
    g::equipped_item.set(static_cast<u8>(random() % 23));
    // Bytes 0 to 60 are the packed record: 32 of flags and 29 of counters, as counter 21 takes
    // two. Only what follows has to be filled here.
    for (i32 i = 61; i < 90; i++) g::save_data.set(i, static_cast<u8>(random()));
    for (i32 i = 0; i < 5; i++) g::save_data_colours.set(i, static_cast<u8>(random()));
}

// The state a load of set_game(seed)'s save gives: the record packed, nothing equipped, the
// map's defaults with the locations of the set flags 147..158 revealed.
GameState loaded_game(u32 seed) {
    // The globals are left holding this game, packed, so a caller can save it straight after
    // taking the expected state.
    set_game(seed);
    save_record_pack();
    GameState state = game_state();
    state.equipped = 99;
    const i32 location_of_flag[] = {1, 14, 13, 4, 3, 2, 9, 10, 5, 8, 6, 7};
    for (i32 i = 0; i < 15; i++) state.revealed[i] = static_cast<char>(g::map_location_revealed_defaults.get(i));
    // Flags count from the lowest bit of each byte: flag 150 is bit 6 of byte 18, and entry 3 of
    // the table gives it location 4.
    for (i32 flag = 147; flag <= 158; flag++)
        if (g::progress_flags.get(flag / 8) >> (flag % 8) & 1) state.revealed[location_of_flag[flag - 147]] = 1;
    return state;
}

// GoogleTest finds this by the type's namespace and uses it in failure messages; without it, it
// would dump the object's raw bytes.
void PrintTo(const GameState& s, std::ostream* out) {
    auto hex = [&](const std::string& bytes) {
        // The unsigned char matters: a byte of FF read as a signed char would print as ffffffff.
        for (unsigned char c : bytes) *out << " " << std::hex << int{c} << std::dec;
    };
    *out << "{save data";
    hex(s.save_data);
    *out << "; flags";
    hex(s.flags);
    *out << "; revealed";
    hex(s.revealed);
    *out << "; counts";
    for (u16 c : s.counts) *out << " " << c;
    *out << "; equipped " << int{s.equipped} << "}";
}

// The file a save of the game as it stands writes, built from the format.
std::string expected_file(int slot) {
    // Packing writes the current flags and counters into the global save data, so the game to be
    // saved must be set before this is called.
    save_record_pack();
    // The length 4 is needed because the literal holds zeros. Hex 41 is the 65 that the fixture
    // puts into the size base, low byte first.
    std::string data = bytes_of(g::save_data.bytes(), 90) + std::string("\x41\0\0\0", 4) +
                       bytes_of(g::save_data_colours.bytes(), 5);
    return file_bytes(slot_title(slot), save_fixture::description_text, data);
}

class SaveGame : public save_fixture::SaveTest {};

TEST_F(SaveGame, TheRecordPacksFlagsAndLowBytesAndCounterTwentyOneWhole) {
    for (i32 i = 0; i < 32; i++) g::progress_flags.set(i, static_cast<u8>(i * 9 + 1));
    // Each counter has a high byte of 1 and a low byte equal to its index, so the checks below
    // show both that the high byte is dropped and where the low byte lands.
    for (i32 i = 0; i < 28; i++) g::item_counts.set(i, static_cast<u16>(0x100 + i));
    g::item_counts.set(5, 300);
    g::item_counts.set(21, 300);
    // A filler that the pack must leave alone from byte 61 on.
    for (i32 i = 0; i < 90; i++) g::save_data.set(i, 0xEE);
    save_record_pack();
    const u8* record = g::save_data.bytes();
    for (i32 i = 0; i < 32; i++) EXPECT_EQ(record[i], static_cast<u8>(i * 9 + 1)) << "flag byte " << i;
    EXPECT_EQ(record[32 + 5], 0x2C) << "counter 5 at 300: its low byte";
    EXPECT_EQ(record[32 + 21], 0x01) << "counter 21 at 300: high byte first";
    EXPECT_EQ(record[32 + 22], 0x2C);
    for (i32 i : {0, 1, 20}) EXPECT_EQ(record[32 + i], i) << "counter " << i;
    // Counters after 21 lie one byte further on, because 21 fills bytes 53 and 54: counter 22 is
    // at 55 and counter 27 at 60.
    for (i32 i : {22, 27}) EXPECT_EQ(record[33 + i], i) << "counter " << i;
    for (i32 i = 61; i < 90; i++) EXPECT_EQ(record[i], 0xEE) << "carried byte " << i;
}

TEST_F(SaveGame, TheRecordUnpacksOverANewGame) {
    // Defaults of 50 to 77 can't be mistaken for the record's 200 to 227, so a counter left at its
    // default would show.
    for (i32 i = 0; i < 28; i++) g::item_count_defaults.set(i, static_cast<u8>(50 + i));
    for (i32 i = 0; i < 15; i++) g::map_location_revealed_defaults.set(i, i % 2);
    // 7 is neither a default nor the mark of a revealed location, so an entry that the unpack
    // skips is caught.
    for (i32 i = 0; i < 15; i++) g::map_location_revealed.set(i, 7);
    g::equipped_item.set(4);
    u8* record = g::save_data.bytes();
    std::memset(record, 0, save_record_size);
    // Flags 146 and 159 lie just outside the revealing ones.
    for (i32 flag : {3, 146, 147, 150, 158, 159}) record[flag / 8] |= static_cast<u8>(1 << flag % 8);
    // The added comparison moves counters 22 to 27 up by one byte. The byte written here for
    // counter 21 is replaced by the two-byte 300 on the next line.
    for (i32 i = 0; i < 28; i++) record[32 + i + (i > 21)] = static_cast<u8>(200 + i);
    store_be16(record + 53, 300);
    save_record_unpack();
    EXPECT_EQ(bytes_of(g::progress_flags.bytes(), 32), bytes_of(record, 32));
    for (i32 i = 0; i < 28; i++) EXPECT_EQ(g::item_counts.get(i), i == 21 ? 300 : 200 + i) << "counter " << i;
    EXPECT_EQ(g::equipped_item.get(), 99) << "nothing equipped";
    // The defaults, and locations 1, 4 and 7 of events 18, 21 and 29 revealed.
    for (i32 i = 0; i < 15; i++)
        EXPECT_EQ(g::map_location_revealed.get(i), i == 1 || i == 4 || i == 7 ? 1 : i % 2) << "location " << i;
}

TEST_F(SaveGame, ASaveLoadsBackAndTheLoadLeavesTheFile) {
    // This also sets game 1 as the current one, which both the expected file and the save below
    // rely on.
    const GameState saved = loaded_game(1);
    const std::string file = expected_file(1);
    // Marked as missing first, so that the save has to clear the mark itself.
    g::save_slot_missing.set(1, 1);
    ASSERT_EQ(save_game_write(1), 0);
    EXPECT_EQ(g::save_slot_missing.get(1), 0);
    EXPECT_EQ(read_file(slot_file(1)), file);
    EXPECT_EQ(file.substr(file.size() - 9, 4), std::string("\x41\0\0\0", 4)) << "the size base, host order";
    expect_nothing_held();

    set_game(2);
    for (i32 i = 0; i < 4; i++) g::map_saved_view.set(i, 10 + i);
    // The inode and the time of change tell a file that was left alone from one replaced by an
    // equal copy, which comparing the bytes can't.
    struct stat before = {};
    stat(slot_file(1).c_str(), &before);
    ASSERT_EQ(save_game_load(1), 0);
    EXPECT_EQ(game_state(), saved);
    for (i32 i = 0; i < 4; i++) EXPECT_EQ(g::map_saved_view.get(i), 10 + i) << "not in the save";
    struct stat after = {};
    stat(slot_file(1).c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the load rewrote the file";
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(read_file(slot_file(1)), file);
    EXPECT_EQ(folder_names("saves"), std::set<std::string>{"tivor1.nvri"});
    expect_nothing_held();
}

// Changes one header word only; the checksum stays as it was until the caller has it made to fit.
std::string with_word(std::string file, int at, u16 value) {
    store_u16(file.data() + at, value);
    return file;
}

struct BadFile {
    std::string name;
    std::string bytes;
};

// Four kinds of damage: every shorter cut of a good file, data parts under 99 bytes, offsets out
// of order or range, and random bytes.
std::vector<BadFile> bad_files(const std::string& good) {
    std::vector<BadFile> files;
    for (size_t n = 0; n < good.size(); n++) files.push_back({"cut at " + std::to_string(n), good.substr(0, n)});
    const std::string title = slot_title(1), description = save_fixture::description_text;
    for (size_t n : {0, 1, 60, 98})
        files.push_back({"a data part of " + std::to_string(n), file_bytes(title, description, std::string(n, 'd'))});
    // In the good file of 152 bytes the title is at 8, the description at 26 and the data at 53.
    // Size less 98 puts the data at 54, which leaves 98 bytes, one too few.
    const struct {
        const char* name;
        int at;
        u16 value;
    } offsets[] = {
        {"title offset 0", 2, 0},
        {"title offset 7", 2, 7},
        {"a description before the title", 4, 3},
        {"data before the description", 6, 20},
        {"data in the header", 6, 0},
        {"data at the end", 6, static_cast<u16>(good.size())},
        {"data 99 short of the end plus one", 6, static_cast<u16>(good.size() - 98)},
        {"data past the end", 6, 65535},
        {"a description past the end", 4, 65535},
    };
    // The sum starts at the title offset, so a changed description or data offset doesn't alter
    // it, while a changed title offset moves its start. It is therefore worked out again after the
    // change.
    for (const auto& o : offsets) files.push_back({o.name, with_checksum(with_word(good, o.at, o.value))});
    // The fixed seed gives the same files in every run, so a failing case can be repeated by its
    // number.
    std::mt19937 random(22);
    for (int k = 0; k < 64; k++) {
        std::string bytes(random() % 300, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        files.push_back({"random bytes " + std::to_string(k), bytes});
    }
    return files;
}

TEST_F(SaveGame, DamagedFilesLoadNothing) {
    set_game(1);
    ASSERT_EQ(save_game_write(1), 0);
    const std::string good = read_file(slot_file(1));
    // The game in memory must differ from the one in the file, or a load that wrongly went through
    // would go unnoticed.
    set_game(2);
    const GameState state = game_state();
    for (const BadFile& file : bad_files(good)) {
        SCOPED_TRACE(file.name);
        write_file(slot_file(1), file.bytes);
        set_game_errno(0);
        EXPECT_NE(save_game_load(1), 0);
        // Stops at the first change, since every later case is compared with the same state.
        ASSERT_EQ(game_state(), state);
        EXPECT_EQ(read_file(slot_file(1)), file.bytes);
        expect_nothing_held();
    }
}

TEST_F(SaveGame, AFileOfAnotherBuildLoads) {
    // The German build's save: its own description, the data in the same format.
    GameState saved = loaded_game(3);
    // Bytes 94 to 98 are the colours, after the 90 bytes of save data and the 4 of the size base.
    // Known values show that they come from the file and not from the game set before the load.
    saved.save_data.replace(94, 5, "\1\2\3\4\5");
    write_file(slot_file(1), file_bytes(slot_title(1), "Tivor: ein gespeichertes Spiel", saved.save_data));
    set_game(4);
    ASSERT_EQ(save_game_load(1), 0);
    EXPECT_EQ(game_state(), saved);
}

TEST_F(SaveGame, AMissingSlotLoadsNothing) {
    set_game(1);
    GameState state = game_state();
    EXPECT_EQ(save_game_load(2), nvfile_error_no_handle);
    EXPECT_EQ(game_state(), state);
    expect_nothing_held();
}

// The old slot file stays byte for byte, nothing of the new one is left, nothing is held.
void expect_old_save(const std::string& old) {
    // Fits only tests that have saved to slot 1 alone, as the folder must hold exactly that one
    // file.
    EXPECT_EQ(read_file(slot_file(1)), old);
    EXPECT_EQ(folder_names("saves"), std::set<std::string>{"tivor1.nvri"});
}

TEST_F(SaveGame, AFullDiskKeepsTheOldSave) {
    const GameState saved = loaded_game(1);
    ASSERT_EQ(save_game_write(1), 0);
    const std::string old = read_file(slot_file(1));
    struct stat before = {};
    stat(slot_file(1).c_str(), &before);
    set_game(2);
    // Room for nothing, for part of the header, the texts, or all but the last byte.
    for (rlim_t room : {rlim_t{0}, rlim_t{5}, rlim_t{30}, rlim_t{60}, rlim_t{100}, rlim_t{old.size() - 1}}) {
        // In the file of 152 bytes, 5 ends inside the 8-byte header, 30 inside the description, 60
        // and 100 inside the data, and the last room is 151.
        SCOPED_TRACE(room);
        set_game_errno(0);
        FullDisk disk(room);
        EXPECT_NE(save_game_write(1), 0);
        expect_old_save(old);
        expect_nothing_held();
    }
    // Scans and loads need no room, and leave the file where it is.
    FullDisk disk(0);
    save_slots_scan();
    EXPECT_EQ(g::save_slot_missing.get(1), 0);
    ASSERT_EQ(save_game_load(1), 0);
    EXPECT_EQ(game_state(), saved);
    struct stat after = {};
    stat(slot_file(1).c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    expect_old_save(old);
    expect_nothing_held();
}

// Root writes into any folder; without CAP_DAC_OVERRIDE it keeps to the folder's mode too.
void set_folder_override(bool on) {
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the call fills two of these structures, 32 capabilities in each, so one alone
    // would be overrun. CAP_DAC_OVERRIDE is in the first.
    __user_cap_data_struct data[2] = {};
    ASSERT_EQ(syscall(SYS_capget, &header, data), 0);
    u32 bit = 1u << CAP_DAC_OVERRIDE;
    // Only the effective set changes. The permitted bit stays, which lets a later call turn the
    // capability on again; a user who was never permitted it gets no bit and the call still
    // succeeds.
    data[0].effective = on ? data[0].effective | (data[0].permitted & bit) : data[0].effective & ~bit;
    ASSERT_EQ(syscall(SYS_capset, &header, data), 0);
}

TEST_F(SaveGame, AFolderThatCantBeWrittenKeepsTheOldSave) {
    set_game(1);
    ASSERT_EQ(save_game_write(1), 0);
    const std::string old = read_file(slot_file(1));
    set_game(2);
    ASSERT_EQ(chmod("saves", 0555), 0);
    set_folder_override(false);
    // Slot 1 has an old file and slot 2 has none; both must fail with the same error and leave the
    // folder as it was.
    for (int slot : {1, 2}) {
        SCOPED_TRACE(slot);
        set_game_errno(0);
        EXPECT_EQ(save_game_write(slot), nvfile_error_create);
        expect_old_save(old);
        expect_nothing_held();
    }
    EXPECT_EQ(save_game_load(1), 0);
    // The capability belongs to the running thread and not to the test, so it has to be put back
    // for the tests that follow.
    set_folder_override(true);
    chmod("saves", 0755);
}

TEST_F(SaveGame, AKillDuringSavesLeavesOneOfTheTwoGames) {
    std::string others[2];
    for (int slot : {2, 3}) {
        set_game(static_cast<u32>(slot * 10));
        ASSERT_EQ(save_game_write(slot), 0);
        others[slot - 2] = read_file(slot_file(slot));
    }
    // Both states are worked out before the first fork, and the child sets its games from the same
    // two seeds.
    const GameState games[2] = {loaded_game(1), loaded_game(2)};
    std::mt19937 random(7);
    int copies_left = 0;
    for (int round = 0; round < 40; round++) {
        SCOPED_TRACE(round);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            for (u32 n = 0;; n++) {
                // Even passes save game 1 and odd ones game 2, so each save replaces a file of the
                // other game.
                set_game(n % 2 + 1);
                if (save_game_write(1) != 0) _exit(3);
                // The byte goes out after the second save, so slot 1 is sure to have a file before
                // the kill. _exit keeps the child from running the test program's own clean-up.
                if (n == 1 && write(ready[1], "r", 1) != 1) _exit(4);
            }
        }
        // The parent's writing end must be closed, or the read below would wait forever if the
        // child ended without sending its byte.
        close(ready[1]);
        char byte;
        ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child's first saves failed";
        close(ready[0]);
        // A wait of 0 to 3999 microseconds lets the kills land at different points of a save.
        usleep(random() % 4000);
        kill(child, SIGKILL);
        int status = 0;
        // Waiting here makes sure the child is gone before the folder is looked at.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;

        // The three slots account for three names, so a fourth is the copy of a save that the kill
        // cut short.
        copies_left += folder_names("saves").size() > 3;
        path_remove_stale_copies(); // as the next start does
        // A third game in memory, so that neither expected state can be there before the load.
        set_game(99);
        ASSERT_EQ(save_game_load(1), 0);
        GameState loaded = game_state();
        EXPECT_TRUE(loaded == games[0] || loaded == games[1]) << testing::PrintToString(loaded);
        EXPECT_EQ(read_file(slot_file(2)), others[0]);
        EXPECT_EQ(read_file(slot_file(3)), others[1]);
    }
    EXPECT_EQ(folder_names("saves"), (std::set<std::string>{"tivor1.nvri", "tivor2.nvri", "tivor3.nvri"}));
    // Without one such kill the rounds would have shown nothing about interrupted saves.
    EXPECT_GT(copies_left, 0) << "no kill came in the middle of a save";
    RecordProperty("kills_during_a_save", copies_left);
}

// The arrays start with slot 1 at index 0, unlike the game's globals, which are indexed by the
// slot number.
struct ScanCase {
    const char* name;
    u8 missing[3];
    i32 free_space;
    u8 usable[3];
    u8 warning;
};

// Saved slots are usable whatever the room. Empty ones are served in slot order: the first needs
// 227 free, the second 454, the third 682, so 681 still gives only two. The warning comes only
// when no slot at all is usable.
const ScanCase scan_cases[] = {
    {"all saved, no room", {0, 0, 0}, 0, {1, 1, 1}, 0},
    {"all empty, the store's room", {1, 1, 1}, 7000, {1, 1, 1}, 0},
    {"all empty, 682 free", {1, 1, 1}, 682, {1, 1, 1}, 0},
    {"all empty, 681 free", {1, 1, 1}, 681, {1, 1, 0}, 0},
    {"all empty, 454 free", {1, 1, 1}, 454, {1, 1, 0}, 0},
    {"all empty, 453 free", {1, 1, 1}, 453, {1, 0, 0}, 0},
    {"all empty, 300 free", {1, 1, 1}, 300, {1, 0, 0}, 0},
    {"all empty, 227 free", {1, 1, 1}, 227, {1, 0, 0}, 0},
    {"all empty, 226 free", {1, 1, 1}, 226, {0, 0, 0}, 1},
    {"all empty, 200 free", {1, 1, 1}, 200, {0, 0, 0}, 1},
    {"slot 2 empty, 227 free", {0, 1, 0}, 227, {1, 1, 1}, 0},
    {"slot 2 empty, 226 free", {0, 1, 0}, 226, {1, 0, 1}, 0},
    {"slots 2 and 3 empty, 454 free", {0, 1, 1}, 454, {1, 1, 1}, 0},
    {"slots 2 and 3 empty, 300 free", {0, 1, 1}, 300, {1, 1, 0}, 0},
    {"slots 1 and 3 empty, 300 free", {1, 0, 1}, 300, {1, 1, 0}, 0},
    {"slots 1 and 2 empty, 300 free", {1, 1, 0}, 300, {1, 0, 1}, 0},
    {"slots 1 and 2 empty, 226 free", {1, 1, 0}, 226, {0, 0, 1}, 0},
};

// The decision depends on its two arguments alone, so this test needs no game memory or fixture.
TEST(SaveSlots, TheScanDecidesFromTheEmptySlotsAndTheRoom) {
    for (const ScanCase& c : scan_cases) {
        SCOPED_TRACE(c.name);
        SaveSlotsDecision decision = save_slots_decide(c.missing, c.free_space);
        EXPECT_EQ(std::vector<u8>(decision.usable, decision.usable + 3), std::vector<u8>(c.usable, c.usable + 3));
        EXPECT_EQ(decision.storage_warning, c.warning);
    }
}

TEST_F(SaveGame, TheScanCountsOnlySavesThatLoad) {
    set_game(1);
    ASSERT_EQ(save_game_write(1), 0);
    save_record_pack();
    // Only four of the five colour bytes, which makes 98 bytes of data. Slot 3 gets the fifth, so
    // its data is complete and only its title is foreign.
    std::string data = bytes_of(g::save_data.bytes(), 90) + std::string("\x41\0\0\0", 4) + "\1\2\3\4";
    write_file(slot_file(2), file_bytes(slot_title(2), "", data)); // a byte short
    write_file(slot_file(3), file_bytes("Another game", "", data + "\5"));
    // Set beforehand, so that the scan has to clear it.
    g::save_storage_warning.set(1);
    const GameState state = game_state();
    save_slots_scan();
    for (i32 slot = 1; slot <= 3; slot++) {
        EXPECT_EQ(g::save_slot_missing.get(slot), slot != 1) << slot;
        EXPECT_EQ(g::save_slot_usable.get(slot), 1) << slot << ": the store always has room";
    }
    EXPECT_EQ(g::save_storage_warning.get(), 0);
    EXPECT_EQ(game_state(), state) << "a scan loads nothing";
    expect_nothing_held();
}

TEST_F(SaveGame, WithoutTheirTextsSavesFailAndNothingBreaks) {
    // As on a real disc, where the texts' place is not known: they read as zeros.
    g::save_file_name.clear();
    g::save_title.clear();
    g::save_description.clear();
    set_game(1);
    const GameState state = game_state();
    EXPECT_EQ(save_game_write(1), nvfile_error_name);
    EXPECT_EQ(save_game_load(1), nvfile_error_no_handle);
    save_slots_scan();
    for (i32 slot = 1; slot <= 3; slot++) EXPECT_EQ(g::save_slot_missing.get(slot), 1) << slot;
    EXPECT_EQ(game_state(), state);
    // A failed save must not leave a file under an empty or partial name.
    EXPECT_TRUE(folder_names("saves").empty());
    expect_nothing_held();
}

TEST_F(SaveGame, TheSlotDigitGoesIntoTheNameAndTitle) {
    // The digit is written into the game's own texts, so the '#' is gone afterwards; the fixture
    // sets fresh texts before each test.
    save_names_set_slot(3);
    char text[65];
    g::save_file_name.text(text, sizeof text);
    EXPECT_STREQ(text, "/nvr/tivor3.nvri");
    g::save_title.text(text, sizeof text);
    EXPECT_STREQ(text, "Opgeslagen spel 3");
}

} // namespace
