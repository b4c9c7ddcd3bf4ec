// Builds synthetic CD-i disc images for tests and for trying the program by hand: raw
// 2352-byte Mode 2 sectors with sync, header and subheader, the disc label, a path table,
// a root directory, and files of form 1 and form 2 sectors. No game data is involved.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fixture {

// Submode bits of a sector's subheader.
constexpr uint8_t end_of_record = 0x01, video = 0x02, audio = 0x04, data = 0x08, trigger = 0x10, form2 = 0x20,
                  end_of_file = 0x80;

struct Sector {
    uint8_t file = 0, channel = 0, submode = 0x08, coding = 0;
    std::vector<uint8_t> payload; // user data, padded with zeros to the form's length
};

struct File {
    std::string name;
    std::vector<Sector> sectors; // the file's sectors from its first one on
    // Further sectors at chosen indexes within the file; the sectors between them and the
    // dense ones are holes in the image (all zero bytes), so a file can reach far cheaply.
    std::vector<std::pair<uint32_t, Sector>> placed;
    uint32_t size = 0;         // the directory's size in bytes
    uint32_t first_sector = 0; // 0: placed after the previous file
};

struct Disc {
    std::vector<File> files;
    bool cdi_label = true;
    uint32_t path_table_sector = 18;
    uint32_t root_directory_sector = 19; // further sectors follow when the directory needs them
    uint32_t first_file_sector = 24;
    uint32_t trailing_bytes = 0; // a partial sector at the end of the image
    uint32_t image_sectors = 0;  // not 0: the image ends after that many sectors, cutting files short
};

// A form 1 data file holding bytes, split into 2048-byte sectors; the last one carries the
// end-of-record and end-of-file bits.
File data_file(const std::string& name, const std::vector<uint8_t>& bytes);

// A sector of a real-time file, with the submode bits above and a coding byte (for audio:
// bit 0 stereo, bit 2 18900 Hz, bit 4 8-bit).
Sector sector(uint8_t channel, uint8_t submode, uint8_t coding, std::vector<uint8_t> payload);

// A real-time file of dense and placed sectors; its directory size covers them all at 2048
// bytes a sector, as real-time files are listed.
File realtime_file(const std::string& name, std::vector<Sector> sectors,
                   std::vector<std::pair<uint32_t, Sector>> placed = {});

// The sectors of several channels interleaved: one of each stream in turn, while any
// stream has sectors left.
std::vector<Sector> interleave(const std::vector<std::vector<Sector>>& streams);

// ---- ADPCM sound ------------------------------------------------------------------------------

// One 128-byte sound group. A 4-bit group has 8 units of 28 samples -8..7, an 8-bit group 4
// units of 28 samples -128..127; parameters[u] is unit u's range (bits 0-3) and filter
// (bits 4-5). The parameter bytes are laid out with their copies as CD-ROM XA has them.
std::vector<uint8_t> sound_group(bool eight_bit, const std::vector<uint8_t>& parameters,
                                 const std::vector<std::vector<int>>& samples);

// A form 2 real-time audio sector: 18 sound groups (2304 bytes) with that coding byte
// (bit 0 stereo, bit 2 18900 Hz, bit 4 8-bit).
Sector audio_sector(uint8_t channel, uint8_t coding, const std::vector<uint8_t>& groups);

// The raw 2352-byte sectors of a run of sectors numbered from first, as an image holds them.
std::vector<uint8_t> raw_sectors(const std::vector<Sector>& sectors, uint32_t first);

// ---- The intro movie and the companion disc ------------------------------------------------

struct ParameterEntry {
    std::string name;
    uint32_t value;
    uint32_t name_offset = 0; // 0: placed after the entries
};

// A movie's parameter block of size bytes with the entries (count: the entry count it
// claims, all of them by default) and their names.
std::vector<uint8_t> parameter_block(const std::vector<ParameterEntry>& entries, size_t size = 2048,
                                     uint32_t count = 0xFFFFFFFF);

// A companion disc's sprite bank of 24576 bytes: "PAC0", the picture offset 108, the 24 frame
// offsets, then bytes that follow from seed.
std::vector<uint8_t> sprite_bank(uint8_t seed, const std::vector<uint32_t>& offsets);

// ---- Images -------------------------------------------------------------------------------------

// Writes the image; files placed far into it leave holes, so large images cost no disk.
bool write_image(const Disc& disc, const std::string& path);
// The image's bytes (for small images).
std::vector<uint8_t> image_bytes(const Disc& disc);
// The image's sector where the named file begins, or -1 when the disc has no such file.
int64_t file_first_sector(const Disc& disc, const std::string& name);

// ---- The game's program module -----------------------------------------------------------

// One init record of the module's global-data block.
struct InitRecord {
    bool add = false;     // add the bytes instead of copying them
    bool pointer = false; // mark the destination as a data pointer
    uint32_t offset = 0;  // destination, from the header's base offset
    std::vector<uint8_t> data;
    int length_form = 0;   // 0 the shortest that fits, 1 one byte, 2 two bytes, 3 three bytes
    bool long_offset = false; // the three-byte destination form
    int extra_field = 0;   // 0 none, else the skipped field's length: 1, 2 or 3 bytes
};

struct Module {
    uint32_t module_size = 134248; // the size field at byte 4, and the module's length
    uint32_t globals_size = 14424;
    uint32_t base = 0;
    uint32_t signature_offset = 0x40; // where the unpacker's first instructions stand
    bool signature = true;
    std::vector<InitRecord> records;
};

std::vector<uint8_t> module_bytes(const Module& module);

// The module size and globals size of each language's program.
struct Version {
    const char* code;
    uint32_t module_size;
    uint32_t globals_size;
};
const Version* version(const std::string& code); // "en", "fr", "de", "nl"; null otherwise

// A disc with a cdi_tivor module of that language (globals size as its build expects, or
// as given) and no other files.
Disc game_disc(const std::string& code);

} // namespace fixture
