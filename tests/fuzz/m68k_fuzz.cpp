// The sprite interpreter on fuzzed routine bytes and arguments, with the game stack and its
// guard page in place. Every access must stay in game memory (anything else is a fault the
// sanitizers or the memory map report) and every run must end within its budget (the
// fuzzer's time limit). The game memory starts out zero for every input.
//
// The input: three 32-bit big-endian arguments, a byte whose bits 0-2 make the arguments
// offsets into game memory instead of plain numbers, then the routine's bytes.
#include "runtime/system/game_memory.h"
#include "runtime/system/game_thread.h"
#include "runtime/video/m68k.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/m68k_assembler.h"
#include "tests/m68k_routines.h"

#include <sys/mman.h>

namespace {

constexpr size_t arguments_size = 13;
constexpr u32 routine_offset = 0x100000, picture_offset = 0x200000;
constexpr size_t routine_most = 0x10000;
u32 line_offsets[240];

void set_up() {
    fuzz_game_memory();
    for (u32 line = 0; line < 240; line++) line_offsets[line] = 416 * line;
}

FuzzInput seed(const std::string& source, u32 first, u32 second) {
    FuzzInput input(arguments_size);
    store_be32(input.data(), first);
    store_be32(input.data() + 4, second);
    store_be32(input.data() + 8, picture_offset);
    input[12] = 4; // the third argument is the picture's place
    std::vector<unsigned char> code = m68k_assemble(source);
    input.insert(input.end(), code.begin(), code.end());
    for (int i = 0; i < 72 * 56; i++) input.push_back(m68k_image_pixel(i));
    return input;
}

} // namespace

std::vector<FuzzInput> fuzz_seeds() {
    std::vector<FuzzInput> seeds;
    for (const M68kRoutine& routine : m68k_routines) seeds.push_back(seed(m68k_routine_source(routine), 13, 17));
    // Lines above and below the picture, and a routine that runs until its budget ends.
    seeds.push_back(seed(m68k_routine_source(m68k_routines[m68k_masked_blit]), 300, 0xFFFFFF10));
    seeds.push_back(seed("loop: addq.l #1,d0\n bra.s loop", 0, 0));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    set_up();
    if (size < arguments_size || size - arguments_size > routine_most) return 0;
    // The pages the last run touched go back to zeros; the guard page stays as it is.
    if (madvise(game_memory_base, game_memory_size, MADV_DONTNEED) != 0) fuzz_fail("madvise");
    u32 arguments[3];
    for (int i = 0; i < 3; i++) {
        arguments[i] = load_be32(data + 4 * i);
        if (data[12] & (1 << i)) arguments[i] = to_game_addr(game_memory_base) + (arguments[i] & (game_memory_size - 1));
    }
    std::memcpy(game_memory_base + routine_offset, data + arguments_size, size - arguments_size);
    m68k_run_sprite(to_game_addr(game_memory_base + routine_offset), arguments[0], arguments[1], arguments[2],
                    line_offsets);
    return 0;
}
