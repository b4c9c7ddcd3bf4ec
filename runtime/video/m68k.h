// Runs the small 68000 routines in the game's data that draw most of its sprites. The
// interpreter covers the part of the instruction set those routines use, over big-endian
// memory at 32-bit addresses. It has no exceptions, no supervisor state, no X flag and no
// status register; whatever it cannot run, and every access outside game memory or to the
// game thread's stack block, ends the routine. Game thread only, one run at a time.
#pragma once

#include "runtime/common.h"

struct M68kState {
    i32 halt;
    i32 c, v, z, n; // each 0 or 1
    u32 pc;
    u32 a[8];
    u32 d[8];
};
// The registers of the current run; they stay as the routine left them until the next.
extern M68kState m68k_state;

// The return address a run starts with: a routine that returns to it has ended.
constexpr u32 m68k_return_sentinel = 0xFFFFFFF0;
// The line table covers lines -256 to 767.
constexpr int m68k_first_line = -256;
constexpr int m68k_line_count = 1024;
// Decreased before each instruction; a run ends when it reaches 0, after 200001 of them.
constexpr i32 m68k_budget = 200002;

// Runs the routine at address routine with its three arguments at 4(A7), 8(A7) and 12(A7)
// and the line table's address at 16(A7). line_offsets are the game's 240 host-order byte
// offsets of the picture lines. A null routine does nothing.
void m68k_run_sprite(u32 routine, u32 first, u32 second, u32 third, const void* line_offsets);
