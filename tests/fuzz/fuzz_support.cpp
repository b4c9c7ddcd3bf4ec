/*
 * Gives the fuzz targets their shared ground: an in-memory file for inputs, a way to survive fatal
 * errors, one-time game set-up and terrain coding. One memory file descriptor, the game memory and
 * the saved globals last for the whole process, so each input must start by resetting what the
 * previous one left. A target sets up the display once, finishes its own set-up, calls
 * fuzz_globals_keep, and then calls fuzz_globals_restore before each input. Seed writing happens
 * in the fuzzer's initialisation hook and ends the process there.
 */
#include "tests/fuzz/fuzz_support.h"

#include "game/places.h"
#include "game/screen.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/global_places.h"
#include "runtime/system/game_thread.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Non-null only while fuzz_unless_fatal runs a body; it points into that call's stack frame.
std::jmp_buf* fatal_return;

} // namespace

// The targets link with --wrap for fatal_error: every call of it lands here, and goes on to
// the real one outside fuzz_unless_fatal.
extern "C" [[noreturn]] void real_fatal_error(const char* format, ...) __asm__("__real__Z11fatal_errorPKcz");
extern "C" [[noreturn]] void wrapped_fatal_error(const char* format, ...) __asm__("__wrap__Z11fatal_errorPKcz");
extern "C" void wrapped_fatal_error(const char* format, ...) {
    if (fatal_return) std::longjmp(*fatal_return, 1);
    // A variadic argument list cannot be handed on to another variadic function, so the text is
    // formatted here, cut at 1023 characters, and passed through "%s" so that percent signs in it
    // are not read again.
    char message[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    real_fatal_error("%s", message);
}

// Calls do not nest: an inner one leaves fatal_return null, so a later fatal error in the outer
// body would end the process.
bool fuzz_unless_fatal(void (*body)(void*), void* context) {
    std::jmp_buf here;
    fatal_return = &here;
    if (setjmp(here) != 0) {
        fatal_return = nullptr;
        return false;
    }
    body(context);
    fatal_return = nullptr;
    return true;
}

namespace {

// The in-memory file, emptied.
const char* fresh_file(int* descriptor) {
    static int fd = -1;
    static char path[32];
    if (fd < 0) {
        fd = memfd_create("fuzz_input", MFD_CLOEXEC);
        if (fd < 0) fuzz_fail("memfd_create");
        snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    }
    // Without this a short input would keep the tail of a longer one before it.
    if (ftruncate(fd, 0) != 0) fuzz_fail("ftruncate");
    *descriptor = fd;
    return path;
}

} // namespace

const char* fuzz_file(const u8* data, size_t size) {
    int fd;
    const char* path = fresh_file(&fd);
    // pwrite may take fewer bytes than asked, so the loop goes on from what was written.
    for (size_t done = 0; done < size;) {
        ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) fuzz_fail("pwrite");
        done += static_cast<size_t>(n);
    }
    return path;
}

const char* fuzz_image(const fixture::Disc& disc) {
    int fd;
    const char* path = fresh_file(&fd);
    if (!fixture::write_image(disc, path)) fuzz_fail("writing the image");
    return path;
}

std::vector<fixture::Sector> fuzz_sectors(const u8* data, size_t size, size_t most) {
    std::vector<fixture::Sector> sectors;
    for (size_t at = 0; at + 5 <= size && sectors.size() < most;) {
        size_t length = load_be16(data + at + 3);
        // The loop condition guarantees five header bytes, so the subtraction cannot wrap. With 12
        // bytes left, a length of 7 fits and 8 ends the list.
        if (length > size - at - 5) break;
        const u8* payload = data + at + 5;
        sectors.push_back(fixture::sector(data[at], data[at + 1], data[at + 2], FuzzInput(payload, payload + length)));
        at += 5 + length;
    }
    return sectors;
}

FuzzInput fuzz_sector_records(const std::vector<fixture::Sector>& sectors) {
    FuzzInput records;
    for (const fixture::Sector& s : sectors) {
        size_t length = s.payload.size();
        while (length > 0 && s.payload[length - 1] == 0) length--;
        records.insert(records.end(), {s.channel, s.submode, s.coding, static_cast<u8>(length >> 8),
                                       static_cast<u8>(length)});
        records.insert(records.end(), s.payload.begin(), s.payload.begin() + static_cast<long>(length));
    }
    return records;
}

void fuzz_game_memory() {
    if (game_memory_base) return;
    game_memory_create();
    game_stack_create();
}

bool fuzz_game_display() {
    // Game memory already made by a direct fuzz_game_memory call also gives false here, with no
    // places bound and no screen opened.
    if (game_memory_base) return false;
    fuzz_game_memory();
    game_places_bind();
    screen_open_and_create();
    screen_setup_chains();
    return true;
}

namespace {
std::vector<u8> kept_port_area, kept_global_data;
}

void fuzz_globals_keep() {
    kept_port_area.assign(game_memory_base + port_area_start, game_memory_base + port_area_end);
    kept_global_data.assign(game_globals, game_globals + globals_layout.size + globals_spare_bytes);
}

// Only these two ranges go back; other game memory keeps what the last input wrote.
void fuzz_globals_restore() {
    std::memcpy(game_memory_base + port_area_start, kept_port_area.data(), kept_port_area.size());
    std::memcpy(game_globals, kept_global_data.data(), kept_global_data.size());
}

void fuzz_fail(const char* what) {
    fprintf(stderr, "fuzz check failed: %s\n", what);
    abort();
}

// The build runs each target once with TIVOR_FUZZ_WRITE_SEEDS naming a folder: the target
// writes its seeds there as seed_NNN and ends.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* folder = getenv("TIVOR_FUZZ_WRITE_SEEDS");
    if (!folder) return 0;
    if (mkdir(folder, 0755) != 0 && errno != EEXIST) fuzz_fail("mkdir of the seed folder");
    std::vector<FuzzInput> seeds = fuzz_seeds();
    for (size_t i = 0; i < seeds.size(); i++) {
        char name[32];
        snprintf(name, sizeof name, "/seed_%03zu", i);
        std::string path = folder + std::string(name);
        FILE* out = fopen(path.c_str(), "wb");
        // Buffered bytes may reach the file only at fclose, so its result counts as well.
        if (!out || fwrite(seeds[i].data(), 1, seeds[i].size(), out) != seeds[i].size() || fclose(out) != 0)
            fuzz_fail("writing a seed");
    }
    exit(0);
}

namespace {
// Inputs store positions in this table, so reordering it changes what existing inputs mean.
constexpr u8 named_codes[32] = {0,  1,  3,  5,  8,  12, 14, 20, 25, 28, 31, 37, 48, 53, 57, 74,
                                77, 79, 82, 84, 86, 89, 91, 93, 94, 2,  4,  9,  13, 26, 47, 255};
}

std::vector<std::pair<u8, u8>> fuzz_terrain_runs(const std::vector<u8>& map) {
    std::vector<std::pair<u8, u8>> runs;
    // The run count must fit one byte, so cells after run 255 are dropped. Length - 1 must too:
    // 300 equal cells become runs of 256 and 44, stored as 255 and 43.
    for (size_t i = 0; i < map.size() && runs.size() < 255;) {
        size_t n = 1;
        while (i + n < map.size() && map[i + n] == map[i] && n < 256) n++;
        const u8* named = std::find(named_codes, named_codes + 32, map[i]);
        runs.push_back({map[i] >= 32 ? map[i] : static_cast<u8>(named - named_codes), static_cast<u8>(n - 1)});
        i += n;
    }
    return runs;
}

void fuzz_terrain_read(FuzzReader& in, i32 runs, u8* map, i32 cells) {
    // Runs beyond the last cell still consume their two bytes, which keeps the reader in place for
    // what follows.
    for (i32 cell = 0; runs > 0; runs--) {
        u8 code = in.byte(), length = in.byte();
        for (i32 n = 0; n <= length && cell < cells; n++) map[cell++] = code < 32 ? named_codes[code] : code;
    }
}
