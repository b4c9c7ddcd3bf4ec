/*
 * Interprets 68000 machine code in game memory, one sprite routine per call. The entry point fills
 * a table of line offsets, resets the shared register state, pushes three arguments and a sentinel
 * return address, then loops: fetch an opcode word, call its handler from a 65536-entry table,
 * stop when PC equals the sentinel or the instruction budget runs out. Handlers are templates
 * specialised by operand size and addressing class, picked once when the table is built. A bad
 * access or unsupported instruction jumps straight back to the entry point by longjmp.
 */
#include "runtime/video/m68k.h"

#include "runtime/system/game_memory.h"
#include "runtime/system/host_call.h"
#include "runtime/system/log.h"

#include <csetjmp>
#include <utility>

M68kState m68k_state;

namespace {

M68kState& st = m68k_state;

// Every way a run halts leaves through here, so a halted instruction has no further effect.
std::jmp_buf halt_point;
// Kept only so that the log line for a bad access can name the routine that made it.
u32 run_routine;

// The jump lands in m68k_run_sprite, whose setjmp frame must still be live, so this may be called
// only from inside a run. It skips the rest of the handler without unwinding, so handlers must not
// hold locals that need a destructor.
[[noreturn]] void m68k_halt() {
    st.halt = 1;
    std::longjmp(halt_point, 1);
}

// ---- Memory: every access is checked against game memory and the game stack's block ----

[[noreturn, gnu::cold, gnu::noinline]] void outside_memory(u32 address) {
    log_printf("m68k: sprite at %08x touched %08x outside the memory it may use\n", run_routine, address);
    m68k_halt();
}

// The whole access is checked before any byte of it is touched.
inline u8* at(u32 address, u32 size) {
    // The subtraction is unsigned, so an address below the base becomes a very large offset
    // instead of a negative one.
    u32 offset = address - to_game_addr(game_memory_base);
    if (!game_memory_offset_usable<u32>(offset, size)) [[unlikely]]
        outside_memory(address);
    return game_memory_base + offset;
}

// Multi-byte values are big-endian, as on the 68000, and come back zero-extended; a caller that
// needs the sign applies sign_extend itself.
template <u32 size>
inline u32 read_memory(u32 address) {
    if constexpr (size == 1) return *at(address, 1);
    else if constexpr (size == 2) return load_be16(at(address, 2));
    else return load_be32(at(address, 4));
}

template <u32 size>
inline void write_memory(u32 address, u32 value) {
    if constexpr (size == 1) *at(address, 1) = static_cast<u8>(value);
    else if constexpr (size == 2) store_be16(at(address, 2), static_cast<u16>(value));
    else store_be32(at(address, 4), value);
}

// PC moves past each word as it is read, so inside a handler it already points behind the opcode.
// Code that needs the address of an extension word must save PC before fetching it.
inline u32 fetch16() {
    u32 word = load_be16(at(st.pc, 2));
    st.pc += 2;
    return word;
}

inline u32 fetch32() {
    u32 value = load_be32(at(st.pc, 4));
    st.pc += 4;
    return value;
}

inline void push32(u32 value) {
    st.a[7] -= 4;
    write_memory<4>(st.a[7], value);
}

// ---- Sizes and flags ------------------------------------------------------------------

constexpr u32 size_mask(u32 size) { return size == 1 ? 0xFF : size == 2 ? 0xFFFF : 0xFFFFFFFF; }
constexpr u32 sign_bit(u32 size) { return 1u << (8 * size - 1); }
// Bits above the operand size are ignored, so callers may pass an unmasked value: 0x1FF at size 1
// gives 0xFFFFFFFF.
constexpr u32 sign_extend(u32 value, u32 size) {
    return size == 1 ? static_cast<u32>(static_cast<i8>(value)) :
           size == 2 ? static_cast<u32>(static_cast<i16>(value)) : value;
}

inline void logic_flags(u32 value, u32 size) {
    st.n = (value & sign_bit(size)) != 0;
    st.z = (value & size_mask(size)) == 0;
    st.v = 0;
    st.c = 0;
}

// Sets all four flags and returns the result cut to the operand size; compares use it for the
// flags alone. V means the signed result did not fit: for bytes, 0x7F + 0x01 = 0x80 sets V but not
// C, and 0x80 - 0x01 = 0x7F does the same. On subtraction C is the borrow.
inline u32 m68k_flags_addsub(u32 d, u32 s, u32 size, bool subtract) {
    u32 mask = size_mask(size), sign = sign_bit(size);
    d &= mask;
    s &= mask;
    u32 r = (subtract ? d - s : d + s) & mask;
    if (subtract) {
        st.c = d < s;
        st.v = ((d ^ s) & (d ^ r) & sign) != 0;
    } else {
        // Summed in 64 bits because a long addition would wrap in 32 and could never exceed the
        // mask.
        st.c = (u64{d} + s) > mask;
        st.v = (~(d ^ s) & (d ^ r) & sign) != 0;
    }
    st.z = r == 0;
    st.n = (r & sign) != 0;
    return r;
}

// The numbers are the 68000's condition codes, and each odd one is the opposite of the even one
// before it. Codes 2 to 5 read the flags as an unsigned comparison, 12 to 15 as a signed one.
// After comparing the bytes 0x80 and 0x01, C and Z are clear, so 2 holds (128 > 1), while N = 0
// and V = 1, so 13 holds too (-128 < 1).
inline bool m68k_condition(u32 cc) {
    switch (cc & 15) {
    case 0: return true;
    case 1: return false;
    case 2: return !st.c && !st.z;
    case 3: return st.c || st.z;
    case 4: return !st.c;
    case 5: return st.c;
    case 6: return !st.z;
    case 7: return st.z;
    case 8: return !st.v;
    case 9: return st.v;
    case 10: return !st.n;
    case 11: return st.n;
    case 12: return st.n == st.v;
    case 13: return st.n != st.v;
    case 14: return !st.z && st.n == st.v;
    default: return st.z || st.n != st.v;
    }
}

// ---- Operands ---------------------------------------------------------------------------

// Every handler is built for one operand size and one addressing class, so the operand
// code below folds away. Classes 0-6 are the modes; then mode 7 by register.
enum : u32 { ea_absolute_word = 7, ea_absolute_long, ea_pc_displacement, ea_pc_index, ea_immediate, ea_halts };
// One more than ea_halts, because the selection helpers try the values 0 to count - 1.
constexpr u32 ea_class_count = 13;
// Mode 7 with register 0 to 4 becomes class 7 to 11; registers 5 to 7 name no operand and become
// ea_halts.
constexpr u32 ea_class(u32 mode, u32 reg) { return mode < 7 ? mode : reg <= 4 ? 7 + reg : ea_halts; }

enum OperandKind : u8 { operand_data, operand_address, operand_memory, operand_immediate };
// An operand is resolved once and may then be both read and written. Resolving it again for the
// write would step (An)+ or -(An) twice and consume the extension words twice.
struct M68kOperand {
    OperandKind kind;
    u32 reg;
    u32 value; // the address of a memory operand, or the immediate
};

// Bit 15 chooses an address or data register, bits 14-12 its number, bit 11 a long index instead
// of a sign-extended word, and the low byte is a signed displacement. For example 0x1804 gives
// base + D1 + 4, and 0x10FE gives base + the low word of D1 - 2.
inline u32 m68k_index_extension(u32 base, u32 extension) {
    u32 r = (extension >> 12) & 7;
    u32 index = extension & 0x8000 ? st.a[r] : st.d[r];
    if (!(extension & 0x0800)) index = sign_extend(index, 2);
    return base + index + static_cast<u32>(static_cast<i8>(extension));
}

// (An)+ and -(An) step A7 by 2 for a byte, so the stack stays word-aligned.
constexpr u32 step_of(u32 reg, u32 size) { return reg == 7 && size == 1 ? 2 : size; }

// Extension words come from PC in order, a source operand's before a destination's.
template <u32 size, u32 ea>
[[gnu::always_inline]] inline M68kOperand m68k_effective_address(u32 reg) {
    if constexpr (ea == 0) {
        return {operand_data, reg, 0};
    } else if constexpr (ea == 1) {
        return {operand_address, reg, 0};
    } else if constexpr (ea == 2) {
        return {operand_memory, reg, st.a[reg]};
    } else if constexpr (ea == 3) {
        // The register moves as soon as the operand is resolved, before the access, so the old
        // value has to be kept as the address.
        u32 address = st.a[reg];
        st.a[reg] += step_of(reg, size);
        return {operand_memory, reg, address};
    } else if constexpr (ea == 4) {
        st.a[reg] -= step_of(reg, size);
        return {operand_memory, reg, st.a[reg]};
    } else if constexpr (ea == 5) {
        u32 base = st.a[reg];
        return {operand_memory, reg, base + sign_extend(fetch16(), 2)};
    } else if constexpr (ea == 6) {
        u32 extension = fetch16();
        return {operand_memory, reg, m68k_index_extension(st.a[reg], extension)};
    } else if constexpr (ea == ea_absolute_word) {
        return {operand_memory, 0, sign_extend(fetch16(), 2)};
    } else if constexpr (ea == ea_absolute_long) {
        return {operand_memory, 0, fetch32()};
    } else if constexpr (ea == ea_pc_displacement) {
        // The displacement counts from its own extension word, so PC is saved before the fetch.
        // With the opcode at 0x1000 and the word 0x0010 at 0x1002, the address is 0x1012.
        u32 here = st.pc;
        return {operand_memory, 0, here + sign_extend(fetch16(), 2)};
    } else if constexpr (ea == ea_pc_index) {
        u32 here = st.pc;
        u32 extension = fetch16();
        return {operand_memory, 0, m68k_index_extension(here, extension)};
    } else if constexpr (ea == ea_immediate) {
        // A byte immediate still occupies a whole word; its high byte is dropped and PC stays
        // even.
        return {operand_immediate, 0, size == 4 ? fetch32() : fetch16() & size_mask(size)};
    } else {
        m68k_halt();
    }
}

template <u32 size>
[[gnu::always_inline]] inline u32 m68k_read_operand(const M68kOperand& o) {
    switch (o.kind) {
    case operand_data: return st.d[o.reg] & size_mask(size);
    case operand_address: return st.a[o.reg] & size_mask(size);
    case operand_memory: return read_memory<size>(o.value);
    default: return o.value;
    }
}

// The three kinds of destination differ. A data register keeps the bits above the operand size
// (0x12345678 with byte 0xAB becomes 0x123456AB), an address register takes the sign-extended
// value in full, and memory gets just the operand's bytes. Immediates cannot be written and halt.
template <u32 size>
[[gnu::always_inline]] inline void m68k_write_operand(const M68kOperand& o, u32 value) {
    switch (o.kind) {
    case operand_data: st.d[o.reg] = (st.d[o.reg] & ~size_mask(size)) | (value & size_mask(size)); break;
    case operand_address: st.a[o.reg] = sign_extend(value, size); break;
    case operand_memory: write_memory<size>(o.value, value); break;
    default: m68k_halt();
    }
}

// The operand in bits 5-0 of the opcode.
template <u32 size, u32 ea>
[[gnu::always_inline]] inline M68kOperand source_operand(u32 op) {
    return m68k_effective_address<size, ea>(op & 7);
}

// A memory address, for the instructions that need one; registers and immediates halt.
template <u32 size, u32 ea>
[[gnu::always_inline]] inline u32 operand_address_of(u32 op) {
    M68kOperand o = source_operand<size, ea>(op);
    if (o.kind != operand_memory) m68k_halt();
    return o.value;
}

// ---- Instructions -----------------------------------------------------------------------

void op_unknown(u32 op) {
    // The opcode has already been fetched, so it lies two bytes before PC.
    log_printf("m68k: unknown opcode %04x at %08x\n", op, st.pc - 2);
    m68k_halt();
}

// A subroutine's return address leads back into the routine; the outermost RTS pops the sentinel
// that m68k_run_sprite pushed, which ends the run loop.
void op_rts(u32) {
    st.pc = read_memory<4>(st.a[7]);
    st.a[7] += 4;
}

void op_nop(u32) {}

template <u32 size, u32 source, u32 destination>
void op_move(u32 op) {
    // The source is read in full before the destination is resolved. That keeps the extension
    // words in order, and in a move such as (A0)+ to (A0)+ the second address already includes the
    // first step.
    u32 value = m68k_read_operand<size>(source_operand<size, source>(op));
    u32 reg = (op >> 9) & 7;
    if constexpr (destination == 1) {
        // A move to an address register fills all 32 bits, even from a word, and leaves the flags
        // alone.
        st.a[reg] = sign_extend(value, size);
    } else {
        m68k_write_operand<size>(m68k_effective_address<size, destination>(reg), value);
        logic_flags(value, size);
    }
}

void op_moveq(u32 op) {
    u32 value = sign_extend(op & 0xFF, 1);
    st.d[(op >> 9) & 7] = value;
    logic_flags(value, 4);
}

void op_ext(u32 op) {
    u32& d = st.d[op & 7];
    // Bit 6 set widens word to long, 0x00008000 to 0xFFFF8000; clear widens byte to word and keeps
    // the upper half, 0x12340080 to 0x1234FF80.
    if (op & 0x40)
        d = sign_extend(d, 2);
    else
        d = (d & 0xFFFF0000) | (sign_extend(d, 1) & 0xFFFF);
}

void op_swap(u32 op) {
    u32& d = st.d[op & 7];
    d = d << 16 | d >> 16;
}

// The numbering follows the MOVEM mask: D0 to D7 are 0 to 7, A0 to A7 are 8 to 15.
inline u32& register_by_number(u32 k) { return k < 8 ? st.d[k] : st.a[k - 8]; }

template <u32 size, u32 ea>
void op_movem(u32 op) {
    // The register mask comes directly after the opcode, ahead of the address's own extension
    // words, so it has to be fetched first.
    u32 mask = fetch16();
    u32 reg = op & 7;
    if (!(op & 0x0400)) {
        u32 address;
        if constexpr (ea == 4) {
            address = st.a[reg];
            // For -(An) the mask is reversed: bit 0 is A7 and bit 15 is D0. Storing downwards in
            // that order leaves D0 at the lowest address, the same layout as the other modes. With
            // mask 0xC000 and longs, D1 goes to An - 4 and D0 to An - 8.
            for (u32 k = 0; k < 16; k++)
                if (mask & (1u << k)) {
                    address -= size;
                    write_memory<size>(address, register_by_number(15 - k));
                }
            // Written back after the loop, so if An is itself in the list its original value is
            // what gets stored.
            st.a[reg] = address;
        } else {
            address = operand_address_of<size, ea>(op);
            for (u32 k = 0; k < 16; k++)
                if (mask & (1u << k)) {
                    write_memory<size>(address, register_by_number(k));
                    address += size;
                }
        }
        return;
    }
    u32 address;
    if constexpr (ea == 3)
        address = st.a[reg];
    else
        address = operand_address_of<size, ea>(op);
    for (u32 k = 0; k < 16; k++)
        if (mask & (1u << k)) {
            // Words are sign-extended into the whole register, for data registers as well as
            // address registers.
            register_by_number(k) = sign_extend(read_memory<size>(address), size);
            address += size;
        }
    // The final address goes in last and replaces any value just loaded into An.
    if constexpr (ea == 3) st.a[reg] = address;
}

template <u32 ea>
void op_lea(u32 op) {
    // Only the address is computed. It is not checked against game memory until an instruction
    // uses it.
    st.a[(op >> 9) & 7] = operand_address_of<4, ea>(op);
}

template <u32 size, u32 ea, bool test>
void op_clr_tst(u32 op) {
    M68kOperand o = source_operand<size, ea>(op);
    if constexpr (test) {
        logic_flags(m68k_read_operand<size>(o), size);
    } else {
        m68k_write_operand<size>(o, 0);
        logic_flags(0, size);
    }
}

template <u32 size, u32 ea, bool add>
void op_adda_suba(u32 op) {
    // A word source is sign-extended and the full 32-bit register changes, so adding the word
    // 0xFFFE subtracts 2. Flags stay as they were.
    u32 source = sign_extend(m68k_read_operand<size>(source_operand<size, ea>(op)), size);
    u32& a = st.a[(op >> 9) & 7];
    a = add ? a + source : a - source;
}

template <u32 ea>
void op_mulu(u32 op) {
    u32 source = m68k_read_operand<2>(source_operand<2, ea>(op));
    u32& d = st.d[(op >> 9) & 7];
    // The largest product, 0xFFFF x 0xFFFF = 0xFFFE0001, fits in 32 bits, so V and C are simply
    // cleared.
    d = (d & 0xFFFF) * source;
    st.n = d >> 31;
    st.z = d == 0;
    st.v = 0;
    st.c = 0;
}

// OR, SUB, CMP and EOR, AND, ADD: groups 8, 9, 11, 12 and 13.
constexpr u32 alu_groups[5] = {0x8, 0x9, 0xB, 0xC, 0xD};

template <u32 group, u32 size>
inline u32 alu_apply(u32 d, u32 s) {
    if constexpr (group == 0x9 || group == 0xD) {
        return m68k_flags_addsub(d, s, size, group == 0x9);
    } else {
        // Group 0xB means EOR here; op_alu_to_register handles CMP itself and never passes that
        // group on.
        u32 r = group == 0x8 ? d | s : group == 0xC ? d & s : d ^ s;
        logic_flags(r, size);
        return r;
    }
}

template <u32 group, u32 size, u32 ea>
void op_alu_to_register(u32 op) {
    u32 source = m68k_read_operand<size>(source_operand<size, ea>(op));
    u32& dn = st.d[(op >> 9) & 7];
    if constexpr (group == 0xB) {
        m68k_flags_addsub(dn, source, size, true);
    } else {
        constexpr u32 mask = size_mask(size);
        dn = (dn & ~mask) | (alu_apply<group, size>(dn & mask, source) & mask);
    }
}

template <u32 group, u32 size, u32 ea>
void op_alu_to_operand(u32 op) {
    // The register forms here are ABCD, SBCD, ADDX, SUBX and EXG, which routines do not use.
    if constexpr (group != 0xB && ea <= 1) {
        m68k_halt();
    } else {
        // The register value is taken first, then the operand is resolved once, so the result goes
        // back to the very address that was read.
        u32 dn = st.d[(op >> 9) & 7] & size_mask(size);
        M68kOperand o = source_operand<size, ea>(op);
        m68k_write_operand<size>(o, alu_apply<group, size>(m68k_read_operand<size>(o), dn));
    }
}

template <u32 size, u32 ea>
void op_cmpa(u32 op) {
    u32 source = sign_extend(m68k_read_operand<size>(source_operand<size, ea>(op)), size);
    // The comparison covers all 32 bits whatever the source size.
    m68k_flags_addsub(st.a[(op >> 9) & 7], source, 4, true);
}

// type: 0 AS, 1 LS, 2 ROX, 3 RO.
template <u32 size, u32 type, bool left>
void op_shift(u32 op) {
    constexpr u32 width = 8 * size, mask = size_mask(size);
    if constexpr (type == 2) m68k_halt(); // ROXL and ROXR: there is no X flag
    // With bit 5 set the count comes from a data register, modulo 64, and may be zero. Otherwise
    // it is the 3-bit field, where 0 stands for 8.
    u32 count = op & 0x20 ? st.d[(op >> 9) & 7] & 63 : ((op >> 9) & 7 ? (op >> 9) & 7 : 8);
    u32& d = st.d[op & 7];
    u32 v = d & mask, r;
    if constexpr ((type == 0 || type == 1) && left) {
        // Shifting a 32-bit value by 32 or more is undefined in C++, while a register count can
        // reach 63, so larger counts are answered directly.
        r = count > 31 ? 0 : v << count;
    } else if constexpr (type == 0) {
        // Working on the sign-extended value brings in copies of the operand's sign bit: the byte
        // 0x80 shifted by 3 gives 0xF0. Counts over 31 act as 31, which leaves nothing but sign
        // bits.
        r = static_cast<u32>(static_cast<i32>(sign_extend(v, size)) >> (count > 31 ? 31 : count));
    } else if constexpr (type == 1) {
        r = count > 31 ? 0 : v >> count;
    } else {
        // Only the remainder matters for a rotation. Zero is handled apart because the opposite
        // shift would then be by the full width, undefined for longs. The byte 0x81 rotated left
        // by 1 gives 0x103, cut to 0x03 below.
        u32 k = count % width;
        r = k == 0 ? v : left ? (v << k | v >> (width - k)) : (v >> k | v << (width - k));
    }
    r &= mask;
    d = (d & ~mask) | r;
    logic_flags(r, size);
}

template <u32 cc>
void op_dbcc(u32 op) {
    // The displacement counts from its own word. That word is fetched before the condition is
    // tested, so PC is already past it when the loop ends.
    u32 displacement_at = st.pc;
    u32 displacement = sign_extend(fetch16(), 2);
    if (m68k_condition(cc)) return;
    u32& d = st.d[op & 7];
    // Only the low word counts, and the loop ends when it passes below zero: starting from 2 the
    // branch is taken twice, at 1 and 0, then falls through at 0xFFFF. A body with the test at its
    // end therefore runs count + 1 times.
    u32 low = (d - 1) & 0xFFFF;
    d = (d & 0xFFFF0000) | low;
    if (low != 0xFFFF) st.pc = displacement_at + displacement;
}

template <u32 size, u32 ea, bool subtract>
void op_addq_subq(u32 op) {
    u32 data = (op >> 9) & 7 ? (op >> 9) & 7 : 8;
    if constexpr (ea == 1) {
        // On an address register the whole 32 bits change at any size, and the flags are
        // untouched.
        u32& a = st.a[op & 7];
        a = subtract ? a - data : a + data;
    } else {
        M68kOperand o = source_operand<size, ea>(op);
        u32 value = m68k_read_operand<size>(o);
        m68k_write_operand<size>(o, m68k_flags_addsub(value, data, size, subtract));
    }
}

template <u32 cc>
void op_branch(u32 op) {
    u32 base = st.pc;
    u32 displacement = sign_extend(op & 0xFF, 1);
    // A zero byte displacement means that a word follows. It is fetched whether or not the branch
    // is taken, so PC skips it, yet both forms count from base.
    if (displacement == 0) displacement = sign_extend(fetch16(), 2);
    if constexpr (cc == 1) {
        // Condition 1 is BSR here, not "never". PC is now behind any displacement word, which is
        // the return address: a two-byte BSR at 0x1000 with displacement 0x10 pushes 0x1002 and
        // goes to 0x1012.
        push32(st.pc);
        st.pc = base + displacement;
    } else if (m68k_condition(cc)) {
        st.pc = base + displacement;
    }
}

// The bit number wraps at 32 for a data register and at 8 for a memory byte, so bit 10 is mask
// 0x400 in a register and 0x04 in memory. Z reports the bit as it was before the change. Kind 0
// only tests and writes nothing back; 1 flips, 2 clears and 3 sets.
template <u32 ea>
void m68k_bit_op(u32 op, u32 bit) {
    M68kOperand o = source_operand<1, ea>(op);
    u32 kind = (op >> 6) & 3;
    if constexpr (ea == 0) {
        u32& d = st.d[o.reg];
        u32 m = 1u << (bit & 31);
        st.z = (d & m) == 0;
        if (kind == 1) d ^= m;
        if (kind == 2) d &= ~m;
        if (kind == 3) d |= m;
    } else {
        u32 m = 1u << (bit & 7);
        u32 value = m68k_read_operand<1>(o);
        st.z = (value & m) == 0;
        if (kind != 0) m68k_write_operand<1>(o, kind == 1 ? value ^ m : kind == 2 ? value & ~m : value | m);
    }
}

template <u32 ea>
void op_bit_immediate(u32 op) {
    m68k_bit_op<ea>(op, fetch16() & 0xFF);
}

template <u32 ea>
void op_bit_register(u32 op) {
    m68k_bit_op<ea>(op, st.d[(op >> 9) & 7]);
}

// ORI, ANDI, SUBI, ADDI, EORI, CMPI.
template <u32 size, u32 ea>
void op_immediate(u32 op) {
    // The immediate precedes the operand's extension words, so it is fetched before the operand is
    // resolved.
    u32 immediate = size == 4 ? fetch32() : fetch16() & size_mask(size);
    if constexpr (ea == ea_immediate) {
        m68k_halt();
    } else {
        M68kOperand o = source_operand<size, ea>(op);
        u32 value = m68k_read_operand<size>(o);
        switch ((op >> 9) & 7) {
        case 0: value |= immediate; break;
        case 1: value &= immediate; break;
        case 5: value ^= immediate; break;
        // A compare sets the flags and returns without writing the operand.
        case 6: m68k_flags_addsub(value, immediate, size, true); return;
        // Only 2 (subtract) and 3 (add) get here, since m68k_decode rejects 4 and 7.
        default: m68k_write_operand<size>(o, m68k_flags_addsub(value, immediate, size, ((op >> 9) & 7) == 2)); return;
        }
        logic_flags(value, size);
        m68k_write_operand<size>(o, value);
    }
}

// ---- Decoding ---------------------------------------------------------------------------

enum M68kKind {
    kind_unknown, kind_rts, kind_nop, kind_move, kind_moveq, kind_ext, kind_swap, kind_movem, kind_lea,
    kind_clr_tst, kind_adda_suba, kind_mulu, kind_alu, kind_cmpa, kind_shift, kind_dbcc, kind_addq_subq,
    kind_branch, kind_bit_immediate, kind_immediate, kind_bit_register,
};

// The instruction an opcode is: the first of these tests that it passes.
M68kKind m68k_decode(u32 op) {
    u32 group = op >> 12, size = (op >> 6) & 3, mode = (op >> 3) & 7, kind = (op >> 9) & 7;
    if (op == 0x4E75) return kind_rts;
    if (op == 0x4E71) return kind_nop;
    if (group == 1 || group == 3 || group == 2) return kind_move;
    if ((op & 0xF100) == 0x7000) return kind_moveq;
    if ((op & 0xFFB8) == 0x4880) return kind_ext;
    if ((op & 0xFFF8) == 0x4840) return kind_swap;
    if ((op & 0xFB80) == 0x4880) return kind_movem;
    if ((op & 0xF1C0) == 0x41C0) return kind_lea;
    if ((op & 0xF700) == 0x4200 && size != 3) return kind_clr_tst;
    // The mask ignores bit 14, so groups 9 and 13 both match; handler_for reads that bit to tell
    // subtract from add.
    if ((op & 0xB0C0) == 0x90C0) return kind_adda_suba;
    if ((op & 0xF1C0) == 0xC0C0) return kind_mulu;
    if ((group == 8 || group == 9 || group == 11 || group == 12 || group == 13) && size != 3) return kind_alu;
    if (group == 11 && size == 3) return kind_cmpa;
    if (group == 14 && size != 3) return kind_shift;
    if ((op & 0xF0F8) == 0x50C8) return kind_dbcc;
    if (group == 5 && size != 3) return kind_addq_subq;
    if (group == 6) return kind_branch;
    if ((op & 0xFF00) == 0x0800) return kind_bit_immediate;
    if ((op & 0xF100) == 0x0000 && kind != 4 && kind != 7 && size != 3) return kind_immediate;
    if ((op & 0xF100) == 0x0100 && mode != 1) return kind_bit_register;
    return kind_unknown;
}

typedef void (*M68kHandler)(u32 op);

// Calls pick with value as a compile-time constant (value < n).
template <u32 n, class Pick, u32... values>
M68kHandler select_each(u32 value, Pick pick, std::integer_sequence<u32, values...>) {
    M68kHandler handler = nullptr;
    ((value == values ? (handler = pick(std::integral_constant<u32, values>{}), 0) : 0), ...);
    return handler;
}
template <u32 n, class Pick>
M68kHandler select(u32 value, Pick pick) {
    return select_each<n>(value, pick, std::make_integer_sequence<u32, n>{});
}

// The handler built for this opcode's kind, size and addressing classes.
M68kHandler handler_for(M68kKind kind, u32 op) {
    u32 ea = ea_class((op >> 3) & 7, op & 7);
    u32 size_index = (op >> 6) & 3; // byte, word, long
    bool long_bit = op & 0x100;
    switch (kind) {
    case kind_rts: return op_rts;
    case kind_nop: return op_nop;
    case kind_move: {
        // MOVE encodes its size in the group: 1 is byte, 3 word, 2 long.
        u32 size_index_move = (op >> 12) == 1 ? 0 : (op >> 12) == 3 ? 1 : 2;
        // The destination has its register above its mode, the reverse of the source. For 0x3218
        // the source is mode 3, register 0 and the destination mode 0, register 1, giving
        // op_move<2, 3, 0>.
        u32 destination = ea_class((op >> 6) & 7, (op >> 9) & 7);
        return select<3>(size_index_move, [&](auto s) {
            return select<ea_class_count>(ea, [&](auto e) {
                return select<ea_class_count>(destination, [&](auto d) -> M68kHandler {
                    return op_move<1u << s.value, e.value, d.value>;
                });
            });
        });
    }
    case kind_moveq: return op_moveq;
    case kind_ext: return op_ext;
    case kind_swap: return op_swap;
    case kind_movem:
        return select<2>(op >> 6 & 1, [&](auto l) {
            return select<ea_class_count>(ea, [&](auto e) -> M68kHandler {
                return op_movem<l.value ? 4 : 2, e.value>;
            });
        });
    case kind_lea: return select<ea_class_count>(ea, [&](auto e) -> M68kHandler { return op_lea<e.value>; });
    case kind_clr_tst:
        return select<3>(size_index, [&](auto s) {
            return select<ea_class_count>(ea, [&](auto e) {
                return select<2>(op >> 11 & 1, [&](auto t) -> M68kHandler {
                    return op_clr_tst<1u << s.value, e.value, t.value == 1>;
                });
            });
        });
    case kind_adda_suba:
        return select<2>(long_bit, [&](auto l) {
            return select<ea_class_count>(ea, [&](auto e) {
                return select<2>(op >> 14 & 1, [&](auto add) -> M68kHandler {
                    return op_adda_suba<l.value ? 4 : 2, e.value, add.value == 1>;
                });
            });
        });
    case kind_mulu: return select<ea_class_count>(ea, [&](auto e) -> M68kHandler { return op_mulu<e.value>; });
    case kind_alu: {
        // The search needs no bound: m68k_decode returns kind_alu only for the five groups in the
        // list.
        u32 group_index = 0;
        while (alu_groups[group_index] != op >> 12) group_index++;
        return select<5>(group_index, [&](auto g) {
            return select<3>(size_index, [&](auto s) {
                return select<ea_class_count>(ea, [&](auto e) -> M68kHandler {
                    constexpr u32 group = alu_groups[g.value];
                    if (op & 0x100) return op_alu_to_operand<group, 1u << s.value, e.value>;
                    return op_alu_to_register<group, 1u << s.value, e.value>;
                });
            });
        });
    }
    case kind_cmpa:
        return select<2>(long_bit, [&](auto l) {
            return select<ea_class_count>(ea, [&](auto e) -> M68kHandler { return op_cmpa<l.value ? 4 : 2, e.value>; });
        });
    case kind_shift:
        return select<3>(size_index, [&](auto s) {
            return select<4>(op >> 3 & 3, [&](auto t) {
                return select<2>(long_bit, [&](auto left) -> M68kHandler {
                    return op_shift<1u << s.value, t.value, left.value == 1>;
                });
            });
        });
    case kind_dbcc: return select<16>(op >> 8 & 15, [&](auto c) -> M68kHandler { return op_dbcc<c.value>; });
    case kind_addq_subq:
        return select<3>(size_index, [&](auto s) {
            return select<ea_class_count>(ea, [&](auto e) {
                return select<2>(long_bit, [&](auto sub) -> M68kHandler {
                    return op_addq_subq<1u << s.value, e.value, sub.value == 1>;
                });
            });
        });
    case kind_branch: return select<16>(op >> 8 & 15, [&](auto c) -> M68kHandler { return op_branch<c.value>; });
    case kind_bit_immediate:
        return select<ea_class_count>(ea, [&](auto e) -> M68kHandler { return op_bit_immediate<e.value>; });
    case kind_immediate:
        return select<3>(size_index, [&](auto s) {
            return select<ea_class_count>(ea, [&](auto e) -> M68kHandler {
                return op_immediate<1u << s.value, e.value>;
            });
        });
    case kind_bit_register:
        return select<ea_class_count>(ea, [&](auto e) -> M68kHandler { return op_bit_register<e.value>; });
    default: return op_unknown;
    }
}

// Built once from m68k_decode, so it decodes exactly as the tests there do.
M68kHandler decode_table[0x10000];

void build_decode_table() {
    for (u32 op = 0; op < 0x10000; op++) decode_table[op] = handler_for(m68k_decode(op), op);
}

void fill_line_table(const void* line_offsets) {
    u8* entry0 = game_memory_base + m68k_line_table_offset + 4 * -m68k_first_line;
    u32 line0 = load_u32(line_offsets);
    // Whole-word stores of swapped values: the loops vectorise to a few hundred cycles.
    auto put = [&](int line, u32 offset) { store_u32(entry0 + 4 * line, __builtin_bswap32(offset)); };
    // Lines above and below the picture continue the 416-byte stride from line 0.
    for (int line = m68k_first_line; line < 0; line++) put(line, line0 + 416u * line);
    for (int line = 0; line < 240; line++) put(line, load_u32(static_cast<const u8*>(line_offsets) + 4 * line));
    for (int line = 240; line < m68k_first_line + m68k_line_count; line++) put(line, line0 + 416u * line);
}

void run(u32 routine) {
    i32 budget = m68k_budget;
    for (;;) {
        // The test comes before the instruction, so at most m68k_budget - 1 of them run: a budget
        // of 3 would allow two.
        if (--budget == 0) {
            log_printf("m68k: sprite at %08lx runs too long\n", static_cast<unsigned long>(routine));
            return;
        }
        u32 op = fetch16();
        decode_table[op](op);
        // Tested before the next fetch, so the sentinel need not be an address that can be read.
        if (st.pc == m68k_return_sentinel) return;
    }
}

} // namespace

void m68k_run_sprite(u32 routine, u32 first, u32 second, u32 third, const void* line_offsets) {
    if (routine == 0) return;
    host_call_enter();
    // Opcode 0 decodes to an immediate instruction and gets a real handler, so a null first entry
    // means the table has not been built yet.
    if (!decode_table[0]) build_decode_table();
    fill_line_table(line_offsets);
    st = M68kState{};
    run_routine = routine;
    u8* stack_top = game_memory_base + m68k_stack_offset + m68k_stack_size - 4;
    store_be32(stack_top, to_game_addr(game_memory_base) + m68k_line_table_offset + 4 * -m68k_first_line);
    st.a[7] = to_game_addr(stack_top);
    // The pushes stand inside the guarded block because they use checked writes that can halt too.
    // After a halt, control comes back here with a nonzero result and goes on to host_call_leave,
    // so the enter and leave calls stay paired.
    if (setjmp(halt_point) == 0) {
        push32(third);
        push32(second);
        push32(first);
        push32(m68k_return_sentinel);
        st.pc = routine;
        run(routine);
    }
    host_call_leave();
}
