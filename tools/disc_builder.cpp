/*
 * Makes small CD images for tests from a Disc description, either as a file or in memory, along
 * with the data that goes on them. The content builders turn bytes, audio and modules into File
 * and Sector values. layout then gives each sector its number and writes the label, path table and
 * root directory, and raw_sector wraps each one in its 2352-byte frame. write_image and
 * image_bytes both go through layout, so one Disc gives the same bytes either way. Sectors that
 * nothing was placed in stay all zeros, without even a sync pattern.
 */
#include "tools/disc_builder.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace fixture {

namespace {

constexpr int sector_bytes = 2352;

// Written byte by byte, so the result does not depend on the host's byte order: 0x12345678 becomes
// 12 34 56 78.
void put_be32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// Two decimal digits in one byte, for values from 0 to 99: 42 becomes 0x42.
uint8_t bcd(uint32_t v) { return static_cast<uint8_t>((v / 10) << 4 | (v % 10)); }

// The frame is 12 sync bytes, a 4-byte header, the subheader twice and then the payload from byte
// 24. What the payload does not fill stays zero, the place of the checksums included, so a reader
// that verifies them would reject these sectors.
void raw_sector(uint32_t number, const Sector& s, uint8_t* out) {
    std::memset(out, 0, sector_bytes);
    out[0] = 0x00;
    std::memset(out + 1, 0xFF, 10);
    out[11] = 0x00;
    uint32_t address = number + 150; // two seconds of lead-in
    // Minutes, seconds and frames, at 75 frames a second: sector 16 has address 166, which is
    // 00:02:16.
    out[12] = bcd(address / (75 * 60));
    out[13] = bcd(address / 75 % 60);
    out[14] = bcd(address % 75);
    out[15] = 2; // Mode 2
    uint8_t subheader[4] = {s.file, s.channel, s.submode, s.coding};
    std::memcpy(out + 16, subheader, 4);
    std::memcpy(out + 20, subheader, 4);
    // Bit 0x20 marks a form 2 sector, with room for 2324 bytes instead of 2048. A longer payload
    // is cut to the room.
    size_t room = (s.submode & 0x20) ? 2324 : 2048;
    if (!s.payload.empty()) std::memcpy(out + 24, s.payload.data(), s.payload.size() < room ? s.payload.size() : room);
}

// Counts the gaps before placed sectors too: three sectors in a row and one placed at index 9 give
// 10.
uint32_t sector_extent(const File& f) {
    uint32_t extent = static_cast<uint32_t>(f.sectors.size());
    for (const auto& [index, s] : f.placed)
        if (index + 1 > extent) extent = index + 1;
    return extent;
}

// Where a file begins, next being the first sector after the files before it; next moves on
// past this one.
uint32_t first_sector_of(const File& f, uint32_t* next) {
    // A first_sector of 0 means that the file follows the ones before it. A file with a fixed
    // place never pulls next back: with next at 100, ten sectors fixed at 50 leave it at 100, and
    // ten fixed at 200 move it to 210.
    uint32_t first = f.first_sector ? f.first_sector : *next;
    *next = std::max(*next, first + sector_extent(f));
    return first;
}

struct Placed {
    uint32_t number;
    Sector sector;
};

// The list is not sorted, and a number may occur twice. Both writers go through it in order, so
// the later entry wins; that is how a placed sector replaces an ordinary one at the same index.
std::vector<Placed> layout(const Disc& disc, uint64_t* image_size) {
    std::vector<Placed> sectors;
    std::vector<uint8_t> user(2048, 0);

    Sector label;
    label.payload.assign(2048, 0);
    label.payload[0] = 1;
    std::memcpy(label.payload.data() + 1, disc.cdi_label ? "CD-I " : "CD001", 5);
    put_be32(label.payload.data() + 148, disc.path_table_sector);
    sectors.push_back({16, label});

    Sector path_table;
    path_table.payload.assign(2048, 0);
    path_table.payload[0] = 1; // name length of the root's record
    put_be32(path_table.payload.data() + 2, disc.root_directory_sector);
    path_table.payload[6] = 0;
    path_table.payload[7] = 1;
    sectors.push_back({disc.path_table_sector, path_table});

    // The root directory continues into further sectors when its records need them.
    std::vector<Sector> root(1);
    root[0].payload.assign(2048, 0);
    size_t offset = 0;
    auto add_record = [&](const std::string& name, uint32_t first, uint32_t size) {
        // 33 fixed bytes and the name, rounded up to an even length: names of 8 and 9 bytes both
        // take 42. The length is stored in one byte, so a name can have at most 221 bytes.
        size_t length = 33 + name.size();
        length += length & 1;
        // A record never runs across a sector boundary. The rest of the sector stays zero, and a
        // zero length there means no more records in it.
        if (offset + length > 2048) {
            root.emplace_back();
            root.back().payload.assign(2048, 0);
            offset = 0;
        }
        uint8_t* r = root.back().payload.data() + offset;
        r[0] = static_cast<uint8_t>(length);
        put_be32(r + 6, first);
        put_be32(r + 14, size);
        r[32] = static_cast<uint8_t>(name.size());
        std::memcpy(r + 33, name.data(), name.size());
        offset += length;
    };
    // The first two records are the directory itself (name byte 0) and its parent (name byte 1),
    // which for the root is the root again.
    add_record(std::string(1, '\0'), disc.root_directory_sector, 2048);
    add_record(std::string(1, '\1'), disc.root_directory_sector, 2048);

    uint32_t next = disc.first_file_sector;
    for (const File& f : disc.files) {
        uint32_t first = first_sector_of(f, &next);
        // The size comes from the File as given, not from its sectors, so a test can let the two
        // disagree.
        add_record(f.name, first, f.size);
        for (size_t i = 0; i < f.sectors.size(); i++) sectors.push_back({first + static_cast<uint32_t>(i), f.sectors[i]});
        for (const auto& [index, s] : f.placed) sectors.push_back({first + index, s});
    }
    // Added last because the number of root sectors is known only once each file has its record.
    for (size_t i = 0; i < root.size(); i++) sectors.push_back({disc.root_directory_sector + static_cast<uint32_t>(i), root[i]});

    uint32_t count = next;
    for (const Placed& p : sectors)
        if (p.number + 1 > count) count = p.number + 1;
    // A given size replaces the computed one, to cut the disc short or to lengthen it. Sectors
    // past the end must go, since image_bytes would otherwise write outside its buffer.
    if (disc.image_sectors) {
        count = disc.image_sectors;
        std::erase_if(sectors, [count](const Placed& p) { return p.number >= count; });
    }
    *image_size = uint64_t{count} * sector_bytes + disc.trailing_bytes;
    return sectors;
}

} // namespace

// Places the files by the same rule as layout, so the answer matches the image. The files before
// the wanted one have to be walked, as each may move next. Gives -1 for an unknown name.
int64_t file_first_sector(const Disc& disc, const std::string& name) {
    uint32_t next = disc.first_file_sector;
    for (const File& f : disc.files) {
        uint32_t first = first_sector_of(f, &next);
        if (f.name == name) return first;
    }
    return -1;
}

File data_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    File f;
    f.name = name;
    f.size = static_cast<uint32_t>(bytes.size());
    // 5000 bytes make three sectors, of 2048, 2048 and 904 bytes. An empty file still gets one
    // sector, which the back() below relies on.
    size_t count = bytes.empty() ? 1 : (bytes.size() + 2047) / 2048;
    for (size_t i = 0; i < count; i++) {
        size_t end = (i + 1) * 2048 < bytes.size() ? (i + 1) * 2048 : bytes.size();
        Sector s;
        s.payload.assign(bytes.begin() + static_cast<long>(i * 2048), bytes.begin() + static_cast<long>(end));
        f.sectors.push_back(s);
    }
    // The end-of-record and end-of-file bits, on the last sector only.
    f.sectors.back().submode |= 0x81;
    return f;
}

Sector sector(uint8_t channel, uint8_t submode, uint8_t coding, std::vector<uint8_t> payload) {
    Sector s;
    s.channel = channel;
    s.file = 1;
    s.submode = submode;
    s.coding = coding;
    s.payload = std::move(payload);
    return s;
}

File realtime_file(const std::string& name, std::vector<Sector> sectors,
                   std::vector<std::pair<uint32_t, Sector>> placed) {
    File f;
    f.name = name;
    f.sectors = std::move(sectors);
    f.placed = std::move(placed);
    // Each sector counts as 2048 bytes, even a form 2 sector that holds 2324, and gaps count as
    // well.
    f.size = sector_extent(f) * 2048;
    return f;
}

// Takes one sector from each stream in turn and skips those that have run out: A0 A1 A2 with B0
// gives A0 B0 A1 A2. A round that adds nothing ends it.
std::vector<Sector> interleave(const std::vector<std::vector<Sector>>& streams) {
    std::vector<Sector> out;
    for (size_t i = 0;; i++) {
        bool any = false;
        for (const std::vector<Sector>& stream : streams)
            if (i < stream.size()) {
                out.push_back(stream[i]);
                any = true;
            }
        if (!any) return out;
    }
}

// A group is 16 parameter bytes and then 28 rows of 4 bytes, one row for each sample position. In
// 4-bit sound two units share a byte, the even one in the low half: sample 3 of unit 5 goes to the
// high half of byte 16 + 12 + 2 = 30. Missing parameters and samples are zero.
std::vector<uint8_t> sound_group(bool eight_bit, const std::vector<uint8_t>& parameters,
                                 const std::vector<std::vector<int>>& samples) {
    std::vector<uint8_t> group(128, 0);
    size_t units = eight_bit ? 4 : 8;
    for (size_t i = 0; i < 16; i++) {
        // 4-bit: units 0-3, 0-7, 4-7; 8-bit: units 0-3 four times.
        size_t unit = eight_bit ? i % 4 : i < 4 ? i : i < 12 ? i - 4 : i - 8;
        group[i] = unit < parameters.size() ? parameters[unit] : 0;
    }
    for (size_t u = 0; u < units && u < samples.size(); u++)
        for (size_t k = 0; k < 28 && k < samples[u].size(); k++) {
            // Keeps the low bits of a negative sample, so -3 becomes 0xFD, or 0xD in 4-bit sound.
            uint8_t v = static_cast<uint8_t>(samples[u][k]);
            if (eight_bit)
                group[16 + 4 * k + u] = v;
            else if (u & 1)
                group[16 + 4 * k + u / 2] |= static_cast<uint8_t>((v & 15) << 4);
            else
                group[16 + 4 * k + u / 2] |= v & 15;
        }
    return group;
}

// 18 groups of 128 bytes fill 2304 bytes, and 20 zero bytes complete the sector. Groups beyond
// these are dropped.
Sector audio_sector(uint8_t channel, uint8_t coding, const std::vector<uint8_t>& groups) {
    std::vector<uint8_t> payload(groups.begin(),
                                 groups.begin() + static_cast<long>(std::min<size_t>(groups.size(), 2304)));
    payload.resize(2324, 0);
    return sector(channel, audio | form2, coding, std::move(payload));
}

std::vector<uint8_t> raw_sectors(const std::vector<Sector>& sectors, uint32_t first) {
    std::vector<uint8_t> bytes(sectors.size() * sector_bytes);
    for (size_t i = 0; i < sectors.size(); i++)
        raw_sector(first + static_cast<uint32_t>(i), sectors[i], bytes.data() + i * sector_bytes);
    return bytes;
}

// A 16-byte header, 10 bytes for each entry, then the names, each ended by a zero. size must cover
// the header and all the entries, as only the names are checked against it. A count other than
// 0xFFFFFFFF is written as it stands, even if it differs from the real number.
std::vector<uint8_t> parameter_block(const std::vector<ParameterEntry>& entries, size_t size, uint32_t count) {
    std::vector<uint8_t> b(size, 0);
    const uint8_t magic[] = {0xBA, 0xBE, 0xFA, 0xCE};
    std::copy(magic, magic + 4, b.begin());
    put_be32(b.data() + 4, count == 0xFFFFFFFF ? static_cast<uint32_t>(entries.size()) : count);
    size_t names = 16 + 10 * entries.size();
    for (size_t e = 0; e < entries.size(); e++) {
        uint32_t at = entries[e].name_offset;
        // Offset 0 asks for the next free place: with two entries the names begin at 36, and after
        // "ab" the next one starts at 39. A given offset is used as it is and takes no room here.
        if (at == 0) {
            at = static_cast<uint32_t>(names);
            names += entries[e].name.size() + 1;
        }
        put_be32(b.data() + 16 + 10 * e, at);
        put_be32(b.data() + 16 + 10 * e + 4, entries[e].value);
        for (size_t i = 0; i < entries[e].name.size() && at + i < size; i++) b[at + i] = entries[e].name[i];
    }
    return b;
}

std::vector<uint8_t> sprite_bank(uint8_t seed, const std::vector<uint32_t>& offsets) {
    std::vector<uint8_t> bank(24576);
    // The filler runs from 1 to 253 and is never zero. The header fields below overwrite its
    // start.
    for (size_t i = 0; i < bank.size(); i++) bank[i] = static_cast<uint8_t>(i * seed % 253 + 1);
    std::memcpy(bank.data(), "PAC0", 4);
    put_be32(bank.data() + 8, 108);
    // Reads 24 offsets, so the caller must pass at least that many. The table covers bytes 12 to
    // 107, right up to the 108 stored above.
    for (int i = 0; i < 24; i++) put_be32(bank.data() + 12 + 4 * i, offsets[i]);
    return bank;
}

bool write_image(const Disc& disc, const std::string& path) {
    uint64_t size;
    std::vector<Placed> sectors = layout(disc, &size);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // Setting the full size first makes the gaps and the trailing bytes read as zeros without
    // being written.
    bool ok = ftruncate(fd, static_cast<off_t>(size)) == 0;
    uint8_t raw[sector_bytes];
    for (const Placed& p : sectors) {
        raw_sector(p.number, p.sector, raw);
        ok = ok && pwrite(fd, raw, sector_bytes, static_cast<off_t>(p.number) * sector_bytes) == sector_bytes;
    }
    // close comes first in the condition so that the file is closed even after a failed write.
    return close(fd) == 0 && ok;
}

std::vector<uint8_t> image_bytes(const Disc& disc) {
    uint64_t size;
    std::vector<Placed> sectors = layout(disc, &size);
    std::vector<uint8_t> bytes(size, 0);
    for (const Placed& p : sectors) raw_sector(p.number, p.sector, bytes.data() + uint64_t{p.number} * sector_bytes);
    return bytes;
}

// ---- Module -------------------------------------------------------------------------------

namespace {

void append_record(std::vector<uint8_t>& out, const InitRecord& r) {
    uint32_t length = static_cast<uint32_t>(r.data.size());
    // Without a forced form the shortest that fits is taken, holding 4, 12 or 19 bits of length.
    // 300 bytes (0x12C) take the second form: a first byte with 0x11 in its low bits, then 0x2C.
    int form = r.length_form ? r.length_form : length < 16 ? 1 : length < 4096 ? 2 : 3;
    uint8_t flags = (r.add ? 0x20 : 0) | (r.pointer ? 0x40 : 0) | (r.extra_field ? 0x80 : 0);
    if (form == 1) {
        out.push_back(flags | static_cast<uint8_t>(length & 0x0F));
    } else if (form == 2) {
        out.push_back(flags | 0x10 | static_cast<uint8_t>((length >> 8) & 0x0F));
        out.push_back(static_cast<uint8_t>(length));
    } else {
        out.push_back(flags | 0x18 | static_cast<uint8_t>((length >> 16) & 0x07));
        out.push_back(static_cast<uint8_t>(length >> 8));
        out.push_back(static_cast<uint8_t>(length));
    }
    if (r.extra_field == 1) out.push_back(0x12);
    if (r.extra_field == 2) out.insert(out.end(), {0x81, 0x34});
    if (r.extra_field == 3) out.insert(out.end(), {0xC1, 0x23, 0x45});
    // Two bytes hold offsets up to 0x7FFF. A larger one takes three with the top bit set, so
    // 0x8000 becomes 80 80 00; long_offset forces this form on a small offset.
    if (r.long_offset || r.offset > 0x7FFF) {
        out.push_back(static_cast<uint8_t>(0x80 | ((r.offset >> 16) & 0x7F)));
        out.push_back(static_cast<uint8_t>(r.offset >> 8));
        out.push_back(static_cast<uint8_t>(r.offset));
    } else {
        out.push_back(static_cast<uint8_t>(r.offset >> 8));
        out.push_back(static_cast<uint8_t>(r.offset));
    }
    out.insert(out.end(), r.data.begin(), r.data.end());
}

} // namespace

std::vector<uint8_t> module_bytes(const Module& m) {
    std::vector<uint8_t> out(m.signature_offset + 12, 0);
    out[0] = 0x4A; // an OS-9 module's sync bytes
    out[1] = 0xFC;
    put_be32(out.data() + 4, m.module_size);
    if (m.signature) {
        static const uint8_t code[8] = {0x48, 0xE7, 0xFF, 0xF0, 0x42, 0x47, 0x41, 0xFA};
        std::memcpy(out.data() + m.signature_offset, code, 8);
        // lea (d16,pc),a0: the header follows two words on.
        out[m.signature_offset + 8] = 0x00;
        out[m.signature_offset + 9] = 0x04;
    }
    // The displacement of 4 counts from its own word at signature_offset + 8, so it leads exactly
    // here. Moving the header would mean changing it too.
    size_t header = m.signature_offset + 12;
    out.resize(header + 12, 0);
    put_be32(out.data() + header, m.globals_size);
    put_be32(out.data() + header + 4, m.base);
    out[header + 8] = static_cast<uint8_t>(m.records.size() >> 8);
    out[header + 9] = static_cast<uint8_t>(m.records.size());
    for (const InitRecord& r : m.records) append_record(out, r);
    // Only ever pads: a module whose records run past module_size keeps its full length, while the
    // size field still says module_size.
    if (out.size() < m.module_size) out.resize(m.module_size, 0);
    return out;
}

// The result points into a static table, so it stays valid and must not be freed. An unknown code
// gives nullptr.
const Version* version(const std::string& code) {
    static const Version versions[] = {
        {"en", 134464, 14424}, {"fr", 134292, 14454}, {"de", 134332, 14502}, {"nl", 134248, 14424}};
    for (const Version& v : versions)
        if (code == v.code) return &v;
    return nullptr;
}

// code must be one that version() knows, since the result is used unchecked. The module has the
// sizes of that version and is the only file on the disc.
Disc game_disc(const std::string& code) {
    const Version* v = version(code);
    Module m;
    m.module_size = v->module_size;
    m.globals_size = v->globals_size;
    Disc disc;
    disc.files.push_back(data_file("cdi_tivor", module_bytes(m)));
    return disc;
}

} // namespace fixture
