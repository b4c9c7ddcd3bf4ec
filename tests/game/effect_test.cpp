// The effect pool: the area's layout, spawning (class ranges and a full one, the start cell
// and velocities, the frame list by the direction and its last frame, the start delay, kinds
// outside the table, the spark and the puff), the kinds' table, the room's initial effects and
// the world limits, the tick's counters and states, the screen window, the world's edges, the
// fall cap, the frame position, cancelling and sending back.
#include "tests/game/hero_fixture.h"

#include <climits>
#include <string>

namespace {

using EffectPool = HeroRoom;

TEST_F(EffectPool, KindsThenSlotsInTheAreaAtEntry64) {
    EXPECT_EQ(reinterpret_cast<u8*>(effect_kinds()), res_ptr(res_effect_kinds));
    EXPECT_EQ(reinterpret_cast<u8*>(effect_slots()), res_ptr(res_effect_kinds) + 30 * 12);
    EXPECT_EQ(offsetof(EffectSlot, frames), 28u);
    EXPECT_EQ(offsetof(EffectSlot, damage), 39u);
}

// Each class takes the first free slot of its range and no other; a full range drops the
// spawn.
TEST_F(EffectPool, EachClassKeepsToItsRange) {
    const struct {
        i32 kind, first, last;
    } cases[] = {{0, 0, 9}, {2, 10, 19}, {9, 20, 49}, {28, 20, 49}};
    for (const auto& c : cases) {
        for (i32 i = 0; i < effect_slot_count; i++) effect_slots()[i].state = effect_free;
        effect_slots()[c.first + 1].state = effect_active;
        effect_slots()[c.first + 1].kind = 99;
        for (i32 n = 0; n < c.last - c.first + 3; n++) effect_spawn(c.kind, 50, 30, 0, 0, 0, 1, 0, 0, 0, 1);
        for (i32 i = 0; i < effect_slot_count; i++) {
            bool in_range = i >= c.first && i <= c.last;
            EXPECT_EQ(effect_slots()[i].state, in_range ? effect_active : effect_free)
                << "kind " << c.kind << " slot " << i;
            if (in_range && i != c.first + 1) EXPECT_EQ(effect_slots()[i].kind, c.kind) << "slot " << i;
        }
        EXPECT_EQ(effect_slots()[c.first + 1].kind, 99);
    }
}

TEST_F(EffectPool, ASpawnFillsItsSlot) {
    static const u8 right[] = {4, 5, 6, 255}, left[] = {7, 255};
    u8* lists = res_ptr(res_interface);
    std::memcpy(lists, right, sizeof right);
    std::memcpy(lists + 8, left, sizeof left);
    effect_kinds()[5].right_frames = to_game_addr(lists);
    effect_kinds()[5].left_frames = to_game_addr(lists + 8);
    effect_spawn(5, 40, 30, -9, 17, 3, 2, 0, 6, 12, 4);
    const EffectSlot& s = effect_slots()[0];
    EXPECT_EQ(s.kind, 5);
    EXPECT_EQ(s.state, effect_active);
    EXPECT_EQ(s.delay_count, 6);
    EXPECT_EQ(s.screen_x, 40 - origin_x);
    EXPECT_EQ(s.previous_y, 30 - origin_y);
    // The start is one velocity back, truncated: -9 / 8 is -1, 17 / 8 is 2.
    EXPECT_EQ(s.start_x, 41);
    EXPECT_EQ(s.start_y, 28);
    EXPECT_EQ(s.position_x, 41 * 8);
    EXPECT_EQ(s.position_y, 28 * 8);
    EXPECT_EQ(s.velocity_x, -9);
    EXPECT_EQ(s.initial_velocity_y, 17);
    EXPECT_EQ(s.gravity, 3);
    EXPECT_EQ(s.frames, to_game_addr(lists + 8));
    EXPECT_EQ(s.frame_position, 0);
    EXPECT_EQ(s.repeats, 2);
    EXPECT_EQ(s.delay_reload, 6);
    EXPECT_EQ(s.lifetime, 12);
    EXPECT_EQ(s.lifetime_left, 12);
    EXPECT_EQ(s.damage, 4);
    EXPECT_EQ(s.visible + s.visible_before, 0);
    // Moving right it takes the other list, starting at its last frame; a start delay waits.
    effect_spawn(5, 40, 30, 8, 0, 0, 1, 3, 6, 0, 1);
    const EffectSlot& t = effect_slots()[1];
    EXPECT_EQ(t.frames, to_game_addr(lists));
    EXPECT_EQ(t.frame_position, 2);
    EXPECT_EQ(t.state, effect_waiting);
    EXPECT_EQ(t.delay_count, 3);
    EXPECT_EQ(t.start_x, 39);
}

TEST_F(EffectPool, KindsOutsideTheTableSpawnNothing) {
    for (i32 kind : {-1, 30, 255}) effect_spawn(kind, 40, 30, 0, 0, 0, 1, 0, 0, 0, 1);
    for (i32 i = 0; i < effect_slot_count; i++) EXPECT_EQ(effect_slots()[i].state, effect_free) << i;
}

// A list's last frame is found within 256 bytes.
TEST_F(EffectPool, TheLastFrameIsFoundWithinTheListsBytes) {
    u8* list = res_ptr(res_interface);
    std::memset(list, 3, 300);
    EXPECT_EQ(effect_last_frame_index(to_game_addr(list)), 255);
    list[255] = 255;
    EXPECT_EQ(effect_last_frame_index(to_game_addr(list)), 254);
    list[0] = 255;
    EXPECT_EQ(effect_last_frame_index(to_game_addr(list)), 0);
    EXPECT_EQ(effect_last_frame_index(0), 0);
}

TEST_F(EffectPool, ASparkIsShortAndSitsBesideItsScreenCell) {
    effect_spawn_spark(10, 6);
    const EffectSlot& s = effect_slots()[20];
    EXPECT_EQ(s.kind, effect_kind_spark);
    EXPECT_EQ(s.screen_x, 7);
    EXPECT_EQ(s.screen_y, 4);
    EXPECT_EQ(s.start_x, 10 + origin_x - 3);
    EXPECT_EQ(s.start_y, 6 + origin_y - 2);
    EXPECT_EQ(s.lifetime, 3);
    EXPECT_EQ(s.damage, 0);
    EXPECT_EQ(s.repeats, 1);
}

// The fixture's room with the world limits of a one-screen room and a kind (9) that shows
// anywhere on the screen: the pool as the room's start leaves it.
class EffectTicks : public HeroRoom {
public:
    static constexpr i32 room_kind = 9;
    void SetUp() override {
        HeroRoom::SetUp();
        g::room_scrolls_across.set(1);
        g::room_extra_screens.set(0);
        effect_reset_for_room();
    }
    // The slot a spawn at screen cell (x, y) takes: the first of its kind's range.
    static EffectSlot& spawn_at(i32 kind, i32 x, i32 y, i32 vx = 0, i32 vy = 0, i32 gravity = 0, i32 repeats = 1,
                                i32 delay = 0, i32 reload = 0, i32 lifetime = 0) {
        effect_spawn(kind, x + g::view_x.get(), y + g::view_y.get(), vx, vy, gravity, repeats, delay, reload, lifetime,
                     1);
        i32 c = effect_kinds()[kind].effect_class;
        return effect_slots()[c == 0 ? 0 : c == 1 ? 10 : 20];
    }
    // The states a slot shows after each of n ticks, as digits.
    static std::string states(const EffectSlot& s, i32 n) {
        std::string out;
        for (i32 t = 0; t < n; t++) {
            effect_update_all();
            out += static_cast<char>('0' + s.state);
        }
        return out;
    }
};

TEST_F(EffectTicks, TheKindsAreFilledAsTheirTableSays) {
    for (i32 i = 0; i < effect_slot_count; i++) effect_slots()[i].state = effect_active;
    effect_kinds_init();
    const u32 room = g::effect_frames_room.addr();
    const struct {
        i32 kind, effect_class, stops, bounces, kept;
        u32 left, right;
    } cases[] = {
        {0, 0, 1, 0, 0, g::effect_frames_0_left.addr(), g::effect_frames_0_right.addr()},
        {1, 0, 1, 0, 0, 0, 0},
        {2, 1, 1, 0, 1, g::effect_frames_2_left.addr(), g::effect_frames_2_right.addr()},
        {3, 1, 1, 0, 1, g::effect_frames_3_left.addr(), g::effect_frames_3_right.addr()},
        {4, 1, 1, 0, 1, g::effect_frames_4_left.addr(), g::effect_frames_4_right.addr()},
        {5, 0, 1, 0, 0, g::effect_frames_5_left.addr(), g::effect_frames_5_right.addr()},
        {6, 0, 0, 1, 1, g::effect_frames_6.addr(), g::effect_frames_6.addr()},
        {7, 0, 1, 0, 0, g::effect_frames_7.addr(), g::effect_frames_7.addr()},
        {8, 2, 0, 0, 1, 0, 0},
        {9, 2, 0, 0, 1, room + 30, room + 30},
        {10, 2, 0, 0, 1, room + 28, room + 28},
        {23, 2, 0, 0, 1, room + 2, room + 2},
        {24, 2, 0, 0, 1, room, room},
        {25, 0, 0, 1, 1, g::effect_frames_25.addr(), g::effect_frames_25.addr()},
        {26, 3, 0, 0, 1, g::effect_frames_26.addr(), g::effect_frames_26.addr()},
        {27, 2, 0, 0, 1, 0, 0},
        {28, 3, 0, 0, 1, g::effect_frames_28.addr(), g::effect_frames_28.addr()},
        {29, 2, 0, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        const EffectKind& k = effect_kinds()[c.kind];
        EXPECT_EQ(k.effect_class, c.effect_class) << "kind " << c.kind;
        EXPECT_EQ(k.stops_on_solid, c.stops) << "kind " << c.kind;
        EXPECT_EQ(k.bounces, c.bounces) << "kind " << c.kind;
        EXPECT_EQ(k.kept_off_screen, c.kept) << "kind " << c.kind;
        EXPECT_EQ(k.left_frames, c.left) << "kind " << c.kind;
        EXPECT_EQ(k.right_frames, c.right) << "kind " << c.kind;
    }
    for (i32 i = 0; i < effect_slot_count; i++) EXPECT_EQ(effect_slots()[i].state, effect_free) << i;
}

// The room's list: each record with a kind of the table spawns, its damage one more than the
// list says; empty records and kinds outside the table (the disc's data) spawn nothing; the
// slots of the room before are free.
TEST_F(EffectTicks, TheRoomsListSpawnsItsEffectsAndSkipsKindsOutsideTheTable) {
    i32* list = reinterpret_cast<i32*>(res_ptr(res_effect_spawn_list));
    auto record = [&](i32 r, std::vector<i32> words) { std::copy(words.begin(), words.end(), list + 14 * r); };
    record(0, {9, 40, 30, -16, 8, 1, 2, 3, 4, 5, 6, 77, 77, 77});
    record(1, {0, 40, 30, 0, 0, 0, 1, 0, 0, 0, 0});
    record(2, {30, 40, 30, 0, 0, 0, 1, 0, 0, 0, 0});
    record(3, {-1, 40, 30, 0, 0, 0, 1, 0, 0, 0, 0});
    record(4, {1000, 40, 30, 0, 0, 0, 1, 0, 0, 0, 0});
    record(5, {29, INT_MIN, INT_MAX, INT_MIN, INT_MAX, 0, 1, 0, 0, 0, INT_MAX});
    record(29, {12, 50, 35, 0, 0, 0, 1, 0, 0, 0, -1});
    effect_slots()[3].state = effect_active;
    effect_reset_for_room();
    const EffectSlot* slots = effect_slots();
    EXPECT_EQ(slots[3].state, effect_free);
    const EffectSlot& a = slots[20];
    EXPECT_EQ(a.kind, 9);
    EXPECT_EQ(a.state, effect_waiting);
    EXPECT_EQ(a.delay_count, 3);
    EXPECT_EQ(a.start_x, 42);
    EXPECT_EQ(a.start_y, 29);
    EXPECT_EQ(a.velocity_x, -16);
    EXPECT_EQ(a.gravity, 1);
    EXPECT_EQ(a.repeats, 2);
    EXPECT_EQ(a.delay_reload, 4);
    EXPECT_EQ(a.lifetime, 5);
    EXPECT_EQ(a.damage, 7);
    EXPECT_EQ(slots[21].kind, 29);
    EXPECT_EQ(slots[21].damage, 0);
    EXPECT_EQ(slots[22].kind, 12);
    EXPECT_EQ(slots[22].damage, 0);
    EXPECT_EQ(slots[22].start_x, 50);
    for (i32 i = 0; i < effect_slot_count; i++)
        EXPECT_EQ(slots[i].state, i == 20 ? effect_waiting : i == 21 || i == 22 ? effect_active : effect_free) << i;
}

TEST_F(EffectTicks, TheWorldLimitsFollowTheRoomsShape) {
    const struct {
        u8 across;
        i32 extra, max_x, max_y;
    } cases[] = {{1, 0, 832, 480}, {1, 2, 2368, 480}, {0, 1, 832, 960}, {0, 2, 832, 1440}};
    for (const auto& c : cases) {
        g::room_scrolls_across.set(c.across);
        g::room_extra_screens.set(c.extra);
        effect_reset_for_room();
        EXPECT_EQ(g::effect_min_x.get(), -64);
        EXPECT_EQ(g::effect_min_y.get(), -240);
        EXPECT_EQ(g::effect_max_x.get(), c.max_x) << c.across << " " << c.extra;
        EXPECT_EQ(g::effect_max_y.get(), c.max_y) << c.across << " " << c.extra;
    }
}

// Each tick's state (0 waiting, 1 active, 4 free, 5 ending): start delays, lifetimes, repeats
// and the delay reload, which counts down while the effect is active too.
TEST_F(EffectTicks, TheCountersDecideEachTicksState) {
    const struct {
        const char* name;
        i32 delay, reload, lifetime, repeats;
        u8 first_state;
        const char* states;
    } cases[] = {
        {"lifetime 0 lives on", 0, 0, 0, 1, effect_active, "11111111"},
        {"lifetime 3 ends on its fourth tick", 0, 0, 3, 1, effect_active, "111544"},
        {"repeats 1", 0, 0, 1, 1, effect_active, "15444"},
        {"repeats 2 restarts once", 0, 0, 1, 2, effect_active, "1515444"},
        {"repeats 0 restarts for ever", 0, 0, 1, 0, effect_active, "15151515"},
        {"a start delay of 3", 3, 0, 0, 1, effect_active, "001111"},
        {"the reload runs while active", 0, 5, 1, 0, effect_active, "1500150001"},
        {"the reload after a start delay", 2, 4, 1, 0, effect_active, "01500150"},
        {"a hit ends, then frees", 0, 0, 0, 1, effect_hit, "5444"},
        {"a hit repeats", 0, 0, 0, 2, effect_hit, "51111"},
    };
    for (const auto& c : cases) {
        for (i32 i = 0; i < effect_slot_count; i++) effect_slots()[i].state = effect_free;
        EffectSlot& s = spawn_at(room_kind, 30, 20, 0, 0, 0, c.repeats, c.delay, c.reload, c.lifetime);
        if (c.first_state == effect_hit) s.state = effect_hit;
        EXPECT_EQ(states(s, static_cast<i32>(std::strlen(c.states))), c.states) << c.name;
    }
}

// A waiting slot does nothing more in its tick; the tick it starts it moves from its start.
TEST_F(EffectTicks, AWaitingSlotHoldsStillAndStartsFromItsStartCell) {
    EffectSlot& s = spawn_at(room_kind, 30, 20, 16, -8, 0, 1, 2);
    EffectSlot before = s;
    effect_update_all();
    EXPECT_EQ(s.delay_count, 1);
    before.delay_count = 1;
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
    s.position_x = 5;
    effect_update_all();
    EXPECT_EQ(s.state, effect_active);
    EXPECT_EQ(s.previous_x, 28);
    EXPECT_EQ(s.screen_x, 30);
    EXPECT_EQ(s.screen_y, 20);
    EXPECT_EQ(s.position_x, (30 + origin_x) * 8);
    EXPECT_EQ(s.visible, 1);
}

// An effect hit or ended this tick still moves: the erase needs its cell of this tick.
TEST_F(EffectTicks, AnEffectEndedThisTickStillMoves) {
    for (bool hit : {true, false}) {
        for (i32 i = 0; i < effect_slot_count; i++) effect_slots()[i].state = effect_free;
        EffectSlot& s = spawn_at(room_kind, 30, 20, 16, 0, 0, 1, 0, 0, hit ? 0 : 1);
        effect_update_all();
        if (hit) s.state = effect_hit;
        effect_update_all();
        EXPECT_EQ(s.state, effect_ending) << hit;
        EXPECT_EQ(s.previous_x, 30) << hit;
        EXPECT_EQ(s.screen_x, 32) << hit;
        EXPECT_EQ(s.visible_before, 1) << hit;
    }
}

// Cells are eighths divided toward zero: position -1 is cell 0, -9 cell -1.
TEST_F(EffectTicks, PositionsAreCutTowardZero) {
    g::view_x.set(0);
    EffectSlot& s = spawn_at(room_kind, 0, 20, -9);
    EXPECT_EQ(s.start_x, 1);
    EXPECT_EQ(s.position_x, 8);
    const i32 cells[] = {0, -1, -2, -3};
    for (i32 cell : cells) {
        effect_update_all();
        EXPECT_EQ(s.screen_x, cell) << s.position_x;
    }
    EXPECT_EQ(s.position_x, 8 - 4 * 9);
}

// The screen window is x -8..95, y 0..51: outside it an effect is invisible and, unless its
// kind is kept, ends. (A wide room, the view at its top: every cell here lies in its world.)
TEST_F(EffectTicks, TheScreenWindowEndsWhatIsNotKept) {
    g::room_extra_screens.set(2);
    effect_reset_for_room();
    g::view_y.set(0);
    const struct {
        i32 x, y;
        u8 kept, visible, state;
    } cases[] = {
        {-9, 10, 0, 0, effect_ending}, {-9, 10, 1, 0, effect_active}, {-8, 10, 0, 1, effect_active},
        {95, 10, 0, 1, effect_active}, {96, 10, 0, 0, effect_ending}, {96, 10, 1, 0, effect_active},
        {10, 0, 0, 1, effect_active},  {10, -1, 0, 0, effect_ending}, {10, 51, 0, 1, effect_active},
        {10, 52, 0, 0, effect_ending}, {10, 52, 1, 0, effect_active},
    };
    for (const auto& c : cases) {
        for (i32 i = 0; i < effect_slot_count; i++) effect_slots()[i].state = effect_free;
        effect_kinds()[room_kind].kept_off_screen = c.kept;
        EffectSlot& s = spawn_at(room_kind, c.x, c.y);
        effect_update_all();
        EXPECT_EQ(s.visible, c.visible) << c.x << ", " << c.y << " kept " << +c.kept;
        EXPECT_EQ(s.state, c.state) << c.x << ", " << c.y << " kept " << +c.kept;
    }
}

// A kept effect off the screen ends beyond the world's edges, which the room's shape sets; a
// bomb that does so is no longer active.
TEST_F(EffectTicks, AKeptEffectEndsBeyondTheWorldsEdges) {
    const struct {
        u8 across;
        i32 extra, view_x, view_y, x, y, kind;
        u8 state, bomb_active;
    } cases[] = {
        {1, 2, 0, 0, 2368, 100, room_kind, effect_active, 1}, {1, 2, 0, 0, 2369, 100, room_kind, effect_ending, 1},
        {1, 2, 0, 0, 100, 480, room_kind, effect_active, 1},  {1, 2, 0, 0, 100, 481, room_kind, effect_ending, 1},
        {1, 2, 100, 0, -64, 100, room_kind, effect_active, 1}, {1, 2, 100, 0, -65, 100, room_kind, effect_ending, 1},
        {1, 2, 0, 100, 100, -240, room_kind, effect_active, 1}, {1, 2, 0, 100, 100, -241, room_kind, effect_ending, 1},
        {0, 2, 0, 0, 100, 1440, room_kind, effect_active, 1}, {0, 2, 0, 0, 100, 1441, room_kind, effect_ending, 1},
        {0, 2, 0, 0, 832, 100, room_kind, effect_active, 1},  {0, 2, 0, 0, 833, 100, room_kind, effect_ending, 1},
        {1, 0, 0, 0, 833, 100, effect_kind_bomb, effect_ending, 0},
        {1, 0, 0, 0, 832, 100, effect_kind_bomb, effect_active, 1},
    };
    for (const auto& c : cases) {
        for (i32 i = 0; i < effect_slot_count; i++) effect_slots()[i].state = effect_free;
        g::room_scrolls_across.set(c.across);
        g::room_extra_screens.set(c.extra);
        effect_reset_for_room();
        g::view_x.set(c.view_x);
        g::view_y.set(c.view_y);
        g::bomb_active.set(1);
        EffectSlot& s = spawn_at(c.kind, 10, 10);
        s.position_x = static_cast<i16>(c.x);
        s.position_y = static_cast<i16>(c.y);
        effect_update_all();
        EXPECT_EQ(s.visible, 0) << c.x << ", " << c.y;
        EXPECT_EQ(s.state, c.state) << c.x << ", " << c.y << " across " << +c.across;
        EXPECT_EQ(g::bomb_active.get(), c.bomb_active) << c.x << ", " << c.y << " kind " << c.kind;
    }
}

// The bomb and the lure fall no faster than 24 eighths a tick; other kinds do.
TEST_F(EffectTicks, TheBombAndTheLureFallNoFasterThan24) {
    const struct {
        i32 kind, fastest;
    } cases[] = {{effect_kind_bomb, 24}, {effect_kind_lure, 24}, {room_kind, 36}};
    for (const auto& c : cases) {
        for (i32 i = 0; i < effect_slot_count; i++) effect_slots()[i].state = effect_free;
        EffectSlot& s = spawn_at(c.kind, 40, 0, 16, -14, 2);
        i32 fastest = 0;
        for (i32 t = 0; t < 25 && s.state == effect_active; t++) {
            effect_update_all();
            fastest = std::max<i32>(fastest, s.velocity_y);
        }
        EXPECT_EQ(fastest, c.fastest) << "kind " << c.kind;
    }
}

// The frame position is a byte that moves on while the effect shows: a list with no end
// marker in its 256 bytes starts at 255 and goes on at 0; off the screen it stays.
TEST_F(EffectTicks, TheFramePositionIsAByteThatMovesWhileShown) {
    u8* list = res_ptr(res_interface);
    std::memset(list, 3, 300);
    effect_kinds()[room_kind].right_frames = to_game_addr(list);
    EffectSlot& s = spawn_at(room_kind, 30, 20);
    EXPECT_EQ(s.frame_position, 255);
    effect_update_all();
    EXPECT_EQ(s.frame_position, 0);
    effect_update_all();
    EXPECT_EQ(s.frame_position, 1);
    s.position_x = static_cast<i16>((origin_x + 100) * 8);
    effect_update_all();
    EXPECT_EQ(s.visible, 0);
    EXPECT_EQ(s.frame_position, 1);
}

// The frame now: the list's entry at the position, the first at the end marker; none without
// a list; an empty list gives only its marker, which draws and strikes nothing.
TEST_F(EffectTicks, TheFrameNowWrapsAtTheEndMarker) {
    u8* list = res_ptr(res_interface);
    const u8 frames[] = {4, 5, 255};
    std::memcpy(list, frames, sizeof frames);
    list[8] = 255;
    const struct {
        u32 frames;
        u8 position;
        i32 frame;
        u8 position_after;
    } cases[] = {{to_game_addr(list), 1, 5, 1},     {to_game_addr(list), 2, 4, 0}, {to_game_addr(list + 8), 0, 255, 0},
                 {0, 0, -1, 0},                     {0, 7, -1, 7}};
    for (const auto& c : cases) {
        EffectSlot s = {};
        s.frames = c.frames;
        s.frame_position = c.position;
        EXPECT_EQ(effect_frame_now(&s), c.frame) << c.frames << " at " << +c.position;
        EXPECT_EQ(s.frame_position, c.position_after) << c.frames << " at " << +c.position;
    }
}

// A kind without a list (8, 27, 29, or 1 before a send-back) moves and ends all the same.
TEST_F(EffectTicks, AnEffectWithoutAListMovesAndEnds) {
    effect_kinds_init();
    for (i32 kind : {8, 27, 29}) {
        for (i32 i = 0; i < effect_slot_count; i++) effect_slots()[i].state = effect_free;
        EffectSlot& s = spawn_at(kind, 30, 20, 8, 0, 0, 1, 0, 0, 2);
        EXPECT_EQ(s.frame_position, 0);
        EXPECT_EQ(states(s, 4), "1154") << "kind " << kind;
        EXPECT_EQ(s.screen_x, 32) << "kind " << kind;
        EXPECT_EQ(effect_frame_now(&s), -1);
    }
}

// Cancelling hits every active effect and only those; a bomb cancelled so is no longer
// active, a waiting one keeps the flag.
TEST_F(EffectTicks, CancellingHitsTheActiveEffects) {
    const u8 before[] = {effect_waiting, effect_active, effect_free, effect_ending, effect_hit};
    const u8 after[] = {effect_waiting, effect_hit, effect_free, effect_ending, effect_hit};
    for (i32 k = 0; k < 5; k++) effect_slots()[20 + k].state = before[k];
    for (i32 k : {effect_kind_bomb, room_kind}) {
        for (u8 state : {effect_active, effect_waiting}) {
            effect_slots()[0].kind = static_cast<u8>(k);
            effect_slots()[0].state = state;
            g::bomb_active.set(1);
            effect_cancel_all();
            EXPECT_EQ(effect_slots()[0].state, state == effect_active ? effect_hit : effect_waiting);
            EXPECT_EQ(g::bomb_active.get(), k == effect_kind_bomb && state == effect_active ? 0 : 1)
                << "kind " << k << " state " << +state;
        }
    }
    for (i32 k = 0; k < 5; k++) EXPECT_EQ(effect_slots()[20 + k].state, after[k]) << +before[k];
}

// Sent back, an effect flies as kind 1 with its frames the other way from where it is; the
// slot it came from stays.
TEST_F(EffectTicks, ASentBackEffectFliesBackAsKind1) {
    u8* lists = res_ptr(res_interface);
    const u8 left[] = {1, 2, 255}, right[] = {3, 255};
    std::memcpy(lists, left, sizeof left);
    std::memcpy(lists + 8, right, sizeof right);
    effect_kinds()[2].left_frames = to_game_addr(lists);
    effect_kinds()[2].right_frames = to_game_addr(lists + 8);
    effect_spawn(2, 46, 40, 24, -8, 1, 1, 0, 0, 0, 3);
    EffectSlot& from = effect_slots()[10];
    from.screen_x = 32;
    from.screen_y = 18;
    EffectSlot kept = from;
    effect_send_back(10);
    EXPECT_EQ(std::memcmp(&from, &kept, sizeof from), 0);
    EXPECT_EQ(effect_kinds()[1].left_frames, to_game_addr(lists));
    EXPECT_EQ(effect_kinds()[1].right_frames, to_game_addr(lists + 8));
    const EffectSlot& s = effect_slots()[0];
    EXPECT_EQ(s.kind, 1);
    EXPECT_EQ(s.state, effect_active);
    EXPECT_EQ(s.screen_x, 32);
    EXPECT_EQ(s.screen_y, 18);
    EXPECT_EQ(s.start_x, 32 + origin_x + 3);
    EXPECT_EQ(s.start_y, 18 + origin_y - 1);
    EXPECT_EQ(s.velocity_x, -24);
    EXPECT_EQ(s.velocity_y, 8);
    EXPECT_EQ(s.gravity, 1);
    EXPECT_EQ(s.frames, to_game_addr(lists));
    EXPECT_EQ(s.frame_position, 1);
    EXPECT_EQ(s.repeats, 1);
    EXPECT_EQ(s.lifetime, 0);
    EXPECT_EQ(s.damage, 3);
}

TEST_F(EffectPool, APuffIsShortAndSitsBesideItsScreenCell) {
    effect_spawn_puff(10, 6);
    const EffectSlot& s = effect_slots()[20];
    EXPECT_EQ(s.kind, effect_kind_puff);
    EXPECT_EQ(s.start_x, 10 + origin_x - 4);
    EXPECT_EQ(s.start_y, 6 + origin_y - 3);
    EXPECT_EQ(s.velocity_x + s.velocity_y + s.gravity, 0);
    EXPECT_EQ(s.lifetime, 3);
    EXPECT_EQ(s.damage, 0);
    EXPECT_EQ(s.repeats, 1);
}

} // namespace
