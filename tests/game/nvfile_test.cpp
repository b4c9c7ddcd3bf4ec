// The save-file layer: what a create stores, the name check, every way an open fails, the
// checksum, title reads, reads and writes that fail, and the seal.
#include "game/nvfile.h"

#include "tests/game/save_fixture.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using save_fixture::file_bytes;
using save_fixture::paths_in_use;
using save_fixture::with_checksum;

// Bytes between two pages that can't be touched: a read or write past either end of them
// stops the test, with or without the sanitizer.
class FencedBytes {
public:
    // Maps three pages with no access at all and then opens only the middle one, so the first and
    // third stay as fences on both sides of the usable bytes.
    FencedBytes() {
        long page = sysconf(_SC_PAGESIZE);
        page_ = static_cast<size_t>(page);
        base_ = static_cast<u8*>(mmap(nullptr, 3 * page_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(base_ + page_, page_, PROT_READ | PROT_WRITE);
    }
    ~FencedBytes() { munmap(base_, 3 * page_); }
    // n bytes right after the first fence, or right before the second.
    char* at_start(size_t n) const { return reinterpret_cast<char*>(base_ + page_); }
    // Ends the n bytes exactly where the second fence begins: with n = 33, index 32 is the last
    // byte that can be written and index 33 faults.
    char* at_end(size_t n) const { return reinterpret_cast<char*>(base_ + 2 * page_ - n); }

private:
    size_t page_;
    u8* base_;
};

class NvFile : public save_fixture::SaveTest {
protected:
    // The title that matches whatever a file holds. Tests use it when an open must get past the
    // title comparison, so that something else decides the result.
    static const char* wildcard() { return reinterpret_cast<const char*>(g::save_wildcard_title.bytes()); }
};

// 99 bytes that all differ: 37 is odd, so i * 37 + 5 repeats modulo 256 only after 256 steps (5,
// 42, 79, ...). A lost, shifted or swapped byte therefore shows in a comparison. Must stay above
// good_file, which is built from it during start-up in order of definition.
const std::string data_99 = [] {
    std::string data(99, '\0');
    for (int i = 0; i < 99; i++) data[i] = static_cast<char>(i * 37 + 5);
    return data;
}();

struct CreateCase {
    const char* name;
    size_t title, description; // lengths asked for
    // The title starts at 8, after the header, and each text is stored with its NUL. Title 20 and
    // description 30 give 8 + 21 = 29 and 29 + 31 = 60; with the cuts to 32 and 40 the highest
    // values are 8 + 33 = 41 and 41 + 41 = 82.
    u16 description_at, data_at;
};

const CreateCase create_cases[] = {
    {"no title", 0, 30, 9, 40},
    {"title 20, description 30", 20, 30, 29, 60},
    {"title 32, description 40", 32, 40, 41, 82},
    {"title 40 cut to 32", 40, 40, 41, 82},
    {"description 50 cut to 40", 20, 50, 29, 70},
    {"both cut", 40, 50, 41, 82},
};

class NvFileCreate : public NvFile, public testing::WithParamInterface<CreateCase> {};

// Takes one file through create, write, close and a fresh open, comparing the handle's offsets on
// the way and the stored bytes after the close.
TEST_P(NvFileCreate, StoresTheCutTextsAndItsOffsets) {
    const CreateCase& c = GetParam();
    std::string title(c.title, 't'), description(c.description, 'd');
    // The letters run on past the cut, so in a title of 40 the character at index 32 is 'G' (32 %
    // 26 = 6). Copying 33 characters instead of 32 and a NUL would leave that 'G' in the file.
    for (size_t i = 0; i < title.size(); i++) title[i] = static_cast<char>('A' + i % 26);
    NvFileHandle* file = nvfile_create("/nvr/test.nvri", title.c_str(), description.c_str(), 99, 129);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->colour, 129);
    EXPECT_EQ(file->title_offset, 8);
    EXPECT_EQ(file->description_offset, c.description_at);
    EXPECT_EQ(file->data_offset, c.data_at);
    EXPECT_EQ(file->position, c.data_at);
    ASSERT_EQ(nvfile_write(file, data_99.data(), 99), 99);
    EXPECT_EQ(file->position, c.data_at + 99);
    ASSERT_EQ(nvfile_close(file), 0);

    std::string stored = read_file("saves/test.nvri");
    // The unsigned 99u makes the sum unsigned, like the size it is compared with.
    EXPECT_EQ(stored.size(), c.data_at + 99u);
    // The 33rd byte of a long title is its NUL, not its 33rd character.
    EXPECT_EQ(stored, file_bytes(title.substr(0, 32), description.substr(0, 40), data_99));
    expect_nothing_held();

    // Its full title opens it: the open cuts it as the create did.
    file = nvfile_open("/nvr/test.nvri", title.c_str(), 129);
    ASSERT_NE(file, nullptr);
    // Room for the longest stored title, 32 characters, and its NUL.
    char buffer[33];
    EXPECT_EQ(nvfile_read_title(file, buffer), 0);
    EXPECT_EQ(std::string(buffer), title.substr(0, 32));
    std::string data(99, '\0');
    // Asks for more than is left: the read stops at the end of the file and returns the 99 bytes
    // it got, which is also all that the buffer can hold.
    EXPECT_EQ(nvfile_read(file, data.data(), 200), 99);
    EXPECT_EQ(data, data_99);
    EXPECT_EQ(nvfile_close(file), 0);
    expect_nothing_held();
    EXPECT_EQ(game_errno(), 0);
}

INSTANTIATE_TEST_SUITE_P(Lengths, NvFileCreate, testing::ValuesIn(create_cases), CaseName());

// Only the last four characters count, and they must match exactly: no dot is needed, capitals
// fail and so does a trailing space. Names shorter than four characters are refused.
TEST_F(NvFile, NamesMustEndInNvri) {
    struct Case {
        const char* name;
        i32 ok;
    } cases[] = {{"/nvr/game.nvri", 1}, {"nvri", 1}, {"/nvr/game.nvr", 0}, {"vri", 0},
                 {"", 0},               {"/nvr/game.NVRI", 0}, {"/nvr/game.nvri ", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A look before the name's start stops the test.
        FencedBytes fenced;
        // The name begins directly after the fence, so for "vri" or "" a comparison that steps
        // back four characters from the end would fault.
        char* name = fenced.at_start(std::strlen(c.name) + 1);
        std::memcpy(name, c.name, std::strlen(c.name) + 1);
        set_game_errno(0);
        EXPECT_EQ(nvfile_name_ok(name), c.ok);
        EXPECT_EQ(game_errno(), c.ok ? 0 : nvfile_error_name);
        if (!c.ok) {
            // The same refusal is reported in three ways: the open and the delete put their own
            // codes in place of the name check's, while the create leaves that one standing.
            EXPECT_EQ(nvfile_open(name, wildcard(), 129), nullptr);
            EXPECT_EQ(game_errno(), nvfile_error_open_name);
            EXPECT_EQ(nvfile_create(name, "t", "d", 99, 129), nullptr);
            EXPECT_EQ(game_errno(), nvfile_error_name);
            EXPECT_EQ(nvfile_delete(name), -1);
            EXPECT_EQ(game_errno(), nvfile_error_delete);
        }
    }
    // The refused creates must not have left a file behind either.
    EXPECT_TRUE(folder_names("saves").empty());
    expect_nothing_held();
}

struct OpenFailure {
    const char* name;
    std::string file; // what "saves/game.nvri" holds; none when empty and missing
    bool missing;
    const char* title; // asked for; null for the wildcard
    // 0 stands for a failure that returns null but leaves the error number untouched, as a wrong
    // checksum does.
    i32 code;
};

// The title is at 8, the description at 8 + 5 = 13 and the data at 13 + 13 = 26, which makes 125
// bytes in all. The altered offsets in open_failures are chosen against these numbers.
const std::string good_file = file_bytes("Spel", "Beschrijving", data_99);

// Works on its own copy, so good_file stays intact. The words are the checksum at 0 and the title,
// description and data offsets at 2, 4 and 6. The checksum is not renewed here, so with_checksum
// has to be the outermost call.
std::string with_word(std::string file, int at, u16 value) {
    store_u16(file.data() + at, value);
    return file;
}

// Cases with a changed offset get a fresh checksum, so the offset itself must cause the failure.
// Offsets out of order (4 < 8, 7 < 8, 12 < 13) give the io code. Offsets in order that yield no
// title, such as an empty area or 9000 in a file of 125 bytes, fail only at the title comparison.
const OpenFailure open_failures[] = {
    {"no such file", "", true, "Spel", error_not_found},
    {"another title", good_file, false, "Spel 2", nvfile_error_title},
    {"a longer title", good_file, false, "Spelen", nvfile_error_title},
    {"an empty file", "", false, nullptr, nvfile_error_io},
    {"half a header", good_file.substr(0, 5), false, nullptr, nvfile_error_io},
    {"a title offset inside the header", with_checksum(with_word(good_file, 2, 4)), false, nullptr, nvfile_error_io},
    {"a description before the title", with_checksum(with_word(good_file, 4, 7)), false, nullptr, nvfile_error_io},
    {"data before the description", with_checksum(with_word(good_file, 6, 12)), false, nullptr, nvfile_error_io},
    {"a title area of nothing", with_checksum(with_word(good_file, 4, 8)), false, "Spel", nvfile_error_title},
    {"the checksum off by one", with_word(good_file, 0, static_cast<u16>(load_u16(good_file.data()) + 1)), false,
     nullptr, 0},
    {"a title past the end", with_checksum(with_word(with_word(with_word(good_file, 2, 9000), 4, 9040), 6, 9040)),
     false, "Spel", nvfile_error_title},
};

TEST_F(NvFile, EveryFailedOpenGivesBackItsHandleAndPath) {
    for (const OpenFailure& c : open_failures) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case wrote; otherwise the missing-file case could find a file.
        std::remove("saves/game.nvri");
        if (!c.missing) write_file("saves/game.nvri", c.file);
        set_game_errno(0);
        EXPECT_EQ(nvfile_open("/nvr/game.nvri", c.title ? c.title : wildcard(), 129), nullptr);
        EXPECT_EQ(game_errno(), c.code);
        expect_nothing_held();
        // A failed open must leave the file's bytes as they were, even when they are damaged.
        if (!c.missing) {
            EXPECT_EQ(read_file("saves/game.nvri"), c.file);
        }
    }
    // And the file itself opens.
    write_file("saves/game.nvri", good_file);
    // The undamaged file opens with the same name and colour, so the failures above come from each
    // case's change and not from the set-up.
    NvFileHandle* file = nvfile_open("/nvr/game.nvri", "Spel", 129);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(nvfile_close(file), 0);
    expect_nothing_held();
}

TEST_F(NvFile, AnOpenWithoutAFreePathOrHeapFails) {
    write_file("saves/game.nvri", good_file);
    std::vector<i32> taken;
    // Opens the same folder until no path is left, and keeps the numbers so that they can be
    // closed again.
    for (i32 path; (path = path_open("/video", 0)) >= 0;) taken.push_back(path);
    set_game_errno(0);
    EXPECT_EQ(nvfile_open("/nvr/game.nvri", "Spel", 129), nullptr);
    EXPECT_EQ(nvfile_create("/nvr/new.nvri", "Spel", "", 99, 129), nullptr);
    EXPECT_EQ(game_errno(), nvfile_error_create);
    EXPECT_EQ(nvfile_free_space(), 0) << "the store can't be asked";
    for (i32 path : taken) path_close(path);
    EXPECT_EQ(nvfile_free_space(), 7000);
    expect_nothing_held();

    // Takes the whole heap in one block, so an open or create finds a path but no room for its
    // handle. The path must then be given back.
    void* all = mem_alloc(mem_free_bytes());
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(nvfile_open("/nvr/game.nvri", "Spel", 129), nullptr);
    // The test itself still holds the heap here, so only the paths are counted; the full check
    // waits until after mem_free.
    EXPECT_EQ(paths_in_use(), 0);
    set_game_errno(0);
    EXPECT_EQ(nvfile_create("/nvr/game.nvri", "Spel", "", 99, 129), nullptr);
    EXPECT_EQ(game_errno(), nvfile_error_create);
    EXPECT_EQ(paths_in_use(), 0);
    mem_free(all);
    expect_nothing_held();
    EXPECT_EQ(read_file("saves/game.nvri"), good_file);
    EXPECT_EQ(folder_names("saves"), std::set<std::string>{"game.nvri"}) << "the create left no copy";
}

// Damages one byte at a time, each from a fresh copy. The wildcard matters: with "Spel" asked for,
// damage to bytes 8 to 12 could be caught by the title comparison instead of the checksum.
TEST_F(NvFile, EveryByteAfterTheHeaderIsChecked) {
    for (size_t at = 8; at < good_file.size(); at++) {
        std::string damaged = good_file;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
        write_file("saves/game.nvri", damaged);
        EXPECT_EQ(nvfile_open("/nvr/game.nvri", wildcard(), 129), nullptr) << "byte " << at;
    }
    expect_nothing_held();
    // Bits 14 and 15 of the word are not part of the sum.
    for (u16 high : {0x4000, 0x8000, 0xC000}) {
        write_file("saves/game.nvri", file_bytes("Spel", "Beschrijving", data_99, high));
        NvFileHandle* file = nvfile_open("/nvr/game.nvri", wildcard(), 129);
        ASSERT_NE(file, nullptr) << high;
        // The handle keeps the word as stored, high bits included; the sum itself takes only the
        // low 14 bits (0x3FFF).
        EXPECT_EQ(file->checksum & 0xC000, high);
        EXPECT_EQ(nvfile_close(file), 0);
    }
    expect_nothing_held();
}

TEST_F(NvFile, TitleReadsKeepToTheirBuffer) {
    struct Case {
        const char* name;
        std::string title_area; // the bytes between the title and description offsets
        i32 result;
        const char* title;
    } cases[] = {
        {"a title", std::string("Spel\0", 5), 0, "Spel"},
        {"an empty title", std::string(1, '\0'), 0, ""},
        {"no area", "", -1, ""},
        {"no NUL in a short area", "Spel", 0, "Spel"},
        {"no NUL in a long area", std::string(60, 'x'), 0, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
    };
    // Builds each file by hand, because a create always stores a NUL after the title. Description
    // and data share an offset, so the description is empty: "Spel" with its NUL puts both at 8 +
    // 5 = 13.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file(8, '\0');
        store_u16(file.data() + 2, 8);
        store_u16(file.data() + 4, static_cast<u16>(8 + c.title_area.size()));
        store_u16(file.data() + 6, static_cast<u16>(8 + c.title_area.size()));
        write_file("saves/game.nvri", with_checksum(file + c.title_area + data_99));
        NvFileHandle* handle = nvfile_open("/nvr/game.nvri", wildcard(), 129);
        ASSERT_NE(handle, nullptr);
        // Exactly 33 bytes: a write past them stops the test.
        FencedBytes fenced;
        char* buffer = fenced.at_end(33);
        // The filler makes a missing NUL visible: the string comparison below would run on through
        // the '?' bytes into the fence.
        std::memset(buffer, '?', 33);
        EXPECT_EQ(nvfile_read_title(handle, buffer), c.result);
        EXPECT_STREQ(buffer, c.title);
        EXPECT_EQ(nvfile_close(handle), 0);
    }
    // An area that ends before it starts, in a handle, reads as nothing.
    write_file("saves/game.nvri", good_file);
    NvFileHandle* handle = nvfile_open("/nvr/game.nvri", wildcard(), 129);
    ASSERT_NE(handle, nullptr);
    // Changed after the open, since a file with this offset would be refused. The title now starts
    // at 8 and ends at 4, a length of -4, which must not be used as a byte count.
    handle->description_offset = 4;
    // The old text shows that a failed title read still empties the buffer.
    char buffer[33] = "old";
    EXPECT_EQ(nvfile_read_title(handle, buffer), -1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(nvfile_close(handle), 0);
    set_game_errno(0);
    EXPECT_EQ(nvfile_read_title(nullptr, buffer), -1);
    EXPECT_EQ(game_errno(), nvfile_error_no_handle);
    expect_nothing_held();
}

TEST_F(NvFile, AFailedReadOrWriteMovesNothing) {
    write_file("saves/game.nvri", good_file);
    NvFileHandle* file = nvfile_open("/nvr/game.nvri", "Spel", 129);
    ASSERT_NE(file, nullptr);
    i32 position = file->position;
    char buffer[8];
    set_game_errno(0);
    EXPECT_EQ(nvfile_read(file, buffer, -1), -1);
    EXPECT_EQ(game_errno(), nvfile_error_io);
    EXPECT_EQ(nvfile_write(file, buffer, -1), -1);
    EXPECT_EQ(file->position, position) << "a -1 is never added to the position";
    // Opened for reading: a write moves nothing.
    EXPECT_EQ(nvfile_write(file, "x", 1), 0);
    EXPECT_EQ(file->position, position);
    // A place the library refuses.
    file->position = -5;
    set_game_errno(0);
    EXPECT_EQ(nvfile_read(file, buffer, 8), -1);
    EXPECT_EQ(game_errno(), nvfile_error_io);
    EXPECT_EQ(file->position, -5);
    EXPECT_EQ(nvfile_close(file), 0);

    set_game_errno(0);
    EXPECT_EQ(nvfile_read(nullptr, buffer, 8), -1);
    EXPECT_EQ(game_errno(), nvfile_error_no_handle);
    EXPECT_EQ(nvfile_write(nullptr, buffer, 8), -1);
    EXPECT_EQ(nvfile_close(nullptr), -1);
    EXPECT_EQ(nvfile_seal(nullptr), -1);
    EXPECT_EQ(nvfile_checksum(nullptr), -1);
    EXPECT_EQ(game_errno(), nvfile_error_no_handle);
    expect_nothing_held();
    EXPECT_EQ(read_file("saves/game.nvri"), good_file);
}

// Replacing a file with a new one under the same name gives it another inode, so an unchanged
// number shows that the file was left in place even where its bytes would be equal. A failed stat
// gives 0.
ino_t inode_of(const char* file) {
    struct stat info = {};
    stat(file, &info);
    return info.st_ino;
}

TEST_F(NvFile, AFileOnlyReadClosesWithoutASeal) {
    write_file("saves/game.nvri", good_file);
    ino_t inode = inode_of("saves/game.nvri");
    // With room for 0 bytes a seal could not be written, so a close that returns 0 shows that none
    // was tried. The limit holds until the test ends.
    FullDisk disk(0);
    NvFileHandle* file = nvfile_open("/nvr/game.nvri", "Spel", 129);
    ASSERT_NE(file, nullptr);
    char data[99];
    EXPECT_EQ(nvfile_read(file, data, 99), 99);
    EXPECT_EQ(nvfile_close(file), 0);
    EXPECT_EQ(inode_of("saves/game.nvri"), inode) << "rewritten";
    EXPECT_EQ(folder_names("saves"), std::set<std::string>{"game.nvri"});
    expect_nothing_held();
}

// A create over an existing name works on a copy, and the old file stays until the close has
// sealed it. Each case breaks one step of the seal, and the copy must vanish with the old file
// intact.
TEST_F(NvFile, AFailingSealDropsTheNewFile) {
    struct Case {
        const char* name;
        void (*spoil)(NvFileHandle* file);
    } cases[] = {
        // The copy is gone from under the handle: its sum can't be read.
        {"the sum can't be read", [](NvFileHandle* file) { path_close_discard(file->path); }},
        // The word's write moves nothing on a path opened for reading.
        {"the word can't be written",
         [](NvFileHandle* file) {
             path_close_discard(file->path);
             // The handle now points at the old file, which can be read for the sum, so the
             // failure moves on to writing the word.
             file->path = path_open("/nvr/game.nvri", 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("saves/game.nvri", good_file);
        NvFileHandle* file = nvfile_create("/nvr/game.nvri", "Nieuw", "", 99, 129);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(nvfile_write(file, data_99.data(), 99), 99);
        // Has to come after the data is written and before the close, so that the seal is the only
        // step that fails.
        c.spoil(file);
        set_game_errno(0);
        EXPECT_EQ(nvfile_close(file), -1);
        EXPECT_NE(game_errno(), 0);
        expect_nothing_held();
        EXPECT_EQ(read_file("saves/game.nvri"), good_file);
        EXPECT_EQ(folder_names("saves"), std::set<std::string>{"game.nvri"});
    }
}

// Each limit stops the create inside a different part. The header takes bytes 0 to 7, "Nieuw spel"
// with its NUL 8 to 18, and the description starts at 19, so 4, 12 and 20 bytes each cut one of
// them short.
TEST_F(NvFile, AFailedCreateKeepsTheOldFile) {
    struct Case {
        const char* name;
        rlim_t room; // bytes a file may hold
    } cases[] = {{"the header", 4}, {"the title", 12}, {"the description", 20}};
    // Written once, before the loop, so the same old file has to survive all three failed creates.
    write_file("saves/game.nvri", good_file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_game_errno(0);
        {
            // Lives only in this block, so the limit is lifted before the checks that follow.
            FullDisk disk(c.room);
            EXPECT_EQ(nvfile_create("/nvr/game.nvri", "Nieuw spel", "Een beschrijving", 99, 129), nullptr);
        }
        EXPECT_EQ(game_errno(), nvfile_error_create);
        expect_nothing_held();
        EXPECT_EQ(read_file("saves/game.nvri"), good_file);
        EXPECT_EQ(folder_names("saves"), std::set<std::string>{"game.nvri"});
    }
}

TEST_F(NvFile, DeleteNeedsTheNameAndTheFile) {
    write_file("saves/game.nvri", good_file);
    EXPECT_EQ(nvfile_delete("/nvr/game.nvri"), 0);
    EXPECT_FALSE(file_exists("saves/game.nvri"));
    EXPECT_EQ(game_errno(), 0);
    // The second delete finds no file and reports the same code as a delete with a refused name.
    EXPECT_EQ(nvfile_delete("/nvr/game.nvri"), -1);
    EXPECT_EQ(game_errno(), nvfile_error_delete);
    expect_nothing_held();
}

} // namespace
