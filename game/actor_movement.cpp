#include "game/actor_movement.h"

#include "game/main_memory.h"
#include "game/terrain.h"

namespace {

constexpr u8 kind_platform = 5;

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
