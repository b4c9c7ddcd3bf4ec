// The hero's movement through player_tick, tick by tick on small drawn maps: jumps and falls,
// ceilings, walls and slopes in the way, the special jump, lethal cells, stacks, ladders
// (mount, climb, top, foot, stepping off, the ledges beside them), slopes, walking, crouching,
// the idle pose, pushes, attacks and their lunge, the jump's cooldown and the exit trigger.
// Each row was worked out by hand from the rules; cells are screen cells (the view's origin
// is the drawing's), jump heights 5, 3, 2, 1, and every frame list holds four frames.
#include "game/player_movement.h"
#include "tests/game/hero_fixture.h"
#include "tests/test_support.h"

#include <functional>

namespace {

// A tick: the direction read, then the hero's state after player_tick.
struct Tick {
    // Direction codes run clockwise: 8 is up, 1 up and right, 2 right, 3 down and right, 4 down, 6
    // left, 7 up and left, and 0 is no direction. They are what hero_in().direction is set to
    // before the tick.
    i32 dir;
    // x and y are the hero's screen cell and position is the index into the animation's frame
    // list, not a picture number. step is jump_step as the tick leaves it: it counts 0 to 3 in a
    // rise and back down in a fall, so a falling row that shows 2 has just used height 3. In the
    // rows animation 2 is the walk, 4 and 5 the jump straight and sideways, 6 and 7 the attack on
    // the ground and in the air, 9 the crouch, 12 and 13 the ladder, 16 the push.
    i32 x, y, facing, box_x, anim, position, rising, falling, step, ladder, rope, crouching;
    // Before the tick, as the room loop's attack button.
    bool attack = false;
};

// One test case. The map is painted, the hero placed, setup run once, and then the ticks are
// played in order on the same hero, so each row starts from the state the row before it left.
struct Trajectory {
    const char* name;
    std::vector<std::string> map; // painted from screen cell (0, 0)
    i32 x, y;                     // where the hero is placed
    std::vector<Tick> ticks;
    // Runs after the hero is placed, to put him in a state the ticks alone would not start from,
    // such as halfway through a fall. Left empty, the hero starts as placed.
    std::function<void()> setup = {};
};

// gtest finds this by the type's namespace when it prints a parameter; without it a failed case
// would be shown as the raw bytes of the struct.
void PrintTo(const Trajectory& t, std::ostream* out) { *out << t.name; }

constexpr i32 R = facing_right, L = facing_left;

// Rows of a drawing: the given ones at their row numbers, the others empty.
std::vector<std::string> drawing(std::initializer_list<std::pair<i32, std::string>> rows) {
    // Rows may come in any order, since the list only grows and a gap becomes an empty string; a
    // row given twice keeps the later text. Row numbers must be 0 or more, as they index the
    // vector directly.
    std::vector<std::string> out;
    for (const auto& [row, text] : rows) {
        if (out.size() <= size_t(row)) out.resize(row + 1);
        out[row] = text;
    }
    return out;
}
// Text that starts at column x. Results can be joined, the second then counting from the end of
// the first: at(10, "H") + at(8, ">") has H at column 10 and > at 10 + 1 + 8 = 19.
std::string at(i32 x, const std::string& text) { return std::string(x, '.') + text; }
const std::string floor40(40, '#');

// A ladder at x 20 from row 0 to the floor at row 12, with the ledges beside its head.
std::vector<std::string> ladder_map() {
    // 19 floor cells, the three cells at 19, 20 and 21, and 18 more make the same 40 columns as
    // floor40. The ladder's head is itself a gap in the upper floor, so a hero at x 20 stands on
    // the ladder's top cell.
    std::vector<std::string> rows = {std::string(19, '#') + ">H<" + std::string(18, '#')};
    for (i32 r = 1; r < 12; r++) rows.push_back(at(20, "H"));
    // The ladder's last cell takes the floor's place at x 20, so the foot is in the floor's row
    // and a hero placed at (20, 12) can mount at once.
    rows.push_back(std::string(20, '#') + "H" + std::string(19, '#'));
    return rows;
}

// Puts a hero who is already placed into the falling phase without playing a jump first. step is
// the index of the next height to fall by, and held the latched direction that carries him
// sideways while no direction is read. It leaves rising as it is, so a caller that has just jumped
// must clear that itself.
void fall_with(i32 step, i32 held) {
    hero().falling = 1;
    // The counter is a signed byte: callers also pass -1, the value it has once the fall's heights
    // are used up.
    hero().jump_step = static_cast<i8>(step);
    hero_in().held = held;
}

// Puts the hero on the ladder in the given animation at its first frame. Only the flag and the
// animation change, so the cell he was placed on has to be a ladder cell already.
void on_ladder(i32 anim) {
    hero().on_ladder = 1;
    player_anim_at(anim, 0);
}

// Builds the whole table at once, since each case carries its own map, ticks and setup. The last
// case is put together by a loop after the others because its attack repeats nearly the same row
// ten times.
std::vector<Trajectory> trajectories() {
    // Reading the rows: box x is x - 8 facing right and x - 9 facing left, so turning at x 20
    // moves it from 12 to 11. A jump's first tick only starts it. From y 12 the heights 5, 3, 2, 1
    // then give 7, 4, 2, 1, and the fall takes them backwards to 2, 4, 7, 12. Sideways the four
    // rising steps move 2, 2, 1 and 1 cells, each falling step 1. Once the fall's phase is over he
    // drops 3 rows a tick until something holds him, as in 5, 8, 11, 12.
    std::vector<Trajectory> all = {
        {"straight jump and the fall after",
         drawing({{12, floor40}}),
         20, 12,
         {{8, 20, 12, R, 12, 4, 0, 1, 0, 0, 0, 0, 0},
          {0, 20, 7, R, 12, 4, 0, 1, 0, 1, 0, 0, 0},
          {0, 20, 4, R, 12, 4, 0, 1, 0, 2, 0, 0, 0},
          {0, 20, 2, R, 12, 4, 0, 1, 0, 3, 0, 0, 0},
          {0, 20, 1, R, 12, 4, 1, 0, 1, 3, 0, 0, 0},
          {0, 20, 2, R, 12, 4, 1, 0, 1, 2, 0, 0, 0},
          {0, 20, 4, R, 12, 4, 1, 0, 1, 1, 0, 0, 0},
          {0, 20, 7, R, 12, 4, 1, 0, 1, 0, 0, 0, 0},
          {0, 20, 12, R, 12, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"jump up and right",
         drawing({{12, floor40}}),
         20, 12,
         {{1, 20, 12, R, 12, 4, 0, 1, 0, 0, 0, 0, 0},
          {1, 22, 7, R, 14, 5, 0, 1, 0, 1, 0, 0, 0},
          {1, 24, 4, R, 16, 5, 0, 1, 0, 2, 0, 0, 0},
          {1, 25, 2, R, 17, 5, 0, 1, 0, 3, 0, 0, 0},
          {1, 26, 1, R, 18, 5, 1, 0, 1, 3, 0, 0, 0},
          {1, 27, 2, R, 19, 5, 1, 0, 1, 2, 0, 0, 0},
          {1, 28, 4, R, 20, 5, 1, 0, 1, 1, 0, 0, 0},
          {1, 29, 7, R, 21, 5, 1, 0, 1, 0, 0, 0, 0},
          {1, 30, 12, R, 22, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"jump up and left",
         drawing({{12, floor40}}),
         20, 12,
         {{7, 20, 12, R, 12, 4, 0, 1, 0, 0, 0, 0, 0},
          {7, 18, 7, L, 9, 5, 0, 1, 0, 1, 0, 0, 0},
          {7, 16, 4, L, 7, 5, 0, 1, 0, 2, 0, 0, 0},
          {7, 15, 2, L, 6, 5, 0, 1, 0, 3, 0, 0, 0},
          {7, 14, 1, L, 5, 5, 1, 0, 1, 3, 0, 0, 0},
          {7, 13, 2, L, 4, 5, 1, 0, 1, 2, 0, 0, 0},
          {7, 12, 4, L, 3, 5, 1, 0, 1, 1, 0, 0, 0},
          {7, 11, 7, L, 2, 5, 1, 0, 1, 0, 0, 0, 0},
          {7, 10, 12, L, 1, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"a diagonal jump with the pointer still turns upward on the latch's fourth count",
         drawing({{12, floor40}}),
         20, 12,
         {{1, 20, 12, R, 12, 4, 0, 1, 0, 0, 0, 0, 0},
          {0, 22, 7, R, 14, 5, 0, 1, 0, 1, 0, 0, 0},
          {0, 24, 4, R, 16, 5, 0, 1, 0, 2, 0, 0, 0},
          {0, 25, 2, R, 17, 5, 0, 1, 0, 3, 0, 0, 0},
          {0, 25, 1, R, 17, 5, 1, 0, 1, 3, 0, 0, 0},
          {0, 25, 2, R, 17, 5, 1, 0, 1, 2, 0, 0, 0},
          {0, 25, 4, R, 17, 5, 1, 0, 1, 1, 0, 0, 0},
          {0, 25, 7, R, 17, 5, 1, 0, 1, 0, 0, 0, 0},
          {0, 25, 12, R, 17, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"a move right in a straight jump latches it up and right",
         drawing({{12, floor40}}),
         20, 12,
         {{8, 20, 12, R, 12, 4, 0, 1, 0, 0, 0, 0, 0},
          {2, 22, 7, R, 14, 5, 0, 1, 0, 1, 0, 0, 0},
          {2, 24, 4, R, 16, 5, 0, 1, 0, 2, 0, 0, 0},
          {2, 25, 2, R, 17, 5, 0, 1, 0, 3, 0, 0, 0},
          {2, 26, 1, R, 18, 5, 1, 0, 1, 3, 0, 0, 0}}},
        {"a wall ceiling turns the rise to a fall at the step reached, then the idle pose",
         drawing({{4, at(20, "W")}, {12, floor40}}),
         20, 12,
         {{8, 20, 12, R, 12, 4, 0, 1, 0, 0, 0, 0, 0},
          {0, 20, 7, R, 12, 4, 0, 1, 0, 1, 0, 0, 0},
          {0, 20, 5, R, 12, 4, 1, 0, 1, 1, 0, 0, 0},
          {0, 20, 5, R, 12, 4, 1, 0, 1, 0, 0, 0, 0},
          {0, 20, 5, R, 12, 4, 1, 0, 0, 0, 0, 0, 0},
          {0, 20, 8, R, 12, 4, 1, 0, 0, 0, 0, 0, 0},
          {0, 20, 11, R, 12, 4, 1, 0, 0, 0, 0, 0, 0},
          {0, 20, 12, R, 12, 4, 1, 0, 0, 0, 0, 0, 0},
          {0, 20, 12, R, 12, 4, 1, 0, 0, 0, 0, 0, 0},
          {0, 20, 12, R, 12, 4, 1, 0, 0, 0, 0, 0, 0},
          {0, 20, 12, R, 12, 4, 1, 0, 0, 0, 0, 0, 0},
          {0, 20, 12, R, 12, 4, 1, 0, 0, 0, 0, 0, 0},
          {0, 20, 12, R, 12, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"a floor above is jumped through and landed on",
         drawing({{4, at(20, "#")}, {12, floor40}}),
         20, 12,
         {{8, 20, 12, R, 12, 4, 0, 1, 0, 0, 0, 0, 0},
          {0, 20, 7, R, 12, 4, 0, 1, 0, 1, 0, 0, 0},
          {0, 20, 4, R, 12, 4, 0, 1, 0, 2, 0, 0, 0},
          {0, 20, 2, R, 12, 4, 0, 1, 0, 3, 0, 0, 0},
          {0, 20, 1, R, 12, 4, 1, 0, 1, 3, 0, 0, 0},
          {0, 20, 2, R, 12, 4, 1, 0, 1, 2, 0, 0, 0},
          {0, 20, 4, R, 12, 0, 0, 0, 0, 2, 0, 0, 0}}},
        {"a wall ahead ends the rise",
         drawing({{0, at(24, "W")}, {1, at(24, "W")}, {2, at(24, "W")}, {3, at(24, "W")}, {4, at(24, "W")},
                  {5, at(24, "W")}, {6, at(24, "W")}, {7, at(24, "W")}, {8, at(24, "W")}, {9, at(24, "W")},
                  {10, at(24, "W")}, {11, at(24, "W")}, {12, floor40}}),
         20, 12,
         {{1, 20, 12, R, 12, 4, 0, 1, 0, 0, 0, 0, 0},
          {1, 22, 7, R, 14, 5, 0, 1, 0, 1, 0, 0, 0},
          {1, 23, 4, R, 15, 5, 1, 0, 1, 1, 0, 0, 0},
          {1, 23, 4, R, 15, 5, 1, 0, 1, 0, 0, 0, 0},
          {1, 23, 4, R, 15, 5, 1, 0, 0, 0, 0, 0, 0},
          {1, 23, 7, R, 15, 5, 1, 0, 0, 0, 0, 0, 0},
          {1, 23, 10, R, 15, 5, 1, 0, 0, 0, 0, 0, 0},
          {1, 23, 12, R, 15, 4, 1, 0, 0, 0, 0, 0, 0}}},
        {"a slope rising ahead lands the jump on it, and the slide begins",
         drawing({{4, at(23, "/")}, {12, floor40}}),
         20, 12,
         {{1, 20, 12, R, 12, 4, 0, 1, 0, 0, 0, 0, 0},
          {0, 22, 7, R, 14, 5, 0, 1, 0, 1, 0, 0, 0},
          {0, 23, 4, R, 15, 5, 1, 0, 0, 1, 0, 0, 0},
          {0, 21, 6, R, 13, 5, 1, 0, 0, 1, 0, 0, 0}}},
        {"the special jump falls through ten air steps",
         drawing({{12, floor40}}),
         20, 12,
         {{0, 22, 7, R, 14, 5, 0, 1, 0, 1, 0, 0, 0},
          {0, 24, 4, R, 16, 5, 0, 1, 0, 2, 0, 0, 0},
          {0, 25, 2, R, 17, 5, 0, 1, 0, 3, 0, 0, 0},
          {0, 26, 1, R, 18, 5, 0, 0, 1, 9, 0, 0, 0},
          {0, 27, 1, R, 19, 5, 0, 0, 1, 8, 0, 0, 0},
          {0, 28, 1, R, 20, 5, 0, 0, 1, 7, 0, 0, 0},
          {0, 29, 1, R, 21, 5, 0, 0, 1, 6, 0, 0, 0},
          {0, 30, 1, R, 22, 5, 0, 0, 1, 5, 0, 0, 0},
          {0, 31, 1, R, 23, 5, 0, 0, 1, 4, 0, 0, 0},
          {0, 32, 1, R, 24, 5, 0, 0, 1, 3, 0, 0, 0},
          {0, 33, 2, R, 25, 5, 0, 0, 1, 2, 0, 0, 0},
          {0, 34, 4, R, 26, 5, 0, 0, 1, 1, 0, 0, 0},
          {0, 35, 7, R, 27, 5, 0, 0, 1, 0, 0, 0, 0},
          {0, 36, 12, R, 28, 0, 0, 0, 0, 0, 0, 0, 0}},
         [] { player_special_jump_start(); }},
        {"a lethal cell ahead holds an air step",
         drawing({{4, at(21, "X")}}),
         20, 5,
         {{0, 20, 5, R, 12, 0, 0, 0, 1, 1, 0, 0, 0}},
         [] { fall_with(2, 2); }},
        {"a lethal cell at the feet ahead holds an air step",
         drawing({{5, at(21, "X")}}),
         20, 5,
         {{0, 20, 5, R, 12, 0, 0, 0, 1, 1, 0, 0, 0}},
         [] { fall_with(2, 2); }},
        {"a stack ahead is climbed",
         drawing({{7, at(21, "#")}, {8, at(21, "#")}, {9, at(21, "#")}}),
         20, 10,
         {{0, 21, 7, R, 13, 0, 0, 0, 0, 2, 0, 0, 0}},
         [] { fall_with(2, 2); }},
        {"a stack topped by a wall is climbed without moving on",
         drawing({{6, at(21, "W")}, {7, at(21, "#")}, {8, at(21, "#")}, {9, at(21, "#")}}),
         20, 10,
         {{0, 20, 7, R, 12, 0, 0, 0, 0, 2, 0, 0, 0}},
         [] { fall_with(2, 2); }},
        {"a ladder that goes on does not stop a fall; its last cell does",
         drawing({{5, at(20, "H")}, {6, at(20, "H")}, {7, at(20, "H")}, {8, at(20, "H")}, {9, at(20, "H")},
                  {10, floor40}}),
         20, 6,
         {{0, 20, 9, R, 12, 0, 0, 0, 0, 0, 0, 0, 0}},
         [] { fall_with(0, 0); }},
        {"a ladder: mount, a row, the top three rows at a time, off above its head",
         ladder_map(),
         20, 12,
         {{8, 20, 11, R, 12, 12, 1, 0, 0, 0, 1, 0, 0},
          {8, 20, 10, R, 12, 12, 1, 0, 0, 0, 1, 0, 0},
          {8, 20, 7, R, 12, 13, 1, 0, 0, 0, 1, 0, 0},
          {0, 20, 4, R, 12, 13, 2, 0, 0, 0, 1, 0, 0},
          {0, 20, 1, R, 12, 13, 3, 0, 0, 0, 1, 0, 0},
          {0, 20, -2, R, 12, 0, 1, 0, 0, 0, 0, 0, 0},
          {0, 20, 0, R, 12, 0, 1, 0, 0, 0, 0, 0, 0}}},
        {"down a ladder from its head and off at its foot beside the floor",
         ladder_map(),
         20, 0,
         {{4, 20, 3, R, 12, 13, 1, 0, 0, 0, 1, 0, 0},
          {0, 20, 6, R, 12, 13, 2, 0, 0, 0, 1, 0, 0},
          {0, 20, 9, R, 12, 13, 3, 0, 0, 0, 1, 0, 0},
          {0, 20, 12, R, 12, 0, 1, 0, 0, 0, 0, 0, 0}}},
        {"the foot of a free-standing ladder drops the hero a row in his animation",
         drawing({{3, at(20, "H")}, {4, at(20, "H")}, {5, at(20, "H")}, {6, at(20, "H")}, {7, at(20, "H")},
                  {8, at(20, "H")}}),
         20, 7,
         {{0, 20, 9, L, 11, 13, 1, 0, 0, 0, 0, 0, 0}},
         [] {
             // The ladder's last cell is at row 8 with nothing around the row below, so from row 7
             // one tick takes him past the foot to row 9. He is off the ladder there but still in
             // animation 13.
             on_ladder(13);
             // The opposite of the facing he is placed with, so the row's L and box x 20 - 9 = 11
             // show that leaving the ladder brings back the saved facing.
             g::hero_saved_facing.set(L);
             // The tick reads direction 0; the latched 4 is what keeps him climbing down.
             hero_in().held = 4;
         }},
        {"a ladder's foot beside a floor cell leaves the hero standing",
         drawing({{3, at(20, "H")}, {4, at(20, "H")}, {5, at(20, "H")}, {6, at(20, "H")}, {7, at(20, "H")},
                  {8, at(20, "H")}, {9, at(21, "#")}}),
         20, 7,
         {{0, 20, 8, L, 11, 0, 1, 0, 0, 0, 0, 0, 0}},
         [] {
             // The same start as the case before, with one floor cell at (21, 9). That is enough
             // to keep him at row 8, the ladder's last, in the standing animation 0 instead of
             // dropping to row 9 in animation 13.
             on_ladder(13);
             g::hero_saved_facing.set(L);
             hero_in().held = 4;
         }},
        {"a ladder's foot beside a free cell that is not 0 leaves the hero standing",
         drawing({{3, at(20, "H")}, {4, at(20, "H")}, {5, at(20, "H")}, {6, at(20, "H")}, {7, at(20, "H")},
                  {8, at(20, "H")}, {9, at(19, "?")}}),
         20, 7,
         {{0, 20, 8, L, 11, 0, 1, 0, 0, 0, 0, 0, 0}},
         [] {
             // Here the cell beside the foot, at (19, 9), holds nobody up, yet its code is not 0.
             // The outcome matches the floor cell's, which shows that the drop asks for cells of
             // code 0 and not merely for free ones.
             on_ladder(13);
             g::hero_saved_facing.set(L);
             hero_in().held = 4;
         }},
        {"off a ladder beside three free cells: a jump three cells over",
         drawing({{7, at(20, "H")}}),
         20, 7,
         {{2, 23, 6, R, 15, 5, 0, 1, 0, 0, 0, 0, 0}, {0, 25, 1, R, 17, 5, 0, 1, 0, 1, 0, 0, 0}},
         [] { on_ladder(12); }},
        {"off a ladder onto a slope two cells over",
         drawing({{6, at(22, "/")}, {7, at(20, "H")}}),
         20, 7,
         {{2, 22, 6, R, 14, 4, 2, 0, 0, 0, 0, 0, 0}},
         [] { on_ladder(12); }},
        {"off a ladder to the left onto a slope rising left",
         drawing({{6, at(18, "\\")}, {7, at(20, "H")}}),
         20, 7,
         {{6, 18, 6, L, 9, 4, 2, 0, 0, 0, 0, 0, 0}},
         [] { on_ladder(12); }},
        {"a wall beside the ladder keeps the hero on it",
         drawing({{6, at(22, "W")}, {7, at(20, "H")}}),
         20, 7,
         {{2, 20, 7, R, 12, 12, 0, 0, 0, 0, 1, 0, 0}},
         [] { on_ladder(12); }},
        {"the ledge beside a ladder's head leads right onto it",
         ladder_map(),
         19, 0,
         {{4, 20, 3, R, 12, 13, 1, 0, 0, 0, 1, 0, 0}}},
        {"the ledge on the other side leads left onto it",
         ladder_map(),
         21, 0,
         {{4, 20, 3, R, 12, 13, 1, 0, 0, 0, 1, 0, 0}}},
        {"the ledge beside a ladder's foot leads up onto it",
         [] {
             // The lambda is called on the spot, so the case holds a changed copy of the ladder
             // map and the other ladder cases keep theirs.
             std::vector<std::string> rows = ladder_map();
             // Replaces the floor cell left of the ladder's foot with the ledge that leads up. The
             // hero starts on it at (19, 12), and direction 8 takes him to x 20 and up a row in
             // the same tick.
             rows[12][19] = '}';
             return rows;
         }(),
         19, 12,
         {{8, 20, 11, R, 12, 12, 1, 0, 0, 0, 1, 0, 0}}},
        {"a ledge in a row without a ladder ahead crouches",
         drawing({{5, at(10, "H") + at(8, ">")}}),
         19, 5,
         {{4, 19, 5, R, 11, 9, 0, 0, 0, 0, 0, 0, 1}},
         [] { HeroRoom::paint({"H"}, -HeroRoom::origin_x, 6); }},
        {"down a slope rising left",
         drawing({{5, at(10, "\\")},
                  {6, at(10, "#\\")},
                  {7, at(10, "##\\")},
                  {8, at(10, "###\\")},
                  {9, at(10, "####\\")},
                  {10, at(10, "#########")}}),
         10, 5,
         {{0, 12, 7, R, 4, 0, 0, 0, 0, 0, 0, 0, 0},
          {0, 14, 9, R, 6, 0, 0, 0, 0, 0, 0, 0, 0},
          {0, 15, 10, R, 7, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"down a slope rising right",
         drawing({{5, at(8, "/")},
                  {6, at(7, "/#")},
                  {7, at(6, "/##")},
                  {8, at(5, "/###")},
                  {9, at(4, "/####")},
                  {10, "#########"}}),
         8, 5,
         {{0, 6, 7, R, -2, 0, 0, 0, 0, 0, 0, 0, 0},
          {0, 4, 9, R, -4, 0, 0, 0, 0, 0, 0, 0, 0},
          {0, 3, 10, R, -5, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"walking: the frame changes every other step",
         drawing({{12, floor40}}),
         20, 12,
         {{2, 21, 12, R, 13, 2, 0, 0, 0, 0, 0, 0, 0},
          {2, 22, 12, R, 14, 2, 1, 0, 0, 0, 0, 0, 0},
          {2, 23, 12, R, 15, 2, 1, 0, 0, 0, 0, 0, 0},
          {2, 24, 12, R, 16, 2, 2, 0, 0, 0, 0, 0, 0},
          {6, 23, 12, L, 14, 2, 2, 0, 0, 0, 0, 0, 0}}},
        {"walking into a stack climbs it",
         drawing({{10, at(23, "#")}, {11, at(23, "#")}, {12, floor40}}),
         20, 12,
         {{2, 21, 12, R, 13, 2, 0, 0, 0, 0, 0, 0, 0},
          {2, 22, 12, R, 14, 2, 1, 0, 0, 0, 0, 0, 0},
          {2, 23, 10, R, 15, 2, 1, 0, 0, 0, 0, 0, 0}}},
        {"walking into a wall",
         drawing({{11, at(23, "W")}, {12, floor40}}),
         20, 12,
         {{2, 21, 12, R, 13, 2, 0, 0, 0, 0, 0, 0, 0},
          {2, 22, 12, R, 14, 2, 1, 0, 0, 0, 0, 0, 0},
          {2, 22, 12, R, 14, 2, 1, 0, 0, 0, 0, 0, 0}}},
        {"walking off a ledge and falling to the floor below",
         drawing({{12, std::string(23, '#')}, {15, floor40}}),
         20, 12,
         {{2, 21, 12, R, 13, 2, 0, 0, 0, 0, 0, 0, 0},
          {2, 22, 12, R, 14, 2, 1, 0, 0, 0, 0, 0, 0},
          {2, 23, 13, R, 15, 2, 1, 0, 0, 0, 0, 0, 0},
          {0, 23, 15, R, 15, 2, 1, 0, 0, 0, 0, 0, 0}}},
        {"crouch, crawl, 3 while crouching, stand up, and no jump straight after",
         drawing({{12, floor40}}),
         20, 12,
         {{4, 20, 12, R, 12, 9, 0, 0, 0, 0, 0, 0, 1},
          {2, 21, 12, R, 13, 9, 0, 0, 0, 0, 0, 0, 1},
          {3, 22, 12, R, 14, 9, 1, 0, 0, 0, 0, 0, 1},
          {3, 23, 12, R, 15, 9, 1, 0, 0, 0, 0, 0, 1},
          {8, 23, 12, R, 15, 0, 1, 0, 0, 0, 0, 0, 0},
          {8, 23, 12, R, 15, 0, 1, 0, 0, 0, 0, 0, 0}}},
        {"3 while crouching with the crouch refused drops the direction",
         drawing({{12, floor40}}),
         20, 12,
         {{3, 20, 12, R, 12, 0, 0, 0, 0, 0, 0, 0, 0}},
         [] {
             // He is marked as crouching while the cooldown refuses a new crouch. The row expects
             // both the crouch and the direction gone: he stands at x 20 and does not take the 3
             // as a step to the right.
             hero().crouching = 1;
             hero().crouch_cooldown = 4;
         }},
        {"the idle pose at the fifth tick without a step",
         drawing({{12, floor40}}),
         20, 12,
         {{2, 21, 12, R, 13, 2, 0, 0, 0, 0, 0, 0, 0},
          {2, 22, 12, R, 14, 2, 1, 0, 0, 0, 0, 0, 0},
          {0, 22, 12, R, 14, 2, 1, 0, 0, 0, 0, 0, 0},
          {0, 22, 12, R, 14, 2, 1, 0, 0, 0, 0, 0, 0},
          {0, 22, 12, R, 14, 2, 1, 0, 0, 0, 0, 0, 0},
          {0, 22, 12, R, 14, 2, 1, 0, 0, 0, 0, 0, 0},
          {0, 22, 12, R, 14, 0, 0, 0, 0, 0, 0, 0, 0},
          {0, 22, 12, R, 14, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"the idle pose of a crouching hero",
         drawing({{12, floor40}}),
         20, 12,
         {{0, 20, 12, R, 12, 2, 3, 0, 0, 0, 0, 0, 1},
          {0, 20, 12, R, 12, 2, 3, 0, 0, 0, 0, 0, 1},
          {0, 20, 12, R, 12, 2, 3, 0, 0, 0, 0, 0, 1},
          {0, 20, 12, R, 12, 2, 3, 0, 0, 0, 0, 0, 1},
          {0, 20, 12, R, 12, 9, 0, 0, 0, 0, 0, 0, 1}},
         [] {
             // Starts him crouching but in the walk's animation at frame 3, so the change to the
             // crouch's animation 9 can be seen. Four ticks leave the picture alone and the fifth
             // sets it.
             hero().crouching = 1;
             player_anim_at(2, 3);
         }},
        {"pushed right two cells",
         drawing({{12, floor40}}),
         20, 12,
         {{0, 21, 12, R, 13, 16, 1, 0, 0, 0, 0, 0, 0},
          {0, 22, 12, R, 14, 16, 2, 0, 0, 0, 0, 0, 0},
          {0, 22, 12, R, 14, 0, 0, 0, 0, 0, 0, 0, 0}},
         [] { g::actor_knockback.set(0, 2); }},
        {"pushed left a cell",
         drawing({{12, floor40}}),
         20, 12,
         {{0, 19, 12, R, 11, 16, 1, 0, 0, 0, 0, 0, 0}, {0, 19, 12, R, 11, 0, 0, 0, 0, 0, 0, 0, 0}},
         [] { g::actor_knockback.set(0, -1); }},
        {"an attack on the ground lunges the box and stands again at the list's end",
         drawing({{12, floor40}}),
         20, 12,
         {{0, 20, 12, R, 16, 6, 1, 0, 0, 0, 0, 0, 0, true},
          {0, 20, 12, R, 12, 6, 2, 0, 0, 0, 0, 0, 0},
          {0, 20, 12, R, 12, 6, 3, 0, 0, 0, 0, 0, 0},
          {0, 20, 12, R, 12, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"an attack in the air, and the fall after",
         drawing({{12, floor40}}),
         20, 12,
         {{8, 20, 12, R, 12, 4, 0, 1, 0, 0, 0, 0, 0},
          {0, 20, 7, R, 12, 7, 1, 1, 0, 1, 0, 0, 0, true},
          {0, 20, 4, R, 12, 7, 2, 1, 0, 2, 0, 0, 0},
          {0, 20, 2, R, 12, 7, 3, 1, 0, 3, 0, 0, 0},
          {0, 20, 2, R, 12, 4, 1, 0, 1, 2, 0, 0, 0},
          {0, 20, 4, R, 12, 4, 1, 0, 1, 1, 0, 0, 0},
          {0, 20, 7, R, 12, 4, 1, 0, 1, 0, 0, 0, 0},
          {0, 20, 12, R, 12, 0, 0, 0, 0, 0, 0, 0, 0}}},
    };

    // An air attack that outlasts the fall's counter: the counter stops at -1, so once the
    // attack ends the fall's phase ends on the next tick and the hero drops on.
    Trajectory long_attack = {"an air attack longer than the fall's counter", drawing({{30, floor40}}), 20, 2, {}, [] {
                                  // Twelve entries instead of the usual four, so that the attack
                                  // lasts eleven ticks while the fall's counter has only one
                                  // height left to use.
                                  HeroRoom::set_list(4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
                                  // The fall must be set before the attack starts: an attack begun
                                  // on the ground is animation 6 with a lunge, one begun in the
                                  // air is animation 7 without.
                                  fall_with(0, 0);
                                  player_attack_start();
                              }};
    // Counter 0 still indexes the heights, so the first tick falls 5 rows from 2 to 7 and leaves
    // the counter at -1.
    long_attack.ticks.push_back({0, 20, 7, R, 12, 7, 1, 0, 1, -1, 0, 0, 0});
    // With the counter at -1 there is no height to fall by, so he hangs at row 7 while the attack
    // plays its positions 2 to 11.
    for (i32 p = 2; p <= 11; p++) long_attack.ticks.push_back({0, 20, 7, R, 12, 7, p, 0, 1, -1, 0, 0, 0});
    // The list has run out and the jump's animation is back at position 1, but falling is still
    // set in this tick.
    long_attack.ticks.push_back({0, 20, 7, R, 12, 4, 1, 0, 1, -1, 0, 0, 0});
    // Only now does the falling phase end; the row is still 7.
    long_attack.ticks.push_back({0, 20, 7, R, 12, 4, 1, 0, 0, -1, 0, 0, 0});
    // The plain drop takes over at its 3 rows a tick, from 7 to 10, with the floor still far below
    // at row 30.
    long_attack.ticks.push_back({0, 20, 10, R, 12, 4, 1, 0, 0, -1, 0, 0, 0});
    all.push_back(long_attack);
    return all;
}

// Joins the painted room with gtest's parameter, so every trajectory gets a fixture object of its
// own.
class HeroTrajectory : public HeroRoom, public testing::WithParamInterface<Trajectory> {};

TEST_P(HeroTrajectory, FollowsTheRules) {
    const Trajectory& t = GetParam();
    // The order matters: the map is there before the hero is placed on it, and setup comes last
    // because it changes the state of the placed hero.
    paint(t.map);
    place(t.x, t.y);
    // Calling an empty std::function throws, and many cases have no setup.
    if (t.setup) t.setup();
    for (size_t n = 0; n < t.ticks.size(); n++) {
        const Tick& want = t.ticks[n];
        // The attack starts before the tick, so the row that asks for it already shows the
        // attack's position 1.
        if (want.attack) player_attack_start();
        // Set anew for each tick, so a row's direction never depends on the row before; only the
        // latch carries over.
        hero_in().direction = want.dir;
        player_tick();
        const ActorState& h = hero();
        const ActorPosition& p = hero_at();
        // Each pair is the value found and the value wanted. Both are widened to i32, so that byte
        // fields such as jump_step are compared and printed as numbers.
        const std::pair<const char*, std::pair<i32, i32>> fields[] = {
            {"x", {p.screen_x, want.x}},
            {"y", {p.screen_y, want.y}},
            {"facing", {h.facing, want.facing}},
            {"box x", {g::actor_box_x.get(0), want.box_x}},
            {"animation", {player_anim_id(), want.anim}},
            {"frame position", {g::actor_anim_step.get(0), want.position}},
            {"rising", {h.rising, want.rising}},
            {"falling", {h.falling, want.falling}},
            {"step", {h.jump_step, want.step}},
            {"ladder", {h.on_ladder, want.ladder}},
            {"rope", {h.on_rope, want.rope}},
            {"crouching", {h.crouching, want.crouching}},
        };
        // These are expectations, not assertions, so the remaining ticks still run after a
        // mismatch. State carries over, so the first tick reported is the one to look at; later
        // ones may only follow from it. Ticks are counted from 1.
        for (const auto& [name, values] : fields)
            EXPECT_EQ(values.first, values.second) << "tick " << n + 1 << ": " << name;
        // Map and screen move together, and the box with them.
        EXPECT_EQ(p.map_x - p.screen_x, origin_x) << "tick " << n + 1;
        EXPECT_EQ(p.map_y - p.screen_y, origin_y) << "tick " << n + 1;
        // The box's top is 14 rows above the hero's row in every pose played here, crouching and
        // climbing included: at y 12 it is -2. Only its x depends on facing and lunge.
        EXPECT_EQ(g::actor_box_y.get(0), p.screen_y - 14) << "tick " << n + 1;
    }
}

// CaseName supplies the end of each test's name. gtest wants these names distinct and made of
// letters, digits and underscores, and stops while registering the tests otherwise.
INSTANTIATE_TEST_SUITE_P(Ticks, HeroTrajectory, testing::ValuesIn(trajectories()), CaseName());

using HeroMoves = HeroRoom;

// The cooldown byte wraps: 246 ticks after a jump it reads 0 again, and a jump is refused
// for the 10 ticks it takes to pass 9.
TEST_F(HeroMoves, AJumpAfterTheCooldownWrapsIsRefusedForTenTicks) {
    paint(drawing({{12, floor40}}));
    place(20, 12);
    // Set once for the whole test, so every tick below asks for a jump and only the cooldown can
    // refuse it.
    hero_in().direction = 8;
    player_tick();
    ASSERT_TRUE(hero().rising);
    // Cuts the jump short. Its first tick moves no rows, so he is still on the floor and may jump
    // again as far as his place is concerned.
    hero().rising = 0;
    // The sum is 255, the largest value a byte holds, so the next tick wraps it to 0.
    hero().jump_cooldown = 10 + 245; // the jump's 10, and 245 ticks since
    for (i32 n = 1; n <= 10; n++) {
        player_tick();
        EXPECT_FALSE(hero().rising) << "tick " << n;
        // The tick counts first and then tests: the first one reads 0 and the tenth 9, which is
        // still refused.
        EXPECT_EQ(hero().jump_cooldown, n - 1);
    }
    // The eleventh tick counts to 10, which is past 9, and the jump starts.
    player_tick();
    EXPECT_TRUE(hero().rising);
    EXPECT_EQ(hero().jump_cooldown, 10);
}

// The lunge moves the box only where it stays on the screen: right while box x + 18 <= 93,
// left while box x > 5.
TEST_F(HeroMoves, TheLungeStopsAtBothEdgesOfTheScreen) {
    // Two cases an edge, one on each side of the limit. Facing right at 83 the box is at 75 and 75
    // + 18 = 93 still fits, so it moves 4 to 79; at 84 it would be 76 + 18 = 94, and it stays.
    // Facing left at 15 the box is at 6 and moves to 2; at 14 it is at 5, which is not above 5.
    const struct {
        i32 screen_x, facing, box_before, box_after;
    } cases[] = {{83, R, 75, 79}, {84, R, 76, 76}, {15, L, 6, 2}, {14, L, 5, 5}};
    // With the view at 0 screen and map columns are the same. That is why origin_x is taken off
    // below: paint and place count from the drawing's origin, which lies origin_x columns into the
    // map.
    g::view_x.set(0);
    // A floor over all 96 columns of the map, so he has ground at both edges.
    paint({std::string(96, '#')}, -origin_x, 12);
    for (const auto& c : cases) {
        place(c.screen_x - origin_x, 12);
        // Turning has to come after placing, since the box x checked next depends on both the
        // column and the facing.
        player_face(c.facing);
        ASSERT_EQ(g::actor_box_x.get(0), c.box_before);
        player_attack_start();
        player_tick();
        EXPECT_EQ(g::actor_box_x.get(0), c.box_after) << "screen x " << c.screen_x;
        // The flag is set only when the box really moved. It says whether there is a lunge to take
        // back when the attack ends.
        EXPECT_EQ(g::hero_lunged.get(), c.box_after != c.box_before) << "screen x " << c.screen_x;
        // The lunge is the box's alone; the hero keeps his cell.
        EXPECT_EQ(hero_at().screen_x, c.screen_x);
        // The attack's end puts a lunged box back.
        player_pose_end_action();
        EXPECT_EQ(g::actor_box_x.get(0), c.box_before) << "screen x " << c.screen_x;
    }
}

// Walking onto an exit trigger leaves the letter of the cell above it in the probe.
TEST_F(HeroMoves, AnExitTriggerUnderfootNamesTheExitAbove) {
    // The trigger E is part of the floor at (22, 12) and the exit's letter O is directly above it
    // at (22, 11). From x 20 the first step reaches 21, which is no trigger, and the second
    // reaches 22.
    paint(drawing({{11, at(22, "O")}, {12, std::string(22, '#') + "E" + std::string(17, '#')}}));
    place(20, 12);
    hero_in().direction = 2;
    player_tick();
    EXPECT_EQ(terrain_hero_probe()->exit_trigger, 0);
    player_tick();
    EXPECT_EQ(hero_at().screen_x, 22);
    // 79 is the character code of the O painted above the trigger.
    EXPECT_EQ(terrain_hero_probe()->exit_trigger, 79);
}

// The slide along a ledge finds no ladder across the row's end: one at the start of the
// next row stays out of reach, and the hero stays where he is.
TEST_F(HeroMoves, TheLedgeSlideKeepsToItsRow) {
    // The map is stored row after row, 96 cells each, so column 95 of row r is cell 96 r + 95 and
    // the next cell in memory is column 0 of row r + 1. The ladder is painted exactly there, where
    // a search that only added 1 to the index would find it.
    paint({">"}, 95 - origin_x, 5);
    paint({"H"}, -origin_x, 6);
    place(95 - origin_x, 5);
    // Called directly and not through a tick, so nothing but the slide could have moved him.
    player_find_climbable(1);
    EXPECT_EQ(hero_at().map_x, 95);
    EXPECT_FALSE(hero().on_ladder);
}

// The builder's room for the hero plays through as the room loop's script will play it: a
// walk, a jump onto the floor above the ground, off its end, up the ladder from the ledge
// beside its foot, and along the upper floor onto the exit trigger, which names exit 79.
TEST_F(HeroMoves, TheHerosRoomPlaysThroughToItsExit) {
    // With the view at 0, and the room painted from the map's own corner, the columns and rows
    // below are map cells.
    g::view_x.set(0);
    g::view_y.set(0);
    paint(fixture::hero_room_rows(), -origin_x, -origin_y);
    player_place_at_entry(10, 50);
    // Holds one direction until the condition is met, for at most the given number of ticks. The
    // condition is tested before each tick, so he stops without an extra one, and once more at the
    // end, for the case where the last tick met it. It can therefore be asked twice about the same
    // state and must give the same answer.
    auto run = [&](i32 dir, i32 most, const std::function<bool()>& until) {
        for (i32 t = 0; t < most && !until(); t++) {
            hero_in().direction = dir;
            player_tick();
        }
        return until();
    };
    // References, not copies: the conditions below read the hero as each tick leaves him.
    const ActorState& h = hero();
    const ActorPosition& p = hero_at();
    ASSERT_TRUE(run(2, 20, [&] { return p.map_x == 17; }));
    // He is neither rising nor falling before the jump either, so without this flag the condition
    // would be met before the first tick.
    bool jumped = false;
    ASSERT_TRUE(run(1, 20, [&] { return (jumped = jumped || h.rising) && !h.rising && !h.falling; }));
    // The jump covers the same path as the one in the table: after two falling steps he is 8
    // columns on and 8 rows up, so from (17, 50) he lands at 25 and 42.
    EXPECT_EQ(p.map_x, 25);
    EXPECT_EQ(p.map_y, 42);
    // Both coordinates are needed: the row tells that he has dropped from the upper floor to the
    // ground, the column that he is on the ledge beside the ladder's foot.
    ASSERT_TRUE(run(2, 40, [&] { return p.map_x == 39 && p.map_y == 50; }));
    // The same kind of flag as for the jump: he must have been on the ladder before being off it
    // counts as having climbed.
    bool climbed = false;
    ASSERT_TRUE(run(8, 40, [&] { return (climbed = climbed || h.on_ladder) && !h.on_ladder; }));
    EXPECT_EQ(p.map_x, 40);
    // He leaves the ladder above its head, so a few ticks without a direction let him settle on
    // the floor at row 30 before he walks.
    ASSERT_TRUE(run(0, 5, [&] { return p.map_y == 30; }));
    ASSERT_TRUE(run(2, 40, [&] { return terrain_hero_probe()->exit_trigger != 0; }));
    EXPECT_EQ(p.map_x, 62);
    EXPECT_EQ(p.map_y, 30);
    EXPECT_EQ(terrain_hero_probe()->exit_trigger, 79);
}

// jump_heights drive loops through free cells: each is taken within the room's rows.
TEST_F(HeroMoves, JumpHeightsAreKeptWithinTheRoomsRows) {
    paint(drawing({{30, floor40}}));
    place(20, 30);
    // Extreme heights of both signs, which a loop counting cells would otherwise follow far out of
    // the room.
    for (i32 k = 0; k < 4; k++) g::jump_heights.set(k, k % 2 ? INT32_MIN : INT32_MAX);
    hero_in().direction = 8;
    // This tick only starts the jump; the next one takes the first height, INT32_MAX.
    player_tick();
    player_tick();
    // Drawing row 30 is map row 50 here. The rise goes up by map_rows cells and no further,
    // whatever the height asked for.
    EXPECT_EQ(hero_at().map_y, 50 - map_rows);
    // fall_with sets only the falling phase, so the jump still under way is ended by hand.
    hero().rising = 0;
    fall_with(0, 0);
    // Both coordinates are set together, because the tick moves them by the same amount. Counter 0
    // makes the fall use the first height again, so this is the same bound downwards.
    hero_at().map_y = hero_at().screen_y = -100;
    player_tick();
    EXPECT_EQ(hero_at().map_y, -100 + map_rows);
}

// The falling counter indexes the table only while 0..3: at 4 and at -1 an air step does not
// descend, at 0 and 3 it does.
TEST_F(HeroMoves, TheFallingCounterIndexesTheHeightsOnlyWithinTheirFour) {
    // rows is how far he should fall with that counter. The heights are 5, 3, 2, 1, so counter 0
    // takes him from row 2 to 7 and counter 3 from 2 to 3; -1 and 4 are the first values outside
    // on either side.
    const struct {
        i32 step, rows;
    } cases[] = {{-1, 0}, {0, 5}, {3, 1}, {4, 0}};
    for (const auto& c : cases) {
        // Placed again for each case, since the step before may have moved him down.
        place(20, 2);
        fall_with(c.step, 0);
        // The air step is called alone, so the plain drop that a tick may add cannot hide a
        // counter that gave no rows.
        player_air_step(0);
        EXPECT_EQ(hero_at().screen_y, 2 + c.rows) << "counter " << c.step;
    }
}

} // namespace
