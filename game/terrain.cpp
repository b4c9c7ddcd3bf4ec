/*
 * Reads, probes and patches the room's tile map. Map bytes are reached through cell(), which turns
 * coordinates into a flat index and gives null when that falls outside, so callers may step over
 * the edges. terrain_probe_cell sorts a tile code into the flags of a probe record. The
 * save-and-fill writers stamp a code over cells and keep the old bytes, which the put writers can
 * lay back later.
 */
#include "game/terrain.h"

#include "game/main_memory.h"
#include "game/places.h"

#include <algorithm>

namespace {

// Where the fields terrain_restore_platform reads lie in an actor's records.
constexpr u32 state_facing = 0;                       // ActorState: i32 facing
constexpr u32 position_map_x = 8, position_map_y = 12; // ActorPosition: i32 map x and y
constexpr i32 facing_right = 2, facing_left = 6;

// The map byte of cell (x, y), or null when its index lies outside the map.
u8* cell(i32 x, i32 y) {
    // With no map resource the null goes on to the callers: reads give 0 and writes do nothing.
    u8* map = res_ptr(res_terrain_map);
    return map && terrain_cell_inside(x, y) ? map + terrain_cell_index(x, y) : nullptr;
}

// A cell outside the map still uses up its source byte, so the bytes after it land in their own
// cells.
void put_cells(i32 x, i32 y, i32 n, i32 dx, i32 dy, const u8* source) {
    for (i32 k = 0; k < n; k++)
        if (u8* c = cell(x + k * dx, y + k * dy)) *c = source[k];
}

void save_fill_cells(i32 x, i32 y, i32 n, i32 dx, i32 dy, u8* save, u8 code) {
    for (i32 k = 0; k < n; k++) {
        u8* c = cell(x + k * dx, y + k * dy);
        // The 0 for a cell outside the map holds its place in save; put_cells skips the same cell
        // when the bytes go back.
        save[k] = c ? *c : 0;
        if (c) *c = code;
    }
}

// An exit trigger counts for the hero only away from actor marks and platform surfaces in
// the columns on either side; the cells straight above and below do not matter.
bool trigger_beside_mark(i32 x, i32 y) {
    for (i32 dx : {-1, 1})
        for (i32 dy : {-1, 0, 1}) {
            i32 code = terrain_cell_at(x + dx, y + dy);
            if (code == terrain_mark_53 || code == terrain_mark_93 || code == terrain_mark_20 ||
                code == terrain_platform_surface)
                return true;
        }
    return false;
}

} // namespace

bool terrain_is_exit_code(i32 code) {
    return code == 77 || code == 79 || code == 84 || code == 89 || code == 91 || code == 94;
}

TerrainProbe* terrain_hero_probe() { return reinterpret_cast<TerrainProbe*>(g::hero_probe.bytes()); }

// Computed in 64 bits, so that a far-off y cannot wrap round to an index inside the map.
i64 terrain_cell_index(i32 x, i32 y) { return x + i64{y} * g::terrain_row_width.get(); }

bool terrain_cell_inside(i32 x, i32 y) {
    i64 size = std::min<i64>(i64{g::terrain_row_width.get()} * g::terrain_rows.get(), terrain_map_size);
    i64 index = terrain_cell_index(x, y);
    return index >= 0 && index < size;
}

i32 terrain_cell_at(i32 x, i32 y) {
    const u8* c = cell(x, y);
    return c ? *c : 0;
}

// Slopes also count as wall, and ledges and the remover as ground, so a caller may test the broad
// flag or the exact one.
void terrain_probe_cell(i32 x, i32 y, TerrainProbe* probe) {
    *probe = {};
    bool hero = probe == terrain_hero_probe();
    i32 code = terrain_cell_at(x, y);
    switch (code) {
    case terrain_floor:
    case terrain_anchor:
        probe->solid = probe->ground = 1;
        break;
    // For an actor's probe this code leaves every field 0, free included, as the case does not
    // reach default.
    case terrain_platform_surface:
        if (hero) probe->solid = probe->ground = 1;
        break;
    case terrain_ledge_5:
        probe->ledge_5 = probe->ground = 1;
        break;
    case terrain_ledge_8:
        probe->ledge_8 = probe->ground = 1;
        break;
    case terrain_exit_trigger:
        if (!hero || !trigger_beside_mark(x, y)) probe->exit_trigger = 1;
        break;
    case terrain_ledge_14:
        probe->ledge_14 = probe->ground = 1;
        break;
    case terrain_mark_20:
        probe->mark_20 = 1;
        break;
    case terrain_rope:
        probe->rope = 1;
        break;
    case terrain_ledge_31:
        probe->ledge_31 = probe->ground = 1;
        break;
    case terrain_slope_rising_right:
        probe->wall = 1;
        probe->slope_rising_right = 1;
        break;
    case terrain_ladder:
        probe->ladder = 1;
        break;
    case terrain_mark_53:
        probe->mark_53 = 1;
        break;
    case terrain_wall:
        probe->wall = 1;
        break;
    case terrain_remover:
        probe->remover = probe->solid = probe->ground = 1;
        break;
    case terrain_lethal:
        probe->lethal = 1;
        break;
    case terrain_slope_rising_left:
        probe->wall = 1;
        probe->slope_rising_left = 1;
        break;
    case terrain_mark_93:
        probe->mark_93 = 1;
        break;
    // Code 0 lands here too, so a cell outside the map probes as free.
    default:
        if (terrain_is_exit_code(code))
            probe->exit = 1;
        else
            probe->free = 1;
    }
}

i32 terrain_row_free_extent(i32 x, i32 y, i32 n) {
    i32 d = n > 0 ? 1 : -1;
    // The hero's facing decides for the slopes, whichever way the search goes.
    i32 facing = load_i32(g::hero_state.bytes() + state_facing);
    // With x = 10 and n = 5, a wall at 13 gives 12 and an open row gives 14; with n = -5 an open
    // row gives 6. A block at x itself gives the cell behind the start, 9 when going right.
    for (i32 k = 0; k != n; k += d) {
        i32 code = terrain_cell_at(x + k, y);
        if (code == terrain_wall || (code == terrain_slope_rising_right && facing == facing_right) ||
            (code == terrain_slope_rising_left && facing == facing_left))
            return x + k - d;
    }
    return x + n - d;
}

void terrain_put_row(i32 x, i32 y, i32 n, const u8* source) { put_cells(x, y, n, 1, 0, source); }
void terrain_put_column(i32 x, i32 y, i32 n, const u8* source) { put_cells(x, y, n, 0, 1, source); }
void terrain_save_fill_row(i32 x, i32 y, i32 n, u8* save, u8 code) { save_fill_cells(x, y, n, 1, 0, save, code); }
void terrain_save_fill_column(i32 x, i32 y, i32 n, u8* save, u8 code) {
    save_fill_cells(x, y, n, 0, 1, save, code);
}

// The cells follow from the actor's present position and facing, so this must run before either
// changes. Actor 3 at (40, 20) facing right gets bytes 54..65 of the buffer in cells 32..43 of row
// 19; facing otherwise, in cells 37..48.
void terrain_restore_platform(i32 i) {
    if (i < 0 || i >= actor_count) return;
    const u8* position = from_game_addr<u8>(g::position_table.get(i));
    const u8* state = from_game_addr<u8>(g::state_table.get(i));
    i32 x = load_i32(position + position_map_x), y = load_i32(position + position_map_y);
    i32 from = load_i32(state + state_facing) == facing_right ? x - 8 : x - 3;
    terrain_put_row(from, y - 1, 12, res_ptr(res_terrain_kept_a) + static_cast<u32>(i) * terrain_save_area_size);
}
