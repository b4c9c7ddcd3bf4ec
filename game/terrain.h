// The room's terrain map: one tile code a 4 x 4-pixel cell, at resource entry 74, cell (x, y)
// at byte x + y * terrain_row_width. The hero, the actors and the room loop read and change
// it only through these functions.
//
// Cells are reached by their byte index alone: x = -1 is the last cell of the row above and
// x = row width the first of the row below. An index outside the map (terrain_row_width *
// terrain_rows bytes, and never past the map's 18432-byte region) reads 0 and is not written;
// the save-and-fill writers save 0 for it. Callers step off the map's edges (actors mark cells
// left of and above their own, the hero probes the row and column before the first), so this
// keeps every such step inside the map's region.
#pragma once

#include "runtime/common.h"
#include "versions/game_records.h"

constexpr u32 terrain_map_size = 18432;
// Bytes of each actor's area in the two terrain save buffers (entries 56 and 55).
constexpr u32 terrain_save_area_size = 18;

// The tile codes the game gives a meaning to.
enum TerrainCode : u8 {
    terrain_floor = 1,
    terrain_platform_surface = 3, // solid for the hero alone
    terrain_ledge_5 = 5,
    terrain_ledge_8 = 8,
    terrain_exit_trigger = 12,
    terrain_ledge_14 = 14,
    terrain_mark_20 = 20,
    terrain_rope = 25,
    terrain_anchor = 28,
    terrain_ledge_31 = 31,
    terrain_slope_rising_right = 37,
    terrain_ladder = 48,
    terrain_mark_53 = 53,
    terrain_wall = 57,
    terrain_remover = 74,
    terrain_lethal = 82,
    terrain_slope_rising_left = 86,
    terrain_mark_93 = 93,
};

// True for the codes of the exit cells (77, 79, 84, 89, 91, 94).
bool terrain_is_exit_code(i32 code);

// The hero's probe (the global hero_probe).
TerrainProbe* terrain_hero_probe();

// The tile code of cell (x, y), 0..255.
i32 terrain_cell_at(i32 x, i32 y);
// Whether cell (x, y) lies in the map (its byte index within it), and that index.
bool terrain_cell_inside(i32 x, i32 y);
i64 terrain_cell_index(i32 x, i32 y);
// Clears probe, then sets the fields of cell (x, y)'s code. The hero's rules (code 3 solid,
// code 12 only away from actor marks and platform surfaces) hold when probe is hero_probe
// itself, however it was reached; every other record gets the actors' rules.
void terrain_probe_cell(i32 x, i32 y, TerrainProbe* probe);
// Walks row y from x towards n's sign up to, not including, x + n; returns the cell before
// the first that blocks (a wall 57, or the slope that rises the way the hero faces), else
// x + n - d.
i32 terrain_row_free_extent(i32 x, i32 y, i32 n);

// n bytes of source into cells (x, y) .. (x + n - 1, y).
void terrain_put_row(i32 x, i32 y, i32 n, const u8* source);
// n bytes of source into cells (x, y) .. (x, y + n - 1).
void terrain_put_column(i32 x, i32 y, i32 n, const u8* source);
// Saves the n cells from (x, y) rightwards into save, in order, and writes code into each.
void terrain_save_fill_row(i32 x, i32 y, i32 n, u8* save, u8 code);
// The same down a column.
void terrain_save_fill_column(i32 x, i32 y, i32 n, u8* save, u8 code);
// Puts back the 12 cells platform actor i (0..20) covers, from its area of the first save
// buffer: into row y - 1 from x - 8 when it faces right (2), else from x - 3.
void terrain_restore_platform(i32 i);
