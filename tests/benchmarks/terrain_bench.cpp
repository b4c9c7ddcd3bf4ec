// Terrain probes, the hero's and an actor's, along the rows of a three-screen room: what every
// step of the hero and the actors pays per cell.
#include "game/main_memory.h"
#include "game/places.h"
#include "game/screen.h"
#include "game/terrain.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/log.h"
#include "tools/game_data.h"

#include <benchmark/benchmark.h>

namespace {

constexpr i32 width = 288, rows = 60;

void set_up() {
    if (game_memory_base) return;
    log_open();
    game_memory_create();
    game_places_bind();
    screen_open_and_create();
    screen_setup_chains();
    // Floors, walls, slopes, ladders and exit triggers beside marks, repeated across the room.
    std::vector<u8> map(width * rows, 0);
    for (i32 y = 0; y + 4 <= rows; y += 4)
        for (i32 x = 0; x + 24 <= width; x += 24)
            fixture::paint_terrain(map, width, x, y, {"..+E+..H..W..E..........", "########/\\####{H}###=E==", "",
                                                      "......X....[O..........."});
    std::memcpy(res_ptr(res_terrain_map), map.data(), map.size());
    g::terrain_row_width.set(width);
    g::terrain_rows.set(rows);
}

void probe_rows(benchmark::State& state, TerrainProbe* (*probe)()) {
    set_up();
    for (auto _ : state) {
        for (i32 y = 0; y < rows; y++)
            for (i32 x = 0; x < width; x++) terrain_probe_cell(x, y, probe());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width * rows);
}

void BM_ProbeHero(benchmark::State& state) { probe_rows(state, terrain_hero_probe); }
void BM_ProbeActor(benchmark::State& state) {
    probe_rows(state, [] { return from_game_addr<TerrainProbe>(g::probe_table.get(5)); });
}

} // namespace

BENCHMARK(BM_ProbeHero)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProbeActor)->Unit(benchmark::kMicrosecond);
