// The whole game replayed from a recorded demo script on the sample disc: the player picks
// the demo in the menu, the script walks the map to (100, 80), moves onto location 0 and
// chooses it, plays its steps in the room with narration waits, and a last click ends the
// demo, which brings the menu back on the demo entry. Each run keeps a hash a field of the
// composed frame and of what went to both sound streams.
//
// Two runs must give the same hashes; where they part, the first differing field is named and
// each run's frame of it written as a PNG. The checkpoints' fields and hashes are kept in
// tests/game/replay/checkpoints.txt with their frames as PNGs beside it; a checkpoint that no
// longer matches is named, and its frame written beside the kept one. When a change to what
// the game shows or plays is meant, renew them:
//
//     TIVOR_REPLAY_RENEW=1 build/bin/replay_test --gtest_filter=Replay.MatchesItsCheckpoints
//
// Checkpoints that need the room loop and the hero are left out while those stand in.
#include "game/demo.h"
#include "game/main_memory.h"
#include "game/title_menu.h"
#include "tests/game/checkpoints.h"
#include "tests/game/game_runner.h"
#include "tests/game/player_fixture.h"
#include "tests/test_support.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>

namespace {

constexpr i64 field_limit = 8000;
const std::string kept_folder = std::string(TIVOR_SOURCE_DIR) + "/tests/game/replay/";

// The recorded input: the map's walk and moves, then the room's steps; the last click comes
// during the long holds at the end, whose first count byte lies at long_hold.
struct Recording {
    std::vector<uint8_t> script;
    i32 long_hold;
};
Recording recording() {
    using fixture::DemoCommand;
    std::vector<fixture::ScriptStep> steps = {
        fixture::script_map_move(15, -1, -1, 0), fixture::script_map_move(5, -1, 0, 0),
        fixture::script_map_move(8, 0, 0, 0), fixture::script_map_move(1, 0, 0, 1),
        // In the room.
        fixture::script_hold(24, 2, 0), fixture::script_hold(3, 0, 1),
        fixture::script_command(DemoCommand::wait_narration), fixture::script_hold(16, 6, 0),
        fixture::script_command(DemoCommand::wait_hold), fixture::script_hold(8, 0, 0),
        fixture::script_command(DemoCommand::narration_go), fixture::script_hold(12, 3, 0)};
    Recording r;
    r.long_hold = static_cast<i32>(fixture::demo_script(steps).size());
    steps.insert(steps.end(),
                 {fixture::script_hold(127, 0, 0), fixture::script_hold(127, 0, 0), fixture::script_end()});
    r.script = fixture::demo_script(steps);
    return r;
}

struct Replayed {
    std::vector<u64> frames, sounds; // by field
    CheckpointLog checkpoints;
};

std::vector<u16> inventory() {
    std::vector<u16> counts;
    for (i32 i = 0; i < 28; i++) counts.push_back(g::item_counts.get(i));
    return counts;
}

// The replay in this process (one game a process), up to the menu after the demo; with
// dump_field, that field's frame goes to dump_png.
Replayed replay(i64 dump_field = -1, const std::string& dump_png = "") {
    const Recording rec = recording();
    GameRunnerOptions options;
    fixture::set_global(options.game, "demo_script", rec.script);
    fixture::set_global_values(options.game, "demo_script_end", {static_cast<int64_t>(rec.script.size() - 1)});

    // The player: the demo entry chosen once the menu is up, the last click once the script
    // has come to its long holds.
    struct Player {
        i64 menu_at = -1, click_at = -1;
    };
    static Player player;
    player = {};
    const i32 long_hold = rec.long_hold;
    game_runner_set_input([long_hold](i64 field) {
        FieldInput in;
        if (player.menu_at < 0 && menu_up()) player.menu_at = field;
        if (player.click_at < 0 && g::attract_mode.get() && g::demo_script_pos.get() > long_hold)
            player.click_at = field;
        i64 m = player.menu_at;
        for (i32 k = 0; k < menu_demo_entry; k++)
            if (m >= 0 && field == m + 5 + 31 * k) in.keys = {SDL_SCANCODE_DOWN};
        if (m >= 0 && (field == m + 5 + 31 * menu_demo_entry || field == m + 6 + 31 * menu_demo_entry))
            in.keys = {SDL_SCANCODE_RETURN};
        // Held over a room tick: the room reads its input once a tick.
        if (player.click_at >= 0 && field <= player.click_at + 5) in.keys = {SDL_SCANCODE_RETURN};
        return in;
    });
    game_runner_set_compose(true);
    game_runner_start(options);

    Replayed run;
    run.checkpoints.frames = dump_field < 0;
    SoundSum sound;
    const std::vector<u16> before = inventory();
    bool demo_seen = false;
    auto check = [&](const std::string& name, bool now, const std::string& detail) {
        run.checkpoints.check(name, now, detail, run.frames.back(), run.sounds.back());
    };
    while (game_runner_fields() < field_limit && !run.checkpoints.reached("menu")) {
        if (game_runner_run(1).end == RunEnd::stuck) break;
        run.frames.push_back(game_runner_frame_checksums().back());
        run.sounds.push_back(sound.add_new());
        if (game_runner_fields() == dump_field) checkpoint_write_frame(dump_png);
        demo_seen |= g::attract_mode.get() != 0;
        i32 x = g::map_scroll_x.get() + g::map_cursor_x.get(), y = g::map_scroll_y.get() + g::map_cursor_y.get();
        check("walk", g::attract_mode.get() && g::demo_script_pos.get() >= 1,
              "map point " + std::to_string(x) + " " + std::to_string(y));
        check("room", play_field(203, "tivor0.rtr") >= 0, "room " + std::to_string(res(res_current_room)));
        i32 cell_x = g::hero_position.bytes() ? load_i32(g::hero_position.bytes() + 8) : 0;
        i32 cell_y = g::hero_position.bytes() ? load_i32(g::hero_position.bytes() + 12) : 0;
        check("hero", g::attract_mode.get() && g::demo_script_pos.get() > long_hold,
              "cell " + std::to_string(cell_x) + " " + std::to_string(cell_y));
        check("inventory", demo_seen && !g::attract_mode.get(),
              inventory() == before ? "restored" : "not restored");
        check("menu", demo_seen && menu_up(), "selection " + std::to_string(g::menu_selection.get()));
    }
    return run;
}

// The checkpoints every run must reach, whatever the kept hashes say.
void expect_checkpoints(const Replayed& run) {
    const std::pair<const char*, const char*> wanted[] = {{"walk", "map point 100 80"},
                                                          {"room", "room 0"},
                                                          {"inventory", "restored"},
                                                          {"menu", "selection 5"}};
    for (auto [name, detail] : wanted) {
        const Checkpoint* c = run.checkpoints.find(name);
        ASSERT_NE(c, nullptr) << "checkpoint " << name << " not reached in " << run.frames.size() << " fields";
        EXPECT_EQ(c->detail, detail) << name;
    }
    const CheckpointLog& c = run.checkpoints;
    EXPECT_LT(c.find("walk")->field, c.find("room")->field);
    EXPECT_LT(c.find("room")->field, c.find("inventory")->field);
    ASSERT_NE(c.find("hero"), nullptr);
    EXPECT_LT(c.find("hero")->field, c.find("inventory")->field);
}

TEST(Replay, MatchesItsCheckpoints) {
    Replayed run = replay();
    expect_checkpoints(run);
    printf("replay: %zu fields\n", run.frames.size());
    checkpoints_expect_kept(run.checkpoints, kept_folder);
}

// Each run in a process of its own writes its hashes, field by field.
void replay_in_child(const std::string& hashes, i64 dump_field = -1, const std::string& dump_png = "") {
    ASSERT_EQ(game_runner_in_child([&] {
                  Replayed run = replay(dump_field, dump_png);
                  std::string text;
                  for (size_t f = 0; f < run.frames.size(); f++)
                      text += checkpoint_hex(run.frames[f]) + " " + checkpoint_hex(run.sounds[f]) + "\n";
                  write_file(hashes, text);
              }),
              0);
}

TEST(Replay, TwoRunsGiveTheSameHashes) {
    replay_in_child("run1.txt");
    replay_in_child("run2.txt");
    std::istringstream one(read_file("run1.txt")), two(read_file("run2.txt"));
    std::string a, b;
    i64 field = 1;
    for (; std::getline(one, a); field++) {
        ASSERT_TRUE(std::getline(two, b)) << "the second run ended at field " << field;
        if (a == b) continue;
        replay_in_child("again1.txt", field, "run1.png");
        replay_in_child("again2.txt", field, "run2.png");
        FAIL() << "the runs part at field " << field << ": " << a << " and " << b
               << "; its frames are run1.png and run2.png in the test's folder";
    }
    EXPECT_FALSE(std::getline(two, b)) << "the first run ended at field " << field;
    EXPECT_GT(field, 1000);
}

} // namespace
