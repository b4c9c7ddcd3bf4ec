// Sprite routines of the usual shape, for the interpreter's tests and benchmarks. Each
// draws the 72x56 image that follows its code (label "image") at the column (4(A7)) and
// line (8(A7)) of the picture (12(A7)), finding the line through the line table (16(A7)).
#pragma once

#include "runtime/common.h"

#include <ostream>
#include <string>

struct M68kRoutine {
    const char* name;
    const char* body; // after m68k_routine_head
    bool masked;      // image bytes 0 leave the picture as it was
};

inline const char* const m68k_routine_head = R"(
    move.l 4(a7),d0
    move.l 8(a7),d1
    move.l 12(a7),a1
    move.l 16(a7),a2
    lsl.l #2,d1
    adda.l 0(a2,d1.l),a1
    adda.l d0,a1
    lea image(pc),a0
    moveq #55,d7
)";
constexpr int m68k_routine_head_instructions = 9;

enum { m68k_copy_longs, m68k_masked_blit, m68k_rows_through_bsr };
inline const M68kRoutine m68k_routines[] = {
    {"copy loop of longs", R"(
row: movea.l a1,a3
    moveq #17,d6
col: move.l (a0)+,(a3)+
    dbf d6,col
    lea 416(a1),a1
    dbf d7,row
    rts
image:)", false},
    {"masked blit", R"(
row: movea.l a1,a3
    moveq #71,d6
col: move.b (a0)+,d0
    beq.s skip
    move.b d0,(a3)
skip: addq.l #1,a3
    dbf d6,col
    lea 416(a1),a1
    dbf d7,row
    rts
image:)", true},
    {"rows through bsr", R"(
row: movea.l a1,a3
    bsr.s copy_row
    lea 416(a1),a1
    dbf d7,row
    rts
copy_row:
    moveq #35,d6
1:  move.w (a0)+,(a3)+
    dbf d6,1b
    rts
image:)", false},
};

inline void PrintTo(const M68kRoutine& routine, std::ostream* out) { *out << routine.name; }

inline std::string m68k_routine_source(const M68kRoutine& routine) {
    return std::string(m68k_routine_head) + routine.body;
}

// Pixel i of the image, row by row; every fifth one is 0.
inline u8 m68k_image_pixel(int i) { return i % 5 == 0 ? 0 : static_cast<u8>(i * 7 + 3); }
