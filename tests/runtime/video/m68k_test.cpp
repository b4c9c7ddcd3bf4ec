// The sprite interpreter, fed routines that the GNU assembler for the 68000 encoded.
#include "runtime/system/game_memory.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/host_call.h"
#include "runtime/system/log.h"
#include "runtime/video/draw.h"
#include "runtime/video/m68k.h"
#include "tests/m68k_assembler.h"
#include "tests/m68k_routines.h"
#include "tests/test_support.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// Bytes kept on each side of the picture. They hold 0xEE like the picture itself, so comparing the
// whole region also catches a write just before the first line or just after the last one.
constexpr u32 guard_bytes = 64;

// Each test gets its own code area, line table and picture, all taken from game memory because the
// interpreter addresses them through 32-bit game addresses. A test puts 68000 code at the start of
// the code area, runs it with m68k_run_sprite and then reads the outcome from the global
// m68k_state, the picture or the log. Since m68k_state is shared and the next run overwrites it,
// the checks have to follow their run directly.
class M68kTest : public testing::Test {
protected:
    // Game memory and the log belong to the whole process, so both are set up only when an earlier
    // suite has not done it already.
    static void SetUpTestSuite() {
        if (!game_memory_base) game_memory_create();
        if (!log_file) log_open();
    }

    void SetUp() override {
        // Reopening the log gives the test an empty one. The tests compare the complete log text,
        // so a line left by an earlier test would fail them.
        log_close();
        log_open();
        code = static_cast<u8*>(mem_alloc(0x4000));
        offsets = static_cast<u8*>(mem_alloc(4 * plane_lines));
        region = static_cast<u8*>(mem_alloc(plane_picture_bytes + 2 * guard_bytes));
        picture = region + guard_bytes;
        // Entry i is the byte offset of line i within the picture, so entry 1 is 416. Tests that
        // need another table overwrite entries after this.
        for (int i = 0; i < plane_lines; i++) store_u32(offsets + 4 * i, static_cast<u32>(i * plane_line_bytes));
        // The fill comes last but covers the guards too. 0xEE marks a byte as not written, which
        // is how a skipped pixel can be told from a drawn 0.
        std::memset(region, 0xEE, plane_picture_bytes + 2 * guard_bytes);
    }

    // Assembles source into the code area and runs it with the picture as third argument.
    void run(const std::string& source, u32 first = 0, u32 second = 0) {
        std::vector<unsigned char> bytes = m68k_assemble(source);
        // A fatal assertion in a helper leaves only the helper. On a source that is too long the
        // routine is not run, and the calling test still goes on to its own checks with the state
        // of an earlier run.
        ASSERT_LE(bytes.size(), 0x4000u);
        std::memcpy(code, bytes.data(), bytes.size());
        // The routine finds its arguments above the return address: first at 4(a7), second at
        // 8(a7), the picture at 12(a7) and the line table at 16(a7).
        m68k_run_sprite(to_game_addr(code), first, second, to_game_addr(picture), offsets);
    }

    // Returns everything logged since SetUp reopened the log, so a test can demand exact text,
    // including none at all.
    std::string log_text() { return read_file("tivor_port.log"); }

    u8* code;
    u8* offsets;
    u8* region;
    // Points guard_bytes into region and is no allocation of its own.
    u8* picture;
};

struct RegisterCase {
    const char* name;
    const char* source;
    int reg;       // 0-7 D0-D7, 8-15 A0-A7
    // Compared as a full 32-bit value, so a byte or word operation also has to show that it left
    // the upper part of the register alone.
    u32 expected;
    // One character per flag in that order: "1001" asks for N and C set with Z and V clear, and
    // "-1--" checks Z alone.
    const char* flags; // "NZVC" as 0/1, or "-" for one not checked
};

// Many cases rely on registers starting at zero: "addq on an" reaches 7 as 0 + 8 - 1. For "index
// with a sign-extended word", the low word of 0x1ffff is -1, so 4(a0,d1.w) reads byte 3. In "bgt
// not taken on overflow", 0x80 - 1 gives 0x7F with V set and N clear; N and V differ, so the
// branch falls through and d1 becomes 2. "dbf counts a loop" starts at 4 and makes 5 passes,
// because the loop ends only when the counter reaches -1.
const RegisterCase register_cases[] = {
    {"sub.b borrows", "moveq #0,d0\n moveq #1,d1\n sub.b d1,d0\n rts", 0, 0xFF, "1001"},
    {"add.w overflows", "move.w #0x7fff,d0\n moveq #1,d1\n add.w d1,d0\n rts", 0, 0x8000, "1010"},
    {"a7 byte post-increment steps 2",
     "move.l a7,d0\n move.b (a7)+,d1\n move.l a7,d2\n move.b -(a7),d1\n sub.l d0,d2\n rts", 2, 2, "----"},
    {"a7 byte pre-decrement steps 2", "move.l a7,d0\n move.b -(a7),d1\n sub.l a7,d0\n move.b (a7)+,d1\n rts", 0, 2,
     "----"},
    {"a0 byte steps 1", "lea data(pc),a0\n move.l a0,d0\n move.b (a0)+,d1\n move.b (a0)+,d1\n move.b -(a0),d1\n"
                        " sub.l d0,a0\n rts\ndata: .byte 1,2", 8, 1, "----"},
    {"moveq -1 sets all bits", "moveq #-1,d0\n rts", 0, 0xFFFFFFFF, "1000"},
    {"move.b keeps the upper bytes", "move.l #0x12345678,d0\n move.b #0xab,d0\n rts", 0, 0x123456AB, "1000"},
    {"movem.w sign-extends data registers",
     "lea data(pc),a0\n movem.w (a0)+,d3\n rts\ndata: .word 0x8001", 3, 0xFFFF8001, "----"},
    {"movem.w sign-extends address registers",
     "lea data(pc),a0\n movem.w (a0),d3/a1\n rts\ndata: .word 1,0xfffe", 9, 0xFFFFFFFE, "----"},
    {"movem (an)+ leaves an past the last",
     "lea data(pc),a0\n move.l a0,d7\n movem.l (a0)+,d0-d1\n sub.l d7,a0\n rts\ndata: .long 1,2", 8, 8, "----"},
    {"dbf at 0 falls through to 0xffff",
     "move.l #0x12340000,d0\n dbf d0,1f\n rts\n1: moveq #9,d0\n rts", 0, 0x1234FFFF, "----"},
    {"dbf counts a loop", "moveq #4,d0\n moveq #0,d1\n1: addq.l #1,d1\n dbf d0,1b\n rts", 1, 5, "----"},
    {"dbeq stops on the condition", "moveq #9,d0\n moveq #0,d1\n1: addq.l #1,d1\n cmpi.l #3,d1\n dbeq d0,1b\n rts",
     1, 3, "-1--"},
    {"asr.b 0x80 by 9", "move.l #0x80,d0\n moveq #9,d1\n asr.b d1,d0\n rts", 0, 0xFF, "1000"},
    {"lsl.l by 32 from a register", "moveq #-1,d0\n moveq #32,d1\n lsl.l d1,d0\n rts", 0, 0, "0100"},
    {"rol.w by 17 rotates by 1", "move.l #0x12348001,d0\n moveq #17,d1\n rol.w d1,d0\n rts", 0, 0x12340003, "0000"},
    {"ror.b by 1", "move.l #0x00000101,d0\n ror.b #1,d0\n rts", 0, 0x00000180, "1000"},
    {"lsr leaves c clear", "moveq #1,d0\n lsr.l #1,d0\n rts", 0, 0, "0100"},
    {"lsl.b by 8 counts 0 as 8", "move.l #0x1ff,d0\n lsl.b #8,d0\n rts", 0, 0x100, "0100"},
    {"asl.w", "move.w #0x4001,d0\n asl.w #1,d0\n rts", 0, 0x8002, "1000"},
    {"ext.w keeps the flags", "move.l #0x80,d0\n moveq #0,d1\n ext.w d0\n rts", 0, 0xFF80, "0100"},
    {"ext.l", "move.l #0x1238000,d0\n ext.l d0\n rts", 0, 0xFFFF8000, "0000"},
    {"swap keeps the flags", "move.l #0x12345678,d0\n moveq #0,d1\n swap d0\n rts", 0, 0x56781234, "0100"},
    // The assembler refuses the byte form of movea; this is its encoding, movea.b d0,a0.
    {"movea.b sign-extends", "move.l #0x1234c3,d0\n .word 0x1040\n rts", 8, 0xFFFFFFC3, "----"},
    {"movea leaves the flags", "move.l #-5,d1\n moveq #0,d0\n movea.l d1,a0\n rts", 8, 0xFFFFFFFB, "0100"},
    {"mulu", "move.l #0xffff0003,d0\n move.w #0x8000,d1\n mulu d1,d0\n rts", 0, 0x18000, "0000"},
    {"mulu to bit 31", "move.w #0xffff,d0\n mulu d0,d0\n rts", 0, 0xFFFE0001, "1000"},
    {"addq on an leaves the flags", "moveq #0,d0\n addq.w #8,a0\n subq.l #1,a0\n rts", 8, 7, "0100"},
    {"subq.b on a data register", "moveq #0,d0\n subq.b #1,d0\n rts", 0, 0xFF, "1001"},
    {"adda.w sign-extends", "move.l #0x10000,a0\n move.w #-2,d1\n adda.w d1,a0\n rts", 8, 0xFFFE, "----"},
    {"suba.l", "move.l #10,a0\n moveq #3,d1\n suba.l d1,a0\n rts", 8, 7, "----"},
    {"cmpa.w sign-extends", "move.l #-1,a0\n moveq #-1,d1\n cmpa.w d1,a0\n rts", 8, 0xFFFFFFFF, "0100"},
    {"cmp.b", "moveq #5,d0\n moveq #6,d1\n cmp.b d1,d0\n rts", 0, 5, "1001"},
    {"and or eor", "move.l #0xf0f0,d0\n and.w #0xff00,d0\n or.b #0x0f,d0\n eor.l d0,d0\n rts", 0, 0, "0100"},
    {"immediate ops", "move.l #0x0f0f,d0\n andi.w #0x00ff,d0\n ori.b #0x80,d0\n eori.l #1,d0\n subi.b #0x8d,d0\n rts",
     0, 0x0001, "0000"},
    {"addi.l carries", "moveq #-1,d0\n addi.l #1,d0\n rts", 0, 0, "0101"},
    {"cmpi writes nothing", "moveq #3,d0\n cmpi.w #4,d0\n rts", 0, 3, "1001"},
    {"clr.w", "moveq #-1,d0\n clr.w d0\n rts", 0, 0xFFFF0000, "0100"},
    {"tst.b", "move.l #0x100,d0\n tst.b d0\n rts", 0, 0x100, "0100"},
    {"clr.l on memory and back", "lea data(pc),a0\n clr.l (a0)\n move.l (a0),d0\n rts\ndata: .long -1", 0, 0, "0100"},
    {"bset on a register takes the number mod 32", "moveq #0,d0\n bset #33,d0\n rts", 0, 2, "-1--"},
    {"bclr on memory takes the number mod 8",
     "lea data(pc),a0\n bclr #9,(a0)\n move.b (a0),d0\n rts\ndata: .byte 0xff", 0, 0xFD, "-0--"},
    {"bchg and btst by register", "moveq #4,d1\n moveq #0,d0\n bchg d1,d0\n btst d1,d0\n rts", 0, 0x10, "-0--"},
    {"index with a sign-extended word",
     "lea data(pc),a0\n move.l #0x1ffff,d1\n move.b 4(a0,d1.w),d0\n rts\ndata: .byte 0,1,2,3,4", 0, 3, "0000"},
    {"index with a long address register",
     "lea data(pc),a0\n moveq #2,d1\n movea.l d1,a1\n move.b 1(a0,a1.l),d0\n rts\ndata: .byte 0,1,2,3,4", 0, 3, "0000"},
    {"pc-relative index", "moveq #1,d1\n move.b data(pc,d1.w),d0\n rts\ndata: .byte 7,8", 0, 8, "0000"},
    {"absolute word address is sign-extended", "lea 0xfff0.w,a0\n rts", 8, 0xFFFFFFF0, "----"},
    {"bsr returns through the stack", "moveq #0,d0\n bsr.s 1f\n addq.l #2,d0\n rts\n1: addq.l #1,d0\n rts", 0, 3,
     "----"},
    {"bsr.w and nested calls",
     "moveq #0,d0\n bsr.w 1f\n rts\n1: bsr.s 2f\n addq.l #1,d0\n rts\n2: addq.l #4,d0\n rts", 0, 5, "----"},
    {"bmi taken", "moveq #1,d1\n moveq #-1,d0\n bmi.s 1f\n moveq #2,d1\n1: rts", 1, 1, "----"},
    {"bgt not taken on overflow", "moveq #1,d1\n move.b #0x80,d0\n subq.b #1,d0\n bgt.s 1f\n moveq #2,d1\n1: rts", 1, 2,
     "----"},
    {"bhi and bls", "moveq #2,d0\n cmp.l #1,d0\n bls.s 1f\n bhi.s 2f\n1: moveq #9,d0\n2: rts", 0, 2, "----"},
    {"movem to -(a7) and back", "moveq #1,d0\n moveq #2,d1\n move.l #3,a0\n movem.l d0-d1/a0,-(a7)\n"
                                " moveq #0,d0\n moveq #0,d1\n movem.l (a7)+,d0-d1/a0\n add.l d1,d0\n add.l a0,d0\n rts",
     0, 6, "----"},
    {"movem -(a7) stores the low register lowest",
     "moveq #1,d0\n moveq #2,d1\n movem.l d0-d1,-(a7)\n move.l (a7),d2\n addq.l #8,a7\n rts", 2, 1, "----"},
    {"arguments and the line table on the stack",
     "move.l 4(a7),d0\n add.l 8(a7),d0\n move.l 16(a7),a0\n add.l 4(a0),d0\n rts", 0, 3 + 5 + 416, "----"},
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RegisterCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const RegisterCase& c, std::ostream* out) { *out << c.name; }

class M68kRegisterTest : public M68kTest, public testing::WithParamInterface<RegisterCase> {};

TEST_P(M68kRegisterTest, EndsWithTheValueAndFlags) {
    const RegisterCase& c = GetParam();
    // The arguments 3 and 5 matter only to the last case, which adds them to entry 1 of the line
    // table: 3 + 5 + 416 = 424.
    run(c.source, 3, 5);
    EXPECT_EQ(m68k_state.halt, 0) << log_text();
    // Numbers from 8 up select address registers: 9 is A1, as in the movem.w case that loads
    // d3/a1.
    u32 value = c.reg < 8 ? m68k_state.d[c.reg] : m68k_state.a[c.reg - 8];
    EXPECT_EQ(value, c.expected) << std::hex << value;
    const i32 flags[4] = {m68k_state.n, m68k_state.z, m68k_state.v, m68k_state.c};
    for (int k = 0; k < 4; k++)
        if (c.flags[k] != '-') {
            // Turns the character '0' or '1' into the number the state holds; indexing "NZVC"
            // names the flag that differs in the failure message.
            EXPECT_EQ(flags[k], c.flags[k] - '0') << "NZVC"[k];
        }
    EXPECT_EQ(log_text(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, M68kRegisterTest, testing::ValuesIn(register_cases), CaseName());

// ---- Routines that draw ------------------------------------------------------------------

class M68kDrawTest : public M68kTest, public testing::WithParamInterface<M68kRoutine> {};

// Builds the wanted region by hand, with the image painted at (x, y) over the untouched fill, then
// lets the routine draw and compares every byte. A missing pixel, a wrong one and a stray one all
// fail alike.
TEST_P(M68kDrawTest, WritesExactlyTheImage) {
    const M68kRoutine& c = GetParam();
    std::vector<unsigned char> bytes = m68k_assemble(m68k_routine_source(c));
    std::vector<u8> image(run_length_width * run_length_rows);
    for (size_t i = 0; i < image.size(); i++) image[i] = m68k_image_pixel(static_cast<int>(i));
    std::memcpy(code, bytes.data(), bytes.size());
    // The pixels go straight behind the last byte of the routine, so the length of the assembled
    // code is also the offset of the image. The two together have to fit the 0x4000 bytes of the
    // code area.
    std::memcpy(code + bytes.size(), image.data(), image.size());

    // Passed to the routine as its first and second argument. The top left pixel therefore lands
    // at 17 * 416 + 13 = 7085 bytes into the picture.
    const int x = 13, y = 17;
    // Copied before the run, guards included, so whatever the loop below does not paint is
    // expected to remain 0xEE.
    std::vector<u8> expected(region, region + plane_picture_bytes + 2 * guard_bytes);
    for (int row = 0; row < run_length_rows; row++)
        for (int col = 0; col < run_length_width; col++) {
            u8 pixel = image[row * run_length_width + col];
            // A masked routine treats pixel 0 as transparent and leaves the background there; the
            // others have to write the 0 as well.
            if (!c.masked || pixel) expected[guard_bytes + (y + row) * plane_line_bytes + x + col] = pixel;
        }
    m68k_run_sprite(to_game_addr(code), x, y, to_game_addr(picture), offsets);
    EXPECT_EQ(m68k_state.halt, 0) << log_text();
    // The last rts pops the return address that was put on the stack for the routine. Ending on
    // the sentinel shows that the routine returned, with its stack balanced, and did not merely
    // stop.
    EXPECT_EQ(m68k_state.pc, m68k_return_sentinel);
    EXPECT_EQ(std::memcmp(expected.data(), region, expected.size()), 0);
    EXPECT_EQ(log_text(), "");
}

INSTANTIATE_TEST_SUITE_P(Routines, M68kDrawTest, testing::ValuesIn(m68k_routines), CaseName());

// ---- Halting --------------------------------------------------------------------------------

struct HaltCase {
    const char* name;
    const char* instruction; // between "moveq #5,d0" and "moveq #7,d1"
    // Decides whether the test expects exactly one log line or an empty log; the run has to halt
    // in both cases.
    bool unknown;            // logs the unknown-opcode line; the others end without a word
};

// The instruction under test sits between two moveq, and its operands are mostly registers that
// are still zero, such as d2. Entries written as .word give the encoding directly, with any
// extension words after the opcode.
const HaltCase halt_cases[] = {
    {"roxl", "roxl.l #1,d0", false},
    {"roxr", "roxr.w d2,d0", false},
    {"addx registers", "addx.l d2,d0", false},
    {"addx memory", "addx.w -(a1),-(a0)", false},
    {"subx", "subx.b d2,d0", false},
    {"abcd", "abcd d2,d0", false},
    {"sbcd", "sbcd d2,d0", false},
    {"exg", "exg d0,d2", false},
    {"ori to sr", "ori.w #0x700,sr", false},
    {"andi to ccr", "andi.b #0,ccr", false},
    // The assembler refuses these; they are the encodings of move.l d0,#5 and addq.l #1,#0.
    {"move to an immediate", ".word 0x29c0,0,5", false},
    {"addq to an immediate", ".word 0x52bc,0,0", false},
    // Modes 7/5 to 7/7 as a source (move.w ?,d0) and as a destination (move.w d2,?).
    {"source mode 7/5", ".word 0x303d", false},
    {"source mode 7/6", ".word 0x303e", false},
    {"source mode 7/7", ".word 0x303f", false},
    {"destination mode 7/5", ".word 0x3bc2", false},
    {"lea of a register", ".word 0x41c0", false},
    {"divu", "divu d2,d0", true},
    {"divs", "divs d2,d0", true},
    {"muls", "muls d2,d0", true},
    {"neg", "neg.l d0", true},
    {"not", "not.w d0", true},
    {"jsr", "jsr (a0)", true},
    {"jmp", "jmp (a0)", true},
    {"pea", "pea (a0)", true},
    {"seq", "seq d0", true},
    {"movep", "movep.w 0(a0),d0", true},
    {"memory shift", "asl.w (a0)", true},
    {"link", "link a6,#-4", true},
    {"trap", "trap #1", true},
    {"moves group", ".word 0x0e50", true},
    {"moveq with bit 8", ".word 0x7100", true},
};

void PrintTo(const HaltCase& c, std::ostream* out) { *out << c.name; }

class M68kHaltTest : public M68kTest, public testing::WithParamInterface<HaltCase> {};

// d0 and d1 act as markers around the instruction. d0 still at 5 shows that the first moveq ran
// and that nothing changed the register afterwards; d1 still at 0 shows that the run did not reach
// the second moveq.
TEST_P(M68kHaltTest, StopsBeforeTheNextInstruction) {
    const HaltCase& c = GetParam();
    std::string source = std::string("moveq #5,d0\n ") + c.instruction + "\n moveq #7,d1\n rts";
    std::vector<unsigned char> bytes = m68k_assemble(source);
    std::memcpy(code, bytes.data(), bytes.size());
    m68k_run_sprite(to_game_addr(code), 0, 0, to_game_addr(picture), offsets);
    EXPECT_EQ(m68k_state.halt, 1);
    // Catches an instruction that is carried out before the halt: neg.l would leave -5 here and
    // not.w would leave 0xFFFA.
    EXPECT_EQ(m68k_state.d[0], 5u) << "the halting instruction had an effect";
    EXPECT_EQ(m68k_state.d[1], 0u);
    std::string expected;
    if (c.unknown) {
        char line[64];
        // The leading moveq takes one word, so the opcode under test is at code + 2, stored high
        // byte first. For "moveq with bit 8" the line reads "unknown opcode 7100".
        snprintf(line, sizeof line, "m68k: unknown opcode %04x at %08x\n", load_be16(code + 2), to_game_addr(code) + 2);
        expected = line;
    }
    EXPECT_EQ(log_text(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, M68kHaltTest, testing::ValuesIn(halt_cases), CaseName());

TEST_F(M68kTest, RunsAtMost200001Instructions) {
    // Two instructions, then a loop of three: 200001 in all end on an addq to d0.
    run("moveq #0,d0\n moveq #0,d1\n1: addq.l #1,d0\n addq.l #1,d1\n bra.s 1b");
    // The limit leaves 200001 - 2 = 199999 instructions for the loop, which is 66666 full passes
    // of three and one more addq to d0. That is why d0 ends one ahead of d1.
    EXPECT_EQ(m68k_state.d[0], 66667u);
    EXPECT_EQ(m68k_state.d[1], 66666u);
    char line[64];
    snprintf(line, sizeof line, "m68k: sprite at %08x runs too long\n", to_game_addr(code));
    // The whole log has to be this line, so reaching the limit is reported once.
    EXPECT_EQ(log_text(), line);
}

TEST_F(M68kTest, LineTableContinuesTheStrideAroundThePicture) {
    // An unusual first entry shows what the lines outside the picture are computed from: entry n
    // there is the first entry plus n * 416.
    store_u32(offsets, 1000);
    for (int i = 1; i < plane_lines; i++) store_u32(offsets + 4 * i, 7);
    run("move.l 16(a7),a0\n move.l -4(a0),d0\n move.l 960(a0),d1\n move.l 4(a0),d2\n"
        " move.l -1024(a0),d3\n move.l 3068(a0),d4\n rts");
    // Offset -4 is entry -1, so the value is 1000 - 416 = 584.
    EXPECT_EQ(m68k_state.d[0], 1000u - 416);
    // Offset 960 is entry 240, the first one after the picture: 240 * 416 = 99840.
    EXPECT_EQ(m68k_state.d[1], 1000u + 99840);
    // Lines inside the picture come from the caller's table, even where it does not follow the
    // stride.
    EXPECT_EQ(m68k_state.d[2], 7u);
    // Entry -256, the lowest one tested; the next check reads entry 767 at offset 3068.
    EXPECT_EQ(m68k_state.d[3], 1000u - 256 * 416);
    EXPECT_EQ(m68k_state.d[4], 1000u + 767 * 416);

    // Each run fills the table afresh and starts from zeroed registers.
    store_u32(offsets + 4, 9);
    run("move.l 16(a7),a0\n move.l 4(a0),d2\n rts");
    EXPECT_EQ(m68k_state.d[2], 9u);
    // The first run left 584 in d0 and this routine does not write d0, so the 0 can only come from
    // the reset at the start of the run.
    EXPECT_EQ(m68k_state.d[0], 0u);
}

TEST_F(M68kTest, NullRoutineDoesNothing) {
    // An ordinary run starts by zeroing the registers. A value that survives shows that address 0
    // returns before even that.
    m68k_state.d[0] = 77;
    m68k_run_sprite(0, 1, 2, 3, offsets);
    EXPECT_EQ(m68k_state.d[0], 77u);
}

// ---- Accesses outside game memory ---------------------------------------------------------

struct OutsideCase {
    const char* name;
    // A function and not a value, because the table is initialised before SetUpTestSuite may have
    // created game memory. The address can be worked out only once the test runs.
    u32 (*address)(); // handed to the routine as its first argument
    const char* access; // of (a0); d0 holds -1
    bool halts;
};

// The first address after game memory, so the last valid byte is at memory_end() - 1.
u32 memory_end() { return to_game_addr(game_memory_base) + game_memory_size; }

// The cases at the end straddle it on purpose: a long at memory_end() - 2 has two bytes inside and
// two outside, and must halt just like one lying wholly outside. Checking only the first address
// of an access would let these through.
const OutsideCase outside_cases[] = {
    {"read below", [] { return to_game_addr(game_memory_base) - 1; }, "move.b (a0),d2", true},
    {"read low host memory", [] { return 0x1000u; }, "move.w (a0),d2", true},
    {"read the last byte", [] { return memory_end() - 1; }, "move.b (a0),d2", false},
    {"long read across the end", [] { return memory_end() - 2; }, "move.l (a0),d2", true},
    {"write past the end", [] { return memory_end(); }, "move.b d0,(a0)", true},
    {"long write across the end", [] { return memory_end() - 2; }, "move.l d0,(a0)", true},
    {"read-modify-write across the end", [] { return memory_end() - 3; }, "addq.l #1,(a0)", true},
    {"bit op outside", [] { return memory_end(); }, "bset #1,(a0)", true},
    {"movem outside", [] { return memory_end() - 2; }, "movem.l d0-d1,(a0)", true},
};

void PrintTo(const OutsideCase& c, std::ostream* out) { *out << c.name; }

class M68kOutsideTest : public M68kTest, public testing::WithParamInterface<OutsideCase> {};

TEST_P(M68kOutsideTest, HaltsWithOneLine) {
    const OutsideCase& c = GetParam();
    u8* last = game_memory_base + game_memory_size - 4;
    // Marks the last four bytes of game memory. Writing a long of -1 at memory_end() - 2 only as
    // far as it fits would turn the last two marker bytes into 0xFF.
    store_u32(last, 0x11223344);
    u32 address = c.address();
    run(std::string("move.l 4(a7),a0\n moveq #-1,d0\n ") + c.access + "\n moveq #7,d1\n rts", address);
    EXPECT_EQ(load_u32(last), 0x11223344u) << "wrote at the end of game memory";
    // An allowed access need only leave the marker and the log alone.
    if (!c.halts) {
        EXPECT_EQ(log_text(), "");
        return;
    }
    EXPECT_EQ(m68k_state.halt, 1);
    EXPECT_EQ(m68k_state.d[1], 0u);
    std::string log = log_text();
    // Together with the prefix check below, this rules out a second line, such as one for each
    // register of the movem.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    char start[64];
    snprintf(start, sizeof start, "m68k: sprite at %08x touched ", to_game_addr(code));
    // rfind with position 0 tests only the start of the text, so this is a prefix check. The rest
    // of the line, with the touched address, is left open here.
    EXPECT_EQ(log.rfind(start, 0), 0u) << log;
}

INSTANTIATE_TEST_SUITE_P(Cases, M68kOutsideTest, testing::ValuesIn(outside_cases), CaseName());

// Here the routine itself lies outside, so fetching its first instruction already halts and the
// line names the same address twice.
TEST_F(M68kTest, RoutineOutsideGameMemoryHalts) {
    m68k_run_sprite(0x1000, 0, 0, to_game_addr(picture), offsets);
    EXPECT_EQ(m68k_state.halt, 1);
    EXPECT_EQ(log_text(), "m68k: sprite at 00001000 touched 00001000 outside the memory it may use\n");
}

// ---- The game thread's stack block ------------------------------------------------------

// A routine given an address in or near the block (an offset from its start) as its first
// argument; d0 holds -1 and d1 becomes 7 only when the run goes on after the access.
struct StackCase {
    const char* name;
    const char* access;
    // Signed, since some accesses begin before the block.
    long given;
    bool halts;
    // Has no meaning when halts is false; those rows hold 0.
    long touched; // the address the line names
};

// Overlapping the block by one byte is enough to halt. A long read at -3 covers -3 to 0 and
// reaches the first byte, while one at -4 ends at -1 and is allowed. The line names the start of
// the access, even when that lies before the block. In the push case a7 starts at the end of the
// block and is lowered by 4 first, so the address touched is the size minus 4.
const StackCase stack_cases[] = {
    {"long write into the live top", "move.l d0,(a0)", long{game_stack_size} - 64, true, long{game_stack_size} - 64},
    {"long write across the start", "move.l d0,(a0)", -2, true, -2},
    {"word write across the end", "move.w d0,(a0)", long{game_stack_size} - 1, true, long{game_stack_size} - 1},
    {"push with the stack pointer moved there", "move.l a0,a7\n move.l d0,-(a7)", long{game_stack_size}, true,
     long{game_stack_size} - 4},
    {"movem into it", "movem.l d0-d1,(a0)", 0x4000, true, 0x4000},
    {"read-modify-write", "addq.w #1,(a0)", 0x5000, true, 0x5000},
    {"byte read", "move.b (a0),d2", 0x2000, true, 0x2000},
    {"long read across the start", "move.l (a0),d2", -3, true, -3},
    {"return into it", "move.l a0,(a7)\n rts", 0x6000, true, 0x6000},
    {"return into it from a pushed address", "move.l a0,-(a7)\n rts", 0x7000, true, 0x7000},
    {"long read just before it", "move.l (a0),d2", -4, false, 0},
    {"byte write just after it", "move.b d0,(a0)", long{game_stack_size}, false, 0},
};

void PrintTo(const StackCase& c, std::ostream* out) { *out << c.name; }

class M68kStackTest : public M68kTest, public testing::WithParamInterface<StackCase> {};

TEST_P(M68kStackTest, HaltsAndLeavesTheBlockAsItWas) {
    const StackCase& c = GetParam();
    // The watch has to begin before the run, so that stack_block_first_change below can tell
    // whether the routine altered the block.
    u32 block = to_game_addr(stack_block_watch());
    // A negative offset wraps when cast to u32, and the addition wraps back: -2 becomes
    // 0xFFFFFFFE, which gives block - 2.
    run(std::string("move.l 4(a7),a0\n moveq #-1,d0\n ") + c.access + "\n moveq #7,d1\n rts",
        block + static_cast<u32>(c.given));
    if (!c.halts) {
        EXPECT_EQ(m68k_state.halt, 0);
        // Reaching the final moveq shows that the run went on after the access.
        EXPECT_EQ(m68k_state.d[1], 7u);
        EXPECT_EQ(log_text(), "");
        return;
    }
    // Checked in the read cases as well; a halt that came after a partial write would be noticed
    // here.
    EXPECT_EQ(stack_block_first_change(), std::nullopt);
    EXPECT_EQ(m68k_state.halt, 1);
    EXPECT_EQ(m68k_state.d[1], 0u);
    char line[96];
    snprintf(line, sizeof line, "m68k: sprite at %08x touched %08x outside the memory it may use\n",
             to_game_addr(code), block + static_cast<u32>(c.touched));
    EXPECT_EQ(log_text(), line);
}

INSTANTIATE_TEST_SUITE_P(Cases, M68kStackTest, testing::ValuesIn(stack_cases), CaseName());

TEST_F(M68kTest, TheGuardPageIsPartOfTheBlock) {
    stack_block_watch();
    u32 guard_page = to_game_addr(game_stack_guard);
    // The first and the last byte of the page, so the protected range has to cover it from end to
    // end.
    for (u32 address : {guard_page, guard_page + game_stack_guard_size - 1}) {
        // Called again by hand for each address: the log check below wants a single line, and the
        // line from the first pass would still be there.
        SetUp();
        run("move.l 4(a7),a0\n move.b (a0),d0\n moveq #7,d1\n rts", address);
        EXPECT_EQ(m68k_state.halt, 1);
        EXPECT_EQ(m68k_state.d[1], 0u);
        char line[96];
        snprintf(line, sizeof line, "m68k: sprite at %08x touched %08x outside the memory it may use\n",
                 to_game_addr(code), address);
        EXPECT_EQ(log_text(), line);
    }
}

// Both ways of halting are tried, on a data read and on the very first fetch, since either could
// leave the run early without undoing the entry into the host call. A depth other than 0 would
// carry over into the next call.
TEST_F(M68kTest, HaltedRunsLeaveTheHostCallBracket) {
    std::vector<unsigned char> bytes = m68k_assemble("move.l #0x1000,a0\n move.b (a0),d0\n rts");
    std::memcpy(code, bytes.data(), bytes.size());
    std::thread game([&] {
        // Has to come before the runs, so that they are made as the game thread's.
        game_thread_mark_current();
        m68k_run_sprite(to_game_addr(code), 0, 0, 0, offsets);
        EXPECT_EQ(host_call_depth.load(), 0);
        m68k_run_sprite(0x1000, 0, 0, 0, offsets);
        EXPECT_EQ(host_call_depth.load(), 0);
    });
    // Joined before the test ends because the lambda uses the fixture by reference, and because
    // destroying a thread that is still joinable ends the program.
    game.join();
}

} // namespace
