// The hero's life refill through the game runner: a heart a slot into both plane-A pictures,
// with its sound, 20 fields apart, and the refill's end 20 fields after the last.
#include "game/main.h"
#include "game/main_loop.h"
#include "game/player_actions.h"
#include "game/screen.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/signals.h"
#include "tests/game/game_runner.h"

#include <array>
#include <atomic>
#include <gtest/gtest.h>
#include <vector>

void main_game() { game_runner_body(); }

// What the refill drew and played, in place of the room view's heart and the sound engine.
// The game thread and the test's never run at once.
std::vector<std::array<i32, 3>> hearts;
std::vector<i32> sounds;
extern "C" void __wrap__Z15room_draw_heartiii(i32 kind, i32 slot, i32 o) { hearts.push_back({kind, slot, o}); }
extern "C" void __wrap__Z15snd_effect_playi(i32 n) { sounds.push_back(n); }

namespace {

std::atomic<i32> refilled;

TEST(HeroLife, ARefillShowsAHeartEveryTwentyFields) {
    GameRunnerOptions options;
    options.body = [] {
        os_set_intercept(main_signal_intercept);
        screen_open_and_create();
        screen_setup_chains();
        g::life_containers.set(3);
        g::actor_damage.set(0, 5);
        player_life_refill();
        refilled = 1;
        for (;;) os_sleep_tick();
    };
    game_runner_start(options);
    // The field each heart's pair and the end came in.
    game_runner_run(50, [] { return !hearts.empty(); });
    ASSERT_EQ(hearts.size(), 2u);
    EXPECT_EQ(g::actor_damage.get(0), 0);
    std::vector<i64> heart_fields = {game_runner_fields()};
    i64 end_field = -1;
    while (game_runner_fields() < 200 && end_field < 0) {
        game_runner_run(1);
        if (hearts.size() > 2 * heart_fields.size()) heart_fields.push_back(game_runner_fields());
        if (refilled && end_field < 0) end_field = game_runner_fields();
    }
    ASSERT_EQ(heart_fields.size(), 3u);
    EXPECT_EQ(heart_fields[1] - heart_fields[0], 20);
    EXPECT_EQ(heart_fields[2] - heart_fields[1], 20);
    EXPECT_EQ(end_field - heart_fields[2], 20);
    const std::vector<std::array<i32, 3>> drawn = {{0, 0, 32}, {0, 0, 99872}, {0, 1, 32},
                                                   {0, 1, 99872}, {0, 2, 32}, {0, 2, 99872}};
    EXPECT_EQ(hearts, drawn);
    EXPECT_EQ(sounds, (std::vector<i32>{3, 3, 3}));
}

} // namespace
