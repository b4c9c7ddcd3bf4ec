/*
 * Settles where the game's globals live in memory and serves the addresses the typed handles read
 * and write through. game_places_bind runs first: it checks the build's places, has
 * game_port_layout pack the unplaced globals into the port area, zeroes that area and fills
 * bound_globals with a host address and byte order per id. After that global_element turns an id
 * and index into an address from that table, and global_element_swap converts one element between
 * byte orders.
 */
#include "game/places.h"

#include "runtime/system/log.h"

BoundGlobal bound_globals[global_count];

namespace {

// Rounds up to a multiple of align, which must not be 0: 0x1001 with align 4 gives 0x1004.
u32 align_up(u32 value, u32 align) { return (value + align - 1) / align * align; }

// A start value, in the element's width (start values are for numbers only).
void store_start_value(u8* p, const GlobalDecl& decl) {
    for (i32 e = 0; e < decl.count; e++, p += decl.element_size) {
        // The cast keeps the low bits, so a start value of -1 fills one byte with 0xFF or two with
        // 0xFFFF.
        if (decl.element_size == 1)
            *p = static_cast<u8>(decl.start_value);
        else if (decl.element_size == 2)
            store_u16(p, static_cast<u16>(decl.start_value));
        else
            store_u32(p, static_cast<u32>(decl.start_value));
    }
}

} // namespace

u32 game_port_layout(const GamePlaces& build, u32* offsets, GlobalId* failed) {
    u32 next = port_area_start;
    for (i32 i = 0; i < global_count; i++) {
        GlobalId id = static_cast<GlobalId>(i);
        const GlobalDecl& decl = global_decls[id];
        offsets[id] = 0;
        if (game_place_offset(build, id) >= 0) continue;
        next = align_up(next, decl.element_align);
        u32 size = decl.element_size * static_cast<u32>(decl.count);
        // Comparing with the room left avoids a sum past the end. The subtraction can't wrap while
        // the alignments divide 0xE000, as next then stops at the end at most.
        if (size > port_area_end - next) {
            if (failed) *failed = id;
            return 0;
        }
        offsets[id] = next;
        next += size;
    }
    return next;
}

void game_places_bind() {
    PlaceOrder order[global_count];
    if (const char* fault = game_places_check(game_places, order))
        fatal_error("The %s build's places of the game's globals are wrong: %s.", game_places.tag, fault);
    u32 offsets[global_count];
    GlobalId failed = global_count;
    u32 end = game_port_layout(game_places, offsets, &failed);
    if (!end)
        fatal_error("The game's globals don't fit in the %u bytes of their area in game memory (at %s).",
                    port_area_end - port_area_start, global_decls[failed].name);

    // Must come before the loop, which writes the start values into this area; unplaced globals
    // without one begin as zeros.
    std::memset(game_memory_base + port_area_start, 0, port_area_end - port_area_start);
    int given = 0, in_port = 0, initialised_unplaced = 0;
    for (i32 i = 0; i < global_count; i++) {
        GlobalId id = static_cast<GlobalId>(i);
        const GlobalDecl& decl = global_decls[id];
        if (decl.content == GlobalContent::start && (decl.part_count != 1 || decl.element_size > 4))
            fatal_error("The game's global %s has a start value but is no number.", decl.name);
        i64 offset = game_place_offset(game_places, id);
        if (offset >= 0) {
            bound_globals[id] = {game_globals + offset, order[id]};
            given++;
            continue;
        }
        u8* host = game_memory_base + offsets[id];
        bound_globals[id] = {host, PlaceOrder::host};
        if (decl.content == GlobalContent::start) store_start_value(host, decl);
        if (decl.content == GlobalContent::initialised) initialised_unplaced++;
        in_port++;
    }
    log_printf("places: %d given, %d in the port area (%u bytes), %d initialised with no place\n", given, in_port,
               end - port_area_start, initialised_unplaced);
}

u8* global_element(GlobalId id, i32 index) {
    const GlobalDecl& decl = global_decls[id];
    u8* host = bound_globals[id].host;
    if (!host || index < 0 || index >= decl.count) {
        log_printf("global %s: no element %d (it has %d)\n", decl.name, index, host ? decl.count : 0);
        return nullptr;
    }
    return host + static_cast<u32>(index) * decl.element_size;
}

void global_element_swap(GlobalId id, u8* element) {
    const GlobalDecl& decl = global_decls[id];
    for (u32 p = 0; p < decl.part_count; p++)
        for (u32 k = 0; k < decl.parts[p].count; k++, element += decl.parts[p].width) {
            // Reading big-endian and storing in host order reverses the bytes or leaves them, so a
            // second call undoes the first. One-byte parts are only stepped over.
            if (decl.parts[p].width == 2) store_u16(element, load_be16(element));
            if (decl.parts[p].width == 4) store_u32(element, load_be32(element));
        }
}
