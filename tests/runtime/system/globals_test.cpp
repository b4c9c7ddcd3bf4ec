/*
 * Checks the tables that list the globals of three builds, and the unpacker that fills the globals
 * block from a game module. The record tests build a module from a list of records, turn it into
 * bytes, unpack those and then look at game_globals and the log. The expected values rest on an
 * order: clear the block, apply the records in turn, swap the listed fields to host order, then
 * rebase the marked pointers. Modules that do not fit must end the process, so those cases run as
 * death tests.
 */
#include "runtime/system/globals.h"

#include "runtime/system/game_memory.h"
#include "runtime/system/log.h"
#include "tests/test_support.h"
#include "tools/disc_builder.h"
#include "versions/globals_layout.h"

#include <gtest/gtest.h>

namespace {

TEST(GlobalsLayout, FiguresOfEachBuild) {
    struct Case {
        const GlobalsLayout* layout;
        u32 size;
        const char* tag;
        u16 last;
    };
    for (Case c : {Case{&globals_layout_nl, 14424, "nl", 11720}, Case{&globals_layout_de, 14502, "de", 11798},
                   Case{&globals_layout_fr, 14454, "fr", 11750}}) {
        const GlobalsLayout& l = *c.layout;
        EXPECT_EQ(l.size, c.size);
        EXPECT_STREQ(l.tag, c.tag);
        EXPECT_EQ(l.field_count, 2699u);
        int wide = 0, narrow = 0;
        for (u32 k = 0; k < l.field_count; k++) {
            (l.fields[k].width == 4 ? wide : narrow)++;
            // Fields must ascend without overlapping, but gaps are allowed, hence GE and not EQ.
            // There is also room after the last one: in nl it ends at 11720 + 4 = 11724, well
            // short of 14424.
            if (k > 0) ASSERT_GE(l.fields[k].offset, l.fields[k - 1].offset + l.fields[k - 1].width) << c.tag << k;
        }
        EXPECT_EQ(wide, 1412) << c.tag;
        EXPECT_EQ(narrow, 1287) << c.tag;
        EXPECT_EQ(l.fields[2698].offset, c.last) << c.tag;
        EXPECT_EQ(l.fields[2698].width, 4) << c.tag;
    }
    // The error-number global the runtime writes, in each build.
    EXPECT_EQ(globals_layout_nl.fields[2697].offset, 11700);
    // This late in the block the shift against nl equals the difference in size: 11778 - 11700 =
    // 14502 - 14424 = 78 for de, and 30 for fr.
    EXPECT_EQ(globals_layout_de.fields[2697].offset, 11778);
    EXPECT_EQ(globals_layout_fr.fields[2697].offset, 11730);
    // A field of each distance band keeps its width across builds.
    for (int k : {0, 8, 2008, 2009, 2010, 2052, 2053, 2303, 2407})
        EXPECT_EQ(globals_layout_nl.fields[k].width, globals_layout_de.fields[k].width) << k;
    // The shift depends on the place: 38 here, 78 near the end of de. No single number turns an
    // offset of one build into that of another.
    EXPECT_EQ(globals_layout_de.fields[2052].offset - globals_layout_nl.fields[2052].offset, 38);
    EXPECT_EQ(globals_layout_fr.fields[8].offset - globals_layout_nl.fields[8].offset, -2);
}

using fixture::InitRecord;

// Keeps the fixture's default signature and globals size, which globals_unpack accepts, so a test
// fails only over its records or base.
fixture::Module dutch_module(std::vector<InitRecord> records, u32 base = 0) {
    fixture::Module m;
    m.records = std::move(records);
    m.base = base;
    return m;
}

void unpack(const fixture::Module& m) {
    std::vector<u8> bytes = fixture::module_bytes(m);
    globals_unpack(bytes.data(), static_cast<u32>(bytes.size()));
}

struct GlobalsTest : testing::Test {
    // Opening the log empties it, so a line found later was written by the same test.
    void SetUp() override { log_open(); }
};

// Offsets of the Dutch layout used below: a 4-byte field at 32, 2-byte fields from 508, and
// nothing listed at 0..31.
TEST_F(GlobalsTest, CopiesAndTurnsListedFieldsToHostOrder) {
    // Fills the spare bytes too; a zero found afterwards can then only come from the unpacker.
    std::memset(game_globals, 0x77, globals_layout.size + globals_spare_bytes);
    unpack(dutch_module({{false, false, 32, {0x12, 0x34, 0x56, 0x78}},
                         {false, false, 508, {0xAB, 0xCD}},
                         {false, false, 0, {1, 2, 3}}}));
    EXPECT_EQ(load_u32(game_globals + 32), 0x12345678u);
    EXPECT_EQ(load_u16(game_globals + 508), 0xABCDu);
    EXPECT_EQ(game_globals[0], 1); // not a listed field: stays as on the disc
    EXPECT_EQ(game_globals[2], 3);
    EXPECT_EQ(game_globals[3], 0) << "the block is cleared first";
    // The last spare byte, beyond the layout's own size: the clearing reaches that far.
    EXPECT_EQ(game_globals[globals_layout.size + globals_spare_bytes - 1], 0);
    EXPECT_NE(read_file("tivor_port.log").find("globals: 14424 bytes, 0 pointers\n"), std::string::npos);
}

TEST_F(GlobalsTest, LengthAndOffsetForms) {
    struct Case {
        InitRecord record;
        u32 length;
    };
    std::vector<u8> long_run(513);
    // Neighbouring bytes differ, so a missing swap shows.
    for (size_t i = 0; i < long_run.size(); i++) long_run[i] = static_cast<u8>(i * 7 + 1);
    // Bytes all alike: this run tests length and place, and says nothing about byte order.
    std::vector<u8> medium_run(258, 0x5A);
    const Case cases[] = {
        {{false, false, 100, {9, 8, 7, 6, 5}, 1}, 5},
        {{false, false, 1000, long_run, 2}, 513},   // 0x12 0x01
        {{false, false, 3000, medium_run, 3}, 258}, // 0x18 0x01 0x02
        {{false, false, 0x0F00, {1, 2}, 0, true}, 2},
        {{false, false, 200, {4, 4}, 0, false, 1}, 2},
        {{false, false, 300, {5, 5}, 0, false, 2}, 2},
        {{false, false, 400, {6, 6}, 0, false, 3}, 2},
    };
    std::vector<InitRecord> records;
    for (const Case& c : cases) records.push_back(c.record);
    unpack(dutch_module(records));
    for (const Case& c : cases) {
        // 1000.. and 3000.. hold 2-byte fields, which come out swapped.
        for (u32 i = 0; i < c.length; i++) {
            u32 at = c.record.offset + i;
            bool swapped = (at >= 930 && at < 930 + 2 * 705) || (at >= 508 && at < 508 + 270);
            // For the run at 1000, byte 0 must hold source byte 1, which is 8, and byte 1 source
            // byte 0, which is 1. Its last byte, i = 512, pairs with source 513, past the run, so
            // a zero is expected there.
            u32 source = swapped ? (i ^ 1) : i; // the odd byte at a run's end pairs with a zero
            u8 expected = source < c.length ? c.record.data[source] : 0;
            ASSERT_EQ(game_globals[at], expected) << "record at " << c.record.offset << " byte " << i;
        }
    }
}

TEST_F(GlobalsTest, BaseOffsetMovesEveryRecord) {
    // The byte lands at base 10 + offset 4 = 14, and nothing is written at the bare offset.
    unpack(dutch_module({{false, false, 4, {0xEE}}}, 10));
    EXPECT_EQ(game_globals[14], 0xEE);
    EXPECT_EQ(game_globals[4], 0);
}

TEST_F(GlobalsTest, AddRecordsAddBigEndianAndLoseTheCarry) {
    unpack(dutch_module({
        {false, false, 0, {0xFF, 0xFF}},
        {true, false, 0, {0x00, 0x01}}, // FFFF + 1: the carry is lost
        {false, false, 4, {0x00, 0x10}},
        {true, false, 4, {0x00, 0x22}},
        {false, false, 8, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66}},
        {true, false, 8, {0x00, 0x00, 0x00, 0x00, 0x00, 0x01}}, // only the low four count
        {false, false, 16, {0x42}},
        {true, false, 16, {}}, // length 0 changes nothing
    }));
    EXPECT_EQ(game_globals[0], 0x00);
    EXPECT_EQ(game_globals[1], 0x00);
    EXPECT_EQ(load_be16(game_globals + 4), 0x0032);
    // 0x33445566 + 1 = 0x33445567 fills the low four bytes. The two above are written as zero;
    // they do not keep 0x11 0x22.
    const u8 six[6] = {0x00, 0x00, 0x33, 0x44, 0x55, 0x67};
    EXPECT_EQ(std::memcmp(game_globals + 8, six, 6), 0);
    EXPECT_EQ(game_globals[16], 0x42);
}

TEST_F(GlobalsTest, PointerMarksAreRebasedOntoTheBlockEnd) {
    // Pointers are stored relative to the end of the block, so 0x100 lies past it and -16 inside
    // it. The records without data add a mark and leave the bytes alone.
    u32 end = to_game_addr(game_globals) + globals_layout.size;
    unpack(dutch_module({
        {false, true, 32, {0x00, 0x00, 0x01, 0x00}}, // a listed 4-byte field: already swapped
        {false, true, 0, {0xFF, 0xFF, 0xFF, 0xF0}},  // unlisted: still big-endian, -16
        {false, true, 44, {0x00, 0x00, 0x00, 0x08}},
        {false, true, 44, {}}, // marked twice: rebased twice
    }));
    EXPECT_EQ(load_u32(game_globals + 32), end + 0x100);
    EXPECT_EQ(load_u32(game_globals + 0), end - 16);
    // The first mark gives end + 8, the second adds end again. The log counts marks, not places,
    // hence 4 pointers for three places.
    EXPECT_EQ(load_u32(game_globals + 44), end + end + 8);
    EXPECT_NE(read_file("tivor_port.log").find("globals: 14424 bytes, 4 pointers\n"), std::string::npos);
}

TEST_F(GlobalsTest, The257thPointerMarkIsIgnored) {
    std::vector<InitRecord> records;
    // Uses up all 256 marks on 24 places, 2416 to 2508, clear of the field at 32 that is checked.
    for (int i = 0; i < 256; i++) records.push_back({false, true, 2416 + 4 * static_cast<u32>(i % 24), {}});
    records.push_back({false, true, 32, {0x00, 0x00, 0x00, 0x05}});
    unpack(dutch_module(records));
    EXPECT_EQ(load_u32(game_globals + 32), 5u) << "swapped, not rebased";
    EXPECT_NE(read_file("tivor_port.log").find("256 pointers"), std::string::npos);
}

struct FatalCase {
    const char* name;
    fixture::Module module;
    u32 truncate_to; // 0: whole
    const char* message;
};

std::vector<FatalCase> fatal_cases() {
    fixture::Module no_signature;
    no_signature.signature = false;
    fixture::Module german_globals;
    german_globals.globals_size = 14502;
    // 14420 + 5 = 14425, a single byte too many.
    fixture::Module past_block = dutch_module({{false, false, 14420, {1, 2, 3, 4, 5}}});
    // 131330 is 0x20102. If only the low 16 bits were kept, the length would read as 258 and
    // wrongly fit the block.
    fixture::Module long_form = dutch_module({{false, false, 0, std::vector<u8>(131330, 1), 3}});
    // Writes no data; it is the four-byte pointer, 14422 + 4 = 14426, that crosses the end.
    fixture::Module pointer_past_block = dutch_module({{false, true, 14422, {}}});
    // Cut to 64 + 24 + 100 = 188 bytes below, so the image ends before the record's 400 data bytes
    // do.
    fixture::Module truncated = dutch_module({{false, false, 0, std::vector<u8>(400, 1)}});
    return {
        {"NoUnpacker", no_signature, 0, "fatal: The game's module has no global data unpacker"},
        {"TenBytes", fixture::Module{}, 10, "fatal: The game's module has no global data unpacker"},
        {"WrongSize", german_globals, 0,
         "fatal: This disc's program has 14502 bytes of globals, the port expects 14424: wrong version of the game?"},
        {"WritesPastTheBlock", past_block, 0, "writes outside the globals"},
        {"LongLengthForm", long_form, 0, "writes outside the globals"},
        {"PointerPastTheBlock", pointer_past_block, 0, "writes outside the globals"},
        {"RecordsPastTheModule", truncated, 0x40 + 24 + 100, "runs past its end"},
    };
}

TEST_F(GlobalsTest, BrokenModulesEndWithAFatalError) {
    for (const FatalCase& c : fatal_cases()) {
        std::vector<u8> bytes = fixture::module_bytes(c.module);
        if (c.truncate_to) bytes.resize(c.truncate_to);
        // The child process does the exiting, and its message reaches this one through the log
        // file. The empty pattern accepts whatever is on stderr.
        EXPECT_EXIT(globals_unpack(bytes.data(), static_cast<u32>(bytes.size())), testing::ExitedWithCode(1), "")
            << c.name;
        EXPECT_NE(read_file("tivor_port.log").find(c.message), std::string::npos) << c.name;
        // Several cases share a message, so the log is emptied lest one case's line satisfy the
        // next.
        log_open();
    }
}

} // namespace
