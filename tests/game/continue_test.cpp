// The continue screen through the game runner, paced by the room's tick alarm: no press gives
// game over on the 88th tick; one button starts the get-up once (its sound once, the count
// frozen) and the player goes on at its list's end; both buttons start nothing; a press on
// the 88th tick still saves him. The countdown's digit and colour at the counts where they
// change, the area it leaves clear, and the hero's area erased in the picture drawn next.
#include "game/continue.h"
#include "game/load.h"
#include "game/main_memory.h"
#include "game/player.h"
#include "game/player_actions.h"
#include "game/room_view.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/os_services.h"
#include "runtime/video/draw.h"
#include "tests/game/game_runner.h"
#include "tests/test_support.h"

#include <SDL3/SDL_scancode.h>
#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <vector>

void main_game() { game_runner_body(); }

// The effects asked for, in place of the sound engine's.
std::vector<i32> sounds;
extern "C" void __wrap__Z15snd_effect_playi(i32 n) { sounds.push_back(n); }

namespace {

constexpr u8 hero_colour = 120;
constexpr i32 tick_signal = 505;
constexpr u32 tick_interval = 0x80000010;

// What the screen's run gave: its result and the ticks it took.
std::atomic<i32> result{-1}, ticks_taken{-1}, ready{0};
std::atomic<i32> start_ticks{0};

// The hero placed as a room's entry leaves him, the room's tick alarm, then the screen.
void run_the_screen() {
    game_runner_start_up();
    load_base_data();
    load_interface_graphics(res_ptr(res_interface));
    player_place_at_entry(40, 30);
    alarm_start_cycle(tick_signal, tick_interval);
    ready = 1;
    while (ready.load() != 2) os_sleep_tick();
    g::tick_flag.set(0);
    start_ticks = g::tick_count.get();
    i32 r = continue_screen_run();
    ticks_taken = g::tick_count.get() - start_ticks.load();
    result = r;
    for (;;) os_sleep_tick();
}

void start(const std::vector<int64_t>& getup = {0, 1, 2, 999}) {
    GameRunnerOptions options;
    options.game.base_data[4] = {4, fixture::Kind::data, fixture::hero_box_bank(hero_colour)};
    fixture::set_global_values(options.game, "hero_frames_attack", getup);
    options.body = run_the_screen;
    game_runner_start(options);
    ASSERT_EQ(game_runner_run(3000, [] { return ready.load() == 1; }).end, RunEnd::condition);
}

// The ticks the screen has read so far.
i32 ticks_read() { return g::tick_count.get() - start_ticks.load(); }

struct PressCase {
    const char* name;
    i32 press_tick; // the tick whose read sees the press, 0: none
    std::vector<int> keys;
    i32 result, ticks, countdown_left;
    std::vector<i32> sounds;
};
void PrintTo(const PressCase& c, std::ostream* out) { *out << c.name; }

class ContinuePress : public testing::TestWithParam<PressCase> {};

// The press held over the fields whose clock work gives that tick (the read after it sees it).
TEST_P(ContinuePress, DecidesByTheTicks) {
    const PressCase& c = GetParam();
    start();
    const i32 press = c.press_tick;
    const std::vector<int> keys = c.keys;
    game_runner_set_input([press, keys](i64) {
        FieldInput in;
        if (ready.load() == 2 && (press == 0 || ticks_read() == press - 1)) in.keys = keys;
        return in;
    });
    ready = 2;
    ASSERT_EQ(game_runner_run(3000, [] { return result.load() >= 0; }).end, RunEnd::condition);
    EXPECT_EQ(result.load(), c.result);
    EXPECT_EQ(ticks_taken.load(), c.ticks);
    EXPECT_EQ(g::continue_countdown.get(), c.countdown_left);
    EXPECT_EQ(sounds, c.sounds);
}

// The get-up (frames 0, 1, 2) ends on the third tick after the one that started it.
INSTANTIATE_TEST_SUITE_P(
    Ticks, ContinuePress,
    testing::Values(PressCase{"no_press_is_game_over_on_tick_88", 0, {}, 22, 88, 0, {}},
                    PressCase{"a_press_on_tick_1_goes_on_at_the_lists_end", 1, {SDL_SCANCODE_RETURN}, 23, 4, 88, {0}},
                    PressCase{"held_on_it_plays_its_sound_once", 0, {SDL_SCANCODE_RETURN}, 23, 4, 88, {0}},
                    PressCase{"the_other_button_too", 1, {SDL_SCANCODE_X}, 23, 4, 88, {0}},
                    PressCase{"both_buttons_start_nothing", 0, {SDL_SCANCODE_RETURN, SDL_SCANCODE_X}, 22, 88, 0, {}},
                    PressCase{"a_press_on_tick_40_freezes_the_count", 40, {SDL_SCANCODE_RETURN}, 23, 43, 49, {0}},
                    PressCase{"a_press_on_tick_88_still_saves_him", 88, {SDL_SCANCODE_RETURN}, 23, 91, 1, {0}}),
    [](const testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

// A get-up list without its end mark still ends, at its storage's end.
TEST(Continue, AGetUpListWithoutItsEndMarkEnds) {
    start(std::vector<int64_t>(32, 1));
    game_runner_set_input([](i64) {
        FieldInput in;
        in.keys = {SDL_SCANCODE_RETURN};
        return in;
    });
    ready = 2;
    ASSERT_EQ(game_runner_run(3000, [] { return result.load() >= 0; }).end, RunEnd::condition);
    EXPECT_EQ(result.load(), 23);
    EXPECT_EQ(ticks_taken.load(), 33);
}

u8* plane_a(u32 offset) { return res_ptr(res_plane_a_block) + offset; }

// Only the colours of a rectangle of the picture (x0..x1, y0..y1 inclusive).
std::vector<u8> colours_in(const u8* picture, i32 x0, i32 y0, i32 x1, i32 y1) {
    std::vector<bool> seen(256, false);
    for (i32 y = y0; y <= y1; y++)
        for (i32 x = x0; x <= x1; x++) seen[picture[y * plane_line_bytes + x]] = true;
    std::vector<u8> colours;
    for (i32 c = 0; c < 256; c++)
        if (seen[c]) colours.push_back(static_cast<u8>(c));
    return colours;
}

struct CountCase {
    i32 count;
    const char* digits;
    u8 colour;
};

// On the screen's box (drawn by the game thread, which then waits): the countdown's number
// drawn for each count over what the picture held, its area otherwise the box's fill, the
// rest of the picture untouched.
TEST(Continue, TheNumberAndItsColourFollowTheCount) {
    start();
    game_runner_set_input([](i64) { return FieldInput{}; });
    ready = 2;
    ASSERT_EQ(game_runner_run(3000, [] { return ticks_read() >= 1; }).end, RunEnd::condition);
    const BuildConstants& c = build_constants();
    u8* picture = plane_a(picture_a1_offset);
    const CountCase cases[] = {{88, " 5", 5}, {80, " 5", 1}, {79, " 4", 8}, {64, " 4", 1}, {15, " 0", 8}, {1, " 0", 1}};
    for (const CountCase& k : cases) {
        // The number over whatever a tick two before left there.
        for (i32 y = 104; y <= 131; y++) std::memset(picture + y * plane_line_bytes + c.continue_fill_right + 4, 77, 12);
        g::continue_countdown.set(k.count);
        std::vector<u8> before(picture, picture + 99840);
        continue_draw_countdown(static_cast<i32>(picture_a1_offset));
        std::vector<u8> expected = before;
        for (i32 y = 104; y <= 131; y++)
            std::memset(expected.data() + y * plane_line_bytes + c.continue_fill_right + 4, 1, 12);
        i32 x = c.continue_digits_x;
        for (const char* ch = k.digits; *ch; ch++) {
            i32 w = fixture::font_glyph_width(*ch);
            // The test font's blank is a block too.
            for (i32 y = 104; y < 104 + 27; y++) std::memset(expected.data() + y * plane_line_bytes + x, k.colour, w);
            x += w + 1;
        }
        for (i32 y = 0; y < 240; y++)
            for (i32 xx = 0; xx < plane_line_bytes; xx++)
                ASSERT_EQ(picture[y * plane_line_bytes + xx], expected[y * plane_line_bytes + xx])
                    << "count " << k.count << " at " << xx << ", " << y;
    }
}

// Between ticks: the picture shown holds the box, the prompt and the hero; the one drawn next
// has its hero area cleared to the box's fill.
TEST(Continue, ThePictureDrawnNextHasItsHerosAreaCleared) {
    start();
    game_runner_set_input([](i64) { return FieldInput{}; });
    ready = 2;
    ASSERT_EQ(game_runner_run(3000, [] { return ticks_read() >= 3; }).end, RunEnd::condition);
    const BuildConstants& c = build_constants();
    // The tick's pass waits for its field; a field later it erases and waits for the next tick.
    game_runner_run(2);
    i32 shown = res(res_plane_a_shown);
    u8* front = plane_a(shown ? picture_a1_offset : picture_a0_offset);
    u8* back = plane_a(shown ? picture_a0_offset : picture_a1_offset);
    EXPECT_EQ(colours_in(back, c.continue_fill_left, 88, c.continue_fill_right + 3, 144), std::vector<u8>{1});
    std::vector<u8> shown_colours = colours_in(front, c.continue_fill_left, 88, c.continue_fill_right + 3, 144);
    EXPECT_NE(std::find(shown_colours.begin(), shown_colours.end(), hero_colour), shown_colours.end());
    EXPECT_EQ(g::actor_drawn_x.get(0), c.continue_hero_x);
    EXPECT_EQ(g::actor_drawn_y.get(0), 22);
    // The box's frame and the prompt in both.
    for (u8* p : {front, back}) {
        EXPECT_EQ(p[80 * plane_line_bytes + c.continue_box_left], 3);
        EXPECT_EQ(p[c.continue_box_bottom * plane_line_bytes + 288], 3);
        EXPECT_EQ(p[110 * plane_line_bytes + c.continue_text_x], 7) << "the prompt's first letter";
    }
}

} // namespace
