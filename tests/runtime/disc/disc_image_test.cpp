/*
 * Builds small disc images with the fixture tools, writes them to the working directory and reads
 * them back through the disc reader. Mounting fills the current drive slot, and later lookups,
 * loads and sector reads go to that slot, so a test has to mount or search before it asks for
 * files. Failure shows as a return of 0 or a null pointer. Expected positions follow from the
 * builder's layout, in which the first file starts at sector 24.
 */
#include "runtime/disc/disc_image.h"

#include "tests/test_support.h"
#include "tools/disc_builder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Files of three bytes for tests that care about names only; a lookup reports the size 3.
fixture::Disc disc_with(std::vector<std::string> names) {
    fixture::Disc disc;
    for (const std::string& n : names) disc.files.push_back(fixture::data_file(n, {1, 2, 3}));
    return disc;
}

TEST(DiscImage, MountsAndFindsFilesByExactName) {
    fixture::Disc disc = disc_with({"cdi_tivor", "rooms.rtf"});
    // 5000 bytes span three sectors of 2048, the last one filled with 904 only, so loading has to
    // join the payloads and cut the end.
    std::vector<u8> data(5000);
    for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<u8>(i * 13);
    disc.files.push_back(fixture::data_file("data.rtr", data));
    ASSERT_TRUE(fixture::write_image(disc, "a.bin"));
    ASSERT_EQ(disc_image_mount("a.bin"), 1);
    EXPECT_EQ(disc_image_current_drive()->entry_count, 3) << "own and parent entries are skipped";

    // Marker values: a failed lookup must leave both outputs as they were. Names are compared with
    // case and in full, so neither capitals nor a missing last letter match.
    u32 first = 99, size = 99;
    EXPECT_EQ(disc_image_find_file("CDI_TIVOR", &first, &size), 0);
    EXPECT_EQ(disc_image_find_file("cdi_tivo", &first, &size), 0);
    EXPECT_EQ(first, 99u);
    EXPECT_EQ(disc_image_find_file("cdi_tivor", &first, &size), 1);
    EXPECT_EQ(first, 24u);
    EXPECT_EQ(size, 3u);

    u32 loaded_size = 0;
    u8* loaded = disc_image_load_file("data.rtr", &loaded_size);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded_size, 5000u);
    EXPECT_EQ(std::memcmp(loaded, data.data(), data.size()), 0);
    // The loaded copy belongs to the caller, who releases it with free.
    free(loaded);
    EXPECT_EQ(disc_image_load_file("missing", &loaded_size), nullptr);
}

TEST(DiscImage, ReadsSectorsAndDecodesSubheaders) {
    fixture::Disc disc;
    fixture::File f;
    f.name = "movie.rtf";
    f.size = 2 * 2324;
    // Submode bits: 0x20 is form 2, 0x02 video and 0x10 the trigger. The second sector sets 0x04
    // for audio, 0x01 for end of record and 0x80 for end of file.
    f.sectors.push_back(fixture::sector(3, 0x20 | 0x02 | 0x10, 0x0F, std::vector<u8>(2324, 0xAB)));
    f.sectors.push_back(fixture::sector(1, 0x04 | 0x20 | 0x01 | 0x80, 0x05, {}));
    disc.files.push_back(f);
    disc.trailing_bytes = 1000;
    ASSERT_TRUE(fixture::write_image(disc, "m.bin"));
    ASSERT_EQ(disc_image_mount("m.bin"), 1);
    EXPECT_EQ(disc_image_current_drive()->sector_count, 26) << "the trailing partial sector does not count";

    u8 raw[sector_size];
    ASSERT_EQ(disc_image_read_sector(24, raw), 1);
    SectorInfo info;
    disc_image_decode_subheader(raw, &info);
    EXPECT_EQ(info.channel, 3);
    EXPECT_EQ(info.coding, 0x0F);
    EXPECT_EQ(info.form2, 1);
    EXPECT_EQ(info.video, 1);
    EXPECT_EQ(info.audio, 0);
    EXPECT_EQ(info.end_of_record, 0);
    EXPECT_EQ(info.submode & submode_trigger, submode_trigger);
    // The payload is a pointer into the raw sector, not a copy, so it is good only while that
    // buffer keeps this sector. The 24 bytes before it are sync, header and subheader.
    EXPECT_EQ(info.payload, raw + 24);
    EXPECT_EQ(info.payload_length, 2324);
    EXPECT_EQ(info.payload[2323], 0xAB);

    ASSERT_EQ(disc_image_read_sector(25, raw), 1);
    // The same info is used again, so flags from the first sector must be overwritten and not
    // added to.
    disc_image_decode_subheader(raw, &info);
    EXPECT_EQ(info.audio, 1);
    EXPECT_EQ(info.end_of_record, 1);
    EXPECT_EQ(info.end_of_file, 1);
    EXPECT_EQ(info.data, 0);

    // Sector 26 is the first one past the end. The largest number checks that the offset
    // calculation does not wrap back into the file.
    EXPECT_EQ(disc_image_read_sector(26, raw), 0);
    EXPECT_EQ(disc_image_read_sector(0xFFFFFFFFu, raw), 0);
}

TEST(DiscImage, OnlyTheFirstDirectorySectorAndLongNamesCut) {
    std::vector<std::string> names = {"a_name_of_thirty_five_characters_x"};
    for (int i = 0; i < 70; i++) names.push_back("f" + std::to_string(i));
    ASSERT_TRUE(fixture::write_image(disc_with(names), "big.bin"));
    ASSERT_EQ(disc_image_mount("big.bin"), 1);
    int seen = disc_image_current_drive()->entry_count;
    // Fewer than 64 means that the end of the directory sector stopped the scan, not the limit on
    // entries.
    EXPECT_LT(seen, 64);
    u32 first, size;
    EXPECT_EQ(disc_image_find_file("a_name_of_thirty_five_character", &first, &size), 1) << "cut to 31";
    EXPECT_EQ(disc_image_find_file("a_name_of_thirty_five_characters_x", &first, &size), 0);
    // The long name is entry 0 and f0 is entry 1, so the last of seen entries is f(seen - 2) and
    // the next file is the first one lost.
    EXPECT_EQ(disc_image_find_file(("f" + std::to_string(seen - 2)).c_str(), &first, &size), 1);
    EXPECT_EQ(disc_image_find_file(("f" + std::to_string(seen - 1)).c_str(), &first, &size), 0)
        << "a file named in the directory's second sector is not found";
}

TEST(DiscImage, AtMostSixtyFourEntries) {
    // Records packed 31 bytes apart: 66 fit into one sector, each with an empty name.
    std::vector<u8> image = fixture::image_bytes(disc_with({"x"}));
    // The root directory's payload in the built image, cleared and refilled by hand with records
    // the builder would not make.
    u8* root = image.data() + 19 * sector_size + sector_payload_offset;
    std::memset(root, 0, form1_payload_size);
    for (int i = 0; i < 66; i++) {
        // Byte 0 is the record's length and the big-endian start sector is at offset 6. 66 * 31 =
        // 2046 bytes, which just fits into 2048.
        root[i * 31] = 31;
        store_be32(root + i * 31 + 6, 100 + static_cast<u32>(i));
    }
    write_file("packed.bin", std::string(image.begin(), image.end()));
    ASSERT_EQ(disc_image_mount("packed.bin"), 1);
    EXPECT_EQ(disc_image_current_drive()->entry_count, 64);
    // 100 + 63 = 163: the first 64 records are kept in order, with none skipped for its empty
    // name.
    EXPECT_EQ(disc_image_current_drive()->entries[63].first_sector, 163u);
}

TEST(DiscImage, RefusesWhatIsNotACdiImage) {
    fixture::Disc foreign = disc_with({"cdi_tivor"});
    // The image is otherwise complete and even has the game's file, so the label alone is the
    // reason for the refusal.
    foreign.cdi_label = false;
    ASSERT_TRUE(fixture::write_image(foreign, "iso.bin"));
    EXPECT_EQ(disc_image_mount("iso.bin"), 0);
    EXPECT_EQ(disc_image_mount("no such file"), 0);
    // Ends 100 bytes into sector 16, where the volume descriptor belongs, so that sector cannot be
    // read whole.
    write_file("short.bin", std::string(16 * 2352 + 100, 'x'));
    EXPECT_EQ(disc_image_mount("short.bin"), 0);
    ASSERT_TRUE(fixture::write_image(disc_with({}), "empty.bin"));
    EXPECT_EQ(disc_image_mount("empty.bin"), 0) << "a root directory without files";
    u8 raw[sector_size];
    EXPECT_EQ(disc_image_read_sector(16, raw), 1) << "the failed mount leaves the image open";
    // The reader stays usable after a failed mount.
    ASSERT_TRUE(fixture::write_image(disc_with({"x"}), "good.bin"));
    EXPECT_EQ(disc_image_mount("good.bin"), 1);
}

// The images in the working directory are no match: a.bin has the file but not the label, and
// b.BIN lacks the file. The search has to go on into the disc folder, and z.Bin is written before
// y.bin there so that creation order cannot pass for name order.
TEST(DiscImage, SearchTriesImagesInNameOrderInBothFolders) {
    fixture::Disc foreign = disc_with({"cdi_tivor"});
    foreign.cdi_label = false;
    ASSERT_TRUE(fixture::write_image(foreign, "a.bin"));
    ASSERT_TRUE(fixture::write_image(disc_with({"other"}), "b.BIN"));
    write_file("c.bin.txt", "not an image");
    mkdir("disc", 0755);
    ASSERT_TRUE(fixture::write_image(disc_with({"cdi_tivor"}), "disc/z.Bin"));
    ASSERT_TRUE(fixture::write_image(disc_with({"cdi_tivor"}), "disc/y.bin"));
    char path[260];
    ASSERT_EQ(disc_image_search("cdi_tivor", path, sizeof path), 1);
    EXPECT_STREQ(path, "disc/y.bin");
    u32 first, size;
    EXPECT_EQ(disc_image_find_file("cdi_tivor", &first, &size), 1) << "the found image is mounted";
    // No image holds this file, so the search reports 0 after trying them all.
    EXPECT_EQ(disc_image_search("cdi_brem", path, sizeof path), 0);
}

TEST(DiscImage, SlotsAreIndependent) {
    ASSERT_TRUE(fixture::write_image(disc_with({"cdi_tivor"}), "game.bin"));
    ASSERT_TRUE(fixture::write_image(disc_with({"cdi_brem"}), "brem.bin"));
    ASSERT_EQ(disc_image_mount("game.bin"), 1);
    disc_image_select_drive(1);
    ASSERT_EQ(disc_image_mount("brem.bin"), 1);
    u32 first, size;
    EXPECT_EQ(disc_image_find_file("cdi_tivor", &first, &size), 0);
    // Going back to slot 0 needs no new mount: its directory is still there, untouched by the
    // mount in slot 1. Selecting returns the slot that is now current.
    DriveSlot* game = disc_image_select_drive(0);
    EXPECT_EQ(game, disc_image_current_drive());
    EXPECT_EQ(disc_image_find_file("cdi_tivor", &first, &size), 1);
    EXPECT_EQ(disc_image_find_file("cdi_brem", &first, &size), 0);
}

} // namespace
