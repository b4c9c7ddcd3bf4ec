// What the fuzz targets share. Each target file defines LLVMFuzzerTestOneInput and
// fuzz_seeds(); the seeds are written by the target itself when the build asks for them.
#pragma once

#include "runtime/common.h"
#include "tools/disc_builder.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

using FuzzInput = std::vector<u8>;

// The target's seed inputs, made with the project's own builders and writers.
std::vector<FuzzInput> fuzz_seeds();

// A path naming a file in memory that holds exactly these bytes. The same file serves every
// call: a path from an earlier call names the new bytes.
const char* fuzz_file(const u8* data, size_t size);

// The same in-memory file holding the disc's image (files placed far in cost nothing).
const char* fuzz_image(const fixture::Disc& disc);

// Real-time sectors from fuzz bytes, for the readers of one file's sectors: records of
// channel, submode, coding, a 16-bit big-endian length and that many payload bytes (the
// payload's rest zeros); a record cut short, or the one after the most wanted, ends the list.
// fuzz_sector_records is the reverse, leaving out each payload's trailing zeros.
std::vector<fixture::Sector> fuzz_sectors(const u8* data, size_t size, size_t most = SIZE_MAX);
FuzzInput fuzz_sector_records(const std::vector<fixture::Sector>& sectors);

// Runs body(context). A fatal error inside it (the clear error a damaged input earns) comes
// back here as false instead of ending the process; the body's frames are left as they stand,
// so they must hold nothing that needs a destructor.
bool fuzz_unless_fatal(void (*body)(void*), void* context);
template <class Body>
bool fuzz_unless_fatal(Body& body) {
    return fuzz_unless_fatal([](void* b) { (*static_cast<Body*>(b))(); }, &body);
}

// Reads an input's bytes in turn; past its end, zeros.
struct FuzzReader {
    const u8* data;
    size_t size, at = 0;
    u8 byte() { return at < size ? data[at++] : 0; }
    // Each byte read in a statement of its own: the operands of | are unsequenced.
    u16 be16() {
        u16 high = byte();
        return static_cast<u16>(high << 8 | byte());
    }
    u32 be32() {
        u32 high = be16();
        return high << 16 | be16();
    }
    void bytes(u8* out, size_t n) {
        for (size_t k = 0; k < n; k++) out[k] = byte();
    }
};

// Terrain in the targets' inputs: runs of equal cells, two bytes each, a code (below 32 the
// index of one of the 32 codes the game names, else the code itself) and the run's length - 1.
// The runs of a painted map, at most 255.
std::vector<std::pair<u8, u8>> fuzz_terrain_runs(const std::vector<u8>& map);
// The cells from `runs` runs read from in, into map's first cells.
void fuzz_terrain_read(FuzzReader& in, i32 runs, u8* map, i32 cells);

// Creates the game memory and the game stack with its guard page, on the first call only.
void fuzz_game_memory();

// The game's globals bound and its display's tables set up as it starts them, on the first
// call only: true then, and the target sets up the rest and calls fuzz_globals_keep.
bool fuzz_game_display();
// The port area and the global data as they stand kept; put back before each input.
void fuzz_globals_keep();
void fuzz_globals_restore();

// Stops the process with a report the fuzzer records as a crash.
[[noreturn]] void fuzz_fail(const char* what);
#define FUZZ_CHECK(condition) ((condition) ? (void)0 : fuzz_fail(#condition))
