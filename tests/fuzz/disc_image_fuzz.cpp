// The disc-image reader on a fuzzed image: the mount (label, path table, root directory),
// the file search and load of every entry, and sector reads with their subheaders.
#include "runtime/disc/disc_image.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/disc_builder.h"

#include <cstdlib>

namespace {

// Small images: the directory and the files follow the label at once.
fixture::Disc compact_disc(std::vector<fixture::File> files) {
    fixture::Disc disc;
    disc.path_table_sector = 17;
    disc.root_directory_sector = 18;
    disc.first_file_sector = 19;
    disc.files = std::move(files);
    return disc;
}

void read_and_decode(u32 sector) {
    u8 raw[sector_size];
    if (!disc_image_read_sector(sector, raw)) return;
    SectorInfo info;
    disc_image_decode_subheader(raw, &info);
    FUZZ_CHECK(info.payload == raw + sector_payload_offset);
    FUZZ_CHECK(info.payload_length == (info.form2 ? form2_payload_size : form1_payload_size));
}

} // namespace

std::vector<FuzzInput> fuzz_seeds() {
    using namespace fixture;
    std::vector<FuzzInput> seeds;
    seeds.push_back(image_bytes(compact_disc({data_file("cdi_tivor", std::vector<u8>(3000, 0x4E))})));
    std::vector<Sector> movie = {sector(16, data, 0, std::vector<u8>(64, 1)), sector(15, video | form2, 0, {0x81, 4}),
                                 audio_sector(15, 1, std::vector<u8>(2304, 0x11))};
    seeds.push_back(image_bytes(compact_disc({data_file("a", {1, 2, 3}), realtime_file("bumper.rtf", movie),
                                              data_file(std::string(40, 'n'), std::vector<u8>(5000, 7))})));
    std::vector<File> many;
    for (int i = 0; i < 70; i++) many.push_back(data_file("f" + std::to_string(i), {static_cast<u8>(i)}));
    seeds.push_back(image_bytes(compact_disc(many)));
    Disc cut = compact_disc({data_file("long", std::vector<u8>(9000, 3))});
    cut.image_sectors = 20;
    cut.trailing_bytes = 100;
    seeds.push_back(image_bytes(cut));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    disc_image_select_drive(static_cast<int>(size & 1));
    int mounted = disc_image_mount(fuzz_file(data, size));
    DriveSlot* slot = disc_image_current_drive();
    FUZZ_CHECK(slot->entry_count >= 0 && slot->entry_count <= drive_slot_entries);
    FUZZ_CHECK(mounted == (slot->entry_count > 0));
    for (int i = 0; i < slot->entry_count; i++) {
        const DiscDirEntry& entry = slot->entries[i];
        FUZZ_CHECK(std::memchr(entry.name, 0, sizeof entry.name) != nullptr);
        u32 first = 0, length = 0;
        FUZZ_CHECK(disc_image_find_file(entry.name, &first, &length));
        read_and_decode(first);
        // A size beyond the image would only ask the heap for that much and read nothing more.
        if (length > size) continue;
        u32 loaded_size = 0;
        u8* loaded = disc_image_load_file(entry.name, &loaded_size);
        FUZZ_CHECK(loaded && loaded_size == length);
        free(loaded);
    }
    for (i64 sector : {i64{0}, i64{16}, slot->sector_count - 1, slot->sector_count})
        if (sector >= 0) read_and_decode(static_cast<u32>(sector));
    return 0;
}
