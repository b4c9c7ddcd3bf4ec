// The effect pool on fuzzed rooms: the kinds' classes and terrain rules, their frame lists,
// the room's initial effect list and the view all from the input, then 300 ticks of updates
// with cancels, send-backs, spawns, puffs and sparks between them, each active effect's frame
// read as the drawing reads it. Every slot keeps a state of the pool's and, when in use, a
// kind of the table in its class's range; the bytes round the effect area, the kinds and
// their lists stay as they were (the sanitizers watch the rest).
//
// The input: the view's cell x and y (big-endian i16), the room's across flag and extra
// screens (mod 3); 30 kinds of 4 bytes (class, stops, bounces, kept); the bytes of the kinds'
// frame lists in the order of the kinds; a count of list records (mod 31) and each one's 11
// big-endian words; then a tick's action byte (bits 0-1: 1 cancel, 2 send back the slot of
// the next byte mod 50, 3 spawn from the next 7 bytes: kind, then x, y, vx, vy as i8 beside
// the view, gravity, lifetime; bit 2 a puff and bit 3 a spark at the next two bytes' cell).
#include "game/effect.h"
#include "game/main_memory.h"
#include "game/places.h"
#include "runtime/system/game_memory.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/game_data_effect.h"

#include <algorithm>

namespace {

constexpr i32 ticks = 300, records = 30, record_words = 14, used_words = 11, guard = 64;
constexpr u8 guard_byte = 0xA7;
constexpr u32 pool_bytes = effect_kind_count * sizeof(EffectKind) + effect_slot_count * sizeof(EffectSlot);

// The frame-list globals in the order the input fills them.
struct FrameList {
    u8* bytes;
    u32 size;
};
template <class List>
FrameList frame_list(const List& list) {
    return {list.bytes(), list.size()};
}
std::vector<FrameList> frame_lists() {
    return {frame_list(g::effect_frames_0_left), frame_list(g::effect_frames_0_right),
            frame_list(g::effect_frames_2_left), frame_list(g::effect_frames_2_right),
            frame_list(g::effect_frames_3_left), frame_list(g::effect_frames_3_right),
            frame_list(g::effect_frames_4_left), frame_list(g::effect_frames_4_right),
            frame_list(g::effect_frames_5_left), frame_list(g::effect_frames_5_right),
            frame_list(g::effect_frames_6),      frame_list(g::effect_frames_7),
            frame_list(g::effect_frames_room),   frame_list(g::effect_frames_25),
            frame_list(g::effect_frames_26),     frame_list(g::effect_frames_28)};
}

void set_up() { fuzz_game_display(); }

bool in_class_range(i32 slot, u8 effect_class) {
    if (effect_class == effect_class_hero) return slot < 10;
    if (effect_class == effect_class_enemy) return slot >= 10 && slot < 20;
    return slot >= 20;
}

void check_pool() {
    const EffectSlot* slots = effect_slots();
    for (i32 i = 0; i < effect_slot_count; i++) {
        const EffectSlot& s = slots[i];
        FUZZ_CHECK(s.state == effect_waiting || s.state == effect_active || s.state == effect_free ||
                   s.state == effect_ending || s.state == effect_hit);
        if (s.state == effect_free) continue;
        FUZZ_CHECK(s.kind < effect_kind_count);
        FUZZ_CHECK(in_class_range(i, effect_kinds()[s.kind].effect_class));
    }
}

void tick_action(FuzzReader& in) {
    u8 action = in.byte();
    switch (action & 3) {
    case 1:
        effect_cancel_all();
        break;
    case 2: {
        i32 k = in.byte() % effect_slot_count;
        if (effect_slots()[k].state != effect_free) effect_send_back(k);
        break;
    }
    case 3: {
        i32 kind = static_cast<i8>(in.byte());
        i32 x = static_cast<i8>(in.byte()) + g::view_x.get(), y = static_cast<i8>(in.byte()) + g::view_y.get();
        i32 vx = static_cast<i8>(in.byte()), vy = static_cast<i8>(in.byte());
        u8 gravity = in.byte(), lifetime = in.byte();
        effect_spawn(kind, x, y, vx, vy, gravity % 4, lifetime % 3, lifetime >> 6, gravity >> 4, lifetime % 16, 1);
        break;
    }
    }
    if (action & 4) effect_spawn_puff(in.byte() % 96, in.byte() % 60);
    if (action & 8) effect_spawn_spark(in.byte() % 96, in.byte() % 60);
}

FuzzInput seed(u8 across, u8 extra, const std::vector<fixture::EffectRecord>& list, const std::vector<u8>& actions) {
    FuzzInput input = {0, 0, 0, 0, across, extra};
    // The kinds as the game fills them.
    const u8 classes[30] = {0, 0, 1, 1, 1, 0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 3, 2, 3, 2};
    for (i32 k = 0; k < 30; k++) {
        bool shot = k == 0 || k == 1 || k == 5 || k == 7, enemy = k >= 2 && k <= 4, bounces = k == 6 || k == 25;
        input.insert(input.end(), {classes[k], static_cast<u8>(shot || enemy), static_cast<u8>(bounces),
                                   static_cast<u8>(!shot)});
    }
    // Lists of 16 bytes but the room effects' block of 32: two frames and the end each.
    for (i32 l = 0; l < 16; l++)
        for (i32 b = 0; b < (l == 12 ? 32 : 16); b++)
            input.push_back(l == 12 ? (b % 2 ? 255 : static_cast<u8>(b)) : b == 2 ? 255 : static_cast<u8>(l + b));
    std::vector<u8> words = fixture::effect_list(list);
    input.push_back(static_cast<u8>(list.size()));
    for (size_t r = 0; r < list.size(); r++)
        input.insert(input.end(), words.begin() + static_cast<long>(4 * record_words * r),
                     words.begin() + static_cast<long>(4 * (record_words * r + used_words)));
    input.insert(input.end(), actions.begin(), actions.end());
    return input;
}

} // namespace

std::vector<FuzzInput> fuzz_seeds() {
    std::vector<FuzzInput> seeds;
    seeds.push_back(seed(1, 0, {{9, 40, 20, 8, 0, 0, 0, 0, 0, 3, 1}, {12, 60, 30, 0, 8, 1, 2, 6, 2, 0, 1}}, {}));
    seeds.push_back(seed(0, 2, {{25, 10, 10, 16, -14, 2, 1, 0, 0, 0, 1}, {40, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
                         {3, 0, 0, 0, 20, 0, 0, 3, 2, 0, 4, 50, 30, 8, 10, 10, 1, 3, 2, 5, 12, 20, 0xF8, 0xF7, 2, 9}));
    std::vector<u8> busy;
    for (i32 t = 0; t < 120; t++)
        busy.insert(busy.end(), {static_cast<u8>(3 | (t % 3 ? 4 : 8)), static_cast<u8>(t % 30), static_cast<u8>(t),
                                 static_cast<u8>(20 - t), static_cast<u8>(t * 7), static_cast<u8>(t * 13),
                                 static_cast<u8>(t), static_cast<u8>(t * 3), static_cast<u8>(t), static_cast<u8>(t)});
    seeds.push_back(seed(1, 2, {{26, 50, 30, 0, 0, 0, 0, 0, 0, 9, 1}}, busy));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    set_up();
    FuzzReader in{data, size};
    g::view_x.set(static_cast<i16>(in.be16()));
    g::view_y.set(static_cast<i16>(in.be16()));
    g::room_scrolls_across.set(in.byte());
    g::room_extra_screens.set(in.byte() % 3);
    g::bomb_active.set(0);

    effect_kinds_init();
    EffectKind* kinds = effect_kinds();
    for (i32 k = 0; k < effect_kind_count; k++) {
        kinds[k].effect_class = in.byte();
        kinds[k].stops_on_solid = in.byte();
        kinds[k].bounces = in.byte();
        kinds[k].kept_off_screen = in.byte();
    }
    std::vector<FrameList> lists = frame_lists();
    for (const FrameList& l : lists)
        for (u32 b = 0; b < l.size; b++) l.bytes[b] = in.byte();
    i32* list = reinterpret_cast<i32*>(res_ptr(res_effect_spawn_list));
    std::memset(list, 0, records * record_words * 4);
    for (i32 r = 0, n = in.byte() % (records + 1); r < n; r++)
        for (i32 w = 0; w < used_words; w++) list[r * record_words + w] = static_cast<i32>(in.be32());

    // Guards round the pool: the area's unused rest and the bytes either side.
    u8* area = res_ptr(res_effect_kinds);
    std::memset(area - guard, guard_byte, guard);
    std::memset(area + pool_bytes, guard_byte, effect_area_size - pool_bytes + guard);
    std::vector<u8> kinds_before(reinterpret_cast<u8*>(kinds), reinterpret_cast<u8*>(kinds + effect_kind_count));
    std::vector<std::vector<u8>> lists_before;
    for (const FrameList& l : lists) lists_before.emplace_back(l.bytes, l.bytes + l.size);

    effect_reset_for_room();
    check_pool();
    for (i32 t = 0; t < ticks; t++) {
        tick_action(in);
        effect_update_all();
        for (i32 i = 0; i < effect_slot_count; i++) {
            EffectSlot& s = effect_slots()[i];
            if (s.state == effect_active && s.visible) effect_frame_now(&s);
        }
        check_pool();
    }

    for (i32 b = 0; b < guard; b++) FUZZ_CHECK(area[b - guard] == guard_byte);
    for (u32 b = pool_bytes; b < effect_area_size + guard; b++) FUZZ_CHECK(area[b] == guard_byte);
    // Only kind 1's lists change, by the send-backs.
    EffectKind sent_back = kinds[effect_kind_sent_back];
    kinds[effect_kind_sent_back] = reinterpret_cast<const EffectKind*>(kinds_before.data())[effect_kind_sent_back];
    FUZZ_CHECK(std::memcmp(kinds, kinds_before.data(), kinds_before.size()) == 0);
    kinds[effect_kind_sent_back] = sent_back;
    for (size_t l = 0; l < lists.size(); l++)
        FUZZ_CHECK(std::memcmp(lists[l].bytes, lists_before[l].data(), lists[l].size) == 0);
    return 0;
}
