// The inventory on fuzzed items, as a loaded save file and the game's data may give them: any
// 16-bit counters, any equipped byte, item names at any address in and around the global-data
// block, then the slot list, the cursor's start, the screen drawn in one of the builds and the
// cursor moved with its highlight. The list never holds more than ten items, nothing but
// listed items is ever the cursor's, and nothing leaves its memory (the sanitizers).
//
// The input: the build (byte 0 mod 3), the equipped item, the life containers, 28 big-endian
// counters, 56 big-endian name offsets (from 64 bytes before the block, so that some lie
// outside it), 64 bytes of text put at the block's end; then a direction code a byte.
#include "game/inv.h"
#include "game/load.h"
#include "game/main_memory.h"
#include "game/places.h"
#include "game/screen.h"
#include "runtime/system/game_memory.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/game_data.h"

namespace {

constexpr size_t names_at = 3 + 2 * 28, text_at = names_at + 2 * 56, header_size = text_at + 64;
constexpr size_t most_moves = 400;

void set_up() {
    if (!fuzz_game_display()) return;
    std::vector<u8> interface = fixture::interface_data_with_pictures(25600, 2);
    std::memcpy(res_ptr(res_interface), interface.data(), interface.size());
    load_interface_graphics(res_ptr(res_interface));
    fuzz_globals_keep();
}

const GamePlaces* const builds[3] = {&game_places_nl, &game_places_de, &game_places_fr};

FuzzInput seed(u8 equipped, const std::vector<std::pair<i32, u16>>& counts, const std::vector<u8>& moves) {
    FuzzInput input(header_size, 0);
    input[0] = static_cast<u8>(moves.size() % 3);
    input[1] = equipped;
    input[2] = 3;
    for (const auto& [item, n] : counts) store_be16(input.data() + 3 + 2 * item, n);
    // Names from the text at the block's end: offsets counted from 64 bytes before the block.
    const char text[] = "Lamp\0Rope\0Key\0";
    std::memcpy(input.data() + text_at, text, sizeof text);
    for (i32 k = 0; k < 56; k++)
        store_be16(input.data() + names_at + 2 * k, static_cast<u16>(64 + globals_layout.size - 64 + 5 * (k % 3)));
    input.insert(input.end(), moves.begin(), moves.end());
    return input;
}

} // namespace

std::vector<FuzzInput> fuzz_seeds() {
    std::vector<FuzzInput> seeds;
    std::vector<u8> walk;
    for (i32 k = 0; k < 60; k++) walk.push_back(static_cast<u8>(k % 10));
    seeds.push_back(
        seed(99, {{8, 12}, {7, 5}, {13, 1}, {2, 1}, {6, 1}, {4, 1}, {5, 1}, {9, 1}, {10, 1}, {11, 1}}, walk));
    seeds.push_back(seed(12, {{3, 1}, {6, 1}, {11, 1}, {12, 1}, {21, 1500}, {22, 300}}, {4, 4, 2, 8}));
    seeds.push_back(seed(200, {}, {4, 2}));
    seeds.push_back(seed(15, {{15, 1}, {0, 1}, {24, 1}, {27, 1}}, {3, 3, 3}));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    set_up();
    if (size < header_size) return 0;
    fuzz_globals_restore();
    const InvScreenLayout& l = inv_screen_layout_of(*builds[data[0] % 3]);
    g::equipped_item.set(data[1]);
    g::life_containers.set(data[2]);
    for (i32 i = 0; i < 28; i++) g::item_counts.set(i, load_be16(data + 3 + 2 * i));
    u8* block_end = game_globals + globals_layout.size;
    std::memcpy(block_end - 64, data + text_at, 64);
    for (i32 k = 0; k < 56; k++) {
        i64 offset = i64{load_be16(data + names_at + 2 * k)} - 64;
        g::item_name_table.set(k, static_cast<u32>(to_game_addr(game_globals) + offset));
    }

    i32 cursor = inv_cursor_for_current(1);
    i32 listed = g::inv_slot_count.get();
    FUZZ_CHECK(listed >= 0 && listed <= inv_slots);
    FUZZ_CHECK(cursor == inv_none || (cursor < listed && g::inv_slot_items.get(cursor) == g::equipped_item.get()));
    FUZZ_CHECK(cursor != inv_none || g::equipped_item.get() == inv_none);

    u8* picture = res_ptr(res_picture_a1);
    inv_screen_draw(l, picture);
    if (cursor != inv_none) inv_slot_highlight(l, picture, cursor);
    for (size_t k = header_size; k < size && k < header_size + most_moves; k++) {
        i32 next = inv_move_cursor(data[k] % 12, cursor);
        if (next == inv_none || next == cursor) continue;
        FUZZ_CHECK(next < listed);
        inv_slot_unhighlight(l, picture, cursor);
        inv_slot_highlight(l, picture, next);
        cursor = next;
    }
    return 0;
}
