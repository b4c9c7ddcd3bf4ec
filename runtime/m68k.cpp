/*
 * Interprets 68000 machine code held in game memory, one sprite routine per call. m68k_run_sprite
 * prepares the line table, the registers and a stack with the arguments; run then fetches opcodes
 * and calls the handler that the decode table gives for each. Handlers work out their operands
 * through shared addressing code, and memory accesses by the running code pass one bounds check.
 * Anything that cannot go on jumps straight back to m68k_run_sprite. The registers, the jump
 * target and the current routine are single globals, so runs must not nest or overlap.
 */
#include "runtime/m68k.h"

#include "runtime/game_memory.h"
#include "runtime/game_thread.h"
#include "runtime/log.h"

#include <csetjmp>

M68kState m68k_state;

namespace {

M68kState& st = m68k_state;

// Every way a run halts leaves through here, so a halted instruction has no further effect.
std::jmp_buf halt_point;
// Kept just so that outside_memory can name the sprite whose code made the bad access.
u32 run_routine;

// The jump abandons the handler and everything between it and m68k_run_sprite, so code on that
// path must not hold anything that needs cleaning up.
[[noreturn]] void m68k_halt() {
    st.halt = 1;
    std::longjmp(halt_point, 1);
}

// ---- Memory: every access is checked against game memory -------------------------------

[[noreturn, gnu::cold, gnu::noinline]] void outside_memory(u32 address) {
    log_printf("m68k: sprite at %08x touched %08x outside game memory\n", run_routine, address);
    m68k_halt();
}

inline u8* at(u32 address, u32 size) {
    // Unsigned subtraction makes one comparison enough: an address one below the base wraps to
    // offset 0xFFFFFFFF and fails like one past the end. Subtracting size from the limit also
    // catches an access that starts inside and ends outside.
    u32 offset = address - to_game_addr(game_memory_base);
    if (offset > game_memory_size - size) [[unlikely]]
        outside_memory(address);
    return game_memory_base + offset;
}

// Sizes are in bytes, 1, 2 or 4, and anything but 1 and 2 is treated as a long. Multi-byte values
// in game memory are big-endian.
inline u32 read_memory(u32 address, u32 size) {
    switch (size) {
    case 1: return *at(address, 1);
    case 2: return load_be16(at(address, 2));
    default: return load_be32(at(address, 4));
    }
}

inline void write_memory(u32 address, u32 size, u32 value) {
    switch (size) {
    case 1: *at(address, 1) = static_cast<u8>(value); break;
    case 2: store_be16(at(address, 2), static_cast<u16>(value)); break;
    default: store_be32(at(address, 4), value); break;
    }
}

// Moves pc past the word, so a handler starts with pc just after its opcode and must fetch its
// extension words in the order they are stored.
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
    write_memory(st.a[7], 4, value);
}

// ---- Sizes and flags ------------------------------------------------------------------

constexpr u32 size_mask(u32 size) { return size == 1 ? 0xFF : size == 2 ? 0xFFFF : 0xFFFFFFFF; }
constexpr u32 sign_bit(u32 size) { return 1u << (8 * size - 1); }
// Fills the upper bits from the sign bit of the given size: 0xFFFE as a word becomes 0xFFFFFFFE.
inline u32 sign_extend(u32 value, u32 size) {
    return size == 1 ? static_cast<u32>(static_cast<i8>(value)) :
           size == 2 ? static_cast<u32>(static_cast<i16>(value)) : value;
}
// Bits 7-6 of an opcode: 00 byte, 01 word, 10 long.
inline u32 size_field(u32 op) { return 1u << ((op >> 6) & 3); }

inline void logic_flags(u32 value, u32 size) {
    st.n = (value & sign_bit(size)) != 0;
    st.z = (value & size_mask(size)) == 0;
    st.v = 0;
    st.c = 0;
}

// Computes d + s or d - s within size, sets the four flags and returns the result cut to size.
// Bytes 0x7F + 1 give 0x80 with n and v set and c clear.
u32 m68k_flags_addsub(u32 d, u32 s, u32 size, bool subtract) {
    u32 mask = size_mask(size), sign = sign_bit(size);
    d &= mask;
    s &= mask;
    u32 r = (subtract ? d - s : d + s) & mask;
    if (subtract) {
        st.c = d < s;
        // A subtraction overflows when the operands differ in sign and the result's sign differs
        // from d's: 0x80 - 1 = 0x7F as bytes sets v. An addition needs operands of equal sign
        // instead.
        st.v = ((d ^ s) & (d ^ r) & sign) != 0;
    } else {
        // The sum is made in 64 bits because a carry out of a long would be lost in 32.
        st.c = (u64{d} + s) > mask;
        st.v = (~(d ^ s) & (d ^ r) & sign) != 0;
    }
    st.z = r == 0;
    st.n = (r & sign) != 0;
    return r;
}

// The codes come in pairs, each odd one the opposite of the even one before it. Callers may pass
// higher bits along, since only the low four count.
bool m68k_condition(u32 cc) {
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

enum OperandKind : u8 { operand_data, operand_address, operand_memory, operand_immediate };
// A resolved operand. Instructions that read, change and write back use the same one twice, so
// that address register steps and extension words are taken once.
struct M68kOperand {
    OperandKind kind;
    u32 reg;
    u32 value; // the address of a memory operand, or the immediate
};

// Bits 14-12 choose the index register and bit 15 its bank; bit 11 uses all 32 bits instead of the
// sign-extended low word. The low byte is a signed displacement: 0x1004 adds the low word of D1
// and 4.
u32 m68k_index_extension(u32 base, u32 extension) {
    u32 r = (extension >> 12) & 7;
    u32 index = extension & 0x8000 ? st.a[r] : st.d[r];
    if (!(extension & 0x0800)) index = sign_extend(index, 2);
    return base + index + static_cast<u32>(static_cast<i8>(extension));
}

// (An)+ and -(An) step A7 by 2 for a byte, so the stack stays word-aligned.
inline u32 step_of(u32 reg, u32 size) { return reg == 7 && size == 1 ? 2 : size; }

// Resolving has side effects: modes 3 and 4 step the address register and others advance pc. Call
// it once per operand, with the source before the destination.
M68kOperand m68k_effective_address(u32 mode, u32 reg, u32 size) {
    switch (mode) {
    case 0: return {operand_data, reg, 0};
    case 1: return {operand_address, reg, 0};
    case 2: return {operand_memory, reg, st.a[reg]};
    case 3: {
        u32 address = st.a[reg];
        st.a[reg] += step_of(reg, size);
        return {operand_memory, reg, address};
    }
    case 4: st.a[reg] -= step_of(reg, size); return {operand_memory, reg, st.a[reg]};
    case 5: return {operand_memory, reg, st.a[reg] + sign_extend(fetch16(), 2)};
    case 6: return {operand_memory, reg, m68k_index_extension(st.a[reg], fetch16())};
    default: break;
    }
    // PC-relative modes count from the address of the extension word itself, so pc is noted before
    // the fetch moves it.
    u32 here = st.pc;
    switch (reg) {
    case 0: return {operand_memory, 0, sign_extend(fetch16(), 2)};
    case 1: return {operand_memory, 0, fetch32()};
    case 2: return {operand_memory, 0, here + sign_extend(fetch16(), 2)};
    case 3: return {operand_memory, 0, m68k_index_extension(here, fetch16())};
    // A byte immediate still takes up a whole word in the code; the mask keeps its low half.
    case 4: return {operand_immediate, 0, size == 4 ? fetch32() : fetch16() & size_mask(size)};
    default: m68k_halt();
    }
}

u32 m68k_read_operand(const M68kOperand& o, u32 size) {
    switch (o.kind) {
    case operand_data: return st.d[o.reg] & size_mask(size);
    case operand_address: return st.a[o.reg] & size_mask(size);
    case operand_memory: return read_memory(o.value, size);
    default: return o.value;
    }
}

// A data register keeps the bits above size: writing byte 0xFF to 0x12345678 gives 0x123456FF. An
// address register is replaced whole by the sign-extended value, and an immediate cannot be
// written.
void m68k_write_operand(const M68kOperand& o, u32 size, u32 value) {
    switch (o.kind) {
    case operand_data: {
        u32 mask = size_mask(size);
        st.d[o.reg] = (st.d[o.reg] & ~mask) | (value & mask);
        break;
    }
    case operand_address: st.a[o.reg] = sign_extend(value, size); break;
    case operand_memory: write_memory(o.value, size, value); break;
    default: m68k_halt();
    }
}

inline M68kOperand source_operand(u32 op, u32 size) { return m68k_effective_address((op >> 3) & 7, op & 7, size); }

// A memory address, for the instructions that need one; registers and immediates halt.
u32 operand_address_of(u32 op, u32 size) {
    M68kOperand o = source_operand(op, size);
    if (o.kind != operand_memory) m68k_halt();
    return o.value;
}

// ---- Instructions -----------------------------------------------------------------------

void op_unknown(u32 op) {
    // pc is already past the opcode, so 2 is taken off to report where it stood.
    log_printf("m68k: unknown opcode %04x at %08x\n", op, st.pc - 2);
    m68k_halt();
}

// The last return of a routine pops the sentinel that m68k_run_sprite pushed, and run stops on
// seeing it in pc.
void op_rts(u32) {
    st.pc = read_memory(st.a[7], 4);
    st.a[7] += 4;
}

void op_nop(u32) {}

void op_move(u32 op) {
    // MOVE has its own size code in the top bits, 1 byte, 3 word and 2 long, so size_field does
    // not apply.
    u32 size = (op >> 12) == 1 ? 1 : (op >> 12) == 3 ? 2 : 4;
    u32 value = m68k_read_operand(source_operand(op, size), size);
    // The destination field has its halves the other way round from the source: mode in bits 8-6
    // and register in bits 11-9.
    u32 mode = (op >> 6) & 7, reg = (op >> 9) & 7;
    // A move to an address register fills all 32 bits and leaves the flags alone, hence the early
    // return.
    if (mode == 1) {
        st.a[reg] = sign_extend(value, size);
        return;
    }
    m68k_write_operand(m68k_effective_address(mode, reg, size), size, value);
    logic_flags(value, size);
}

void op_moveq(u32 op) {
    // The opcode's low byte is the signed value, so 0x70FF sets all of D0 to 0xFFFFFFFF.
    u32 value = sign_extend(op & 0xFF, 1);
    st.d[(op >> 9) & 7] = value;
    logic_flags(value, 4);
}

void op_ext(u32 op) {
    u32& d = st.d[op & 7];
    // Bit 6 selects word to long. Otherwise the low byte is widened to a word and the upper half
    // of the register stays.
    if (op & 0x40)
        d = sign_extend(d, 2);
    else
        d = (d & 0xFFFF0000) | (sign_extend(d, 1) & 0xFFFF);
}

void op_swap(u32 op) {
    u32& d = st.d[op & 7];
    d = d << 16 | d >> 16;
}

// The numbering MOVEM uses: 0 to 7 are D0 to D7, 8 to 15 are A0 to A7.
inline u32& register_by_number(u32 k) { return k < 8 ? st.d[k] : st.a[k - 8]; }

void op_movem(u32 op) {
    u32 size = op & 0x40 ? 4 : 2;
    // The register mask is the first extension word, so it must be fetched before those of the
    // address.
    u32 mask = fetch16();
    u32 mode = (op >> 3) & 7, reg = op & 7;
    if (!(op & 0x0400)) {
        if (mode == 4) {
            u32 address = st.a[reg];
            // In this mode the mask is reversed, bit 0 meaning A7 and bit 15 D0. Storing downwards
            // from A7 leaves D0 at the lowest address, the layout the upward loops use.
            for (u32 k = 0; k < 16; k++)
                if (mask & (1u << k)) {
                    address -= size;
                    write_memory(address, size, register_by_number(15 - k));
                }
            st.a[reg] = address;
            return;
        }
        u32 address = operand_address_of(op, size);
        for (u32 k = 0; k < 16; k++)
            if (mask & (1u << k)) {
                write_memory(address, size, register_by_number(k));
                address += size;
            }
        return;
    }
    u32 address = mode == 3 ? st.a[reg] : operand_address_of(op, size);
    for (u32 k = 0; k < 16; k++)
        if (mask & (1u << k)) {
            // Word loads widen to the full register, for data registers as well.
            register_by_number(k) = sign_extend(read_memory(address, size), size);
            address += size;
        }
    // Written after the loop, so the stepped address wins even when the mask also loads this
    // register.
    if (mode == 3) st.a[reg] = address;
}

void op_lea(u32 op) { st.a[(op >> 9) & 7] = operand_address_of(op, 4); }

void op_clr_tst(u32 op) {
    u32 size = size_field(op);
    M68kOperand o = source_operand(op, size);
    // Bit 11 tells TST from CLR.
    if (op & 0x0800) {
        logic_flags(m68k_read_operand(o, size), size);
        return;
    }
    m68k_write_operand(o, size, 0);
    logic_flags(0, size);
}

void op_adda_suba(u32 op) {
    u32 size = op & 0x100 ? 4 : 2;
    u32 source = sign_extend(m68k_read_operand(source_operand(op, size), size), size);
    u32& a = st.a[(op >> 9) & 7];
    // Bit 14 is set for ADDA and clear for SUBA. The whole register changes, even with a word
    // source, and no flag does.
    a = op & 0x4000 ? a + source : a - source;
}

void op_mulu(u32 op) {
    u32 source = m68k_read_operand(source_operand(op, 2), 2);
    u32& d = st.d[(op >> 9) & 7];
    // Two 16-bit factors cannot overflow the 32-bit result: 0xFFFF times 0xFFFF is 0xFFFE0001.
    d = (d & 0xFFFF) * source;
    st.n = d >> 31;
    st.z = d == 0;
    st.v = 0;
    st.c = 0;
}

// OR, SUB, CMP and EOR, AND, ADD: groups 8, 9, 11, 12 and 13.
u32 alu_apply(u32 group, u32 d, u32 s, u32 size) {
    switch (group) {
    case 0x8: d |= s; break;
    case 0xC: d &= s; break;
    case 0xB: d ^= s; break;
    default: return m68k_flags_addsub(d, s, size, group == 0x9);
    }
    logic_flags(d, size);
    return d;
}

void op_alu(u32 op) {
    u32 group = op >> 12, size = size_field(op), mode = (op >> 3) & 7;
    u32& dn = st.d[(op >> 9) & 7];
    // Bit 8 gives the direction: clear puts the result in the data register, set puts it in the
    // other operand.
    if (!(op & 0x100)) {
        u32 source = m68k_read_operand(source_operand(op, size), size);
        // With bit 8 clear, group 11 is CMP, which only sets flags. With it set, the same group is
        // EOR and goes through alu_apply.
        if (group == 0xB) {
            m68k_flags_addsub(dn, source, size, true);
            return;
        }
        u32 mask = size_mask(size);
        dn = (dn & ~mask) | (alu_apply(group, dn & mask, source, size) & mask);
        return;
    }
    // The register forms here are ABCD, SBCD, ADDX, SUBX and EXG, which routines do not use.
    if (group != 0xB && mode <= 1) m68k_halt();
    M68kOperand o = source_operand(op, size);
    u32 value = m68k_read_operand(o, size);
    m68k_write_operand(o, size, alu_apply(group, value, dn & size_mask(size), size));
}

void op_cmpa(u32 op) {
    u32 size = op & 0x100 ? 4 : 2;
    u32 source = sign_extend(m68k_read_operand(source_operand(op, size), size), size);
    // The comparison covers all 32 bits whatever the source size, which is why a word source was
    // sign-extended first.
    m68k_flags_addsub(st.a[(op >> 9) & 7], source, 4, true);
}

void op_shift(u32 op) {
    u32 size = size_field(op), width = 8 * size, mask = size_mask(size);
    // Bit 5 takes the count from a data register, 0 to 63. Otherwise it is in the opcode, where 0
    // stands for 8. Counts over 31 are handled apart below, since C++ does not define such shifts
    // of a u32.
    u32 count = op & 0x20 ? st.d[(op >> 9) & 7] & 63 : ((op >> 9) & 7 ? (op >> 9) & 7 : 8);
    u32& d = st.d[op & 7];
    u32 v = d & mask, r;
    bool left = op & 0x100;
    switch ((op >> 3) & 3) {
    // Shifting right works on the sign-extended value, so byte 0x80 by 1 gives 0xC0, and counts
    // over 31 fill it with the sign.
    case 0: // AS
        if (left)
            r = count > 31 ? 0 : v << count;
        else
            r = static_cast<u32>(static_cast<i32>(sign_extend(v, size)) >> (count > 31 ? 31 : count));
        break;
    case 1: // LS
        r = count > 31 ? 0 : left ? v << count : v >> count;
        break;
    case 2: m68k_halt(); // ROXL and ROXR: no X flag here
    default: {           // RO
        // Whole turns change nothing, and k = 0 must skip the formula because it would shift a
        // long by 32. Byte 0x81 turned left by 1 gives 0x103, cut to 0x03 below.
        u32 k = count % width;
        if (k == 0)
            r = v;
        else
            r = left ? (v << k | v >> (width - k)) : (v >> k | v << (width - k));
        break;
    }
    }
    r &= mask;
    d = (d & ~mask) | r;
    logic_flags(r, size);
}

void op_dbcc(u32 op) {
    u32 displacement_at = st.pc;
    u32 displacement = sign_extend(fetch16(), 2);
    // A true condition ends the loop without counting.
    if (m68k_condition(op >> 8)) return;
    u32& d = st.d[op & 7];
    // Only the low word counts, and the loop ends when it passes from 0 to 0xFFFF: a start value
    // of 2 runs the body three times. The jump is relative to the displacement word, not to the
    // word after it.
    u32 low = (d - 1) & 0xFFFF;
    d = (d & 0xFFFF0000) | low;
    if (low != 0xFFFF) st.pc = displacement_at + displacement;
}

void op_addq_subq(u32 op) {
    // The three-bit field holds 1 to 7, and 0 stands for 8.
    u32 data = (op >> 9) & 7 ? (op >> 9) & 7 : 8, size = size_field(op);
    bool subtract = op & 0x100;
    // On an address register the full 32 bits change whatever the size field says, and the flags
    // stay.
    if (((op >> 3) & 7) == 1) {
        u32& a = st.a[op & 7];
        a = subtract ? a - data : a + data;
        return;
    }
    M68kOperand o = source_operand(op, size);
    u32 value = m68k_read_operand(o, size);
    m68k_write_operand(o, size, m68k_flags_addsub(value, data, size, subtract));
}

void op_branch(u32 op) {
    u32 base = st.pc;
    u32 displacement = sign_extend(op & 0xFF, 1);
    // A zero in the opcode byte means that a word displacement follows. The target still counts
    // from base, the address just after the opcode.
    if (displacement == 0) displacement = sign_extend(fetch16(), 2);
    u32 cc = (op >> 8) & 15;
    // Code 1 would be "never" in m68k_condition; for branches it is the subroutine call. pc is
    // pushed after any displacement word was fetched, so the return lands on the next instruction.
    if (cc == 1) {
        push32(st.pc);
        st.pc = base + displacement;
    } else if (m68k_condition(cc)) {
        st.pc = base + displacement;
    }
}

// Kinds 0 to 3 test, flip, clear and set the bit. z reports the bit as it was before the change.
// The number wraps at 32 in a data register and at 8 in memory, where a single byte is touched.
void m68k_bit_op(u32 op, u32 bit) {
    M68kOperand o = source_operand(op, 1);
    u32 kind = (op >> 6) & 3;
    if (o.kind == operand_data) {
        u32& d = st.d[o.reg];
        u32 m = 1u << (bit & 31);
        st.z = (d & m) == 0;
        if (kind == 1) d ^= m;
        if (kind == 2) d &= ~m;
        if (kind == 3) d |= m;
        return;
    }
    u32 m = 1u << (bit & 7);
    u32 value = m68k_read_operand(o, 1);
    st.z = (value & m) == 0;
    if (kind == 0) return;
    m68k_write_operand(o, 1, kind == 1 ? value ^ m : kind == 2 ? value & ~m : value | m);
}

// The bit number comes before any address extension words, and it is fetched first because the
// argument is evaluated before the call.
void op_bit_immediate(u32 op) { m68k_bit_op(op, fetch16() & 0xFF); }
void op_bit_register(u32 op) { m68k_bit_op(op, st.d[(op >> 9) & 7]); }

// ORI, ANDI, SUBI, ADDI, EORI, CMPI.
void op_immediate(u32 op) {
    u32 size = size_field(op);
    u32 immediate = size == 4 ? fetch32() : fetch16() & size_mask(size);
    // The check stands here because the compare below writes nothing, so m68k_write_operand would
    // not stop it on an immediate destination.
    if (((op >> 3) & 7) == 7 && (op & 7) == 4) m68k_halt();
    M68kOperand o = source_operand(op, size);
    u32 value = m68k_read_operand(o, size), r;
    switch ((op >> 9) & 7) {
    case 0: r = value | immediate; break;
    case 1: r = value & immediate; break;
    case 5: r = value ^ immediate; break;
    case 6: m68k_flags_addsub(value, immediate, size, true); return;
    // Kinds 2 and 3 remain for this case, subtract and add; the decoder does not let 4 and 7
    // through.
    default: m68k_write_operand(o, size, m68k_flags_addsub(value, immediate, size, ((op >> 9) & 7) == 2)); return;
    }
    logic_flags(r, size);
    m68k_write_operand(o, size, r);
}

// ---- Decoding ---------------------------------------------------------------------------

typedef void (*M68kHandler)(u32 op);

// The instruction an opcode is, by the first of these tests it passes.
M68kHandler m68k_decode(u32 op) {
    u32 group = op >> 12, size = (op >> 6) & 3, mode = (op >> 3) & 7;
    if (op == 0x4E75) return op_rts;
    if (op == 0x4E71) return op_nop;
    if (group == 1 || group == 3 || group == 2) return op_move;
    if ((op & 0xF100) == 0x7000) return op_moveq;
    // Must come before the MOVEM test, whose looser mask also matches these opcodes: 0x4880 passes
    // both.
    if ((op & 0xFFB8) == 0x4880) return op_ext;
    if ((op & 0xFFF8) == 0x4840) return op_swap;
    if ((op & 0xFB80) == 0x4880) return op_movem;
    if ((op & 0xF1C0) == 0x41C0) return op_lea;
    if ((op & 0xF700) == 0x4200 && size != 3) return op_clr_tst;
    // The mask leaves out bit 14, so this takes groups 9 and 13 together, for a size field of 3.
    if ((op & 0xB0C0) == 0x90C0) return op_adda_suba;
    if ((op & 0xF1C0) == 0xC0C0) return op_mulu;
    if ((group == 8 || group == 9 || group == 11 || group == 12 || group == 13) && size != 3) return op_alu;
    if (group == 11 && size == 3) return op_cmpa;
    if (group == 14 && size != 3) return op_shift;
    if ((op & 0xF0F8) == 0x50C8) return op_dbcc;
    if (group == 5 && size != 3) return op_addq_subq;
    if (group == 6) return op_branch;
    if ((op & 0xFF00) == 0x0800) return op_bit_immediate;
    u32 kind = (op >> 9) & 7;
    if ((op & 0xF100) == 0x0000 && kind != 4 && kind != 7 && size != 3) return op_immediate;
    if ((op & 0xF100) == 0x0100 && mode != 1) return op_bit_register;
    // Gives every remaining opcode a handler, so the table holds no null entry and run can call
    // through it unchecked.
    return op_unknown;
}

// Built once from m68k_decode, so it decodes exactly as the tests above do.
M68kHandler decode_table[0x10000];

void build_decode_table() {
    for (u32 op = 0; op < 0x10000; op++) decode_table[op] = m68k_decode(op);
}

void fill_line_table(const void* line_offsets) {
    u8* table = game_memory_base + m68k_line_table_offset;
    u32 line0 = load_u32(line_offsets);
    for (int k = 0; k < m68k_line_count; k++) {
        int line = k + m68k_first_line;
        u32 offset = line >= 0 && line < 240 ? load_u32(static_cast<const u8*>(line_offsets) + 4 * line)
                                             : line0 + 416u * static_cast<u32>(line);
        store_be32(table + 4 * k, offset);
    }
}

void run(u32 routine) {
    i32 budget = m68k_budget;
    for (;;) {
        // Bounds a routine that loops forever. The count drops before the test, so a budget of N
        // allows N - 1 instructions.
        if (--budget == 0) {
            log_printf("m68k: sprite at %08lx runs too long\n", static_cast<unsigned long>(routine));
            return;
        }
        u32 op = fetch16();
        decode_table[op](op);
        // Tested after each instruction, so the sentinel is caught before anything is fetched from
        // it.
        if (st.pc == m68k_return_sentinel) return;
    }
}

} // namespace

void m68k_run_sprite(u32 routine, u32 first, u32 second, u32 third, const void* line_offsets) {
    // Leaves before host_call_enter, so that each enter still has its matching leave.
    if (routine == 0) return;
    host_call_enter();
    // Opcode 0 decodes to op_immediate, so a null first entry means that the table has not been
    // built yet.
    if (!decode_table[0]) build_decode_table();
    fill_line_table(line_offsets);
    // Registers and flags start cleared, so nothing carries over from the previous sprite.
    st = M68kState{};
    run_routine = routine;
    u8* stack_top = game_memory_base + m68k_stack_offset + m68k_stack_size - 4;
    store_be32(stack_top, to_game_addr(game_memory_base) + m68k_line_table_offset + 4 * -m68k_first_line);
    st.a[7] = to_game_addr(stack_top);
    // A halt comes back here with 1, skips the block and still reaches host_call_leave. The pushes
    // are inside because they are checked writes and can halt too.
    if (setjmp(halt_point) == 0) {
        // Pushed in reverse, so on entry the routine finds the return address at A7, then first,
        // second and third at 4, 8 and 12, and the line table pointer at 16.
        push32(third);
        push32(second);
        push32(first);
        push32(m68k_return_sentinel);
        st.pc = routine;
        run(routine);
    }
    host_call_leave();
}
