/*
 * Finds a code signature in the module image, follows it to a header and replays the records
 * behind that header into game_globals. The work goes in passes whose order matters: the block is
 * cleared, the records write big-endian bytes, the listed fields are turned to host order, and
 * last the pointer fields gain the address of the block's end. That last pass depends on the swap,
 * because it reads listed four-byte fields in host order. Input that does not fit ends the program
 * through fatal_error, which does not return.
 */
#include "runtime/system/globals.h"

#include "runtime/system/game_memory.h"
#include "runtime/system/log.h"
#include "versions/globals_layout.h"

namespace {

constexpr u8 unpacker_signature[8] = {0x48, 0xE7, 0xFF, 0xF0, 0x42, 0x47, 0x41, 0xFA};
constexpr int max_pointer_fields = 256;

// Reads the module's init records, ending the program on any that would read past the
// module or write past the globals.
struct RecordReader {
    const u8* module;
    u32 size;
    u32 position;

    u8 byte() {
        if (position >= size) fatal_error("The game's module is damaged: its global data runs past its end.");
        return module[position++];
    }
    const u8* bytes(u32 count) {
        // position never passes size, so this subtraction cannot wrap, whereas position + count
        // could.
        if (count > size - position) fatal_error("The game's module is damaged: its global data runs past its end.");
        const u8* p = module + position;
        position += count;
        return p;
    }
};

void check_destination(u64 offset, u64 length, u32 globals_size) {
    // The sum is taken in 64 bits, so a large base plus offset cannot wrap round and pass as a
    // small one.
    if (offset + length > globals_size)
        fatal_error("The game's module is damaged: its global data writes outside the globals (at %llu).",
                    static_cast<unsigned long long>(offset));
}

// Binary search, so the layout's fields must be in ascending order of offset. Only the exact start
// of a field matches; an offset inside one gives null.
const GlobalsFieldEntry* listed_field(u32 offset) {
    int low = 0, high = static_cast<int>(globals_layout.field_count) - 1;
    while (low <= high) {
        int middle = (low + high) / 2;
        u32 here = globals_layout.fields[middle].offset;
        if (here == offset) return &globals_layout.fields[middle];
        if (here < offset)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}

} // namespace

void globals_unpack(const u8* module, u32 size) {
    u32 found = 0;
    bool have_unpacker = false;
    // The bound keeps both the eight signature bytes and the two-byte displacement after them
    // inside the module.
    for (u32 o = 0; size > 10 && o + 10 < size; o += 2)
        if (std::memcmp(module + o, unpacker_signature, 8) == 0) {
            found = o;
            have_unpacker = true;
            break;
        }
    if (!have_unpacker)
        fatal_error("The game's module has no global data unpacker (is this Tivor: The Quorvel Crossing?).");

    // The displacement is signed and counts from its own position: found at 256 with a word of
    // 0xFFF0 (-16) gives 256 + 8 - 16 = 248. The sum is kept in i64 so that a negative result is
    // still visible to the check below.
    i64 header = i64{found} + 8 + static_cast<i16>(load_be16(module + found + 8));
    if (header < 0 || header + 12 > i64{size})
        fatal_error("The game's module is damaged: its global data header lies outside it.");
    const u8* h = module + header;
    u32 disc_size = load_be32(h);
    u32 base = load_be32(h + 4);
    u16 record_count = load_be16(h + 8);
    if (disc_size != globals_layout.size)
        fatal_error("This disc's program has %d bytes of globals, the port expects %d: wrong version of the game?",
                    static_cast<int>(disc_size), static_cast<int>(globals_layout.size));

    u32 globals_size = globals_layout.size;
    // Bytes that no record writes must read as zero, and adding records add to whatever is already
    // there.
    std::memset(game_globals, 0, globals_size + globals_spare_bytes);

    u32 pointer_fields[max_pointer_fields];
    int pointer_count = 0;
    RecordReader reader = {module, size, static_cast<u32>(header) + 12};
    for (u32 r = 0; globals_size > 0 && r < record_count; r++) {
        u8 flags = reader.byte();
        u32 length = flags & 0x0F;
        // Lengths up to 15 sit in the flags byte itself. With 0x10 set, more bytes follow: flags
        // 0x12 and byte 0x34 give 0x234, or 564 bytes, and with 0x08 also set two more bytes make
        // a 19-bit length.
        if (flags & 0x10) {
            if (flags & 0x08) {
                u32 high = flags & 0x07, middle = reader.byte();
                length = high << 16 | middle << 8 | reader.byte();
            } else {
                length = length << 8 | reader.byte();
            }
        }
        if (flags & 0x80) {
            // This field is one, two or three bytes long by its top bits. Its value is not used,
            // but it must be consumed to reach the offset.
            u8 first = reader.byte();
            if (first >= 0x80) reader.bytes(first & 0x40 ? 2 : 1);
        }
        u32 offset = load_be16(reader.bytes(2));
        // Two bytes hold a 15-bit offset; the top bit adds a third byte, so 0x8001 then 0x20 gives
        // 0x120.
        if (offset & 0x8000) offset = (offset & 0x7FFF) << 8 | reader.byte();
        const u8* data = reader.bytes(length);

        u64 destination = u64{base} + offset;
        check_destination(destination, length, globals_size);
        u8* target = game_globals + destination;
        // Adds the data to the bytes already in place, both taken as big-endian numbers: 0x00FF
        // plus 0x0001 stores 0x0100. The fields are still in disc order here, which is why this
        // must precede the swap pass.
        if (flags & 0x20) {
            if (length > 0) {
                u32 addend = 0, value = 0;
                for (u32 i = 0; i < length; i++) {
                    addend = addend << 8 | data[i];
                    value = value << 8 | target[i];
                }
                u32 sum = value + addend;
                for (u32 i = length; i-- > 0;) {
                    target[i] = static_cast<u8>(sum);
                    sum >>= 8;
                }
            }
        } else {
            std::memcpy(target, data, length);
        }
        if ((flags & 0x40) && pointer_count < max_pointer_fields) {
            // The record may be shorter than four bytes, but the pointer pass rewrites a whole u32
            // here.
            check_destination(destination, 4, globals_size);
            pointer_fields[pointer_count++] = static_cast<u32>(destination);
        }
    }

    for (u32 k = 0; k < globals_layout.field_count; k++) {
        u8* field = game_globals + globals_layout.fields[k].offset;
        if (globals_layout.fields[k].width == 2)
            store_u16(field, load_be16(field));
        else
            store_u32(field, load_be32(field));
    }

    u32 block_end = to_game_addr(game_globals) + globals_size;
    for (int i = 0; i < pointer_count; i++) {
        u8* field = game_globals + pointer_fields[i];
        const GlobalsFieldEntry* listed = listed_field(pointer_fields[i]);
        // A field missing from the layout was not swapped above and is still big-endian.
        i32 value = static_cast<i32>(listed && listed->width == 4 ? load_u32(field) : load_be32(field));
        // Stored pointers are offsets from the end of the globals. Unsigned wrap-around makes
        // negative ones work: 0xFFFFFFF0 lands 16 bytes before the end.
        store_u32(field, block_end + static_cast<u32>(value));
    }

    log_printf("globals: %d bytes, %d pointers\n", static_cast<int>(globals_size), pointer_count);
}
