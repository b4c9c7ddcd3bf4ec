// The game's globals, through typed handles: g::field_flag.get(), g::item_counts.set(i, v),
// g::room_exits.get(row).next_room, .bytes() for the host address of the first byte, .addr()
// for its 32-bit game address. Each global of versions/game_globals.def lies where the
// running build's places file puts it in the game's global-data block, or else in the port
// area of game memory; game_places_bind works that out once at start-up.
//
// Every access goes through the runtime's unaligned loads and stores (a placed field may sit
// at a 2-byte offset) and turns a placed global held in disc order (parts the layout does
// not list) to host order and back. An index outside the declared count reads zeros and
// writes nothing, with a log line. .bytes() gives the memory as it lies, in its own order.
#pragma once

#include "runtime/common.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/global_places.h"
#include "versions/game_places.h"

#include <algorithm>
#include <atomic>
#include <concepts>
#include <cstring>

// The port area: game memory below the runtime's tables at 0xE000 that the heap never hands
// out; 0x0000-0x0FFF stays unused (a plane with no line address decodes from 0).
constexpr u32 port_area_start = 0x1000, port_area_end = 0xE000;

struct BoundGlobal {
    u8* host; // null until bound
    PlaceOrder order;
};
extern BoundGlobal bound_globals[global_count];

// game_places_bind (runtime/system/global_places.h) checks the running build's places
// against the layout, lays the port area out in declaration order with each global aligned
// to its element, writes the start values and logs the counts. A fault in the places or a
// port area too small for the globals is fatal. It needs game memory and the unpacked
// global data.

// Lays a build's port area out: offsets[id] (from game memory's start) for each global the
// build does not place, 0 for the others. Returns the area's end, or 0 when the globals do
// not fit (failed, when given, names the first that does not).
u32 game_port_layout(const GamePlaces& build, u32* offsets, GlobalId* failed = nullptr);

// The host address of element index of a global, or null (logged) outside its count or
// before the places are bound.
u8* global_element(GlobalId id, i32 index);
// Turns the parts of one element between disc and host order, in place.
void global_element_swap(GlobalId id, u8* element);

namespace g {

template <class T>
struct Global {
    GlobalId id;

    T get(i32 index = 0) const {
        T value{};
        if (const u8* p = global_element(id, index)) {
            std::memcpy(&value, p, sizeof value);
            if (bound_globals[id].order == PlaceOrder::disc) global_element_swap(id, reinterpret_cast<u8*>(&value));
        }
        return value;
    }
    void set(T value) const { set(0, value); }
    void set(i32 index, T value) const {
        if (u8* p = global_element(id, index)) {
            if (bound_globals[id].order == PlaceOrder::disc) global_element_swap(id, reinterpret_cast<u8*>(&value));
            std::memcpy(p, &value, sizeof value);
        }
    }
    u8* bytes(i32 index = 0) const { return global_element(id, index); }
    u32 addr(i32 index = 0) const { return to_game_addr(bytes(index)); }
    i32 count() const { return global_decls[id].count; }
    u32 size() const { return global_decls[id].element_size * static_cast<u32>(count()); }
    // Every element zero.
    void clear() const {
        if (u8* p = bytes()) std::memset(p, 0, size());
    }

    // A text of char elements: copied into out (out_size bytes), ended at its first NUL or
    // its last element, always NUL-terminated.
    void text(char* out, i32 out_size) const
        requires std::same_as<T, char>
    {
        const u8* p = bytes();
        i32 n = 0;
        while (p && n < count() && n + 1 < out_size && p[n]) {
            out[n] = static_cast<char>(p[n]);
            n++;
        }
        if (out_size > 0) out[n] = 0;
    }
    // Writes text, cut to the count (no NUL when it fills it) and zeros behind it.
    void set_text(const char* text) const
        requires std::same_as<T, char>
    {
        u8* p = bytes();
        if (!p) return;
        size_t length = std::min(std::strlen(text), static_cast<size_t>(count()));
        std::memset(p, 0, size());
        std::memcpy(p, text, length);
    }
};

// The signal words: aligned 32-bit atomics, since the signal routine changes them on the
// main thread while the game thread polls them.
template <>
struct Global<atomic_i32> {
    GlobalId id;

    i32 get() const {
        i32* w = word();
        return w ? std::atomic_ref<i32>(*w).load() : 0;
    }
    void set(i32 value) const {
        if (i32* w = word()) std::atomic_ref<i32>(*w).store(value);
    }
    // Adds delta; returns the value before.
    i32 add(i32 delta) const {
        i32* w = word();
        return w ? std::atomic_ref<i32>(*w).fetch_add(delta) : 0;
    }
    u8* bytes() const { return global_element(id, 0); }
    u32 addr() const { return to_game_addr(bytes()); }

private:
    // Bound 4-aligned: the binding checks it.
    i32* word() const { return reinterpret_cast<i32*>(bytes()); }
};

#define GLOBAL(name, type, count, content) inline constexpr Global<type> name{global_##name};
#define CONSTANT(name)
#include "versions/game_globals.def"
#undef GLOBAL
#undef CONSTANT

} // namespace g
