/*
 * Decides which hits land in a room and what they do. combat_projectiles_update tries the active
 * effect slots against the hero or the room actors by effect class, then against the terrain if
 * the slot is still active; combat_weapon_hits does the same work for close strikes. Both take the
 * strike as a strip of cells from a collision record and compare it with one body row and one
 * shield row of the target. Damage to room actors adds up in g::actor_damage, the hero's goes
 * through player_add_damage, and a spent strike zeroes its entry in g::actor_attack_damage.
 */
#include "game/combat.h"

#include "game/actor_setup.h"
#include "game/effect.h"
#include "game/main_memory.h"
#include "game/pickup_slots.h"
#include "game/player.h"
#include "game/player_actions.h"
#include "game/snd.h"
#include "game/story.h"
#include "game/terrain.h"
#include "runtime/system/game_memory.h"

#include <algorithm>

namespace {

constexpr u8 behaviour_wall = 7;
constexpr i32 effect_frame_count = 72, frame_bank_count = 6;
constexpr i32 actor_type_light_thief = 70, light_left_after_theft = 32;
constexpr i32 item_27 = 27, room_of_item_27 = 8, item_23 = 23, item_25 = 25;
constexpr i32 bomb_blast_damage = 10, flash_damage = 200;
constexpr i32 attack_button = 1;

// Sound effects of the hits.
enum HitSound : i32 {
    sound_strike_body = 1,
    sound_strike_shield = 2,
    sound_actor_body = 5,
    sound_actor_shield = 6,
    sound_wall_shot = 7,
    sound_bomb = 8,
    sound_hero_struck = 10,
    sound_hero_guards = 11,
    sound_hero_body = 12,
    sound_hero_shield = 13,
    sound_wall_projectile = 14,
};

bool room_actor(i32 i) { return i >= 1 && i < actor_count; }

// Gives 0 when the state pointer is null or its memory is not usable, so callers need no check of
// their own.
u8 actor_type(i32 i) {
    const ActorState* s = actor_state(i);
    return s && game_memory_usable(s, sizeof *s) ? s->kind : 0;
}

// Each listed kind owns one bit of a type's vulnerability byte. A kind without a bit, such as
// weapon_kill, gives 0 and so never passes the AND in combat_actor_vulnerable.
i32 vulnerability_bit(i32 kind) {
    switch (kind) {
    case weapon_shot: return 1;
    case weapon_bomb: return 2;
    case weapon_flash: return 4;
    case weapon_item_23: return 8;
    case weapon_item_25: return 16;
    case weapon_item_10: return 32;
    case weapon_item_6: return 64;
    default: return 0;
    }
}


// Rows are two bytes each: row 3 of the body lies at bytes 6 and 7, and row 3 of the shield at 34
// and 35. The row must be 0..13, which callers check beforehand.
u16 body_row(const u8* collision, i32 row) { return load_be16(collision + 2 * row); }
u16 shield_row(const u8* collision, i32 row) { return load_be16(collision + frame_collision_shield + 2 * row); }

// Actor n's frame in its bank; the hero's bank is 0.
const u8* actor_collision(i32 n) {
    i32 bank = n == 0 ? 0 : g::actor_frame_bank.get(n);
    return combat_frame_collision(bank, g::actor_frame.get(n));
}

// Actor n's box in screen cells.
i32 box_screen_x(i32 n) { return g::actor_box_x.get(n) - (n ? g::view_x.get() : 0); }
// The hero's box is kept in screen cells already and the other actors' in map cells, so the view
// is subtracted for n above 0 only.
i32 box_screen_y(i32 n) { return g::actor_box_y.get(n) - (n ? g::view_y.get() : 0); }

// Dialogue 0 counts as pending; a negative value means none.
bool dialogue_pending() { return g::pending_dialogue.get() >= 0; }

// A cell outside the map meets nothing.
void probe_map_cell(i32 x, i32 y, TerrainProbe* probe) {
    // The probe is cleared and marked free, so an effect that leaves the map sees no wall, slope
    // or ground there and flies on.
    if (x < 0 || y < 0 || x >= g::terrain_row_width.get() || y >= g::terrain_rows.get()) {
        *probe = {};
        probe->free = 1;
        return;
    }
    terrain_probe_cell(x, y, probe);
}

} // namespace

i32 combat_actor_vulnerable(i32 i, i32 kind) {
    if (!room_actor(i)) return 0;
    // This test has to come before the one for weapon_sent_back: an actor of this behaviour is not
    // hurt by a returned projectile either.
    if (actor_record(i)[record_behaviour_kind] == behaviour_wall) return kind == weapon_flash || kind == weapon_bomb;
    if (kind == weapon_sent_back) return 1;
    // The type is a signed byte on the disc: it picks its vulnerability byte as 0..255.
    return g::combat_vulnerability.get(actor_type(i)) & vulnerability_bit(kind);
}

CombatScanResult combat_scan_mask_row(i32 from, i32 to, const u8* row, const u8* shield, bool descending,
                                      bool mirrored) {
    // Positions index the mask-bit table and must stay in 0..15. Clamping cannot tell a strike
    // that misses the box altogether, so callers rule that out first with strike_meets_box.
    from = std::clamp(from, 0, 15);
    to = std::clamp(to, 0, 15);
    // The whole range is searched for shield before any body cell is looked at, so a shield cell
    // anywhere under the strike wins over a nearer body cell. The direction only chooses among
    // cells of the same sort.
    for (i32 found : {2, 1}) {
        u16 word = load_be16(found == 2 ? shield : row);
        for (i32 n = 0; n <= from - to; n++) {
            i32 i = descending ? from - n : to + n;
            // Mirroring changes the bit that is read but not the column returned, which stays a
            // column of the frame as drawn. With i = 14 the bit tested is entry 14, or entry 1
            // when mirrored, and the column is 1 in both cases.
            if (word & g::combat_mask_bits.get(mirrored ? 15 - i : i)) return {found, 15 - i};
        }
    }
    return {0, 0};
}

// The start is one byte counting cells row by row through the 18-wide box: 40 gives row 2, column
// 4. A length of 0 means the frame strikes nothing.
CombatStrip combat_strip_of(const u8* collision) {
    i32 start = collision[frame_collision_strip];
    return {start / frame_box_columns, start % frame_box_columns, collision[frame_collision_strip + 1]};
}

// The range tests come before the table is read, so a bad bank or frame never indexes it. Frame 3
// starts 174 bytes into its bank.
const u8* combat_frame_collision(i32 bank, i32 frame) {
    if (bank < 0 || bank >= frame_bank_count || frame < 0 || frame >= frames_per_actor) return nullptr;
    u32 base = g::frame_bank_table.get(bank);
    if (!base) return nullptr;
    const u8* record = from_game_addr<u8>(base) + frame_collision_size * static_cast<u32>(frame);
    return game_memory_usable(record, frame_collision_size) ? record : nullptr;
}

const u8* combat_effect_collision(i32 frame) {
    if (frame < 0 || frame >= effect_frame_count) return nullptr;
    u32 address = g::effect_frame_collisions.get(frame);
    if (!address) return nullptr;
    const u8* record = from_game_addr<u8>(address);
    return game_memory_usable(record, frame_collision_size) ? record : nullptr;
}

// Works in screen cells. The strip is moved into the target's box as row dy and column cx, turned
// into a 16-bit mask, and tested against the shield row and then the body row. Effects without
// damage and frames without a strip do nothing.
void combat_projectile_hit_actor(i32 n, i32 bank, i32 k, i32 frame) {
    if (n < 0 || n >= actor_count || k < 0 || k >= effect_slot_count) return;
    EffectSlot& s = effect_slots()[k];
    const u8* strike = combat_effect_collision(frame);
    const u8* target = combat_frame_collision(bank, g::actor_frame.get(n));
    if (!strike || !target || s.damage == 0) return;
    CombatStrip strip = combat_strip_of(strike);
    i32 length = strip.length;
    if (length == 0) return;

    i32 bx = box_screen_x(n), by = box_screen_y(n);
    i32 dy = strip.row + s.screen_y - by;
    i32 cx = strip.column + s.screen_x - bx;
    bool mirrored = n == 0 && hero().facing == facing_left;
    // The hero's record is stored facing one way, so for the other the strip is reflected in the
    // 18 columns instead. A strip of length 4 at column 3 covers 3..6 and becomes 11, covering
    // 11..14. The hit point below reverses this to get back to drawn cells.
    if (mirrored) cx = 17 - cx - (length - 1);
    // Mask bits stand for columns 1..16 only; columns 0 and 17 are margins. A strip ending at
    // column 0 or starting at 17 therefore misses, and the table indices below stay in 0..15.
    if (dy < 0 || dy >= frame_box_rows || cx + length - 1 <= 0 || cx > 16) return;
    // A strip starting left of column 1 is clipped there and keeps its end.
    u16 mask = g::combat_strip_first.get(16 - std::max(cx, 1)) &
               g::combat_strip_last.get(std::max(0, 16 - cx - (length - 1)));
    // The strip's middle, in the frame as drawn.
    i32 x = bx + (mirrored ? 17 - cx - (length - 1) : cx) + (length - 1) / 2, y = by + dy;

    if (mask & shield_row(target, dy)) {
        if (s.kind == effect_kind_bomb) {
            // Turned back once; a bomb turned back already passes the shield.
            if (!g::bomb_deflected.get()) {
                // The slot stays active after the turn, so the caller still tests it against the
                // terrain in the same tick.
                s.velocity_x = static_cast<i16>(-s.velocity_x);
                g::bomb_deflected.set(1);
                return;
            }
        } else {
            s.state = effect_hit;
            effect_spawn_spark(x, y);
            if (n) {
                snd_effect_play(sound_actor_shield);
            } else {
                snd_effect_play(sound_hero_shield);
                // Called after the slot is marked as hit, so nothing here overwrites what the call
                // leaves in slot k.
                if (res(res_current_room) == room_of_item_27 && g::item_counts.get(item_27)) effect_send_back(k);
            }
            return;
        }
    }
    if (!(mask & body_row(target, dy))) return;
    s.state = effect_hit;
    i32 room = res(res_current_room);
    if (n == 0) {
        effect_spawn_puff(x, y);
        player_add_damage(s.damage);
        snd_effect_play(sound_hero_body);
    } else if (s.kind == effect_kind_bomb) {
        if (combat_actor_vulnerable(n, weapon_bomb)) story_event_for_actor(room, n, weapon_bomb);
        if (dialogue_pending()) {
            // With a dialogue pending the blast is skipped, and with it the place that normally
            // clears this flag, so it is cleared here.
            g::bomb_active.set(0);
        } else {
            combat_bomb_blast(x + g::view_x.get(), y + g::view_y.get());
            snd_effect_play(sound_bomb);
        }
    } else if (!combat_actor_vulnerable(n, s.kind)) {
        // An actor that is not vulnerable still uses up the projectile: the state was set to hit
        // above, and only a spark and the shield sound follow.
        effect_spawn_spark(x, y);
        snd_effect_play(sound_actor_shield);
    } else {
        g::actor_damage.set(n, g::actor_damage.get(n) + s.damage);
        story_event_for_actor(room, n, s.kind);
        // Read after the story event, so a dialogue pending by then suppresses the puff and the
        // sound. The damage has been added either way.
        if (!dialogue_pending()) {
            effect_spawn_puff(x, y);
            snd_effect_play(sound_actor_body);
        }
    }
}

// Walks the strip's cells row by row, probing each in map cells while sparks are placed in screen
// cells. The first wall or landing ends the walk. All cells share the one probe in
// g::combat_probe, so its result holds only until the next cell.
void combat_projectile_hit_tiles(i32 k, i32 frame) {
    if (k < 0 || k >= effect_slot_count) return;
    EffectSlot& s = effect_slots()[k];
    const u8* strike = combat_effect_collision(frame);
    if (!strike || s.kind >= effect_kind_count) return;
    const EffectKind& kind = effect_kinds()[s.kind];
    CombatStrip strip = combat_strip_of(strike);
    // Bombs and lures are tested over four rows from the strip's row downwards, other kinds over
    // one.
    i32 rows = s.kind == effect_kind_bomb || s.kind == effect_kind_lure ? 4 : 1;
    i32 x0 = strip.column + s.screen_x, y0 = strip.row + s.screen_y;
    i32 vx = g::view_x.get(), vy = g::view_y.get();
    TerrainProbe* probe = reinterpret_cast<TerrainProbe*>(g::combat_probe.bytes());
    bool turned = false;
    for (i32 i = 0; i < rows; i++)
        for (i32 j = 0; j < strip.length; j++) {
            probe_map_cell(x0 + j + vx, y0 + i + vy, probe);
            if (kind.stops_on_solid && probe->wall) {
                s.state = effect_hit;
                effect_spawn_spark(x0 + j, y0 + i);
                if (kind.effect_class == effect_class_hero) snd_effect_play(sound_wall_shot);
                if (kind.effect_class == effect_class_enemy) snd_effect_play(sound_wall_projectile);
                return;
            }
            if (!kind.bounces) continue;
            if ((probe->slope_rising_right && s.velocity_x > 0) || (probe->slope_rising_left && s.velocity_x < 0)) {
                // Turned at most once a call: after the reversal a cell of the opposite slope
                // would match the other half of the condition and flip the velocity back.
                if (!turned) s.velocity_x = static_cast<i16>(-s.velocity_x);
                turned = true;
            } else if (probe->ground && s.velocity_y >= 0) {
                // Ground counts only while the effect is not rising, so a throw can pass up
                // through it. The row follows i, the row that met the ground: screen_y 20, i 2 and
                // view 5 give map row 26.
                i32 x = s.screen_x + 1 + vx, y = s.screen_y + i - 1 + vy;
                if (s.kind == effect_kind_bomb) {
                    // A bomb that found no pickup slot is gone.
                    g::bomb_active.set(pickup_place_bomb(x, y) ? 1 : 0);
                } else if (s.kind == effect_kind_lure) {
                    pickup_place_lure(x, y);
                } else {
                    // Other bouncing kinds come to rest here and stay active, as their state is
                    // not changed.
                    s.velocity_x = s.velocity_y = 0;
                    return;
                }
                s.state = effect_hit;
                return;
            }
        }
}

// Takes map cells. The bounds apply to a box's top left corner, which amounts to a middle (9 cells
// right, 7 down) within 24 columns and 15 rows of the blast: at x = 50, corners from 17 to 65 are
// caught.
void combat_bomb_blast(i32 x, i32 y) {
    static constexpr i32 velocities[8][2] = {{0, -48}, {-32, -32}, {32, -32}, {-48, 0},
                                             {48, 0},  {0, 48},    {-32, 32}, {32, 32}};
    g::bomb_active.set(0);
    for (const auto& v : velocities) effect_spawn(effect_kind_puff, x - 4, y - 3, v[0], v[1], 0, 1, 0, 0, 9, 0);
    for (i32 i = 1; i < actor_count; i++) {
        if (!g::actor_active.get(i) || !combat_actor_vulnerable(i, weapon_bomb)) continue;
        i32 ax = g::actor_box_x.get(i), ay = g::actor_box_y.get(i);
        if (ax >= x - 33 && ax <= x + 15 && ay >= y - 22 && ay <= y + 8)
            g::actor_damage.set(i, g::actor_damage.get(i) + bomb_blast_damage);
    }
}

void combat_flash_damage() {
    // The hero's screen position is raised to map cells to compare with the actors' boxes.
    // Distances are between corners, and 16 columns or 10 rows away still counts.
    i32 hx = g::actor_box_x.get(0) + g::view_x.get(), hy = g::actor_box_y.get(0) + g::view_y.get();
    for (i32 i = 1; i < actor_count; i++) {
        if (!g::actor_active.get(i) || !combat_actor_vulnerable(i, weapon_flash)) continue;
        if (std::abs(g::actor_box_x.get(i) - hx) <= 16 && std::abs(g::actor_box_y.get(i) - hy) <= 10)
            g::actor_damage.set(i, g::actor_damage.get(i) + flash_damage);
    }
}

// One slot is handled at a time, and its state decides how far it gets: a hero's effect stops at
// the first actor, in index order, that ends it, and a slot that has hit something is not tested
// against the terrain.
void combat_projectiles_update() {
    EffectSlot* slots = effect_slots();
    for (i32 k = 0; k < effect_slot_count; k++) {
        EffectSlot& s = slots[k];
        if (s.state != effect_active || s.kind >= effect_kind_count) continue;
        // No list, or an empty one, gives no frame of the table: nothing is struck.
        i32 frame = effect_frame_now(&s);
        const EffectKind& kind = effect_kinds()[s.kind];
        if (s.visible) {
            if (kind.effect_class == effect_class_enemy || kind.effect_class == effect_class_neutral) {
                if (g::actor_active.get(0)) combat_projectile_hit_actor(0, 0, k, frame);
            } else if (kind.effect_class == effect_class_hero) {
                for (i32 i = 1; i < actor_count && s.state == effect_active; i++)
                    if (g::actor_active.get(i)) combat_projectile_hit_actor(i, g::actor_frame_bank.get(i), k, frame);
            }
        }
        if (s.state == effect_active && (kind.stops_on_solid || kind.bounces)) combat_projectile_hit_tiles(k, frame);
    }
}

namespace {

// The scan range of a strike from column m over length cells against a box from column x:
// the bit positions the strike covers, 15 at the box's left edge.
struct ScanRange {
    i32 from, to;
};
// A box at x = 10 and a strike from m = 12 over 3 cells give from 14 and to 12. The scan returns
// 15 - i, so position 14 is column 1, and x + column + 1 leads back to cell 12; the callers add
// that 1 for the left margin column.
ScanRange strike_range(i32 x, i32 m, i32 length) {
    return {std::min(15, x - m + 16), std::max(0, x - m - (length - 1) + 16)};
}
// The strike must reach past the box's column 0 and start before its column 17, as the margins
// hold no mask bits.
bool strike_meets_box(i32 x, i32 m, i32 length) { return x < m + length - 1 && m < x + 17; }

// The hero's strike against actor i, in map cells.
void hero_strike(i32 i, i32 row, i32 m, i32 length) {
    i32 ax = g::actor_box_x.get(i), ay = g::actor_box_y.get(i);
    if (row < ay || row >= ay + frame_box_rows || !strike_meets_box(ax, m, length)) return;
    const u8* target = actor_collision(i);
    if (!target) return;
    ScanRange range = strike_range(ax, m, length);
    i32 r = row - ay;
    // Picks the scan direction so that the cell found is the one nearest the hero: for a target on
    // his right the scan starts at its left edge.
    bool right_of_hero = ax > g::actor_box_x.get(0) + g::view_x.get();
    CombatScanResult hit =
        combat_scan_mask_row(range.from, range.to, target + 2 * r, target + frame_collision_shield + 2 * r,
                             right_of_hero, false);
    if (!hit.found) return;
    i32 x = ax + hit.column - g::view_x.get() + 1, y = row - g::view_y.get();
    // A body hit hurts only if the hero owns item 25 or 23 and the actor is vulnerable to that
    // same item; otherwise it ends like a shield hit, with a spark.
    bool hurts = hit.found == 1 && ((g::item_counts.get(item_25) && combat_actor_vulnerable(i, weapon_item_25)) ||
                                    (g::item_counts.get(item_23) && combat_actor_vulnerable(i, weapon_item_23)));
    if (hurts) {
        g::actor_damage.set(i, g::actor_damage.get(i) + g::actor_attack_damage.get(0));
        story_event_for_actor(res(res_current_room), i, weapon_kill);
        if (!dialogue_pending()) {
            effect_spawn_puff(x, y);
            snd_effect_play(sound_strike_body);
        }
    } else {
        effect_spawn_spark(x, y);
        snd_effect_play(sound_strike_shield);
    }
    // Under this action the first contact, even on a shield, spends the strike, so the actors
    // after this one in combat_weapon_hits are not hit. Under other actions the damage stays and
    // can reach several.
    if (g::pending_action.get() == attack_button) g::actor_attack_damage.set(0, 0);
}

// Actor i's strike against the hero, in screen cells. The actor's frame holds the strike's
// row; its columns follow from the actor's box.
void actor_strike(i32 i) {
    const u8* strike = actor_collision(i);
    if (!strike) return;
    CombatStrip strip = combat_strip_of(strike);
    if (strip.length == 0) return;
    i32 hx = g::actor_box_x.get(0), hy = g::actor_box_y.get(0);
    i32 row = g::actor_box_y.get(i) + strip.row - g::view_y.get();
    i32 m = g::actor_box_x.get(i) + strip.column - g::view_x.get();
    if (row < hy || row >= hy + frame_box_rows || !strike_meets_box(hx, m, strip.length)) return;
    const u8* target = actor_collision(0);
    if (!target) return;
    ScanRange range = strike_range(hx, m, strip.length);
    i32 r = row - hy;
    bool left_of_hero = box_screen_x(i) < hx;
    CombatScanResult hit = combat_scan_mask_row(range.from, range.to, target + 2 * r,
                                                target + frame_collision_shield + 2 * r, left_of_hero,
                                                hero().facing == facing_left);
    if (!hit.found) return;
    i32 x = hx + hit.column + 1;
    if (hit.found == 2) {
        // A guarded strike is spent as well, so it cannot get through on a later tick; the hero
        // takes neither damage nor push.
        g::actor_attack_damage.set(i, 0);
        effect_spawn_spark(x, row);
        snd_effect_play(sound_hero_guards);
        return;
    }
    // The damage must be read before it is zeroed two lines on, which is what limits the strike to
    // one hit.
    player_add_damage(g::actor_attack_damage.get(i));
    effect_spawn_puff(x, row);
    g::actor_attack_damage.set(i, 0);
    // Knock-back: the hero takes the actor's push, unless he hangs on the line.
    if (!hero().line_state) g::actor_knockback.set(0, g::actor_knockback.get(i));
    g::actor_knockback.set(i, 0);
    snd_effect_play(sound_hero_struck);
    // The minimum only ever shortens the light: 100 left becomes 32, while 20 left stays 20.
    if (actor_type(i) == actor_type_light_thief)
        g::room_light_timer.set(std::min(g::room_light_timer.get(), light_left_after_theft));
}

} // namespace

// The hero's strip is worked out once, mirrored if he faces left and moved to map cells, then
// tried on each active actor; the same pass lets that actor strike back.
void combat_weapon_hits() {
    if (!g::actor_active.get(0)) return;
    i32 row = 0, m = 0, length = 0;
    if (const u8* own = actor_collision(0)) {
        CombatStrip strip = combat_strip_of(own);
        length = strip.length;
        i32 c = hero().facing == facing_left ? 17 - strip.column - (length - 1) : strip.column;
        row = g::actor_box_y.get(0) + g::view_y.get() + strip.row;
        m = c + g::actor_box_x.get(0) + g::view_x.get();
    }
    // A frame without a strip, or without a record, ends the hero's strike, so damage left from an
    // earlier frame cannot land. The damage is read again for each actor because hero_strike may
    // have spent it.
    if (length == 0) g::actor_attack_damage.set(0, 0);
    for (i32 i = 1; i < actor_count; i++) {
        if (!g::actor_active.get(i)) continue;
        if (g::actor_attack_damage.get(0)) hero_strike(i, row, m, length);
        if (g::actor_attack_damage.get(i)) actor_strike(i);
    }
}
