#include "game/actor_movement.h"

#include "game/main_memory.h"
#include "game/terrain.h"

namespace {

constexpr u8 kind_platform = 5;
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

void actor_step_x(i32 i, i32 dx, i32 careful) {
    if (i < 0 || i >= actor_count) return;
    TerrainProbe* probe = from_game_addr<TerrainProbe>(g::probe_table.get(i));
    ActorState* state = from_game_addr<ActorState>(g::state_table.get(i));
    ActorPosition* at = from_game_addr<ActorPosition>(g::position_table.get(i));
    auto move_y = [&](i32 dy) {
        at->map_y += dy;
        at->screen_y += dy;
        g::actor_box_y.set(i, g::actor_box_y.get(i) + dy);
    };
    auto probe_ahead = [&](i32 dy) { terrain_probe_cell(at->map_x + dx, at->map_y + dy, probe); };

    probe_ahead(-1);
    if (!probe->wall) {
        if (probe->solid) {
            // A stack of solid cells is climbed to its top.
            do {
                move_y(-1);
                probe_ahead(-1);
            } while (probe->solid);
        } else if (probe->ledge_14 || probe->ledge_31 || probe->ledge_8 || probe->ledge_5 || probe->exit_trigger ||
                   probe->lethal) {
            move_y(-1);
        } else {
            probe_ahead(0);
            if (!probe->wall && !probe->ground && !probe->ladder && !probe->rope && !probe->exit_trigger &&
                !probe->lethal) {
                probe_ahead(1);
                if (probe->slope_rising_right || probe->slope_rising_left) {
                    move_y(1);
                } else if (!probe->wall) {
                    if ((careful && probe->free) ||
                        ((probe->mark_53 || probe->mark_93) && state->kind != kind_platform)) {
                        state->stepped = 0;
                        return;
                    }
                    move_y(1);
                }
            }
        }
    }
    if (probe->wall) {
        state->list_started = 0;
        state->stepped = 0;
        return;
    }
    at->map_x += dx;
    at->screen_x += dx;
    g::actor_box_x.set(i, g::actor_box_x.get(i) + dx);
    state->stepped = 1;
}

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
