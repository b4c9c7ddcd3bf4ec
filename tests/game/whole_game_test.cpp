// The whole synthetic game played through main_game and the game runner, the input a
// keyboard's: the title skipped by a click, a new game from the menu, the opening story, a
// location of the map, room A, its exit to room B, the award there that reveals a location
// and ends the stay, the save to slot 1 from the map's menu, play on until the progress
// differs, and the load of slot 1. The composed frame's checksum at named checkpoints is held
// to the table kept in tests/game/whole_game/ (renewed as checkpoints.h says); two runs give
// the same frame at every field; a quick save on the map and its quick load repeat the frames
// that followed it.
//
// The pickup that gives the award stands in until pickups land: where the hero reaches the
// award's place in room B, the test gives the story event 18 (then 19): the location
// revealed and the map centred on it, the event's flag, the stay ended.
#include "game/main_memory.h"
#include "game/places.h"
#include "game/player.h"
#include "game/story.h"
#include "game/title_menu.h"
#include "tests/game/checkpoints.h"
#include "tests/game/game_runner.h"
#include "tests/game/player_fixture.h"
#include "tests/test_support.h"
#include "tools/game_data_whole.h"

#include <SDL3/SDL_scancode.h>
#include <chrono>
#include <filesystem>
#include <memory>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace {

using namespace fixture;

const std::string kept_folder = std::string(TIVOR_SOURCE_DIR) + "/tests/game/whole_game/";
constexpr i32 quick_slot = 1, quick_fields = 150;

// What the save holds and the load must bring back.
struct Progress {
    std::vector<u8> flags, revealed;
    std::vector<u16> counts;
    u8 equipped;
    bool operator==(const Progress&) const = default;
};
Progress progress() {
    Progress p;
    for (i32 i = 0; i < 32; i++) p.flags.push_back(g::progress_flags.get(i));
    for (i32 i = 0; i < 15; i++) p.revealed.push_back(g::map_location_revealed.get(i));
    for (i32 i = 0; i < 28; i++) p.counts.push_back(g::item_counts.get(i));
    p.equipped = g::equipped_item.get();
    return p;
}

// The story's event of a collected pickup, given between fields (the game stopped).
void award(i32 event) { EXPECT_EQ(story_event_award(event), 0) << "it ends the stay"; }

bool in_room(i32 room) {
    return g::room_mode.get() && res(res_current_room) == room && g::room_alarm_id.get() > 0;
}

// A room's first frame: the one its first tick shows, once its set-up has counted the ticks
// from 0 (the count of the room before goes on until then).
std::function<bool()> first_frame_of(i32 room) {
    auto set_up = std::make_shared<bool>(false);
    return [room, set_up] {
        if (in_room(room) && g::tick_count.get() == 0) *set_up = true;
        return *set_up && in_room(room) && g::tick_count.get() >= 1;
    };
}

ino_t inode_of(const char* path) {
    struct stat st = {};
    return stat(path, &st) == 0 ? st.st_ino : 0;
}

// The game's save files and any copy of one left behind.
std::vector<std::string> save_files() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("saves")) {
        std::string name = entry.path().filename().string();
        if (name.rfind("quick", 0) != 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct Played {
    CheckpointLog checkpoints;
    std::vector<u64> frames; // by field
    Progress saved, before_load, loaded;
    std::string slot_after_save, slot_after_load;
    ino_t slot_inode_after_save = 0, slot_inode_after_load = 0; // a rewrite renames a new copy in
    std::vector<std::string> files_after_load;
    std::vector<u64> after_quick_save, after_quick_load;
    double seconds = 0;
};

// Fields until the condition holds, each field's frame (composing on) and sound kept and the
// checkpoints looked at; false when the limit came first.
class Player {
public:
    explicit Player(Played& played) : played_(played) {}

    bool run_until(i64 limit, const std::function<bool()>& done) {
        for (i64 k = 0; k < limit; k++) {
            if (done()) return true;
            if (game_runner_run(1).end == RunEnd::stuck) return false;
            played_.frames.push_back(game_runner_frame_checksums().back());
            frame_ = played_.frames.back();
            sound_ = sound_sum_.add_new();
            for (const auto& [name, now] : watched_) check(name, now());
        }
        return done();
    }
    void fields(i64 n) { run_until(n, [] { return false; }); }
    void check(const std::string& name, bool now, const std::string& detail = "") {
        played_.checkpoints.check(name, now, detail, frame_, sound_);
    }
    // A checkpoint taken at the first field after which its condition holds.
    void watch(const std::string& name, std::function<bool()> now) { watched_.push_back({name, std::move(now)}); }
    void keys(std::vector<int> held) { keys_held = std::move(held); }
    void click() {
        keys({SDL_SCANCODE_RETURN});
        fields(2);
        keys({});
    }

private:
    Played& played_;
    SoundSum sound_sum_;
    u64 frame_ = 0, sound_ = 0;
    std::vector<std::pair<std::string, std::function<bool()>>> watched_;
};

#define PLAY_STEP(what, condition)                                                     \
    do {                                                                               \
        if (!(condition)) {                                                            \
            ADD_FAILURE() << what << ": not reached by field " << game_runner_fields() << ", room mode " \
                          << g::room_mode.get() << " in room " << res(res_current_room) << ", the hero at (" \
                          << hero_at().map_x << ", " << hero_at().map_y << "), menu page " << i32(g::menu_page.get()) \
                          << (menu_up() ? " up" : "") << (on_the_map() ? ", on the map" : "");                \
            return played;                                                             \
        }                                                                              \
    } while (0)

// A page opened from another: its entries rolled out and in again.
bool page_shown(Player& p, i32 page) {
    return p.run_until(300, [page] { return g::menu_page.get() == page && !g::menu_entries_shown.get(); }) &&
           p.run_until(300, menu_up);
}

// Through the map's menu: button 2, down to entry, its page, the slot's entry (slot 1: the
// first), back on the map.
bool menu_to_slot_1(Player& p, i32 entry, i32 page) {
    p.keys({SDL_SCANCODE_X});
    bool opened = p.run_until(600, [] { return g::menu_panel_shown.get() != 0; });
    p.keys({});
    if (!opened || !p.run_until(2000, menu_up)) return false;
    p.fields(5);
    for (i32 k = 0; k < entry; k++) {
        p.keys({SDL_SCANCODE_DOWN});
        p.fields(1);
        p.keys({});
        p.fields(30);
    }
    p.click();
    if (!page_shown(p, page)) return false;
    p.fields(5);
    p.click();
    return true;
}

// From room A's entry, right along the ground to its exit into B, and on to the award's place.
bool room_a_to_the_award(Player& p, i32 event) {
    if (!p.run_until(1500, [] { return in_room(whole_room_a); })) return false;
    p.keys({SDL_SCANCODE_RIGHT});
    if (!p.run_until(3000, [] { return in_room(whole_room_b); })) return false;
    p.keys({});
    p.fields(20);
    p.keys({SDL_SCANCODE_RIGHT});
    if (!p.run_until(3000, [] { return hero_at().map_x >= whole_award_x; })) return false;
    p.keys({});
    award(event);
    return p.run_until(1500, [] { return !g::room_mode.get() && on_the_map(); });
}

// The title: its picture up, then the click that ends the sequence; a new game from the menu,
// the opening story, the map, and left onto location 0 (the map starts at (128, 60)), chosen.
bool to_room_a(Player& p) {
    if (!p.run_until(1000, [] { return g::play_trigger.get() != 0; })) return false;
    p.fields(20);
    p.check("title", true);
    p.click();
    if (!p.run_until(2000, menu_up)) return false;
    p.fields(5);
    p.check("menu", true, "page " + std::to_string(g::menu_page.get()));
    p.click();
    if (!p.run_until(3000, [] { return g::game_running.get() && on_the_map(); })) return false;
    p.fields(5);
    p.check("map", true, "opening story plays " + std::to_string(movie_plays(opening_story)));
    p.keys({SDL_SCANCODE_LEFT});
    p.fields(33);
    p.keys({});
    if (!p.run_until(20, [] { return g::map_hotspot_current.get() == 0; })) return false;
    p.click();
    return true;
}

// The Dutch build's whole game started, its frames composed.
void start_whole_game() {
    GameRunnerOptions options;
    options.game = whole_game("nl");
    game_runner_set_compose(true);
    start_playing(options);
}

Played play() {
    auto started = std::chrono::steady_clock::now();
    Played played;
    Player p(played);
    start_whole_game();

    p.watch("room_a", first_frame_of(whole_room_a));
    p.watch("room_b", first_frame_of(whole_room_b));
    PLAY_STEP("the title, the menu, the map and room A", to_room_a(p));
    PLAY_STEP("room A, room B and the award", room_a_to_the_award(p, whole_award_event));
    p.fields(20);
    p.check("award", true, "location 1 " + std::to_string(g::map_location_revealed.get(1)));

    PLAY_STEP("the save", menu_to_slot_1(p, 2, menu_page_save));
    PLAY_STEP("saved", page_shown(p, menu_page_main) && g::menu_saved.get());
    played.saved = progress();
    played.slot_after_save = read_file("saves/tivor1.nvri");
    played.slot_inode_after_save = inode_of("saves/tivor1.nvri");
    p.fields(5);
    p.check("saved", true, "slot 1 of " + std::to_string(played.slot_after_save.size()) + " bytes");
    p.click();
    PLAY_STEP("the map after the save", p.run_until(600, on_the_map));

    // Play on: the centred location chosen, the rooms again and the next award.
    PLAY_STEP("location 1 lit", p.run_until(60, [] { return g::map_hotspot_current.get() == 1; }));
    p.click();
    PLAY_STEP("the rooms again", room_a_to_the_award(p, whole_award_event + 1));
    played.before_load = progress();

    PLAY_STEP("the load", menu_to_slot_1(p, 1, menu_page_load));
    PLAY_STEP("the map after the load", p.run_until(600, on_the_map));
    played.loaded = progress();
    played.slot_after_load = read_file("saves/tivor1.nvri");
    played.slot_inode_after_load = inode_of("saves/tivor1.nvri");
    played.files_after_load = save_files();
    p.fields(5);
    p.check("loaded", true, "location 14 " + std::to_string(g::map_location_revealed.get(14)));

    // A quick save on the map, fields without input, the quick load and the same fields.
    game_runner_quick_save(quick_slot);
    size_t from = played.frames.size();
    p.fields(quick_fields);
    played.after_quick_save.assign(played.frames.begin() + static_cast<std::ptrdiff_t>(from), played.frames.end());
    game_runner_quick_load(quick_slot);
    from = played.frames.size();
    p.fields(quick_fields);
    played.after_quick_load.assign(played.frames.begin() + static_cast<std::ptrdiff_t>(from), played.frames.end());
    played.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return played;
}

TEST(WholeGame, PlaysFromTheTitleThroughTheRoomsSavingAndLoading) {
    Played played = play();
    ASSERT_FALSE(testing::Test::HasFailure()) << played.checkpoints.text();
    printf("whole game: %zu fields in %.1f s\n", played.frames.size(), played.seconds);
    const CheckpointLog& c = played.checkpoints;
    for (const char* name : {"title", "menu", "map", "room_a", "room_b", "award", "saved", "loaded"})
        EXPECT_TRUE(c.reached(name)) << name;
    EXPECT_EQ(c.find("map")->detail, "opening story plays 1");
    EXPECT_EQ(c.find("award")->detail, "location 1 1");
    EXPECT_EQ(c.find("loaded")->detail, "location 14 0");

    EXPECT_NE(played.before_load, played.saved) << "the play went on to other progress";
    EXPECT_EQ(played.loaded, played.saved);
    EXPECT_EQ(played.saved.equipped, 99) << "nothing equipped in a new game";
    EXPECT_EQ(played.saved.revealed[1], 1);
    EXPECT_EQ(played.saved.flags[147 / 8] & 1 << 147 % 8, 1 << 147 % 8);
    EXPECT_EQ(played.files_after_load, std::vector<std::string>{"tivor1.nvri"});
    EXPECT_EQ(played.slot_after_load, played.slot_after_save);
    EXPECT_NE(played.slot_inode_after_save, 0u);
    EXPECT_EQ(played.slot_inode_after_load, played.slot_inode_after_save) << "the load rewrote the file";

    EXPECT_EQ(played.after_quick_load, played.after_quick_save) << "the frames after the quick load";
    checkpoints_expect_kept(played.checkpoints, kept_folder);
}

// The plays of room A's records, which each load of the room starts.
i32 room_a_loads() {
    i32 n = 0;
    for (const PlayStart& play : game_runner_plays())
        n += play.sector == static_cast<i32>(room_sector("nl", whole_room_a)) && play.file == "tivor0.rtr";
    return n;
}

struct DeathCase {
    const char* name;
    bool press;
};
void PrintTo(const DeathCase& c, std::ostream* out) { *out << c.name; }

class WholeGameDeath : public testing::TestWithParam<DeathCase> {};

// The hero walks left from room A's entry onto its lethal cell: the continue screen. A press
// gets him up and the room goes on without a load (23); without one, game over (22) and the
// map again.
TEST_P(WholeGameDeath, TheContinueScreenDecidesTheRoomsEnd) {
    Played played;
    Player p(played);
    start_whole_game();
    ASSERT_TRUE(to_room_a(p));
    ASSERT_TRUE(p.run_until(1500, first_frame_of(whole_room_a)));
    const i32 loads = room_a_loads();
    p.keys({SDL_SCANCODE_LEFT});
    ASSERT_TRUE(p.run_until(600, [] { return g::continue_countdown.get() == 88; }));
    p.keys({});
    p.fields(8);
    if (GetParam().press) {
        p.keys({SDL_SCANCODE_RETURN});
        p.fields(8);
        p.keys({});
        ASSERT_TRUE(p.run_until(600, first_frame_of(whole_room_a)));
        EXPECT_EQ(hero_at().map_x, whole_entry_a_x) << "entered again with the same cells";
        EXPECT_EQ(room_a_loads(), loads) << "not loaded again";
        EXPECT_EQ(g::death_count.get(), 1);
        EXPECT_GT(g::continue_countdown.get(), 80);
    } else {
        ASSERT_TRUE(p.run_until(900, [] { return !g::room_mode.get() && on_the_map(); }));
        EXPECT_EQ(g::continue_countdown.get(), 0);
        EXPECT_EQ(room_a_loads(), loads);
    }
}

INSTANTIATE_TEST_SUITE_P(Presses, WholeGameDeath,
                         testing::Values(DeathCase{"a_press_goes_on", true}, DeathCase{"none_is_game_over", false}),
                         [](const testing::TestParamInfo<DeathCase>& info) { return std::string(info.param.name); });

// Each run in a process of its own writes its frames' checksums, a field a line.
TEST(WholeGame, TwoRunsGiveTheSameFrameAtEveryField) {
    for (int run = 0; run < 2; run++)
        ASSERT_EQ(game_runner_in_child([run] {
                      Played played = play();
                      std::string text;
                      for (u64 f : played.frames) text += checkpoint_hex(f) + "\n";
                      write_file("frames" + std::to_string(run), text + played.checkpoints.text());
                      if (testing::Test::HasFailure()) exit(1);
                  }),
                  0);
    std::istringstream one(read_file("frames0")), two(read_file("frames1"));
    std::string a, b;
    i64 field = 1;
    for (; std::getline(one, a); field++) {
        ASSERT_TRUE(std::getline(two, b)) << "the second run ended at field " << field;
        ASSERT_EQ(a, b) << "the runs part at field " << field;
    }
    EXPECT_FALSE(std::getline(two, b)) << "the first run ended at field " << field;
    EXPECT_GT(field, 1000);
}

} // namespace
