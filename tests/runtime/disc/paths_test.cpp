/*
 * Drives the numbered-path layer from open to close and compares what it returns with what is
 * really on disk. The fixture mounts a disc, creates game memory and zeroes the game errno before
 * a test, so a later errno of 0 shows that no call has set it. A name leads to a disc file, a
 * device or a file in the saves folder, and the open paths share path_table. Changes to a saves
 * file gather in a copy that takes the file's place at path_close, which is why folder contents
 * are checked both before and after closing.
 */
#include "runtime/disc/paths.h"

#include "runtime/system/game_memory.h"
#include "runtime/system/log.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>

namespace {

// The i / 256 term breaks the pattern's period: i * 7 alone repeats every 256 bytes, so sectors
// would all look alike. With it, byte 0 is 0, byte 256 is 1 and byte 2048 is 8, so data read from
// the wrong sector does not compare equal.
std::vector<uint8_t> counting_bytes(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; i++) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    return bytes;
}

// Listing the folder may itself hold a descriptor, so a single count means little. Tests compare
// two counts taken the same way, and a difference is a descriptor leaked or closed in between.
int open_descriptors() { return static_cast<int>(folder_names("/proc/self/fd").size()); }

class Paths : public testing::Test {
protected:
    void SetUp() override {
        fixture::Disc disc = fixture::game_disc("nl");
        disc.files.push_back(fixture::data_file("room.dat", counting_bytes(3000)));
        disc.files.push_back(fixture::data_file("big.dat", counting_bytes(10000)));
        ASSERT_TRUE(mount_disc(disc));
        game_memory_create();
        set_game_errno(0);
    }

    // A saves file written through the path layer.
    static void write_save(const char* name, const std::string& text) {
        // The ASSERTs end only this helper, not the test that called it, so a failed save is
        // reported and the test goes on. The close has to be checked too, because the text reaches
        // the saves folder only then.
        i32 path = path_create(name, 3, 0, 0);
        ASSERT_GE(path, first_path);
        ASSERT_EQ(path_write(path, text.data(), static_cast<i32>(text.size())), static_cast<i32>(text.size()));
        ASSERT_EQ(path_close(path), 0);
    }
};

TEST_F(Paths, DiscFileReadsCrossSectorsAndStopAtTheFileSize) {
    std::vector<uint8_t> expected = counting_bytes(10000);
    i32 big = path_open("/some/folder/big.dat", 1);
    ASSERT_GE(big, first_path);
    // Bytes 1000 to 5999 start inside the first 2048-byte sector, cover the whole second one and
    // end inside the third, so the read has to join two partial sectors and a full one.
    EXPECT_EQ(path_seek(big, 1000, 0), 1000);
    std::vector<uint8_t> buffer(6000);
    ASSERT_EQ(path_read(big, buffer.data(), 5000), 5000);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 5000, expected.begin() + 1000));

    i32 room = path_open("room.dat", 1);
    EXPECT_EQ(path_seek(room, 1000, 0), 1000);
    // room.dat has 3000 bytes, so from 1000 only 2000 are left. A read past the end gives a short
    // count, then 0, and neither sets the errno.
    EXPECT_EQ(path_read(room, buffer.data(), 5000), 2000);
    EXPECT_EQ(path_table[room].position, 3000);
    EXPECT_EQ(path_read(room, buffer.data(), 5000), 0);
    // Origin 2 counts from the end of the file: 3000 - 100 = 2900, which leaves exactly 100 bytes
    // for the next read.
    EXPECT_EQ(path_seek(room, -100, 2), 2900);
    EXPECT_EQ(path_read(room, buffer.data(), 5000), 100);
    EXPECT_EQ(game_errno(), 0);

    i32 start, size, position;
    ASSERT_EQ(path_disc_file_info(room, &start, &size, &position), 1);
    EXPECT_EQ(size, 3000);
    EXPECT_EQ(position, 3000);
    // A device is open but has no place on the disc, so the result is 0 and the three outputs are
    // not looked at.
    EXPECT_EQ(path_disc_file_info(path_open("/cd", 0), &start, &size, &position), 0);
}

TEST_F(Paths, DevicesTakeTheirKindsAndDropWrites) {
    // Pairs a device name with the kind its table entry must get. Several spellings share one
    // kind, while path_name still returns the spelling used in the open.
    struct Case {
        const char* name;
        i32 kind;
    } cases[] = {{"/video", path_video}, {"/vid", path_video}, {"/audio", path_audio}, {"/aud", path_audio},
                 {"/cd", path_cd},       {"/cd@", path_cd},    {"cd@", path_cd},       {"/nvr", path_nvr},
                 {"/nvr@", path_nvr}};
    for (const Case& c : cases) {
        i32 path = path_open(c.name, 0);
        ASSERT_GE(path, first_path) << c.name;
        EXPECT_EQ(path_table[path].kind, c.kind) << c.name;
        EXPECT_STREQ(path_name(path), c.name);
        char byte = 0;
        // A device claims to have written the full count, though nothing is stored: the read gives
        // 0 bytes and the saves folder is still empty at the end of the test.
        EXPECT_EQ(path_write(path, "abc", 3), 3);
        EXPECT_EQ(path_read(path, &byte, 1), 0);
        EXPECT_EQ(path_seek(path, 40, 2), 40) << "size 0 for a device";
        // Origin 1 counts from the current position, 40 + 5 = 45. Seeking past the size of 0 is
        // allowed and the position is kept.
        EXPECT_EQ(path_seek(path, 5, 1), 45);
        EXPECT_EQ(path_close(path), 0);
    }
    EXPECT_EQ(game_errno(), 0);
    EXPECT_TRUE(folder_names("saves").empty());
}

TEST_F(Paths, MissingDiscFileIsLoggedAndNotFound) {
    log_open();
    EXPECT_EQ(path_open("/cd/movies/none.rtf", 1), -1);
    // A disc file that isn't there both sets the errno and leaves a log line with the full name as
    // the caller gave it. The log is compared whole, so a second line would fail the test.
    EXPECT_EQ(game_errno(), error_not_found);
    log_close();
    EXPECT_EQ(read_file("tivor_port.log"), "open: no /cd/movies/none.rtf\n");
}

TEST_F(Paths, TableHoldsTwentyNinePaths) {
    // Has to come before the table fills up, since writing a save needs a free path itself.
    write_save("/nvr/one.nvri", "x");
    // Free numbers are handed out lowest first, from 3 to 31, which makes 29.
    for (i32 expected = first_path; expected < path_count; expected++) EXPECT_EQ(path_open("/video", 0), expected);
    // 77 is only a marker. A full table gives -1 without touching the errno, unlike a missing
    // file, so the marker must survive all three calls.
    set_game_errno(77);
    EXPECT_EQ(path_open("room.dat", 0), -1);
    EXPECT_EQ(path_open("/nvr/one.nvri", 2), -1);
    EXPECT_EQ(path_create("/nvr/two.nvri", 0, 0, 0), -1);
    EXPECT_EQ(game_errno(), 77);
    // The saves files opened for the full table were closed again, leaving nothing behind.
    EXPECT_EQ(folder_names("saves"), std::set<std::string>{"one.nvri"});
    EXPECT_EQ(read_file("saves/one.nvri"), "x");
    // Freeing one number in the middle shows that the next open searches for a gap and takes 10
    // again.
    EXPECT_EQ(path_close(10), 0);
    EXPECT_EQ(path_open("room.dat", 0), 10);
}

TEST_F(Paths, NamesAreKeptToSixtyThreeCharacters) {
    // The name is 1 + 90 + 9 = 100 characters long. The open still finds room.dat, so the lookup
    // uses the whole name, and only the copy kept for path_name is cut to the slash and 62
    // letters.
    std::string name = "/" + std::string(90, 'f') + "/room.dat";
    i32 path = path_open(name.c_str(), 1);
    ASSERT_GE(path, first_path);
    EXPECT_EQ(std::string(path_name(path)), name.substr(0, 63));
}

TEST_F(Paths, BadPathNumbersAreRefused) {
    char byte;
    // -1, 0 and 2 lie below the first path, 5 is in range but not open, and 32 and 1000 lie past
    // the table.
    for (i32 path : {-1, 0, 2, 5, 32, 1000}) {
        for (int call = 0; call < 5; call++) {
            // Reset before each call, so that each of the five has to set the error itself and
            // can't pass on an earlier one's.
            set_game_errno(0);
            i32 result = call == 0   ? path_close(path)
                         : call == 1 ? path_read(path, &byte, 1)
                         : call == 2 ? path_write(path, &byte, 1)
                         : call == 3 ? path_seek(path, 0, 0)
                                     : path_close_discard(path);
            EXPECT_EQ(result, -1) << "path " << path << " call " << call;
            EXPECT_EQ(game_errno(), error_bad_parameter);
        }
        // The lookups don't fail with an error: an unopened number gives a null entry and an empty
        // name, so callers of path_entry must test for null.
        EXPECT_EQ(path_entry(path), nullptr);
        EXPECT_STREQ(path_name(path), "");
    }
}

TEST_F(Paths, NegativeCountsAndPositionsAreRefused) {
    write_save("/nvr/game.nvri", "0123456789");
    char buffer[16] = {};
    // One name for each sort of path: a disc file, a device and a saves file. The checks on counts
    // and positions have to hold for all of them.
    for (const char* name : {"room.dat", "/video", "/nvr/game.nvri"}) {
        i32 path = path_open(name, 2);
        ASSERT_GE(path, first_path) << name;
        ASSERT_EQ(path_seek(path, 5, 0), 5);
        set_game_errno(0);
        EXPECT_EQ(path_read(path, buffer, -1), -1) << name;
        EXPECT_EQ(path_write(path, buffer, -4), -1) << name;
        EXPECT_EQ(path_seek(path, -1, 0), -1) << name;
        // From position 5, a step of -6 would land on -1. The seek below goes back 20000 from the
        // end, more than the 3000, 0 and 10 bytes these paths have.
        EXPECT_EQ(path_seek(path, -6, 1), -1) << name;
        EXPECT_EQ(path_seek(path, -20000, 2), -1) << name;
        EXPECT_EQ(game_errno(), error_bad_parameter);
        // A relative seek by 0 is the way to ask for the position; it must still be 5 after the
        // refused calls.
        EXPECT_EQ(path_seek(path, 0, 1), 5) << name << ": the position has not moved";
        EXPECT_EQ(path_close(path), 0);
    }
    EXPECT_EQ(read_file("saves/game.nvri"), "0123456789");
}

TEST_F(Paths, SavesFileRoundTrip) {
    i32 path = path_create("/nvr/game1.nvri", 0, 0, 0);
    ASSERT_GE(path, first_path);
    EXPECT_EQ(path_table[path].kind, path_nvr);
    EXPECT_EQ(path_write(path, "hello world", 11), 11);
    EXPECT_EQ(path_seek(path, 6, 0), 6);
    char buffer[16] = {};
    // Eleven bytes were written, so from position 6 only the 5 of "world" remain. The zeroed
    // buffer supplies the terminator for the string comparison.
    EXPECT_EQ(path_read(path, buffer, 10), 5);
    EXPECT_STREQ(buffer, "world");
    // 11 - 5 = 6 from the end, then 6 + 2 = 8 from the current position.
    EXPECT_EQ(path_seek(path, -5, 2), 6);
    EXPECT_EQ(path_seek(path, 2, 1), 8);
    EXPECT_EQ(path_close(path), 0);
    EXPECT_EQ(read_file("saves/game1.nvri"), "hello world");

    // Folders before the last component don't matter.
    path = path_open("/nvr/a/b/game1.nvri", 1);
    ASSERT_GE(path, first_path);
    std::memset(buffer, 0, sizeof buffer);
    EXPECT_EQ(path_read(path, buffer, 16), 11);
    // Writing to a path opened with mode 1 gives 0, not -1, and leaves the errno at 0, as the
    // check after the delete shows.
    EXPECT_EQ(path_write(path, "x", 1), 0) << "opened for reading only";
    EXPECT_EQ(path_close(path), 0);
    // The path number was closed just above and the folder holds an 11-byte file, yet the answer
    // is 7000.
    EXPECT_EQ(nvr_free_space(path, 0), 7000);

    EXPECT_EQ(path_delete("/nvr/game1.nvri"), 0);
    EXPECT_FALSE(file_exists("saves/game1.nvri"));
    EXPECT_EQ(game_errno(), 0);
    // The second delete finds nothing, so it fails and sets the errno, where the first left it at
    // 0.
    EXPECT_EQ(path_delete("/nvr/game1.nvri"), -1);
    EXPECT_EQ(game_errno(), error_not_found);
}

TEST_F(Paths, MissingSavesFileIsNotCreatedByOpening) {
    // No open mode creates a file, not even those for writing; only path_create does. A game that
    // probes for a save must not leave an empty one behind.
    for (i32 mode : {1, 2, 3}) {
        set_game_errno(0);
        EXPECT_EQ(path_open("/nvr/none.nvri", mode), -1);
        EXPECT_EQ(game_errno(), error_not_found);
    }
    EXPECT_TRUE(folder_names("saves").empty());
    i32 path = path_create("/nvr/none.nvri", 0, 0, 0);
    EXPECT_GE(path, first_path);
    EXPECT_EQ(path_close(path), 0);
    EXPECT_EQ(folder_names("saves"), std::set<std::string>{"none.nvri"});
}

TEST_F(Paths, NamesThatLeaveTheSavesFolderAreRefused) {
    // Lies beside the saves folder, where a name with ".." in it would lead if it were followed.
    write_file("victim", "keep");
    std::set<std::string> before = folder_names(".");
    // Only the last component names the saves file, so it must not be empty, "." or "..", nor hold
    // a backslash. Opening, creating and deleting all refuse such a name with the same error as a
    // missing file.
    for (const char* name : {"/nvr/", "/nvr/.", "/nvr/..", "/nvr/x/..", "/nvr/..\\victim", "/nvr/a\\b"}) {
        set_game_errno(0);
        EXPECT_EQ(path_open(name, 2), -1) << name;
        EXPECT_EQ(path_open(name, 1), -1) << name;
        EXPECT_EQ(path_create(name, 0, 0, 0), -1) << name;
        EXPECT_EQ(path_delete(name), -1) << name;
        EXPECT_EQ(game_errno(), error_not_found) << name;
    }
    // The same rule without the /nvr/ prefix, for the two calls that change the folder.
    for (const char* name : {"..", ".", "", "a/..", "..\\victim"}) {
        EXPECT_EQ(path_create(name, 0, 0, 0), -1) << name;
        EXPECT_EQ(path_delete(name), -1) << name;
    }
    EXPECT_EQ(read_file("victim"), "keep");
    std::set<std::string> after = folder_names(".");
    // The saves folder itself may appear while the test runs, so it is left out on both sides.
    // Everything else in the working folder must be as it was.
    after.erase("saves");
    before.erase("saves");
    EXPECT_EQ(after, before);
    EXPECT_TRUE(folder_names("saves").empty());
}

TEST_F(Paths, ChangesReplaceTheFileOnlyWhenClosed) {
    write_save("/nvr/game.nvri", "old contents");

    i32 path = path_open("/nvr/game.nvri", 2);
    ASSERT_GE(path, first_path);
    char buffer[32] = {};
    EXPECT_EQ(path_read(path, buffer, 3), 3);
    EXPECT_STREQ(buffer, "old");
    EXPECT_EQ(path_seek(path, 0, 0), 0);
    // Goes to the copy, not to the file, so the file on disk keeps its old text until the close.
    // Reads through the same path see the copy: 3 new bytes followed by the 9 old ones, 12 in all.
    EXPECT_EQ(path_write(path, "NEW", 3), 3);
    // A kill now would leave the old file whole; the game's own reads see its writes.
    EXPECT_EQ(read_file("saves/game.nvri"), "old contents");
    EXPECT_EQ(path_seek(path, 0, 0), 0);
    EXPECT_EQ(path_read(path, buffer, 32), 12);
    EXPECT_EQ(std::string(buffer, 12), "NEW contents");
    EXPECT_EQ(path_close(path), 0);
    EXPECT_EQ(read_file("saves/game.nvri"), "NEW contents");

    // path_create starts from nothing, and again the old file stays until the close. "fresh" is
    // shorter than the 12 bytes it replaces, so any leftover tail would show.
    path = path_create("/nvr/game.nvri", 0, 0, 0);
    EXPECT_EQ(path_write(path, "fresh", 5), 5);
    EXPECT_EQ(read_file("saves/game.nvri"), "NEW contents");
    EXPECT_EQ(path_close(path), 0);
    EXPECT_EQ(read_file("saves/game.nvri"), "fresh");
    EXPECT_EQ(folder_names("saves"), std::set<std::string>{"game.nvri"});
}

TEST_F(Paths, ADiscardingCloseDropsEveryChange) {
    struct Case {
        const char* name;
        bool old_file; // the file is there before
        bool create;   // path_create, else an open for writing
    } cases[] = {{"a new file", false, true}, {"a file created anew", true, true}, {"an update", true, false}};
    // Counted before the first case and compared after each, since a discarded change must also
    // give back the copy's descriptor.
    int descriptors = open_descriptors();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case may leave game.nvri behind for the next one, and "a new file" needs it gone. The
        // result is ignored because the file may not exist.
        std::remove("saves/game.nvri");
        if (c.old_file) write_save("/nvr/game.nvri", "old contents");
        set_game_errno(0);
        i32 path = c.create ? path_create("/nvr/game.nvri", 0, 0, 0) : path_open("/nvr/game.nvri", 2);
        ASSERT_GE(path, first_path);
        EXPECT_EQ(path_write(path, "NEW", 3), 3);
        EXPECT_EQ(path_close_discard(path), 0);
        // Discarding ends the path like a normal close does: the number is free again and the
        // entry can't be used.
        EXPECT_EQ(path_entry(path), nullptr);
        EXPECT_EQ(game_errno(), 0);
        if (c.old_file) {
            EXPECT_EQ(read_file("saves/game.nvri"), "old contents");
        }
        EXPECT_EQ(folder_names("saves"), c.old_file ? std::set<std::string>{"game.nvri"} : std::set<std::string>{});
        EXPECT_EQ(open_descriptors(), descriptors);
    }
}

// Putting a new file in the old one's place changes the inode even when the contents are equal, so
// this tells a rewrite from no write at all. It gives 0 if the file is missing, as info starts
// zeroed.
ino_t inode_of(const char* file) {
    struct stat info = {};
    stat(file, &info);
    return info.st_ino;
}

TEST_F(Paths, AnOpenForWritingThatOnlyReadsLeavesTheFileAlone) {
    const std::string old(60, 'o');
    write_save("/nvr/game.nvri", old);
    ino_t inode = inode_of("saves/game.nvri");
    // Room or none: the file is read where it is and never rewritten.
    for (rlim_t room : {RLIM_INFINITY, rlim_t{40}}) {
        SCOPED_TRACE(room == RLIM_INFINITY ? "with room" : "on a full disk");
        // 40 bytes of room is less than the 60-byte file, so a copy made at the open would fail
        // here. The object lives for one pass of the loop.
        FullDisk disk(room);
        i32 path = path_open("/nvr/game.nvri", 2);
        ASSERT_GE(path, first_path);
        char buffer[100] = {};
        EXPECT_EQ(path_read(path, buffer, 100), 60);
        EXPECT_EQ(path_seek(path, 10, 0), 10);
        EXPECT_EQ(path_read(path, buffer, 5), 5);
        EXPECT_EQ(path_close(path), 0);
        EXPECT_EQ(read_file("saves/game.nvri"), old);
        EXPECT_EQ(inode_of("saves/game.nvri"), inode);
        EXPECT_EQ(folder_names("saves"), std::set<std::string>{"game.nvri"});
    }
    EXPECT_EQ(game_errno(), 0);
}

// One call on the open path and the result it must give. Steps run in order on the same path, so
// each starts from the position the one before it left.
struct FullDiskStep {
    char call; // 'w' writes value bytes, 's' seeks to value from the start, 'r' reads value bytes
    i32 value;
    i32 result;
};

// The room is compared with a 60-byte old file that each case starts with.
struct FullDiskCase {
    const char* name;
    bool create; // path_create, else an open for writing
    rlim_t room;
    std::vector<FullDiskStep> steps;
};

// 159 new bytes exceed a room of 100, as do 60 + 100 bytes in the update. With a room of 40 the
// 60-byte copy can't be made, but the read before it works, because copying waits for the first
// write. The later 2-byte writes would fit and must fail all the same, while seeks go on working.
const FullDiskCase full_disk_cases[] = {
    // Everything after the first failure fails too: the file would lack what it lost.
    {"a new file larger than the room", true, 100, {{'w', 159, -1}, {'s', 0, 0}, {'w', 2, -1}}},
    {"an update that grows the file past the room", false, 100,
     {{'s', 60, 60}, {'w', 100, -1}, {'s', 0, 0}, {'w', 2, -1}}},
    {"no room for the copy of the file", false, 40, {{'r', 10, 10}, {'s', 0, 0}, {'w', 2, -1}, {'w', 2, -1}}},
};

TEST_F(Paths, WritesThatDoNotReachTheDiskFailAndKeepTheOldFile) {
    const std::string old(60, 'o');
    const std::vector<char> bytes(200, 'n');
    for (const FullDiskCase& c : full_disk_cases) {
        SCOPED_TRACE(c.name);
        // Must come before the FullDisk below, or the 60 bytes of the old file would not fit in
        // the smallest room.
        write_save("/nvr/game.nvri", old);
        set_game_errno(0);
        FullDisk disk(c.room);
        i32 path = c.create ? path_create("/nvr/game.nvri", 0, 0, 0) : path_open("/nvr/game.nvri", 2);
        ASSERT_GE(path, first_path);
        char buffer[200];
        for (const FullDiskStep& step : c.steps) {
            i32 result = step.call == 'w'   ? path_write(path, bytes.data(), step.value)
                         : step.call == 'r' ? path_read(path, buffer, step.value)
                                            : path_seek(path, step.value, 0);
            EXPECT_EQ(result, step.result) << step.call << " " << step.value;
        }
        EXPECT_EQ(game_errno(), error_not_found);
        // Cleared so that the close has to report the loss itself. A caller that ignored the
        // failed writes still learns from the -1 that the save was not replaced.
        set_game_errno(0);
        EXPECT_EQ(path_close(path), -1);
        EXPECT_EQ(game_errno(), error_not_found);
        EXPECT_EQ(read_file("saves/game.nvri"), old);
        EXPECT_EQ(folder_names("saves"), std::set<std::string>{"game.nvri"});
    }
}

TEST_F(Paths, CopiesLeftByAnEarlierRunAreRemoved) {
    write_save("/nvr/game.nvri", "saved");
    // A copy's name is a dot, the file's name, a dot and six characters. The kept names each miss
    // one part: no second dot, a suffix of three, an empty file name, no leading dot.
    write_file("saves/.game.nvri.Ab3xYz", "left by a kill");
    write_file("saves/.other.sav.000000", "left by a crash");
    // Not of the copies' form: kept.
    for (const char* name : {".notes", ".game.nvri.abc", "..Ab3xYz", "plain.Ab3xYz"})
        write_file(std::string("saves/") + name, "k");
    i32 open_path = path_open("/nvr/game.nvri", 2);
    // The first write is what makes this path's copy, so it has to come before the folder is
    // listed.
    ASSERT_EQ(path_write(open_path, "S", 1), 1);
    // Listed with the open path's copy in it, whatever its name, and then stripped of the two
    // stale ones. The remaining names are what must survive.
    std::set<std::string> kept = folder_names("saves");
    kept.erase(".game.nvri.Ab3xYz");
    kept.erase(".other.sav.000000");

    log_open();
    path_remove_stale_copies();
    log_close();
    EXPECT_EQ(folder_names("saves"), kept) << "the open path's copy stays";
    EXPECT_EQ(read_file("tivor_port.log"),
              "saves: removed saves/.game.nvri.Ab3xYz, a copy that an earlier run left unfinished\n"
              "saves: removed saves/.other.sav.000000, a copy that an earlier run left unfinished\n");
    // The close needs its copy to be there still; one S over "saved" then gives "Saved".
    EXPECT_EQ(path_close(open_path), 0);
    EXPECT_EQ(read_file("saves/game.nvri"), "Saved");
}

TEST_F(Paths, QuickLoadForgetsAndClosesSavesFiles) {
    write_save("/nvr/game.nvri", "saved");
    int descriptors = open_descriptors();
    i32 video = path_open("/video", 0);
    i32 room = path_open("room.dat", 1);
    path_seek(room, 1234, 0);
    i32 nvr = path_open("/nvr", 0);
    i32 reading = path_open("/nvr/game.nvri", 1);
    i32 writing = path_open("/nvr/game.nvri", 2);
    ASSERT_GE(writing, first_path);
    // Stands in for a quick save: the table is copied as raw bytes, so an entry's descriptor
    // number is saved but not the open file behind it.
    PathEntry snapshot[path_count];
    std::memcpy(snapshot, path_table, sizeof snapshot);

    // The game goes on, then the snapshot comes back.
    path_write(writing, "changed", 7);
    i32 later = path_create("/nvr/later.nvri", 0, 0, 0);
    ASSERT_GE(later, first_path);
    // Puts back a table from before later was created, so no entry mentions that file any more.
    // path_forget_saves_files must still close its descriptor and drop its copy, which it can't
    // learn from the table.
    std::memcpy(path_table, snapshot, sizeof snapshot);
    path_forget_saves_files();

    // The plain /nvr device is forgotten along with the saves files, while the video and disc
    // paths keep their kind and position.
    for (i32 path : {nvr, reading, writing, later}) EXPECT_EQ(path_entry(path), nullptr) << path;
    EXPECT_EQ(path_table[video].kind, path_video);
    EXPECT_EQ(path_table[room].position, 1234);
    EXPECT_EQ(open_descriptors(), descriptors);
    EXPECT_EQ(folder_names("saves"), std::set<std::string>{"game.nvri"});
    EXPECT_EQ(read_file("saves/game.nvri"), "saved");
}

TEST_F(Paths, DeviceTextsAreGameMemoryStrings) {
    struct Case {
        i32 type;
        // Types other than 2 and 3 all give the disc device, even 9.
        const char* name;
    } cases[] = {{2, "/audio"}, {3, "/video"}, {0, "/cd"}, {1, "/cd"}, {9, "/cd"}};
    for (const Case& c : cases) {
        char* text = device_name_by_type(c.type, 0);
        // 8 bytes cover the longest text, "/audio" with its terminator. The caller owns the text
        // and frees it with mem_free, so it can't be a constant outside game memory.
        ASSERT_TRUE(game_memory_contains(text, 8));
        EXPECT_STREQ(text, c.name);
        mem_free(text);
    }
    char* parameters = device_parameters("/video");
    ASSERT_TRUE(game_memory_contains(parameters, 1));
    EXPECT_STREQ(parameters, "");
}

} // namespace
