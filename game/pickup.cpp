/*
 * Runs the life of a room's pickups: which placed ones appear, what dying actors drop, what a
 * strike collects or buys, and what a timer ends. Everything passes through the shared slot array,
 * whose records are copied out, changed and written back, so a change counts only once it is
 * stored. Story flags and owned items decide at the room's start what is spawned, and later a
 * result code decides whether a struck pickup leaves its slot. In the shop, wares and markers
 * replace each other, the new one spawned before the old slot is freed.
 */
#include "game/pickup.h"

#include "game/combat.h"
#include "game/inv.h"
#include "game/main.h"
#include "game/main_memory.h"
#include "game/places.h"
#include "game/player.h"
#include "game/snd.h"
#include "game/story.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr i32 no_item = 255;

constexpr i32 sfx_collect = 3, sfx_blast = 8;
constexpr i32 coin_timer = 80, marker_timer = 16;
// The rows that use a taken flag are placements 0 to 17, so flags 129 to 146, clear of the drop
// flags that start at 162.
constexpr i32 first_taken_flag = 129;

// Kinds the code treats apart.
enum PickupKind : u8 {
    kind_heart = 0,
    kind_coin_1 = 2,
    kind_coin_5 = 3,
    kind_coin_10 = 4,
    kind_bomb = pickup_kind_bomb,
    kind_amount_22 = 7,
    kind_ware_8 = 8,
    kind_healing = 10,
    kind_lure = pickup_kind_lure,
    kind_mark_25 = 25,
    kind_mark_26 = 26,
    kind_mark_27 = 27,
};

constexpr bool is_marker(i32 kind) { return kind >= kind_mark_25 && kind <= kind_mark_27; }

// ---- Hidden placements: a placement not listed is never hidden ------------------------------

// Hidden when its taken flag (129 + n) is set, when the flag named is clear, or when one of
// the items named is owned.
struct HiddenRow {
    u8 placement;
    bool taken;
    u8 needs_flag; // 0: none
    u8 items[3];   // no_item: none
};

// Placement 1, for example, stays hidden until drop kind 9 sets flag 164, and is hidden again once
// its taken flag 130 is set. Placement 53 needs no flag but goes when item 0, 1 or 2 is owned.
constexpr HiddenRow hidden_rows[] = {
    {0, true, 0, {no_item, no_item, no_item}},    {2, true, 0, {no_item, no_item, no_item}},
    {3, true, 0, {no_item, no_item, no_item}},    {4, true, 0, {no_item, no_item, no_item}},
    {6, true, 0, {no_item, no_item, no_item}},    {1, true, 164, {no_item, no_item, no_item}},
    {5, true, 165, {no_item, no_item, no_item}},  {7, true, 166, {no_item, no_item, no_item}},
    {8, true, 167, {no_item, no_item, no_item}},  {9, true, 168, {no_item, no_item, no_item}},
    {10, true, 169, {no_item, no_item, no_item}}, {11, true, 170, {no_item, no_item, no_item}},
    {12, true, 171, {no_item, no_item, no_item}}, {13, true, 172, {no_item, no_item, no_item}},
    {14, true, 173, {no_item, no_item, no_item}}, {15, true, 174, {no_item, no_item, no_item}},
    {16, true, 175, {no_item, no_item, no_item}}, {17, true, 176, {no_item, no_item, no_item}},
    {18, false, 177, {no_item, no_item, no_item}}, {26, false, 178, {no_item, no_item, no_item}},
    {47, false, 0, {25, 24, no_item}},            {48, false, 0, {27, no_item, no_item}},
    {49, false, 0, {19, 4, no_item}},             {50, false, 0, {14, 3, no_item}},
    {51, false, 0, {15, 9, no_item}},             {52, false, 162, {17, 24, no_item}},
    {53, false, 0, {0, 1, 2}},                    {54, false, 163, {10, no_item, no_item}},
};

// ---- Drops -------------------------------------------------------------------------------

enum class DropRule : u8 {
    coin,        // coin kind a
    coin_odd,    // kind a when a draw is odd, else b
    coin_fifth,  // kind 4 when a draw mod 5 is 1; else a when a second draw is odd, else b
    unique_item, // the placement, spawned as kind a, its drop flag set
};

struct DropRow {
    u8 first, last; // drop kinds
    DropRule rule;
    u8 a, b;
    u8 placement, flag;
};

// The ranges do not overlap, so the order of the rows is free. In a unique_item row the flag is
// the needs_flag of the same placement in hidden_rows; change the two together, or the item would
// not show when the room is entered again.
constexpr DropRow drop_rows[] = {
    {1, 1, DropRule::coin, kind_coin_1, 0, 0, 0},
    {2, 2, DropRule::coin, kind_coin_5, 0, 0, 0},
    {3, 3, DropRule::coin, kind_coin_10, 0, 0, 0},
    {24, 255, DropRule::coin, kind_coin_10, 0, 0, 0},
    {4, 4, DropRule::coin_odd, kind_coin_1, kind_coin_5, 0, 0},
    {5, 5, DropRule::coin_odd, kind_coin_5, kind_coin_10, 0, 0},
    {6, 6, DropRule::coin_fifth, kind_coin_1, kind_coin_5, 0, 0},
    {7, 7, DropRule::unique_item, 16, 0, 54, 163},
    {8, 8, DropRule::unique_item, 14, 0, 52, 162},
    {9, 9, DropRule::unique_item, 5, 0, 1, 164},
    {10, 10, DropRule::unique_item, 5, 0, 5, 165},
    {11, 11, DropRule::unique_item, 5, 0, 7, 166},
    {12, 12, DropRule::unique_item, 5, 0, 8, 167},
    {13, 13, DropRule::unique_item, 5, 0, 9, 168},
    {14, 14, DropRule::unique_item, 5, 0, 10, 169},
    {15, 15, DropRule::unique_item, 5, 0, 11, 170},
    {16, 16, DropRule::unique_item, 5, 0, 12, 171},
    {17, 17, DropRule::unique_item, 5, 0, 13, 172},
    {18, 18, DropRule::unique_item, 5, 0, 14, 173},
    {19, 19, DropRule::unique_item, 5, 0, 15, 174},
    {20, 20, DropRule::unique_item, 5, 0, 16, 175},
    {21, 21, DropRule::unique_item, 21, 0, 18, 177},
    {22, 22, DropRule::unique_item, 21, 0, 26, 178},
    {23, 23, DropRule::unique_item, 5, 0, 17, 176},
};

// ---- The shop ----------------------------------------------------------------------------

struct ShopCell {
    u8 kind;
    i16 x, y;
    u16 timer;
};
// Each marker has the cell of its ware: 25 that of 6, 27 that of 7, 26 that of 8. A ware's timer
// of 0 means it never runs out.
constexpr ShopCell shop_ware6 = {kind_bomb, 22, 41, 0}, shop_ware7 = {kind_amount_22, 42, 14, 0},
                   shop_ware8 = {kind_ware_8, 57, 14, 0}, shop_mark25 = {kind_mark_25, 22, 41, marker_timer},
                   shop_mark27 = {kind_mark_27, 42, 14, marker_timer},
                   shop_mark26 = {kind_mark_26, 57, 14, marker_timer};

// What a ware sells, and the marker that holds its place once bought.
struct ShopWare {
    u8 kind, item, price, cap;
    void (*marker)();
};
// Kind and item are different numbers: kind 6 sells item 7 for 20, kind 7 sells item 22 for 5.
constexpr ShopWare shop_wares[] = {
    {kind_bomb, 7, 20, 99, pickup_shop_mark25},
    {kind_amount_22, 22, 5, 99, pickup_shop_mark27},
    {kind_ware_8, 8, 10, 99, pickup_shop_mark26},
};

// Each marker's ware, spawned again when its timer runs out.
struct MarkerWare {
    u8 marker;
    void (*ware)();
};
// The reverse of the marker column in shop_wares. The two must agree, or a bought ware would come
// back as another.
constexpr MarkerWare marker_wares[] = {
    {kind_mark_25, pickup_shop_ware6}, {kind_mark_26, pickup_shop_ware8}, {kind_mark_27, pickup_shop_ware7}};

// ---- The tables' keys and numbers --------------------------------------------------------

constexpr bool hidden_rows_hold() {
    for (size_t i = 0; i < std::size(hidden_rows); i++) {
        const HiddenRow& r = hidden_rows[i];
        if (r.placement >= pickup_placement_count) return false;
        if (r.needs_flag && r.needs_flag < 162) return false;
        for (u8 item : r.items)
            if (item != no_item && item >= 28) return false;
        // The lookup stops at a placement's first row, so a second one would have no effect.
        for (size_t j = 0; j < i; j++)
            if (hidden_rows[j].placement == r.placement) return false;
    }
    return true;
}
static_assert(hidden_rows_hold(), "a hidden placement listed twice or out of range");

constexpr bool drop_rows_hold() {
    for (size_t i = 0; i < std::size(drop_rows); i++) {
        const DropRow& r = drop_rows[i];
        // Kind 0 can have no row, so an actor with it drops nothing.
        if (r.first < 1 || r.first > r.last) return false;
        if (r.rule == DropRule::unique_item &&
            (r.placement >= pickup_placement_count || r.flag < 162 || r.flag > 178))
            return false;
        for (size_t j = 0; j < i; j++) {
            const DropRow& o = drop_rows[j];
            // Two ranges overlap when each starts no later than the other ends: 4..4 and 24..255
            // do not, as 24 is past 4.
            if (r.first <= o.last && o.first <= r.last) return false;
            if (r.rule == DropRule::unique_item && o.rule == DropRule::unique_item &&
                (r.placement == o.placement || r.flag == o.flag))
                return false;
        }
    }
    return true;
}
static_assert(drop_rows_hold(), "a drop kind, placement or flag listed twice or out of range");

// ---- Helpers -----------------------------------------------------------------------------

PickupSlot slot(i32 i) { return g::pickup_slots.get(i); }
void put(i32 i, const PickupSlot& s) { g::pickup_slots.set(i, s); }

i32 current_room() { return res(res_current_room); }
bool owned(i32 item) { return g::item_counts.get(item) != 0; }

// The kind doubles as the id, so ware 6 gets code 106, the same as a thrown bomb; the timer, 0 for
// the ware, tells them apart.
void spawn_shop(const ShopCell& c) { pickup_spawn(pickup_space_loose, c.kind, c.x, c.y, c.kind, c.timer); }


} // namespace

void pickup_shop_ware6() { spawn_shop(shop_ware6); }
void pickup_shop_ware7() { spawn_shop(shop_ware7); }
void pickup_shop_ware8() { spawn_shop(shop_ware8); }
void pickup_shop_mark25() { spawn_shop(shop_mark25); }
void pickup_shop_mark26() { spawn_shop(shop_mark26); }
void pickup_shop_mark27() { spawn_shop(shop_mark27); }

i32 pickup_placement_hidden(i32 n) {
    for (const HiddenRow& r : hidden_rows) {
        if (r.placement != n) continue;
        // One reason is enough to hide. For placement 1 this tests flag 130, and the next line
        // flag 164 the other way round: hidden while clear.
        if (r.taken && story_flag_test(first_taken_flag + n)) return 1;
        if (r.needs_flag && !story_flag_test(r.needs_flag)) return 1;
        for (u8 item : r.items)
            if (item != no_item && owned(item)) return 1;
        return 0;
    }
    return 0;
}

void pickup_init_room(i32 room) {
    // A fresh record also has erase state 0, which pickup_spawn asks for; setting the code alone
    // could leave a slot that can't be taken.
    PickupSlot free{};
    free.code = pickup_code_free;
    for (i32 i = 0; i < pickup_slot_count; i++) put(i, free);
    // Nothing of a bomb or a lure outlives the room: the effects' pool starts empty too.
    g::bomb_active.set(0);
    g::bomb_on_ground.set(0);
    g::lure_countdown.set(0);
    if (room == pickup_shop_room) {
        pickup_shop_ware6();
        pickup_shop_ware8();
        pickup_shop_ware7();
    }
    for (i32 n = 0; n < pickup_placement_count; n++) {
        PickupPlacement p = g::pickup_placements.get(n);
        if (p.room != room || pickup_placement_hidden(n)) continue;
        // The placement number becomes the slot's code, by which pickup_collect later asks for the
        // award. A placement that finds no free slot is left out.
        pickup_spawn(pickup_space_placed, n, p.map_x, p.map_y, p.kind, 0);
    }
}

void pickup_bomb_explode(i32 i) {
    PickupSlot s = slot(i);
    s.code = pickup_code_free;
    put(i, s);
    g::bomb_on_ground.set(0);
    snd_effect_play(sfx_blast);
    // The copy still holds the cell after the slot is freed. A bomb at 10, 20 blasts at 12, 22.
    combat_bomb_blast(s.map_x + 2, s.map_y + 2);
}

void pickup_timers_tick() {
    for (i32 i = 0; i < pickup_slot_count; i++) {
        PickupSlot s = slot(i);
        // Placed pickups and shop wares have timer 0 and are passed over.
        if (s.code == pickup_code_free || !s.timer) continue;
        s.timer--;
        put(i, s);
        // The end comes at 1, not 0, so a marker set to 16 lasts 15 ticks and a coin set to 80
        // lasts 79.
        if (s.timer != 1) continue;
        if (s.code == pickup_code_bomb) pickup_bomb_explode(i);
        // The marker still holds its slot here, so the ware takes another one and the removal
        // below frees only the marker.
        for (const MarkerWare& m : marker_wares)
            if (s.kind == m.marker) m.ware();
        // Needed after a blast too: the bomb's code is already free, but this marks a visible one
        // for erasing.
        pickup_remove(i);
    }
    // The jumpers seek the lure while this runs.
    if (g::lure_countdown.get()) g::lure_countdown.set(static_cast<u8>(g::lure_countdown.get() - 1));
}

i32 pickup_shop_buy(i32 item, i32 price, i32 cap) {
    // A loaded game may hold more than the cap: that is full too.
    if (g::item_counts.get(item) >= cap) return 3;
    // Both refusals come before any change. The cap is tested first, so a hero who is full and
    // short of money gets 3 and no dialogue.
    if (g::item_counts.get(item_money) < price) return 4;
    inv_add_capped(item, 3, cap);
    inv_pay_money(price);
    // The ware's own slot is still taken, so the marker lands in another and survives when
    // pickup_collect writes the ware's slot back.
    for (const ShopWare& w : shop_wares)
        if (w.item == item) w.marker();
    return 2;
}

void pickup_collect(i32 i, i32 skip) {
    if (skip) return;
    PickupSlot s = slot(i);
    // Stays 0 when nothing matches, as for a coin struck in the shop. 1 is collected and 2 bought,
    // and these free the slot; 3 is full and 4 short of money, and the pickup stays.
    i32 result = 0;
    if (s.code < 100) {
        result = story_event_award(s.code);
        // A placed heart clears all damage and adds a container, while a loose one, below, takes
        // off only 2, stopping at 0.
        if (s.kind == kind_heart) {
            g::actor_damage.set(0, 0);
            g::life_containers.set(g::life_containers.get() + 1);
        }
    } else if (current_room() == pickup_shop_room) {
        for (const ShopWare& w : shop_wares)
            if (s.kind == w.kind) result = pickup_shop_buy(w.item, w.price, w.cap);
    } else {
        result = 1;
        switch (s.kind) {
        case kind_heart: g::actor_damage.set(0, std::max(0, g::actor_damage.get(0) - 2)); break;
        case kind_coin_1: inv_add_capped(item_money, 1, 999); break;
        case kind_coin_5: inv_add_capped(item_money, 5, 999); break;
        case kind_coin_10: inv_add_capped(item_money, 10, 999); break;
        case kind_amount_22: inv_add_capped(22, 1, 99); break;
        case kind_healing:
            // Item 11 is set to 1, not added to, and only for an owner of item 12.
            if (owned(12)) g::item_counts.set(11, 1);
            g::actor_damage.set(0, 0);
            break;
        default: break;
        }
    }
    if (result == 4) g::pending_dialogue.set(3);
    if (result != 1 && result != 2) return;
    // A bomb lying in the shop that is bought goes without a blast: no bomb is left then.
    if (s.code == pickup_code_bomb && s.timer) {
        g::bomb_active.set(0);
        g::bomb_on_ground.set(0);
    }
    s.code = pickup_code_free;
    // Set whether or not the pickup is visible, unlike in pickup_remove. Until it is cleared,
    // pickup_spawn passes the slot over.
    s.erase_state = 1;
    put(i, s);
}

void pickup_collect_touching() {
    // No attack damage means the weapon is not armed, so walking over a pickup does not collect
    // it.
    if (!g::actor_attack_damage.get(0)) return;
    // The hero's current frame's hit strip (bank 0).
    const u8* collision = combat_frame_collision(0, g::actor_frame.get(0));
    if (!collision) return;
    auto [row, column, length] = combat_strip_of(collision);
    if (!length) return;
    // Mirrors the strip for a hero facing left: one at column 1 with length 3 then starts at
    // frame_box_columns - 4.
    if (hero().facing == facing_left) column = frame_box_columns - column - length;
    // Measured from the hero's box, as the weapon's hits are.
    i32 y = g::actor_box_y.get(0) + g::view_y.get() + row;
    // x1 is the last cell within the strip: x0 10 and length 3 give 10 to 12.
    i32 x0 = g::actor_box_x.get(0) + g::view_x.get() + column, x1 = x0 + length - 1;
    bool shop = current_room() == pickup_shop_room;
    for (i32 i = 0; i < pickup_slot_count; i++) {
        PickupSlot s = slot(i);
        if (s.code == pickup_code_free || is_marker(s.kind)) continue;
        // In the shop a bomb is a ware and can be struck; elsewhere thrown bombs and lures are
        // left to their timers.
        if (!shop && (s.kind == kind_bomb || s.kind == kind_lure)) continue;
        // A pickup is 4 cells wide and is hit from 2 rows above its cell to 5 below: at map_y 20,
        // rows 18 to 25.
        if (y < s.map_y - 2 || y >= s.map_y + 6 || x1 < s.map_x || x0 > s.map_x + 3) continue;
        pickup_collect(i, 0);
        snd_effect_play(sfx_collect);
        // Disarms the strike for this action, so the next tick does not collect or buy again with
        // it. The return keeps it to one pickup a tick, the lowest slot winning.
        if (g::pending_action.get() == 1) g::actor_attack_damage.set(0, 0);
        return;
    }
}

void pickup_drop_from_actor(i32 kind, i32 x, i32 y) {
    for (const DropRow& r : drop_rows) {
        if (kind < r.first || kind > r.last) continue;
        i32 coin = r.a;
        switch (r.rule) {
        case DropRule::coin: break;
        case DropRule::coin_odd: coin = main_random_next() & 1 ? r.a : r.b; break;
        case DropRule::coin_fifth:
            // A draw of 6 or 11 gives kind 4. The second draw is made only when this one misses,
            // so the number of draws varies.
            if (main_random_next() % 5 == 1)
                coin = kind_coin_10;
            else
                coin = main_random_next() & 1 ? r.a : r.b;
            break;
        case DropRule::unique_item: {
            // The flag lifts the hiding and the new room number ties the placement to this room,
            // so pickup_init_room can spawn it again if the hero leaves without it. Its stored
            // cell is not changed; x and y serve this spawn only.
            story_flag_set(r.flag);
            PickupPlacement p = g::pickup_placements.get(r.placement);
            p.room = static_cast<u8>(current_room());
            g::pickup_placements.set(r.placement, p);
            pickup_spawn(pickup_space_placed, r.placement, x + 7, y + 7, r.a, 0);
            return;
        }
        }
        // Spawned loose with a timer, so an uncollected coin vanishes, and no flag or placement
        // remembers it.
        pickup_spawn(pickup_space_loose, coin, x + 7, y + 7, coin, coin_timer);
        return;
    }
}
