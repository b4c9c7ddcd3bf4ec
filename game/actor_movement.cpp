#include "game/actor_movement.h"

#include "game/main_memory.h"

namespace {

constexpr u32 object_record_bytes = 176, record_behaviour_kind = 80;
constexpr u8 behaviour_jumper = 4;
constexpr i32 item_light_2 = 2;

bool actor_index(i32 i) { return i >= 1 && i < actor_count; }

// The jumpers of the rooms 67..75 show only in the light of item 2.
bool hidden_in_the_dark(i32 i) {
    const u8* record = res_ptr(res_object_records) + static_cast<u32>(i - 1) * object_record_bytes;
    i32 room = res(res_current_room);
    return g::actor_active.get(i) && record[record_behaviour_kind] == behaviour_jumper && room >= 67 && room <= 75 &&
           !g::item_counts.get(item_light_2);
}

} // namespace

bool actor_on_screen(i32 i) {
    if (!actor_index(i) || hidden_in_the_dark(i)) return false;
    const ActorPosition* at = from_game_addr<const ActorPosition>(g::position_table.get(i));
    i32 vx = g::view_x.get(), vy = g::view_y.get();
    return at->map_x - 9 >= vx - 8 && at->map_x + 10 < vx + 104 && at->map_y - 14 >= vy && at->map_y < vy + 60;
}

bool actor_was_on_screen(i32 i) {
    if (!actor_index(i)) return false;
    i32 x = g::actor_drawn_x.get(i), y = g::actor_drawn_y.get(i);
    return x >= -8 && x + 18 <= 103 && y >= 0 && y + 14 <= 59;
}
