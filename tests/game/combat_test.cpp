// Combat: the mask scan, the effects against an actor, the hero and the terrain, the strikes
// both ways, the vulnerability bytes, the bomb's blast and the flash. Frames are drawn as
// text ('#' body, 'S' shield; box columns from 0) with the consistent mask tables of the
// game-data builder, where bit i stands for box column 16 - i.
#include "game/combat.h"
#include "game/story.h"
#include "tests/game/hero_fixture.h"
#include "tools/game_data_combat.h"

#include <tuple>

namespace {

struct Call {
    i32 a, b, c;
    bool operator==(const Call&) const = default;
};
std::vector<i32> sounds;
std::vector<Call> sparks, puffs, events, bombs, lures, sent_back;
i32 event_dialogue = -1; // what the story's event leaves pending
i32 bomb_lies = 1;       // what a landing bomb's spawn answers

} // namespace

extern "C" {
void __wrap__Z15snd_effect_playi(i32 n) { sounds.push_back(n); }
void __wrap__Z18effect_spawn_sparkii(i32 x, i32 y) { sparks.push_back({x, y, 0}); }
void __wrap__Z17effect_spawn_puffii(i32 x, i32 y) { puffs.push_back({x, y, 0}); }
void __wrap__Z16effect_send_backi(i32 k) { sent_back.push_back({k, 0, 0}); }
i32 __wrap__Z17pickup_place_bombii(i32 x, i32 y) {
    bombs.push_back({x, y, 0});
    return bomb_lies;
}
void __wrap__Z17pickup_place_lureii(i32 x, i32 y) { lures.push_back({x, y, 0}); }
void __wrap__Z21story_event_for_actoriii(i32 room, i32 actor, i32 cause) {
    events.push_back({room, actor, cause});
    if (event_dialogue >= 0) g::pending_dialogue.set(event_dialogue);
}
}

namespace {

constexpr i32 room = 12;
constexpr i32 shot = 0, enemy_shot = 2, bomb = 25, lure = 6, spark = 28, puff = 26;

class Combat : public HeroRoom {
public:
    void SetUp() override {
        HeroRoom::SetUp();
        reset();
    }

    // Each case's start: nothing recorded, no actors, effects or terrain, the hero at screen
    // cell (40, 30) (his box at (32, 16)) facing right with 3 hearts, frames without masks.
    virtual void reset() {
        sounds.clear(), sparks.clear(), puffs.clear(), events.clear(), bombs.clear(), lures.clear();
        sent_back.clear();
        event_dialogue = -1;
        bomb_lies = 1;
        fill(g::combat_mask_bits, fixture::combat_mask_bits());
        fill(g::combat_strip_first, fixture::combat_strip_first());
        fill(g::combat_strip_last, fixture::combat_strip_last());
        g::combat_vulnerability.clear();
        res_set(res_current_room, room);
        g::pending_dialogue.set(-1);
        g::pending_action.set(0);
        g::bomb_active.set(0);
        g::bomb_deflected.set(0);
        g::item_counts.clear();
        g::view_x.set(origin_x);
        g::view_y.set(origin_y);
        std::memset(res_ptr(res_terrain_map), 0, terrain_map_size);
        std::memset(res_ptr(res_object_records), 0, 20 * 176);
        for (i32 i = 0; i < actor_count; i++) {
            g::actor_active.set(i, 0);
            g::actor_damage.set(i, 0);
            g::actor_attack_damage.set(i, 0);
            g::actor_knockback.set(i, 0);
            if (i) from_game_addr<ActorState>(g::state_table.get(i))->kind = 0;
        }
        EffectKind* kinds = effect_kinds();
        for (i32 k = 0; k < effect_kind_count; k++) kinds[k].stops_on_solid = kinds[k].bounces = 0;
        for (i32 k : {0, 2, 5, 7}) kinds[k].stops_on_solid = 1;
        for (i32 k : {6, 25}) kinds[k].bounces = 1;
        for (i32 i = 0; i < effect_slot_count; i++) effect_slots()[i].state = effect_free;
        for (i32 bank : {0, 1}) std::memset(from_game_addr<u8>(g::frame_bank_table.get(bank)), 0, 1392);
        // The effects' strips: frame f of length f at the frame's top left.
        for (i32 f = 0; f < 8; f++) effect_frame(f, fixture::frame_collision({}, 0, 0, f));
        g::life_containers.set(3);
        g::hero_dead.set(0);
        place(40, 30);
        hero().line_state = 0;
        g::actor_frame.set(0, 0);
    }

    static void fill(const g::Global<u16>& table, const std::vector<int64_t>& values) {
        for (i32 i = 0; i < 16; i++) table.set(i, static_cast<u16>(values[i]));
    }
    static void set_frame(i32 bank, i32 frame, const std::vector<u8>& record) {
        std::memcpy(from_game_addr<u8>(g::frame_bank_table.get(bank)) + 58 * frame, record.data(), 58);
    }
    // Effect frame f's collision record, in a block of its own.
    void effect_frame(i32 f, const std::vector<u8>& record) {
        if (!effect_records) effect_records = static_cast<u8*>(mem_alloc(58 * 72));
        std::memcpy(effect_records + 58 * f, record.data(), 58);
        g::effect_frame_collisions.set(f, to_game_addr(effect_records + 58 * f));
    }
    u8* effect_records = nullptr;
    // Room actor i, active, its box at screen cell (x, y), of type and behaviour kind, showing
    // frame 0 of bank 1.
    static void actor(i32 i, i32 x, i32 y, u8 type = 9, u8 behaviour = 5) {
        g::actor_active.set(i, 1);
        g::actor_box_x.set(i, x + origin_x);
        g::actor_box_y.set(i, y + origin_y);
        from_game_addr<ActorState>(g::state_table.get(i))->kind = type;
        res_ptr(res_object_records)[(i - 1) * 176 + 80] = behaviour;
        g::actor_frame_bank.set(i, 1);
        g::actor_frame.set(i, 0);
    }
    static void vulnerable(u8 type, u8 bits) { g::combat_vulnerability.set(type, bits); }
    // An active, visible effect of kind at screen cell (x, y) showing effect frame `frame`.
    static EffectSlot& effect(i32 k, i32 kind, i32 x, i32 y, i32 frame, i32 damage = 2) {
        u8* lists = res_ptr(res_interface);
        u8* list = lists + 2 * k;
        list[0] = static_cast<u8>(frame), list[1] = 255;
        EffectSlot& s = effect_slots()[k];
        s = {};
        s.kind = static_cast<u8>(kind);
        s.state = effect_active;
        s.screen_x = static_cast<i16>(x);
        s.screen_y = static_cast<i16>(y);
        s.frames = to_game_addr(list);
        s.visible = 1;
        s.damage = static_cast<u8>(damage);
        return s;
    }
};

// Every row of a frame: the body over columns 1..16, but for the shields of rows 3 and 4
// (row 4's after a body bit) and row 6's gap.
std::vector<std::string> target_rows() {
    std::vector<std::string> rows(14, ".################");
    rows[3] = ".SS##############";
    rows[4] = ".##SS############";
    return rows;
}

// ---- The mask scan ---------------------------------------------------------------------

TEST_F(Combat, TheMaskScanFindsTheShieldFirstThenTheFirstBodyBitInItsOrder) {
    const struct {
        const char* row;
        i32 from, to;
        bool descending, mirrored;
        i32 found, column;
    } cases[] = {
        {"..#.....S.......", 15, 0, true, false, 2, 7},   // a shield after a body bit wins
        {"..#.....#.......", 15, 0, true, false, 1, 1},   // descending: the leftmost column
        {"..#.....#.......", 15, 0, false, false, 1, 7},  // ascending: the rightmost
        {"..#.....#.......", 13, 0, true, false, 1, 7},   // the range leaves column 2 out
        {"..#.....#.......", 15, 9, false, false, 1, 1},  // and here column 8
        {"..#.....#.......", 9, 9, true, false, 0, 0},    // nothing in a range of one
        {"..#.............", 15, 0, true, true, 1, 14},   // mirrored: bit 15 - i
        {"................", 15, 0, true, false, 0, 0},
    };
    for (const auto& c : cases) {
        std::vector<u8> record = fixture::frame_collision({c.row});
        auto [found, column] = combat_scan_mask_row(c.from, c.to, record.data(), record.data() + 28, c.descending,
                                                    c.mirrored);
        EXPECT_EQ(found, c.found) << c.row << " " << c.from << ".." << c.to;
        EXPECT_EQ(column, c.column) << c.row << " " << c.from << ".." << c.to;
    }
}

// ---- Projectiles against an actor and the hero -------------------------------------------

TEST_F(Combat, AProjectileHitsByItsStripAndTheMasks) {
    enum Target { at_actor, at_hero_right, at_hero_left };
    const struct {
        const char* what;
        Target target;
        i32 kind, damage, length, cx, dy;
        u8 type;             // the actor's: 9 vulnerable to everything, 10 to nothing
        i32 state;           // the slot's afterwards
        i32 damage_taken;    // by the target
        i32 sparks, puffs;   // spawned
        std::vector<i32> sound;
    } cases[] = {
        {"damage 0", at_actor, shot, 0, 3, 5, 5, 9, effect_active, 0, 0, 0, {}},
        {"length 0", at_actor, shot, 2, 0, 5, 5, 9, effect_active, 0, 0, 0, {}},
        {"length 1 at column 0", at_actor, shot, 2, 1, 0, 5, 9, effect_active, 0, 0, 0, {}},
        {"columns 0..2", at_actor, shot, 2, 3, 0, 5, 9, effect_hit, 2, 0, 1, {5}},
        {"column 16", at_actor, shot, 2, 1, 16, 5, 9, effect_hit, 2, 0, 1, {5}},
        {"column 17", at_actor, shot, 2, 1, 17, 5, 9, effect_active, 0, 0, 0, {}},
        {"row -1", at_actor, shot, 2, 3, 5, -1, 9, effect_active, 0, 0, 0, {}},
        {"row 0", at_actor, shot, 2, 3, 5, 0, 9, effect_hit, 2, 0, 1, {5}},
        {"row 13", at_actor, shot, 2, 3, 5, 13, 9, effect_hit, 2, 0, 1, {5}},
        {"row 14", at_actor, shot, 2, 3, 5, 14, 9, effect_active, 0, 0, 0, {}},
        {"a shield", at_actor, shot, 2, 2, 1, 3, 9, effect_hit, 0, 1, 0, {6}},
        {"a shield behind a body bit", at_actor, shot, 2, 4, 1, 4, 9, effect_hit, 0, 1, 0, {6}},
        // Clipped at column 1, the strip -1..2 keeps its end: columns 1..2, no shield.
        {"clipped to the body", at_actor, shot, 2, 4, -1, 4, 9, effect_hit, 2, 0, 1, {5}},
        {"not vulnerable", at_actor, shot, 2, 3, 5, 5, 10, effect_hit, 0, 1, 0, {6}},
        {"sent back", at_actor, 1, 2, 3, 5, 5, 10, effect_hit, 2, 0, 1, {5}},
        // The hero's frame has its body in columns 12..16 of row 5, his shield in row 6.
        {"the hero facing right", at_hero_right, enemy_shot, 2, 2, 1, 5, 0, effect_active, 0, 0, 0, {}},
        {"the hero facing left", at_hero_left, enemy_shot, 2, 2, 1, 5, 0, effect_hit, 2, 0, 1, {12}},
        {"the hero's shield", at_hero_left, enemy_shot, 2, 2, 1, 6, 0, effect_hit, 0, 1, 0, {13}},
    };
    for (const auto& c : cases) {
        reset();
        set_frame(1, 0, fixture::frame_collision(target_rows()));
        std::vector<std::string> hero_rows(14, "................."), left = hero_rows;
        hero_rows[5] = "............#####";
        hero_rows[6] = "............SSSSS";
        set_frame(0, 0, fixture::frame_collision(hero_rows));
        vulnerable(9, 0xFF);
        i32 n = c.target == at_actor ? 1 : 0;
        if (n) actor(1, 50, 10, c.type);
        if (c.target == at_hero_left) player_face(facing_left);
        i32 bx = n ? 50 : g::actor_box_x.get(0), by = n ? 10 : g::actor_box_y.get(0);
        EffectSlot& s = effect(0, c.kind, bx + c.cx, by + c.dy, c.length, c.damage);
        i32 before = g::actor_damage.get(n);
        combat_projectile_hit_actor(n, n ? 1 : 0, 0, c.length);
        EXPECT_EQ(s.state, c.state) << c.what;
        EXPECT_EQ(g::actor_damage.get(n) - before, c.damage_taken) << c.what;
        EXPECT_EQ(static_cast<i32>(sparks.size()), c.sparks) << c.what;
        EXPECT_EQ(static_cast<i32>(puffs.size()), c.puffs) << c.what;
        EXPECT_EQ(sounds, c.sound) << c.what;
        if (c.damage_taken && n) EXPECT_EQ(events, (std::vector<Call>{{room, 1, c.kind}})) << c.what;
    }
}

// The spark and the puff sit at the strip's middle, in the frame as drawn.
TEST_F(Combat, TheHitShowsAtTheStripsMiddle) {
    set_frame(1, 0, fixture::frame_collision(target_rows()));
    vulnerable(9, 0xFF);
    actor(1, 50, 10);
    effect(0, shot, 55, 15, 5);
    combat_projectile_hit_actor(1, 1, 0, 5);
    EXPECT_EQ(puffs, (std::vector<Call>{{57, 15, 0}}));

    std::vector<std::string> rows(14, ".################");
    set_frame(0, 0, fixture::frame_collision(rows));
    player_face(facing_left);
    effect(10, enemy_shot, g::actor_box_x.get(0) + 2, g::actor_box_y.get(0) + 4, 3);
    combat_projectile_hit_actor(0, 0, 10, 3);
    EXPECT_EQ(puffs.back(), (Call{g::actor_box_x.get(0) + 3, g::actor_box_y.get(0) + 4, 0}));
}

TEST_F(Combat, AHitThatRaisesADialogueShowsNoPuff) {
    set_frame(1, 0, fixture::frame_collision(target_rows()));
    vulnerable(9, 0xFF);
    for (i32 already : {0, 1}) {
        reset();
        set_frame(1, 0, fixture::frame_collision(target_rows()));
        vulnerable(9, 0xFF);
        actor(1, 50, 10);
        if (already) g::pending_dialogue.set(4);
        else event_dialogue = 7;
        EffectSlot& s = effect(0, shot, 55, 15, 3);
        combat_projectile_hit_actor(1, 1, 0, 3);
        EXPECT_EQ(s.state, effect_hit);
        EXPECT_EQ(g::actor_damage.get(1), 2);
        EXPECT_TRUE(puffs.empty()) << already;
        EXPECT_TRUE(sounds.empty()) << already;
    }
}

TEST_F(Combat, InRoom8WithItem27TheHerosShieldSendsTheProjectileBack) {
    std::vector<std::string> rows(14, ".SSSSSSSSSSSSSSSS");
    for (i32 r : {8, room}) {
        reset();
        set_frame(0, 0, fixture::frame_collision(rows));
        res_set(res_current_room, r);
        g::item_counts.set(27, 1);
        effect(12, enemy_shot, g::actor_box_x.get(0) + 4, g::actor_box_y.get(0) + 4, 2);
        combat_projectile_hit_actor(0, 0, 12, 2);
        EXPECT_EQ(effect_slots()[12].state, effect_hit);
        EXPECT_EQ(sent_back, (r == 8 ? std::vector<Call>{{12, 0, 0}} : std::vector<Call>{})) << r;
    }
}

// A bomb turned back by one shield flies on past the next; its body hit blasts.
TEST_F(Combat, ABombTurnsBackOnceThenPassesShieldsAndBlastsOnABody) {
    std::vector<std::string> shields(14, ".SS..............");
    set_frame(1, 0, fixture::frame_collision(shields));
    vulnerable(9, 0xFF);
    actor(1, 50, 10);
    actor(2, 50, 10);
    EffectSlot& s = effect(0, bomb, 51, 15, 2);
    s.velocity_x = 12;
    combat_projectiles_update();
    EXPECT_EQ(s.state, effect_active);
    EXPECT_EQ(s.velocity_x, -12);
    EXPECT_EQ(g::bomb_deflected.get(), 1);
    EXPECT_TRUE(sounds.empty());

    // A bomb deflected before reaches the body behind the shield.
    set_frame(1, 0, fixture::frame_collision(target_rows()));
    g::bomb_active.set(1);
    effect(0, bomb, 51, 13, 3);
    combat_projectile_hit_actor(1, 1, 0, 3);
    EXPECT_EQ(s.state, effect_hit);
    EXPECT_EQ(events, (std::vector<Call>{{room, 1, bomb}}));
    EXPECT_EQ(sounds, (std::vector<i32>{8}));
    EXPECT_EQ(g::bomb_active.get(), 0);
    i32 blast_puffs = 0;
    for (i32 k = 20; k < effect_slot_count; k++)
        if (effect_slots()[k].state == effect_active && effect_slots()[k].kind == puff) blast_puffs++;
    EXPECT_EQ(blast_puffs, 8);
    // Both actors lie in the blast: 10 damage each.
    EXPECT_EQ(g::actor_damage.get(1), 10);
    EXPECT_EQ(g::actor_damage.get(2), 10);
}

TEST_F(Combat, ABombHitWithADialoguePendingOnlyClearsTheBomb) {
    set_frame(1, 0, fixture::frame_collision(target_rows()));
    actor(1, 50, 10);
    g::bomb_active.set(1);
    g::pending_dialogue.set(3);
    EffectSlot& s = effect(0, bomb, 55, 15, 3);
    combat_projectile_hit_actor(1, 1, 0, 3);
    EXPECT_EQ(s.state, effect_hit);
    EXPECT_TRUE(events.empty()); // not vulnerable to the bomb
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(g::bomb_active.get(), 0);
    EXPECT_EQ(effect_slots()[20].state, effect_free);
}

// The update: one slot ended by an actor meets no next one, class 3 never hurts, the hero
// only while active, an invisible effect no one; frames beyond the table or without a record
// strike nothing.
TEST_F(Combat, TheUpdateTestsEachActiveSlotOnceAgainstItsTargets) {
    set_frame(1, 0, fixture::frame_collision(target_rows()));
    set_frame(0, 0, fixture::frame_collision(std::vector<std::string>(14, ".################")));
    vulnerable(9, 0xFF);
    actor(1, 50, 10);
    actor(2, 50, 10);
    i32 hx = g::actor_box_x.get(0), hy = g::actor_box_y.get(0);
    effect(0, shot, 55, 15, 3);
    effect(1, shot, 55, 15, 3).visible = 0;
    effect(10, enemy_shot, hx + 5, hy + 5, 3);
    effect(20, spark, 55, 15, 3);
    effect(21, 9, hx + 5, hy + 5, 72); // beyond the effect frame table
    g::effect_frame_collisions.set(6, 0);
    effect(22, 9, hx + 5, hy + 5, 6); // no record
    combat_projectiles_update();
    EXPECT_EQ(g::actor_damage.get(1), 2);
    EXPECT_EQ(g::actor_damage.get(2), 0);
    EXPECT_EQ(g::actor_damage.get(0), 2);
    EXPECT_EQ(effect_slots()[1].state, effect_active);
    EXPECT_EQ(effect_slots()[20].state, effect_active);
    EXPECT_EQ(effect_slots()[21].state, effect_active);
    EXPECT_EQ(effect_slots()[22].state, effect_active);

    g::actor_active.set(0, 0);
    effect(10, enemy_shot, hx + 5, hy + 5, 3);
    combat_projectiles_update();
    EXPECT_EQ(effect_slots()[10].state, effect_active);
}

// The list's end marker sends the frame position back to the first frame; no list, or one
// that is empty, strikes nothing.
TEST_F(Combat, TheFrameListWrapsAndAnEmptyListStrikesNothing) {
    set_frame(1, 0, fixture::frame_collision(target_rows()));
    vulnerable(9, 0xFF);
    actor(1, 50, 10);
    EffectSlot& s = effect(0, shot, 55, 15, 3);
    s.frame_position = 1;
    combat_projectiles_update();
    EXPECT_EQ(s.frame_position, 0);
    EXPECT_EQ(s.state, effect_hit);

    for (u32 frames : {0u, to_game_addr(res_ptr(res_interface) + 100)}) {
        res_ptr(res_interface)[100] = 255;
        EffectSlot& t = effect(1, shot, 55, 15, 3);
        t.frames = frames;
        combat_projectiles_update();
        EXPECT_EQ(t.state, effect_active);
    }
}

// ---- Projectiles against the terrain ---------------------------------------------------

TEST_F(Combat, ShotsStopOnWallsAndSlopes) {
    const struct {
        char cell;
        i32 kind, sound;
    } cases[] = {{'W', shot, 7}, {'/', shot, 7}, {'\\', enemy_shot, 14}, {'W', 7, 7}, {'#', shot, -1}};
    for (const auto& c : cases) {
        reset();
        paint({std::string("..") + c.cell}, 30, 20);
        EffectSlot& s = effect(0, c.kind, 30, 20, 4);
        s.visible = 0;
        combat_projectiles_update();
        bool stops = c.sound >= 0;
        EXPECT_EQ(s.state, stops ? effect_hit : effect_active) << c.cell;
        EXPECT_EQ(sparks, (stops ? std::vector<Call>{{32, 20, 0}} : std::vector<Call>{})) << c.cell;
        EXPECT_EQ(sounds, stops ? std::vector<i32>{c.sound} : std::vector<i32>{}) << c.cell;
    }
    // A stopper of another class stops without a sound.
    reset();
    effect_kinds()[9].stops_on_solid = 1;
    paint({"W"}, 30, 20);
    EffectSlot& s = effect(20, 9, 30, 20, 1);
    combat_projectiles_update();
    EXPECT_EQ(s.state, effect_hit);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(Combat, ABouncingEffectTurnsOnceLandsOnlyFallingAndStopsOnGroundOtherwise) {
    // Two slopes against the motion turn it once.
    paint({"./.", "/..", "...", "..."}, 30, 20);
    EffectSlot& s = effect(0, bomb, 30, 20, 3);
    s.velocity_x = 8;
    combat_projectiles_update();
    EXPECT_EQ(s.velocity_x, -8);
    EXPECT_EQ(s.state, effect_active);
    // Moving left the same slopes rise with it: nothing.
    s.velocity_x = -8;
    combat_projectiles_update();
    EXPECT_EQ(s.velocity_x, -8);

    const struct {
        i32 kind, vy;
        const char* ground;
        bool lands;
    } cases[] = {{bomb, -1, "###", false}, {bomb, 0, "###", true},  {bomb, 5, "..#", true},
                 {lure, 3, "#..", true},   {bomb, 5, "===", false}, {5, 0, "###", false}};
    for (const auto& c : cases) {
        reset();
        g::bomb_active.set(0);
        paint({"...", "...", c.ground}, 30, 20);
        EffectSlot& t = effect(0, c.kind, 30, 20, 3);
        t.velocity_y = static_cast<i16>(c.vy);
        combat_projectiles_update();
        EXPECT_EQ(t.state, c.lands ? effect_hit : effect_active) << c.kind << " " << c.vy << " " << c.ground;
        // The landing cell: one right of the slot, a row above the ground row probed (row 2).
        std::vector<Call> at = c.lands ? std::vector<Call>{{31 + origin_x, 21 + origin_y, 0}} : std::vector<Call>{};
        EXPECT_EQ(bombs, c.kind == bomb ? at : std::vector<Call>{}) << c.ground;
        EXPECT_EQ(lures, c.kind == lure ? at : std::vector<Call>{}) << c.ground;
        EXPECT_EQ(g::bomb_active.get(), c.kind == bomb && c.lands) << c.ground;
    }
    // A landing with no pickup slot free leaves no bomb: the next one can be thrown.
    reset();
    bomb_lies = 0;
    g::bomb_active.set(1);
    paint({"...", "...", "###"}, 30, 20);
    EffectSlot& v = effect(0, bomb, 30, 20, 3);
    combat_projectiles_update();
    EXPECT_EQ(v.state, effect_hit);
    EXPECT_EQ(bombs.size(), 1u);
    EXPECT_EQ(g::bomb_active.get(), 0);
    // Any other bouncing kind stops on the ground and stays.
    reset();
    effect_kinds()[9].bounces = 1;
    paint({"#"}, 30, 20);
    EffectSlot& u = effect(20, 9, 30, 20, 1);
    u.velocity_x = 5;
    u.velocity_y = 3;
    combat_projectiles_update();
    EXPECT_EQ(u.state, effect_active);
    EXPECT_EQ(u.velocity_x, 0);
    EXPECT_EQ(u.velocity_y, 0);
}

// Cells outside the map are free: a bomb above the top row or left of the first column lands
// on nothing, whatever the bytes beside the map hold.
TEST_F(Combat, CellsOutsideTheMapAreFree) {
    u8* map = res_ptr(res_terrain_map);
    for (i32 x = 90; x < map_width; x++) map[map_width * 4 + x] = 1; // the row above's end
    g::view_x.set(0);
    g::view_y.set(0);
    for (auto [x, y] : {std::pair{-3, 5}, std::pair{40, -6}}) {
        EffectSlot& s = effect(0, bomb, x, y, 3);
        combat_projectiles_update();
        EXPECT_EQ(s.state, effect_active) << x << "," << y;
    }
    EXPECT_TRUE(bombs.empty());
}

// ---- Strikes ---------------------------------------------------------------------------

// The hero's strike: frame 1's strip in row 5 from column 14 over 4 cells, so from map
// column m = hero box x + 14 on map row hero box y + 5.
class Strikes : public Combat {
public:
    i32 m = 0, row = 0;
    void reset() override {
        Combat::reset();
        set_frame(0, 1, fixture::frame_collision({}, 5, 14, 4));
        g::actor_frame.set(0, 1);
        g::actor_attack_damage.set(0, 3);
        m = g::actor_box_x.get(0) + origin_x + 14;
        row = g::actor_box_y.get(0) + origin_y + 5;
        set_frame(1, 0, fixture::frame_collision(std::vector<std::string>(14, ".################")));
        vulnerable(9, 16);
        g::item_counts.set(25, 1);
    }
    // Actor i with its box at map cell (x, y).
    static void actor_at(i32 i, i32 x, i32 y, u8 type = 9) { actor(i, x - origin_x, y - origin_y, type); }
};

TEST_F(Strikes, TheHerosStrikeMeetsTheBoxWithinItsEdges) {
    const struct {
        i32 dx, dy; // the actor's box from (m, row)
        bool hit;
        i32 column; // the struck one, from the box
    } cases[] = {
        {2, -5, true, 0},   {3, -5, false, 0},  {-16, -5, true, 15}, {-17, -5, false, 0},
        {-5, 0, true, 4},   {-5, 1, false, 0},  {-5, -13, true, 4},  {-5, -14, false, 0},
    };
    for (const auto& c : cases) {
        reset();
        actor_at(1, m + c.dx, row + c.dy);
        combat_weapon_hits();
        EXPECT_EQ(g::actor_damage.get(1), c.hit ? 3 : 0) << c.dx << "," << c.dy;
        if (c.hit) {
            EXPECT_EQ(puffs, (std::vector<Call>{{m + c.dx + c.column - origin_x + 1, row - origin_y, 0}}))
                << c.dx << "," << c.dy;
            EXPECT_EQ(events, (std::vector<Call>{{room, 1, 99}}));
            EXPECT_EQ(sounds, (std::vector<i32>{1}));
        }
    }
}

TEST_F(Strikes, TheHerosWeaponHurtsByItsItemAndTheActorsType) {
    const struct {
        i32 item;
        u8 bits;
        bool hurts;
    } cases[] = {{25, 16, true}, {23, 8, true}, {25, 8, false}, {23, 16, false}, {0, 24, false}};
    for (const auto& c : cases) {
        reset();
        g::item_counts.set(25, c.item == 25);
        g::item_counts.set(23, c.item == 23);
        vulnerable(9, c.bits);
        actor_at(1, m - 5, row - 5);
        combat_weapon_hits();
        EXPECT_EQ(g::actor_damage.get(1), c.hurts ? 3 : 0) << c.item << " " << int(c.bits);
        EXPECT_EQ(sounds, (std::vector<i32>{c.hurts ? 1 : 2})) << c.item;
        EXPECT_EQ(sparks.size(), c.hurts ? 0u : 1u) << c.item;
    }
}

// With the attack button pending the first actor struck takes the whole strike; without it
// the strike goes on.
TEST_F(Strikes, OneActorPerStrikeWhileTheAttackButtonIsPending) {
    for (i32 action : {1, 0}) {
        reset();
        g::pending_action.set(action);
        actor_at(1, m - 5, row - 5);
        actor_at(2, m - 4, row - 5);
        combat_weapon_hits();
        EXPECT_EQ(g::actor_damage.get(1), 3);
        EXPECT_EQ(g::actor_damage.get(2), action ? 0 : 3);
        EXPECT_EQ(g::actor_attack_damage.get(0), action ? 0 : 3);
    }
    // A frame without a strip disarms the hero.
    reset();
    g::actor_frame.set(0, 0);
    actor_at(1, m - 5, row - 5);
    combat_weapon_hits();
    EXPECT_EQ(g::actor_attack_damage.get(0), 0);
    EXPECT_EQ(g::actor_damage.get(1), 0);
}

TEST_F(Strikes, TheHerosStrikeOnAShieldSparks) {
    set_frame(1, 0, fixture::frame_collision(std::vector<std::string>(14, ".SSSSSSSSSSSSSSSS")));
    actor_at(1, m - 5, row - 5);
    combat_weapon_hits();
    EXPECT_EQ(g::actor_damage.get(1), 0);
    EXPECT_EQ(sounds, (std::vector<i32>{2}));
    EXPECT_EQ(sparks, (std::vector<Call>{{m - 5 + 4 - origin_x + 1, row - origin_y, 0}}));
}

// An actor's strike: its frame's strip row from its box, its columns from its box x; the
// hero's shield stops it, his body takes it with the knock-back, and type 70 steals light.
TEST_F(Strikes, AnActorsStrikeMeetsTheHerosShieldOrBody) {
    const struct {
        const char* what;
        char hero_mask;
        u8 type;
        i32 line_state, light, light_after;
    } cases[] = {
        {"shield", 'S', 9, 0, 100, 100},       {"body", '#', 9, 0, 100, 100},
        {"on the line", '#', 9, 1, 100, 100},  {"type 70", '#', 70, 0, 100, 32},
        {"type 70, little light", '#', 70, 0, 20, 20},
    };
    for (const auto& c : cases) {
        reset();
        g::actor_attack_damage.set(0, 0);
        g::actor_frame.set(0, 0);
        set_frame(0, 0, fixture::frame_collision(std::vector<std::string>(14, "." + std::string(16, c.hero_mask))));
        // The actor's strip in its row 4 from column 2 over 3 cells, its box at screen cell
        // (34, 14): the strike reaches columns 4..6 of the hero's box row 2.
        set_frame(1, 0, fixture::frame_collision({}, 4, 2, 3));
        actor(1, 34, 14, c.type);
        g::actor_attack_damage.set(1, 3);
        g::actor_knockback.set(1, -4);
        g::actor_knockback.set(0, 0);
        hero().line_state = static_cast<u8>(c.line_state);
        g::room_light_timer.set(c.light);
        combat_weapon_hits();
        bool body = c.hero_mask == '#';
        EXPECT_EQ(g::actor_attack_damage.get(1), 0) << c.what;
        EXPECT_EQ(g::actor_damage.get(0), body ? 3 : 0) << c.what;
        EXPECT_EQ(sounds, (std::vector<i32>{body ? 10 : 11})) << c.what;
        EXPECT_EQ(g::actor_knockback.get(0), body && !c.line_state ? -4 : 0) << c.what;
        EXPECT_EQ(g::actor_knockback.get(1), body ? 0 : -4) << c.what;
        EXPECT_EQ(g::room_light_timer.get(), c.light_after) << c.what;
        EXPECT_EQ((body ? puffs : sparks).size(), 1u) << c.what;
    }
}

// ---- Vulnerability, the blast and the flash ---------------------------------------------

TEST_F(Combat, VulnerabilityIsTheTypesBitOfTheWeaponKind) {
    actor(1, 50, 10, 9);
    const struct {
        i32 kind, bit;
    } kinds[] = {{0, 1}, {25, 2}, {104, 4}, {108, 8}, {116, 16}, {5, 32}, {7, 64}, {99, 0}, {6, 0}, {2, 0}};
    for (const auto& k : kinds)
        for (i32 b = 0; b < 8; b++) {
            vulnerable(9, static_cast<u8>(1 << b));
            EXPECT_EQ(combat_actor_vulnerable(1, k.kind) != 0, k.bit == 1 << b) << k.kind << " bit " << b;
        }
    vulnerable(9, 0);
    EXPECT_NE(combat_actor_vulnerable(1, 1), 0);
    // Behaviour kind 7 is hurt by the bomb and the flash only.
    vulnerable(9, 0xFF);
    actor(2, 50, 10, 9, 7);
    vulnerable(9, 0);
    for (i32 kind : {0, 1, 5, 7, 108, 116}) EXPECT_EQ(combat_actor_vulnerable(2, kind), 0) << kind;
    for (i32 kind : {25, 104}) EXPECT_NE(combat_actor_vulnerable(2, kind), 0) << kind;
    // A type the disc holds as -56 picks byte 200.
    actor(3, 50, 10, static_cast<u8>(static_cast<i8>(-56)));
    vulnerable(200, 1);
    EXPECT_NE(combat_actor_vulnerable(3, 0), 0);
    EXPECT_EQ(combat_actor_vulnerable(0, 1), 0);
}

TEST_F(Combat, TheBlastAndTheFlashReachTheirBoundsAndNoFurther) {
    vulnerable(9, 2 | 4);
    vulnerable(10, 0);
    const i32 x = 60, y = 40; // map cells
    const struct {
        i32 dx, dy;
        bool hit;
    } blast[] = {{-33, 0, true}, {15, 0, true}, {-34, 0, false}, {16, 0, false},
                 {0, -22, true}, {0, 8, true},  {0, -23, false}, {0, 9, false}};
    for (const auto& c : blast) {
        reset();
        vulnerable(9, 2);
        actor(1, x + c.dx - origin_x, y + c.dy - origin_y);
        actor(2, x - origin_x, y - origin_y, 10);
        g::bomb_active.set(1);
        combat_bomb_blast(x, y);
        EXPECT_EQ(g::actor_damage.get(1), c.hit ? 10 : 0) << c.dx << "," << c.dy;
        EXPECT_EQ(g::actor_damage.get(2), 0);
        EXPECT_EQ(g::bomb_active.get(), 0);
        const EffectSlot& p = effect_slots()[25];
        EXPECT_EQ(p.kind, puff);
        EXPECT_EQ(p.velocity_x, 0);
        EXPECT_EQ(p.velocity_y, 48);
        EXPECT_EQ(p.lifetime, 9);
        EXPECT_EQ(p.start_x, x - 4);
        EXPECT_EQ(p.start_y, y - 3 - 6);
    }
    const struct {
        i32 dx, dy;
        bool hit;
    } flash[] = {{16, 10, true}, {-16, -10, true}, {17, 0, false}, {-17, 0, false}, {0, 11, false}, {0, -11, false}};
    for (const auto& c : flash) {
        reset();
        vulnerable(9, 4);
        i32 hx = g::actor_box_x.get(0), hy = g::actor_box_y.get(0);
        actor(1, hx + c.dx, hy + c.dy);
        actor(2, hx, hy, 10);
        combat_flash_damage();
        EXPECT_EQ(g::actor_damage.get(1), c.hit ? 200 : 0) << c.dx << "," << c.dy;
        EXPECT_EQ(g::actor_damage.get(2), 0);
    }
}

} // namespace
