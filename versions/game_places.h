// The game's globals and where each build keeps them: the declarations of game_globals.def,
// and per build the places of places_nl.def, places_de.def and places_fr.def with the
// build's constants. Pure data, shared by the program and the disc builder; the game logic
// binds the running build's table at start-up (game/places.h).
#pragma once

#include "runtime/common.h"
#include "versions/game_records.h"
#include "versions/globals_layout.h"

enum GlobalId : u16 {
#define GLOBAL(name, type, count, content) global_##name,
#define CONSTANT(name)
#include "versions/game_globals.def"
#undef GLOBAL
#undef CONSTANT
    global_count
};

enum class GlobalContent : u8 { zero, start, initialised };

struct GlobalDecl {
    const char* name;
    u32 element_size;
    u32 element_align;
    i32 count;
    GlobalContent content;
    i64 start_value;
    const ElementPart* parts; // the scalar parts of one element
    u32 part_count;
    bool atomic; // an atomic_i32
};
extern const GlobalDecl global_decls[global_count];

enum class PlaceKind : u8 { none, field, offset };
struct GlobalPlace {
    PlaceKind kind;
    i32 value; // the field index or the byte offset
};

struct BuildConstants {
#define GLOBAL(name, type, count, content)
#define CONSTANT(name) i32 name;
#include "versions/game_globals.def"
#undef GLOBAL
#undef CONSTANT
};

struct GamePlaces {
    const char* tag;
    const GlobalsLayout* layout;
    GlobalPlace places[global_count];
    BuildConstants constants;
};
extern const GamePlaces game_places_nl, game_places_de, game_places_fr;
// The running build's (its versions/ file picks it).
extern const GamePlaces& game_places;

// The build of a language tag ("nl", "de", "fr"), or null.
const GamePlaces* game_places_of(const char* tag);
// The id of a global's name, or -1.
i32 global_id_of(const char* name);

// Where a global lies in a build's global-data block: its byte offset, or -1 when the build
// gives it no place. The place itself is checked by game_places_check.
i64 game_place_offset(const GamePlaces& build, GlobalId id);

// The order a placed global's multi-byte parts are in once the module is unpacked: host
// order where the layout lists them as fields (the unpacker turned them), disc order where
// it lists none of them.
enum class PlaceOrder : u8 { host, disc };

// Checks a build's places against its layout: each field place's widths and run, each
// offset place inside the block with its parts either all listed fields or none, no two
// places overlapping, atomics aligned. Returns null when all hold, else a message (static
// storage) naming the first fault. order, when given, receives each global's order.
const char* game_places_check(const GamePlaces& build, PlaceOrder* order);

// The running build's place of a global in game_globals, or null when it has none; needs
// no binding (the runtime writes game_errno through it).
inline u8* game_place_address(GlobalId id) {
    i64 offset = game_place_offset(game_places, id);
    return offset < 0 ? nullptr : game_globals + offset;
}

// The running build's constants.
inline const BuildConstants& build_constants() { return game_places.constants; }
