// The module and global-data unpacker on a fuzzed program module, standing as cdi_tivor in
// an otherwise valid disc: load from the disc, then the unpack into the globals (Dutch build).
#include "runtime/disc/disc_image.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/globals.h"
#include "tests/fuzz/fuzz_support.h"
#include "versions/globals_layout.h"

#include <cstdlib>

std::vector<FuzzInput> fuzz_seeds() {
    using fixture::InitRecord;
    const u32 globals = fixture::version("nl")->globals_size;
    std::vector<fixture::Module> modules(5);
    for (fixture::Module& m : modules) {
        m.globals_size = globals;
        m.module_size = 1024; // the unpacker reads no further than its records
    }
    modules[1].records = {{false, false, 0, {1, 2, 3, 4}}, {true, false, 2, {0, 9}}, {false, true, 100, {0, 0, 0, 8}}};
    modules[2].base = globals - 64;
    modules[2].records = {{false, false, 60, std::vector<u8>(4, 0xAA), 2, true, 3},
                          {false, false, 0x1234, std::vector<u8>(300, 0x55), 3, false, 1}};
    modules[3].records = {{true, true, 8, {0xFF, 0xFF, 0xFF, 0xF0}, 1, false, 2}};
    modules[4].signature_offset = 0x200;
    modules[4].records = {{false, false, globals - 4, {1, 2, 3, 4}}};
    std::vector<FuzzInput> seeds;
    for (const fixture::Module& m : modules) seeds.push_back(fixture::module_bytes(m));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    static fixture::Disc disc = fixture::game_disc("nl");
    disc.files[0] = fixture::data_file("cdi_tivor", FuzzInput(data, data + size));
    FUZZ_CHECK(disc_image_mount(fuzz_image(disc)));
    u32 module_size = 0;
    u8* module = disc_image_load_file("cdi_tivor", &module_size);
    FUZZ_CHECK(module && module_size == size);
    auto unpack = [&] { globals_unpack(module, module_size); };
    fuzz_unless_fatal(unpack);
    free(module);
    return 0;
}
