// The terrain map's accessors on game memory laid out as the game lays it: the probe of every
// tile code for the hero and for an actor, the exit trigger's neighbour test, the free-extent
// search, the save-and-fill writers with their restores, and the map's edges.
#include "game/main_memory.h"
#include "game/places.h"
#include "game/screen.h"
#include "game/terrain.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/log.h"
#include "tests/test_support.h"
#include "tools/game_data.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<u8>;
using fixture::paint_terrain;
using fixture::pattern;

// Bytes watched on each side of the map's region.
constexpr u32 margin = 256;

// A probe's fields by name, as the record lists them (the spare byte among them).
struct Field {
    const char* name;
    size_t offset, width;
};
#define TERRAIN_TEST_FIELD(type, name) {#name, offsetof(TerrainProbe, name), sizeof(type)},
#define TERRAIN_TEST_ARRAY(type, name, count)
const Field probe_fields[] = {TERRAIN_PROBE_FIELDS(TERRAIN_TEST_FIELD, TERRAIN_TEST_ARRAY)};
#undef TERRAIN_TEST_FIELD
#undef TERRAIN_TEST_ARRAY

// The fields that are 1 after a probe, by name; all others are 0.
void expect_fields(const TerrainProbe& probe, const std::set<std::string>& set, const std::string& what) {
    const u8* bytes = reinterpret_cast<const u8*>(&probe);
    for (const Field& f : probe_fields) {
        i64 value = f.width == 4 ? load_i32(bytes + f.offset) : bytes[f.offset];
        EXPECT_EQ(value, set.count(f.name) ? 1 : 0) << what << ", field " << f.name;
    }
}

class Terrain : public testing::Test {
protected:
    void SetUp() override {
        log_open();
        game_memory_create();
        game_places_bind();
        screen_open_and_create();
        screen_setup_chains();
        // Something to find on either side of the map and in its unused tail.
        Bytes around = pattern(terrain_map_size + 2 * margin, 5);
        std::memcpy(map() - margin, around.data(), around.size());
        use_map(96, 60, Bytes(96 * 60, 0));
    }

    static u8* map() { return res_ptr(res_terrain_map); }
    // The map's region and the margins around it.
    static Bytes window() { return Bytes(map() - margin, map() + terrain_map_size + margin); }
    static u8& in(Bytes& window, i32 index) { return window[margin + static_cast<u32>(index)]; }

    // A room's map of width x rows cells.
    static void use_map(i32 width, i32 rows, const Bytes& cells) {
        g::terrain_row_width.set(width);
        g::terrain_rows.set(rows);
        if (!cells.empty()) std::memcpy(map(), cells.data(), cells.size());
    }
    static void paint(i32 x, i32 y, const std::vector<std::string>& rows) {
        Bytes cells(map(), map() + 96 * 60);
        paint_terrain(cells, 96, x, y, rows);
        use_map(96, 60, cells);
    }
    static void face(i32 facing) { store_u32(g::hero_state.bytes(), static_cast<u32>(facing)); }
    static TerrainProbe* actor_probe(i32 i) { return from_game_addr<TerrainProbe>(g::probe_table.get(i)); }
    static u8* save_area(i32 i) { return res_ptr(res_terrain_kept_a) + i * terrain_save_area_size; }
};

TEST_F(Terrain, ProbeRecordIsFourWordsThenFifteenBytes) {
    EXPECT_EQ(sizeof(TerrainProbe), 32u);
    EXPECT_EQ(offsetof(TerrainProbe, rope), 12u);
    EXPECT_EQ(offsetof(TerrainProbe, solid), 16u);
    EXPECT_EQ(offsetof(TerrainProbe, exit_trigger), 30u);
    EXPECT_EQ(g::hero_probe.addr() % 4, 0u);
}

// Every code, alone in its neighbourhood, in the hero's probe (reached through the probe
// table too) and in an actor's: exactly the fields of its code, whatever the probe held.
TEST_F(Terrain, EveryCodeSetsExactlyItsFields) {
    const std::pair<i32, std::set<std::string>> listed[] = {
        {1, {"solid", "ground"}},
        {5, {"ledge_5", "ground"}},
        {8, {"ledge_8", "ground"}},
        {12, {"exit_trigger"}},
        {14, {"ledge_14", "ground"}},
        {20, {"mark_20"}},
        {25, {"rope"}},
        {28, {"solid", "ground"}},
        {31, {"ledge_31", "ground"}},
        {37, {"wall", "slope_rising_right"}},
        {48, {"ladder"}},
        {53, {"mark_53"}},
        {57, {"wall"}},
        {74, {"remover", "solid", "ground"}},
        {77, {"exit"}},
        {79, {"exit"}},
        {82, {"lethal"}},
        {84, {"exit"}},
        {86, {"wall", "slope_rising_left"}},
        {89, {"exit"}},
        {91, {"exit"}},
        {93, {"mark_93"}},
        {94, {"exit"}},
    };
    ASSERT_EQ(actor_probe(0), terrain_hero_probe());
    for (i32 code = 0; code < 256; code++) {
        std::set<std::string> actor = {"free"};
        for (const auto& [listed_code, fields] : listed)
            if (listed_code == code) actor = fields;
        std::set<std::string> hero = code == 3 ? std::set<std::string>{"solid", "ground"} : actor;
        if (code == 3) actor = {};
        map()[10 + 20 * 96] = static_cast<u8>(code);
        EXPECT_EQ(terrain_cell_at(10, 20), code);
        for (i32 i : {0, 7}) {
            std::memset(actor_probe(i), 0xFF, sizeof(TerrainProbe));
            terrain_probe_cell(10, 20, actor_probe(i));
            expect_fields(*actor_probe(i), i == 0 ? hero : actor,
                          "code " + std::to_string(code) + (i == 0 ? ", hero" : ", actor"));
        }
    }
}

// A copy of the hero's probe elsewhere is an actor's: the record itself decides.
TEST_F(Terrain, HeroRulesGoByTheRecordNotItsContents) {
    paint(10, 20, {"="});
    terrain_probe_cell(10, 20, terrain_hero_probe());
    *actor_probe(3) = *terrain_hero_probe();
    terrain_probe_cell(10, 20, actor_probe(3));
    expect_fields(*actor_probe(3), {}, "code 3, actor");
    expect_fields(*terrain_hero_probe(), {"solid", "ground"}, "code 3, hero");
}

// An exit trigger beside an actor mark or a platform surface, in either side column, is
// nothing to the hero and still a trigger to actors; straight above and below it counts for
// neither, nor does any other code beside it.
TEST_F(Terrain, ExitTriggerNeighbours) {
    const std::pair<i32, i32> sides[] = {{-1, -1}, {-1, 0}, {-1, 1}, {1, -1}, {1, 0}, {1, 1}};
    const std::pair<i32, i32> straight[] = {{0, -1}, {0, 1}};
    struct Neighbour {
        i32 dx, dy, code;
        bool blocks;
    };
    std::vector<Neighbour> cases;
    for (i32 code : {53, 93, 20, 3}) {
        for (auto [dx, dy] : sides) cases.push_back({dx, dy, code, true});
        for (auto [dx, dy] : straight) cases.push_back({dx, dy, code, false});
    }
    for (i32 code : {1, 12, 57, 52, 94})
        for (auto [dx, dy] : sides) cases.push_back({dx, dy, code, false});
    for (const Neighbour& n : cases) {
        use_map(96, 60, Bytes(96 * 60, 0));
        map()[10 + 20 * 96] = 12;
        map()[10 + n.dx + (20 + n.dy) * 96] = static_cast<u8>(n.code);
        std::string what = "code " + std::to_string(n.code) + " at (" + std::to_string(n.dx) + ", " +
                           std::to_string(n.dy) + ")";
        terrain_probe_cell(10, 20, terrain_hero_probe());
        expect_fields(*terrain_hero_probe(), n.blocks ? std::set<std::string>{} : std::set<std::string>{"exit_trigger"},
                      what + ", hero");
        terrain_probe_cell(10, 20, actor_probe(1));
        expect_fields(*actor_probe(1), {"exit_trigger"}, what + ", actor");
    }
}

struct ExtentCase {
    const char* name;
    const char* row; // from cell 0 of row 30
    i32 x, n, facing, result;
};

void PrintTo(const ExtentCase& c, std::ostream* out) { *out << c.name; }

class TerrainExtent : public Terrain, public testing::WithParamInterface<ExtentCase> {};

TEST_P(TerrainExtent, FreeExtent) {
    const ExtentCase& c = GetParam();
    paint(0, 30, {c.row});
    face(c.facing);
    EXPECT_EQ(terrain_row_free_extent(c.x, 30, c.n), c.result);
}

const ExtentCase extent_cases[] = {
    {"open to the right", "....................", 10, 5, 2, 14},
    {"open to the left", "....................", 10, -5, 2, 6},
    {"wall at x to the right", "..........W.........", 10, 5, 2, 9},
    {"wall at x to the left", "..........W.........", 10, -5, 2, 11},
    {"wall ahead", ".............W......", 10, 5, 6, 12},
    {"wall behind to the left", ".......W............", 10, -5, 2, 8},
    {"wall just past the end", "...............W....", 10, 5, 2, 14},
    {"floors and solids pass", "..........#=@K<>E|H.", 10, 9, 2, 18},
    {"slope 37 ahead facing right", "............/.......", 10, 5, 2, 11},
    {"slope 37 ahead facing left", "............/.......", 10, 5, 6, 14},
    {"slope 37 behind facing right", "......../...........", 10, -5, 2, 9},
    {"slope 37 behind facing left", "......../...........", 10, -5, 6, 6},
    {"slope 86 ahead facing left", "............\\.......", 10, 5, 6, 11},
    {"slope 86 ahead facing right", "............\\.......", 10, 5, 2, 14},
    {"slope 86 behind facing left", "........\\...........", 10, -5, 6, 9},
    {"slope 86 behind facing right", "........\\...........", 10, -5, 2, 6},
};
INSTANTIATE_TEST_SUITE_P(Cases, TerrainExtent, testing::ValuesIn(extent_cases), CaseName());

// Save and fill along a row and down a column of a wide room, then put the saved bytes back:
// only the run changes, and the put leaves the map as it was.
TEST_F(Terrain, SaveFillThenPutRestoresExactly) {
    use_map(288, 60, pattern(288 * 60, 9));
    const Bytes before = window();
    u8 save[14];

    terrain_save_fill_row(100, 40, 12, save, 3);
    Bytes expected = before;
    for (i32 k = 0; k < 12; k++) {
        EXPECT_EQ(save[k], in(expected, 100 + k + 40 * 288)) << k;
        in(expected, 100 + k + 40 * 288) = 3;
    }
    EXPECT_EQ(window(), expected);
    terrain_put_row(100, 40, 12, save);
    EXPECT_EQ(window(), before);

    terrain_save_fill_column(200, 20, 14, save, 37);
    expected = before;
    for (i32 k = 0; k < 14; k++) {
        EXPECT_EQ(save[k], in(expected, 200 + (20 + k) * 288)) << k;
        in(expected, 200 + (20 + k) * 288) = 37;
    }
    EXPECT_EQ(window(), expected);
    terrain_put_column(200, 20, 14, save);
    EXPECT_EQ(window(), before);
}

// A platform lays its 12-cell row one row above its feet, from x - 8 facing right and from
// x - 3 facing left; the restore puts back exactly those cells from its save area.
TEST_F(Terrain, PlatformRestoreByFacing) {
    for (auto [facing, start] : {std::pair{2, 42}, std::pair{6, 47}}) {
        SCOPED_TRACE(facing);
        use_map(96, 60, pattern(96 * 60, 11));
        const Bytes before = window();
        u8* position = from_game_addr<u8>(g::position_table.get(4));
        store_u32(position + 8, 50);
        store_u32(position + 12, 30);
        store_u32(from_game_addr<u8>(g::state_table.get(4)), static_cast<u32>(facing));
        std::memset(save_area(4), 0xEE, terrain_save_area_size);

        terrain_save_fill_row(start, 29, 12, save_area(4), 3);
        for (i32 k = 0; k < 12; k++) EXPECT_EQ(terrain_cell_at(start + k, 29), 3) << k;
        terrain_restore_platform(4);
        EXPECT_EQ(window(), before);
    }
}

// The map's edges: an index outside the room's map, or past the map's region, reads 0 and
// is never written, and a save of it holds 0; inside, a cell is reached by its index alone,
// so x = -1 and x = row width are the neighbouring rows' end cells.
TEST_F(Terrain, MapEdges) {
    use_map(96, 60, pattern(96 * 60, 13));
    Bytes before = window();
    auto cell = [&](i32 index) { return static_cast<i32>(in(before, index)); };

    struct Read {
        i32 x, y, code;
    };
    const Read reads[] = {{0, 0, cell(0)},           {-1, 0, 0},           {0, -1, 0},
                          {-1, 1, cell(95)},          {96, 0, cell(96)},    {95, 59, cell(5759)},
                          {96, 59, 0},                {0, 60, 0},           {5000, 0, cell(5000)},
                          {2147483647, 2147483647, 0}, {-2147483647, 0, 0}, {0, -2147483647, 0}};
    for (const Read& r : reads) EXPECT_EQ(terrain_cell_at(r.x, r.y), r.code) << r.x << ", " << r.y;

    // Writes across the first and the last cell touch only the cells inside.
    const u8 source[6] = {201, 202, 203, 204, 205, 206};
    Bytes expected = before;
    terrain_put_row(-3, 0, 6, source);
    for (i32 k = 0; k < 3; k++) in(expected, k) = source[3 + k];
    terrain_put_column(95, 57, 6, source);
    for (i32 k = 0; k < 3; k++) in(expected, 95 + (57 + k) * 96) = source[k];
    EXPECT_EQ(window(), expected);

    // A save across the last cell holds 0 for the cells past it; the put restores.
    u8 save[6];
    terrain_save_fill_row(93, 59, 6, save, 57);
    EXPECT_EQ(Bytes(save, save + 6), Bytes({in(expected, 5757), in(expected, 5758), in(expected, 5759), 0, 0, 0}));
    Bytes filled = expected;
    for (i32 k = 0; k < 3; k++) in(filled, 5757 + k) = 57;
    EXPECT_EQ(window(), filled);
    terrain_put_row(93, 59, 6, save);
    EXPECT_EQ(window(), expected);
    terrain_save_fill_column(5, -2, 4, save, 86);
    EXPECT_EQ(Bytes(save, save + 4), Bytes({0, 0, in(expected, 5), in(expected, 101)}));
    terrain_put_column(5, -2, 4, save);
    EXPECT_EQ(window(), expected);

    // A platform at the left edge lays and lifts only its cells inside the map.
    before = window();
    u8* position = from_game_addr<u8>(g::position_table.get(2));
    store_u32(position + 8, 3);
    store_u32(position + 12, 1);
    store_u32(from_game_addr<u8>(g::state_table.get(2)), 2);
    terrain_save_fill_row(-5, 0, 12, save_area(2), 3);
    EXPECT_EQ(Bytes(save_area(2), save_area(2) + 5), Bytes(5, 0));
    terrain_restore_platform(2);
    EXPECT_EQ(window(), before);

    // The probes of the row and column before the first cell, and a search running off the
    // row's start, see free cells.
    terrain_probe_cell(0, -1, terrain_hero_probe());
    expect_fields(*terrain_hero_probe(), {"free"}, "row -1");
    face(2);
    use_map(96, 60, Bytes(96 * 60, 0));
    EXPECT_EQ(terrain_row_free_extent(2, 0, -10), -7);
    // An exit trigger in the first cell: its left column is the rows' ends above.
    map()[96] = 12;
    terrain_probe_cell(0, 1, terrain_hero_probe());
    expect_fields(*terrain_hero_probe(), {"exit_trigger"}, "first cell");
    map()[95] = 53;
    terrain_probe_cell(0, 1, terrain_hero_probe());
    expect_fields(*terrain_hero_probe(), {}, "first cell beside a row end's mark");
}

// A room bigger than the map's region, and no room yet: the region's 18432 bytes bound it.
TEST_F(Terrain, MapRegionBoundsEveryRoom) {
    use_map(288, 80, pattern(terrain_map_size, 17));
    const Bytes before = window();
    EXPECT_EQ(terrain_cell_at(287, 63), before[margin + terrain_map_size - 1]);
    EXPECT_EQ(terrain_cell_at(0, 64), 0);
    const u8 source[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    terrain_put_row(280, 63, 16, source);
    Bytes expected = before;
    for (i32 k = 0; k < 8; k++) in(expected, 280 + 63 * 288 + k) = source[k];
    EXPECT_EQ(window(), expected);

    use_map(0, 0, {});
    EXPECT_EQ(terrain_cell_at(0, 0), 0);
    terrain_put_row(0, 0, 16, source);
    EXPECT_EQ(window(), expected);
}

} // namespace
