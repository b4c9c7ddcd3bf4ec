// The element types of the game's globals beyond plain numbers: records, the signal words
// that both threads use, and the scalar parts of each, in the order they lie in memory. A
// global placed in the game's own data may hold its parts in disc order (big-endian); the
// parts list is what turns such an element to host order and back.
#pragma once

#include "runtime/common.h"

#include <cstddef>

// A run of count scalars of width bytes inside an element.
struct ElementPart {
    u8 width;
    u16 count;
};

// An element's shape: its size, alignment and scalar parts.
template <class T>
struct ElementShape {
    static constexpr ElementPart parts[] = {{sizeof(T), 1}};
    static constexpr u32 align = sizeof(T);
};

// A 32-bit value the game thread and the signal routine on the main thread both use: its
// handle reads and writes it as one atomic word.
struct atomic_i32 {
    i32 value;
};
template <>
struct ElementShape<atomic_i32> {
    static constexpr ElementPart parts[] = {{4, 1}};
    static constexpr u32 align = 4;
};

constexpr u32 largest_part(const ElementPart* parts, size_t count) {
    u32 largest = 1;
    for (size_t i = 0; i < count; i++)
        if (parts[i].width > largest) largest = parts[i].width;
    return largest;
}

// A record: a packed struct of scalar members and arrays of them, declared by a list of
// F(type, name) and A(type, name, count) entries, with its shape beside it.
#define GAME_RECORD_MEMBER(type, name) type name;
#define GAME_RECORD_ARRAY(type, name, count) type name[count];
#define GAME_RECORD_PART(type, name) {sizeof(type), 1},
#define GAME_RECORD_ARRAY_PART(type, name, count) {sizeof(type), count},
#define GAME_RECORD(Name, FIELDS)                                                                  \
    struct __attribute__((packed)) Name {                                                          \
        FIELDS(GAME_RECORD_MEMBER, GAME_RECORD_ARRAY)                                              \
    };                                                                                             \
    template <>                                                                                    \
    struct ElementShape<Name> {                                                                    \
        static constexpr ElementPart parts[] = {FIELDS(GAME_RECORD_PART, GAME_RECORD_ARRAY_PART)}; \
        static constexpr u32 align = largest_part(parts, sizeof parts / sizeof parts[0]);         \
    };

// Where a room is entered: the room, the hero's entry cell and the view's scroll cell.
#define ROOM_ENTRY_FIELDS(F, A) F(i16, next_room) F(i16, entry_x) F(i16, entry_y) F(i16, scroll_x) F(i16, scroll_y)
GAME_RECORD(RoomEntry, ROOM_ENTRY_FIELDS)
static_assert(sizeof(RoomEntry) == 10);

// One of a room's sprite banks: its id and the game address of its data.
#define SPRITE_BANK_ENTRY_FIELDS(F, A) F(i32, id) F(u32, data)
GAME_RECORD(SpriteBankEntry, SPRITE_BANK_ENTRY_FIELDS)

// A sound effect of the bank: 2304-byte ADPCM sectors in game memory.
#define SOUND_NODE_FIELDS(F, A) \
    F(u32, next) F(i32, priority) A(u8, unused, 4) F(u8, flags) F(u8, spare) F(u32, sectors) F(u32, data)
GAME_RECORD(SoundNode, SOUND_NODE_FIELDS)
static_assert(sizeof(SoundNode) == 22);

// What a sound map sends when it has nearly been played: the first field is not read.
#define SOUND_MAP_STATUS_FIELDS(F, A) F(i16, unused) F(i16, signal)
GAME_RECORD(SoundMapStatus, SOUND_MAP_STATUS_FIELDS)
static_assert(sizeof(SoundMapStatus) == 4);

// The game's own record beside a play control list; the runtime never reads it.
#define PLAY_INFO_RECORD_FIELDS(F, A) F(i32, kind) A(u8, rest, 26)
GAME_RECORD(PlayInfoRecord, PLAY_INFO_RECORD_FIELDS)
static_assert(sizeof(PlayInfoRecord) == 30);

// Where a play control list goes on at a room's trigger: its buffer and capacity in sectors.
#define LIST_TARGET_FIELDS(F, A) F(u32, buffer) F(i32, capacity)
GAME_RECORD(ListTarget, LIST_TARGET_FIELDS)

// ---- World map ----------------------------------------------------------------------------

// A location of the world map: its marker's rectangle and the hotspot that selects it, in
// map-picture pixels, and the value the map returns for it.
#define MAP_LOCATION_FIELDS(F, A)                                                                   \
    F(u16, marker_x) F(u16, marker_y) F(u16, marker_w) F(u16, marker_h) F(u16, hotspot_x)          \
    F(u16, hotspot_y) F(u16, hotspot_w) F(u16, hotspot_h) F(i16, location)
GAME_RECORD(MapLocation, MAP_LOCATION_FIELDS)
static_assert(sizeof(MapLocation) == 18);

// ---- Terrain ------------------------------------------------------------------------------

// What one terrain cell is to the hero or an actor: after a probe exactly the fields that
// the cell's code names are 1, all others 0. The last byte is spare.
#define TERRAIN_PROBE_FIELDS(F, A)                                                                \
    F(i32, slope_rising_right) F(i32, slope_rising_left) F(i32, ladder) F(i32, rope) F(u8, solid) \
    F(u8, wall) F(u8, ledge_14) F(u8, ledge_31) F(u8, ledge_8) F(u8, ledge_5) F(u8, exit)         \
    F(u8, lethal) F(u8, free) F(u8, remover) F(u8, ground) F(u8, mark_53) F(u8, mark_93)          \
    F(u8, mark_20) F(u8, exit_trigger) F(u8, spare)
GAME_RECORD(TerrainProbe, TERRAIN_PROBE_FIELDS)
static_assert(sizeof(TerrainProbe) == 32);

// ---- Actors and the hero ------------------------------------------------------------------

// An actor's position in cells: on the screen and in the room's map (the cell under its feet).
#define ACTOR_POSITION_FIELDS(F, A) F(i32, screen_x) F(i32, screen_y) F(i32, map_x) F(i32, map_y)
GAME_RECORD(ActorPosition, ACTOR_POSITION_FIELDS)
static_assert(sizeof(ActorPosition) == 16);

// An actor's state. The bytes from rising to line_state but stepped and list_started are the
// hero's own (actor 0); for him list_started is the flag that advances his frame. From kind
// on the fields are the room actors', then 14 bytes whose meaning depends on the kind.
#define ACTOR_STATE_FIELDS(F, A)                                                                    \
    F(i32, facing) F(i16, bank_id) F(u8, rising) F(u8, falling) F(i8, jump_step) F(u8, jump_cooldown) \
    F(u8, crouch_cooldown) F(u8, attacking) F(u8, crouching) F(u8, on_ladder) F(u8, on_rope)          \
    F(u8, special_jump) F(u8, stepped) F(u8, list_started) F(u8, lunge_allowed) F(u8, line_state)     \
    A(u8, hero_spare, 2) F(u8, kind) F(u8, layer) F(u8, timer_period) F(u8, timer) F(u8, script_busy)  \
    F(u8, script_speed) F(i16, spawn_countdown) F(u8, spawn_armed) F(u8, hero_in_trigger) F(u8, lives) \
    F(u8, second_spawn_mode) A(u8, kind_bytes, 14)
GAME_RECORD(ActorState, ACTOR_STATE_FIELDS)
static_assert(sizeof(ActorState) == 48);
static_assert(offsetof(ActorState, stepped) == 16 && offsetof(ActorState, kind) == 22);
static_assert(offsetof(ActorState, kind_bytes) == 34);

// An animation: its id and the game address of its frame list (i16 frame numbers to 999).
#define ANIM_ENTRY_FIELDS(F, A) F(u8, id) F(u8, spare) F(u32, frames)
GAME_RECORD(AnimEntry, ANIM_ENTRY_FIELDS)
static_assert(sizeof(AnimEntry) == 6);

// What the pointer gives a tick: the direction code, the held and the latched direction
// (the hero's facing latch) and the latch's count of ticks without a direction.
#define INPUT_RECORD_FIELDS(F, A) F(i32, direction) F(i32, held) F(i32, latched) F(i32, idle_count)
GAME_RECORD(InputRecord, INPUT_RECORD_FIELDS)
static_assert(sizeof(InputRecord) == 16);

// ---- Effects ------------------------------------------------------------------------------

// A kind of effect: its frame lists (game addresses of bytes to 255) for a start to the left
// and otherwise, the class that decides its slots and what it hits, and its terrain rules.
#define EFFECT_KIND_FIELDS(F, A)                                                              \
    F(u32, left_frames) F(u32, right_frames) F(u8, effect_class) F(u8, stops_on_solid) F(u8, bounces) \
        F(u8, kept_off_screen)
GAME_RECORD(EffectKind, EFFECT_KIND_FIELDS)
static_assert(sizeof(EffectKind) == 12);

// One slot of the effect pool: cells on the screen now and before, the map cell it (re)starts
// from, its map position and velocities in eighths of a cell, its frames and its counters.
#define EFFECT_SLOT_FIELDS(F, A)                                                                       \
    F(u8, kind) F(u8, state) F(i16, screen_x) F(i16, screen_y) F(i16, previous_x) F(i16, previous_y)     \
    F(i16, start_x) F(i16, start_y) F(i16, position_x) F(i16, position_y) F(i16, velocity_x)             \
    F(i16, velocity_y) F(i16, initial_velocity_x) F(i16, initial_velocity_y) F(u8, gravity)              \
    F(u8, frame_position) F(u32, frames) F(u8, visible) F(u8, visible_before) F(u8, repeats)             \
    F(u8, delay_reload) F(u8, delay_count) F(u8, lifetime) F(u8, lifetime_left) F(u8, damage)
GAME_RECORD(EffectSlot, EFFECT_SLOT_FIELDS)
static_assert(sizeof(EffectSlot) == 40);

// ---- Pickups ------------------------------------------------------------------------------

// One pickup of the room: its map cell, its screen cell now and where it was last drawn, its
// kind (picture and behaviour), its code (255 free), whether it shows now and showed before,
// its erase state (2 after its removal on screen, counted down to 0 by the erase) and timer.
#define PICKUP_SLOT_FIELDS(F, A)                                                                       \
    F(i16, map_x) F(i16, map_y) F(i16, screen_x) F(i16, screen_y) F(i16, previous_x) F(i16, previous_y) \
    F(u8, kind) F(u8, code) F(u8, visible) F(u8, visible_before) F(u8, erase_state) F(u16, timer)
GAME_RECORD(PickupSlot, PICKUP_SLOT_FIELDS)
static_assert(sizeof(PickupSlot) == 19);

// One of the game's placed pickups (its initialised data): the kind, the room it lies in (a
// drop by an actor rewrites it), its map cell.
#define PICKUP_PLACEMENT_FIELDS(F, A) F(i8, kind) F(u8, room) F(u16, map_x) F(u16, map_y)
GAME_RECORD(PickupPlacement, PICKUP_PLACEMENT_FIELDS)
static_assert(sizeof(PickupPlacement) == 6);
