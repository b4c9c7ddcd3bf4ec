/*
 * Describes the game's globals and where each lies in the data of the nl, de and fr builds. The
 * same .def lists are included again and again under different macros, giving the declarations,
 * the constants' checks and the places. The place tables are computed at compile time, so a faulty
 * places file stops compilation; game_places_check then compares a finished table with its build's
 * layout at run time. Declarations and places are both indexed by GlobalId, so the ids must follow
 * the order of game_globals.def.
 */
#include "versions/game_places.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <type_traits>

// Each expands to two initialisers, the kind of content and its start value, so that one argument
// of GLOBAL fills two members: start(5) becomes GlobalContent::start, 5.
#define CONTENT_zero GlobalContent::zero, 0
#define CONTENT_initialised GlobalContent::initialised, 0
#define CONTENT_start(value) GlobalContent::start, value

const GlobalDecl global_decls[global_count] = {
#define GLOBAL(name, type, count, content)                                                         \
    {#name, sizeof(type), ElementShape<type>::align, count, CONTENT_##content, ElementShape<type>::parts, \
     sizeof ElementShape<type>::parts / sizeof(ElementPart), std::is_same_v<type, atomic_i32>},
#define CONSTANT(name)
#include "versions/game_globals.def"
#undef GLOBAL
#undef CONSTANT
};

namespace {

// A places file as a table. A global placed twice or a constant given twice or not at all
// is a fault in the file, and stops the build here.
constexpr GamePlaces make_places(const char* tag, const GlobalsLayout* layout, void (*fill)(GamePlaces&)) {
    // Works in three passes: mark each constant as not given, run the places file, then look for
    // marks left over. The mark is -1, so a constant cannot have -1 as its real value. A global
    // left without a place is no error.
    GamePlaces p{};
    p.tag = tag;
    p.layout = layout;
#define GLOBAL(name, type, count, content)
#define CONSTANT(name) p.constants.name = -1;
#include "versions/game_globals.def"
#undef GLOBAL
#undef CONSTANT
    fill(p);
#define GLOBAL(name, type, count, content)
#define CONSTANT(name) \
    if (p.constants.name == -1) throw "a constant is missing from a places file";
#include "versions/game_globals.def"
#undef GLOBAL
#undef CONSTANT
    return p;
}

// During constant evaluation a throw that is reached makes the initialiser invalid, which is how a
// repeated entry becomes a compile error.
constexpr void set_place(GamePlaces& p, GlobalId id, GlobalPlace place) {
    if (p.places[id].kind != PlaceKind::none) throw "a global is placed twice";
    p.places[id] = place;
}

constexpr void set_value(i32& constant, i32 value) {
    if (constant != -1) throw "a constant is given twice";
    constant = value;
}

// The vocabulary of the places files: PLACE(name, offset(8)) stores kind offset and value 8 for
// global_name, while field(8) means the layout's field with index 8. The macros are undefined
// after the last include, as offset is an ordinary name in the code below.
#define field(k) GlobalPlace{PlaceKind::field, k}
#define offset(o) GlobalPlace{PlaceKind::offset, o}
#define PLACE(name, where) set_place(p, global_##name, where);
#define VALUE(name, v) set_value(p.constants.name, v);
constexpr void fill_nl(GamePlaces& p) {
#include "versions/places_nl.def"
}
constexpr void fill_de(GamePlaces& p) {
#include "versions/places_de.def"
}
constexpr void fill_fr(GamePlaces& p) {
#include "versions/places_fr.def"
}
#undef field
#undef offset
#undef PLACE
#undef VALUE

// Binary search, so the layout's fields must be sorted by offset. An offset inside a field, past
// its first byte, gives null.
const GlobalsFieldEntry* listed_field_at(const GlobalsLayout& layout, u32 offset) {
    const GlobalsFieldEntry* end = layout.fields + layout.field_count;
    const GlobalsFieldEntry* at = std::lower_bound(
        layout.fields, end, offset, [](const GlobalsFieldEntry& f, u32 o) { return f.offset < o; });
    return at != end && at->offset == offset ? at : nullptr;
}

// Whether any listed field has a byte within [start, end).
bool listed_field_within(const GlobalsLayout& layout, u32 start, u32 end) {
    // For a start below 3 the unsigned subtraction would wrap round, so the search then begins at
    // 0.
    const GlobalsFieldEntry* last = layout.fields + layout.field_count;
    // A field starting up to 3 bytes before start may reach into the range.
    const GlobalsFieldEntry* at = std::lower_bound(layout.fields, last, start >= 3 ? start - 3 : 0,
                                                   [](const GlobalsFieldEntry& f, u32 o) { return f.offset < o; });
    // Touching is not overlapping: a 4-byte field at 4 ends at 8 and stays out of a range that
    // starts at 8.
    for (; at != last && at->offset < end; at++)
        if (at->offset + at->width > start) return true;
    return false;
}

u32 global_bytes(GlobalId id) { return global_decls[id].element_size * static_cast<u32>(global_decls[id].count); }

// Every fault message is written here, so a returned text lasts until the next fault; copy it to
// keep it. Longer messages are cut to 159 characters.
char check_message[160];

__attribute__((format(printf, 1, 2))) const char* fault(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(check_message, sizeof check_message, format, args);
    va_end(args);
    return check_message;
}

} // namespace

// constinit demands that the tables be computed by the compiler, so the throws above cannot be
// left for run time.
constinit const GamePlaces game_places_nl = make_places("nl", &globals_layout_nl, fill_nl);
constinit const GamePlaces game_places_de = make_places("de", &globals_layout_de, fill_de);
constinit const GamePlaces game_places_fr = make_places("fr", &globals_layout_fr, fill_fr);

const GamePlaces* game_places_of(const char* tag) {
    for (const GamePlaces* p : {&game_places_nl, &game_places_de, &game_places_fr})
        if (std::strcmp(p->tag, tag) == 0) return p;
    return nullptr;
}

i32 global_id_of(const char* name) {
    for (i32 id = 0; id < global_count; id++)
        if (std::strcmp(global_decls[id].name, name) == 0) return id;
    return -1;
}

// A field place holds an index, which is looked up in the layout; an offset place is already the
// answer. No place and an index outside the layout both give -1, so a caller that must tell them
// apart looks at the kind first.
i64 game_place_offset(const GamePlaces& build, GlobalId id) {
    const GlobalPlace& place = build.places[id];
    if (place.kind == PlaceKind::offset) return place.value;
    if (place.kind == PlaceKind::field && place.value >= 0 && u32(place.value) < build.layout->field_count)
        return build.layout->fields[place.value].offset;
    return -1;
}

// Returns null when all places hold, else the message of the first fault. If given, order needs
// global_count entries; they are filled as the loop goes, so after a fault the later ones may be
// unwritten.
const char* game_places_check(const GamePlaces& build, PlaceOrder* order) {
    const GlobalsLayout& layout = *build.layout;
    struct Range {
        u32 start, end;
        GlobalId id;
    };
    Range ranges[global_count];
    int range_count = 0;
    for (i32 i = 0; i < global_count; i++) {
        GlobalId id = static_cast<GlobalId>(i);
        const GlobalDecl& decl = global_decls[id];
        const GlobalPlace& place = build.places[id];
        if (order) order[id] = PlaceOrder::host;
        if (place.kind == PlaceKind::none) continue;
        i64 start = game_place_offset(build, id);
        if (start < 0) return fault("%s: no field %d in the layout", decl.name, place.value);
        // start is 64 bits wide, so the sum cannot wrap before it is compared.
        if (start + global_bytes(id) > layout.size)
            return fault("%s: runs past the %u bytes of the global data", decl.name, layout.size);
        if (decl.atomic && start % 4 != 0)
            return fault("%s: a signal word at %lld, not 4-aligned", decl.name, static_cast<long long>(start));

        if (place.kind == PlaceKind::field) {
            if (decl.part_count != 1 || decl.parts[0].width != decl.element_size || decl.element_size < 2)
                return fault("%s: a field place needs 2- or 4-byte numbers", decl.name);
            // Must come before the loop, which reads that many entries of layout.fields.
            if (u32(place.value) + u32(decl.count) > layout.field_count)
                return fault("%s: fields %d on run past the layout", decl.name, place.value);
            // Elements have to be consecutive fields without gaps: three 4-byte numbers from
            // offset 100 need fields at 100, 104 and 108.
            for (i32 e = 0; e < decl.count; e++) {
                const GlobalsFieldEntry& f = layout.fields[place.value + e];
                if (f.width != decl.element_size)
                    return fault("%s: field %d is %d bytes wide", decl.name, place.value + e, f.width);
                if (f.offset != start + i64{e} * decl.element_size)
                    return fault("%s: field %d does not follow on", decl.name, place.value + e);
            }
        } else {
            // Each part is a listed field of its width, or lies where none is listed.
            int listed = 0, unlisted = 0;
            // Moves on by each part's width and adds no padding, so the parts must account for the
            // whole element.
            u32 at = static_cast<u32>(start);
            for (i32 e = 0; e < decl.count; e++)
                for (u32 p = 0; p < decl.part_count; p++)
                    for (u32 k = 0; k < decl.parts[p].count; k++, at += decl.parts[p].width) {
                        u32 width = decl.parts[p].width;
                        // Single bytes are not looked up: they count as unlisted, or fail where a
                        // listed field covers them.
                        const GlobalsFieldEntry* f = width > 1 ? listed_field_at(layout, at) : nullptr;
                        // The layout's fields never overlap one another.
                        if (f && f->width == width)
                            listed++;
                        else if (!listed_field_within(layout, at, at + width))
                            unlisted++;
                        else
                            return fault("%s: byte %u overlaps a listed field of another shape", decl.name, at);
                    }
            // order has one entry for the whole global, which could not describe a mixture.
            if (listed && unlisted) return fault("%s: only some of its parts are listed fields", decl.name);
            if (decl.atomic && unlisted) return fault("%s: a signal word where the layout lists no field", decl.name);
            // Byte order matters just for numbers wider than a byte, so unlisted globals made of
            // single bytes stay host.
            if (order && unlisted && decl.element_size > 1 && largest_part(decl.parts, decl.part_count) > 1)
                order[id] = PlaceOrder::disc;
        }
        ranges[range_count++] = {static_cast<u32>(start), static_cast<u32>(start + global_bytes(id)), id};
    }
    // Once sorted by start, comparing neighbours is enough: if any two ranges overlap, some
    // neighbouring pair does too. Ends are exclusive, so one global may begin where another stops.
    std::sort(ranges, ranges + range_count, [](const Range& a, const Range& b) { return a.start < b.start; });
    for (int i = 1; i < range_count; i++)
        if (ranges[i].start < ranges[i - 1].end) {
            return fault("%s and %s overlap", global_decls[ranges[i - 1].id].name, global_decls[ranges[i].id].name);
        }
    return nullptr;
}
