/*
 * Hands out and frees the shared pickup slots, lowest free index first, and lands thrown bombs and
 * lures in them.
 */
#include "game/pickup_slots.h"

#include "game/places.h"

namespace {

constexpr i32 bomb_timer = 32, lure_timer = 240;

} // namespace

i32 pickup_spawn(i32 space, i32 id, i32 x, i32 y, i32 kind, i32 timer) {
    for (i32 i = 0; i < pickup_slot_count; i++) {
        PickupSlot s = g::pickup_slots.get(i);
        // A slot still waiting to be erased is passed over, since filling it would reset its erase
        // state.
        if (s.code != pickup_code_free || s.erase_state) continue;
        // Space 1 with id 6 gives 106; space 0 with id 54 gives 54.
        s.code = static_cast<u8>(space * 100 + id);
        s.map_x = static_cast<i16>(x);
        s.map_y = static_cast<i16>(y);
        s.screen_x = s.previous_x = static_cast<i16>(x - g::view_x.get());
        s.screen_y = s.previous_y = static_cast<i16>(y - g::view_y.get());
        s.kind = static_cast<u8>(kind);
        s.timer = static_cast<u16>(timer);
        s.visible = s.visible_before = s.erase_state = 0;
        g::pickup_slots.set(i, s);
        return 1;
    }
    return 0;
}

void pickup_remove(i32 i) {
    PickupSlot s = g::pickup_slots.get(i);
    s.code = pickup_code_free;
    // A slot that was not showing has nothing to erase and can be taken again at once.
    if (s.visible) s.erase_state = 2;
    g::pickup_slots.set(i, s);
}

i32 pickup_place_bomb(i32 x, i32 y) {
    if (!pickup_spawn(pickup_space_loose, pickup_kind_bomb, x, y, pickup_kind_bomb, bomb_timer)) return 0;
    g::bomb_on_ground.set(1);
    return 1;
}

void pickup_place_lure(i32 x, i32 y) {
    pickup_spawn(pickup_space_loose, pickup_kind_lure, x, y, pickup_kind_lure, lure_timer);
    // This countdown runs apart from the slot's own timer.
    g::lure_countdown.set(lure_timer);
    g::lure_cell_x.set(static_cast<i16>(x));
    g::lure_cell_y.set(static_cast<i16>(y));
}
