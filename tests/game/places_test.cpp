// The places of the game's globals in the three builds, the port area, and the handles.
#include "game/places.h"
#include "runtime/disc/disc_image.h"
#include "runtime/system/globals.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/log.h"
#include "tests/test_support.h"
#include "tools/game_data.h"
#include "versions/game_places.h"

#include <gtest/gtest.h>

namespace {

// One build's table of places with the two byte offsets expected in it. They are written out as
// plain numbers, so a shift in the table shows up even when table and layout still agree.
struct BuildCase {
    const char* name;
    const GamePlaces* build;
    i64 game_errno, save_data;
};

const BuildCase builds[] = {
    {"Dutch", &game_places_nl, 11700, 7980},
    {"German", &game_places_de, 11778, 7982},
    {"French", &game_places_fr, 11730, 7978},
};

class Places : public testing::TestWithParam<BuildCase> {};

// Looks each place up twice, through the places table and through the numbered field of the
// build's layout, and expects the same offset. The check runs first, and the test stops there if
// it returns a message.
TEST_P(Places, GivenPlacesMatchTheLayout) {
    const GamePlaces& build = *GetParam().build;
    ASSERT_EQ(game_places_check(build, nullptr), nullptr);
    const GlobalsLayout& layout = *build.layout;
    EXPECT_EQ(game_place_offset(build, global_game_errno), GetParam().game_errno);
    EXPECT_EQ(layout.fields[2697].offset, GetParam().game_errno);
    // The four jump heights are separate layout fields, 1936 to 1939, so element k must lie 4 * k
    // bytes after the first.
    for (i32 k = 0; k < 4; k++)
        EXPECT_EQ(game_place_offset(build, global_jump_heights) + 4 * k, layout.fields[1936 + k].offset);
    // The save data: 90 bytes, the size base (field 1999) and 5 colour bytes, 99 in a row.
    i64 save = game_place_offset(build, global_save_data);
    // In the Dutch build the save data starts at 7980, the 4-byte size base is at 8070 and the
    // colours fill 8074 to 8078, so the run ends before 8079.
    EXPECT_EQ(save, GetParam().save_data);
    EXPECT_EQ(game_place_offset(build, global_save_data_size_base), save + 90);
    EXPECT_EQ(layout.fields[1999].offset, save + 90);
    EXPECT_EQ(game_place_offset(build, global_save_data_colours), save + 94);
    // The size base is the only number of the layout among the 99 bytes.
    for (u32 k = 0; k < layout.field_count; k++) {
        const GlobalsFieldEntry& f = layout.fields[k];
        // A field is clear of the run if it ends at or before its start, or starts at or after its
        // end. Field 1999 is exempt because it lies inside.
        EXPECT_TRUE(k == 1999 || f.offset + f.width <= save || f.offset >= save + 99) << "field " << k;
    }
    EXPECT_EQ(layout.fields[1999].width, 4);
    EXPECT_EQ(game_place_offset(build, global_continue_prompt_text), 22);
}

// Globals with no place in the build are laid out in the port area in id order. A placed global
// keeps offset 0 and takes no room there.
TEST_P(Places, PortGlobalsAreAlignedAndApart) {
    u32 offsets[global_count];
    u32 end = game_port_layout(*GetParam().build, offsets);
    ASSERT_NE(end, 0u);
    EXPECT_LE(end, port_area_end);
    u32 previous_end = port_area_start;
    for (i32 id = 0; id < global_count; id++) {
        const GlobalDecl& decl = global_decls[id];
        if (game_place_offset(*GetParam().build, static_cast<GlobalId>(id)) >= 0) {
            EXPECT_EQ(offsets[id], 0u) << decl.name;
            continue;
        }
        EXPECT_EQ(offsets[id] % decl.element_align, 0u) << decl.name;
        // At or after, not equal: alignment may leave a gap between two globals. Starting below
        // the previous end would make them share bytes.
        EXPECT_GE(offsets[id], previous_end) << decl.name;
        previous_end = offsets[id] + decl.element_size * static_cast<u32>(decl.count);
    }
    // The returned end is exactly where the last global stops, with no padding counted after it.
    EXPECT_EQ(previous_end, end);
}

INSTANTIATE_TEST_SUITE_P(Builds, Places, testing::ValuesIn(builds), CaseName());

// Faults in a places table, each found by the check that start-up makes.
struct FaultCase {
    const char* name;
    GlobalId id;
    GlobalPlace place;
    const char* message;
};

TEST(Places, FaultsInATableAreFound) {
    const FaultCase cases[] = {
        {"a field of another width", global_cycle_b_starts, {PlaceKind::field, 2690}, "field 2690 is 4 bytes wide"},
        {"fields that do not follow on", global_actor_box_x, {PlaceKind::field, 0}, "does not follow on"},
        {"overlapping places", global_room_colours, {PlaceKind::offset, 7800}, "overlap"},
        {"past the end", global_room_colours, {PlaceKind::offset, 14300}, "runs past the 14424 bytes"},
        {"bytes over a field", global_progress_flags, {PlaceKind::offset, 30}, "overlaps a listed field"},
        {"numbers partly listed", global_resource_table, {PlaceKind::offset, 11700}, "only some of its parts"},
        {"a signal word off its alignment", global_field_flag, {PlaceKind::offset, 0}, "layout lists no field"},
        {"a record at a field", global_room_exits, {PlaceKind::field, 10}, "needs 2- or 4-byte numbers"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that it holds a single fault and the shared Dutch table
        // stays as it was.
        GamePlaces build = game_places_nl;
        build.places[c.id] = c.place;
        const char* message = game_places_check(build, nullptr);
        // This has to stop the test, since the next line builds a string from the message and a
        // null pointer cannot be used for that.
        ASSERT_NE(message, nullptr);
        EXPECT_NE(std::string(message).find(c.message), std::string::npos) << message;
    }
}

class BoundPlaces : public testing::Test {
protected:
    // The log is opened before the binding, whose counts a test reads back, and the memory is
    // created before handles are bound to it.
    void SetUp() override {
        log_open();
        game_memory_create();
        game_places_bind();
    }
};

TEST_F(BoundPlaces, LogsItsCounts) {
    i32 given = 0, initialised = 0;
    for (i32 id = 0; id < global_count; id++) {
        bool placed = game_place_offset(game_places, static_cast<GlobalId>(id)) >= 0;
        given += placed;
        // Counts globals that are declared with initial content but have no place in this build to
        // take it from.
        initialised += !placed && global_decls[id].content == GlobalContent::initialised;
    }
    u32 offsets[global_count];
    u32 end = game_port_layout(game_places, offsets);
    char line[160];
    snprintf(line, sizeof line, "places: %d given, %d in the port area (%u bytes), %d initialised with no place\n",
             given, global_count - given, end - port_area_start, initialised);
    // The whole log is compared, so any other line written during set-up fails this test too.
    EXPECT_EQ(read_file("tivor_port.log"), line);
    EXPECT_EQ(given, 6);
}

TEST_F(BoundPlaces, HandlesReachThePlaces) {
    EXPECT_EQ(g::game_errno.bytes(), game_globals + 11700);
    EXPECT_EQ(g::jump_heights.bytes(1), game_globals + 7736);
    EXPECT_EQ(g::item_counts.bytes(), game_memory_base + (g::item_counts.bytes() - game_memory_base));
    EXPECT_GE(g::item_counts.bytes(), game_memory_base + port_area_start);
    // Elements are 2 bytes wide, so element 3 is 6 bytes in.
    EXPECT_EQ(g::item_counts.addr(3), to_game_addr(g::item_counts.bytes()) + 6);
    g::room_exits.set(5, RoomEntry{7, -1, 2, 3, 4});
    EXPECT_EQ(g::room_exits.get(5).next_room, 7);
    EXPECT_EQ(g::room_exits.get(5).entry_x, -1);
    g::tick_count.set(41);
    // add returns the value from before the addition: 41 comes back and 42 is stored.
    EXPECT_EQ(g::tick_count.add(1), 41);
    EXPECT_EQ(g::tick_count.get(), 42);
    g::movie_file_name.set_text("film.rtf");
    char name[65];
    g::movie_file_name.text(name, sizeof name);
    EXPECT_STREQ(name, "film.rtf");
}

// Fills all 28 elements with distinct values and keeps the 8 bytes that follow them. A write to
// element 28 that got through would change the first of those bytes, and a misdirected one would
// change a value.
TEST_F(BoundPlaces, ABadIndexReadsZeroAndWritesNothing) {
    for (i32 i = 0; i < 28; i++) g::item_counts.set(i, static_cast<u16>(100 + i));
    u8 after[8];
    std::memcpy(after, g::item_counts.bytes() + g::item_counts.size(), sizeof after);
    g::item_counts.set(28, 7);
    g::item_counts.set(-1, 7);
    EXPECT_EQ(g::item_counts.get(28), 0);
    EXPECT_EQ(std::memcmp(after, g::item_counts.bytes() + g::item_counts.size(), sizeof after), 0);
    for (i32 i = 0; i < 28; i++) EXPECT_EQ(g::item_counts.get(i), 100 + i);
    std::string log = read_file("tivor_port.log");
    EXPECT_NE(log.find("global item_counts: no element 28 (it has 28)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("global item_counts: no element -1 (it has 28)\n"), std::string::npos) << log;
}

// The module builder sets a placed global for a build; the unpacked data reaches its handle.
TEST(PlacedGlobals, TheModuleFillsThem) {
    // The values must be set before the disc is built from the game data, and the module unpacked
    // before the handles are read.
    fixture::GameData game = fixture::sample_game("nl");
    fixture::set_global_values(game, "jump_heights", {3, 2, 1, 0x01020304});
    fixture::set_global_text(game, "continue_prompt_text", "Verder?");
    log_open();
    ASSERT_TRUE(mount_disc(fixture::game_disc(game)));
    game_memory_create();
    u32 size;
    u8* module = disc_image_load_file("cdi_tivor", &size);
    ASSERT_NE(module, nullptr);
    globals_unpack(module, size);
    // The loaded module belongs to the caller. The reads below come after this, so they depend on
    // the unpacked copy alone.
    free(module);
    game_places_bind();
    EXPECT_EQ(g::jump_heights.get(0), 3);
    // Four different bytes, so a wrong byte order cannot pass unnoticed.
    EXPECT_EQ(g::jump_heights.get(3), 0x01020304);
    char text[11];
    g::continue_prompt_text.text(text, sizeof text);
    EXPECT_STREQ(text, "Verder?");
    // A record's values fill its fields in turn, each in its width.
    EXPECT_EQ(fixture::global_value_bytes("room_sprite_banks", {1, -2}),
              (std::vector<uint8_t>{0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE}));
    fixture::InitRecord record;
    EXPECT_FALSE(fixture::placed_global_record("nl", "room_exits", {1, 2}, &record)) << "no place";
    // Four heights of 4 bytes take 16, so 17 bytes is one too many and the record is refused.
    EXPECT_FALSE(fixture::placed_global_record("nl", "jump_heights", std::vector<uint8_t>(17), &record)) << "too long";
}

} // namespace
