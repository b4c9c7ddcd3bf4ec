// Combat: every hit in a room. The effects against the actors, the hero and the terrain, the
// strikes of the hero and the actors, the bomb's blast and item 9's flash. Hits are tested a
// cell row at a time with 16-bit masks of each frame's collision record (FrameCollision, 58
// big-endian bytes: 14 body rows, 14 shield rows, the hit strip's start and length), read
// from the frame banks of frame_bank_table and the effect frame table at each test.
#pragma once

#include "runtime/common.h"

constexpr u32 frame_collision_size = 58, frame_collision_shield = 28, frame_collision_strip = 56;
constexpr i32 frame_box_columns = 18, frame_box_rows = 14;

// Weapon kinds: the effect kinds 0, 1, 5, 7 and 25 name their own.
enum WeaponKind : i32 {
    weapon_shot = 0,
    weapon_sent_back = 1,
    weapon_item_10 = 5,
    weapon_item_6 = 7,
    weapon_bomb = 25,
    weapon_flash = 104,
    weapon_item_23 = 108,
    weapon_item_25 = 116,
    weapon_kill = 99,
};

// Non-zero when actor i's type (its ActorState kind) has the weapon kind's vulnerability bit;
// a sent-back projectile hurts every type, kinds not listed none. An actor of behaviour kind
// 7 is hurt by the bomb and the flash only.
i32 combat_actor_vulnerable(i32 i, i32 kind);

// What a scan of a mask row found: 0 nothing, 1 the body, 2 the shield; the column.
struct CombatScanResult {
    i32 found, column;
};
// Scans bit positions from `from` down to `to` (descending) or from `to` up to `from`, the bit
// of each position from the mask-bit table (position 15 - i when mirrored), over the shield
// row's big-endian word first, then the body row's; the first set bit found gives its column
// 15 - i.
CombatScanResult combat_scan_mask_row(i32 from, i32 to, const u8* row, const u8* shield_row, bool descending,
                                      bool mirrored);

// The hit strip of a collision record: its row, column and length in the 18 x 14 box.
struct CombatStrip {
    i32 row, column, length;
};
CombatStrip combat_strip_of(const u8* collision);
// The collision record of frame (0..23) in frame bank (0..5), or null when either lies
// outside or the bank has no memory.
const u8* combat_frame_collision(i32 bank, i32 frame);
// The collision record of effect frame (0..71), or null for a frame outside or no record.
const u8* combat_effect_collision(i32 frame);

// Effect slot k's frame against actor n (0 the hero; bank his frame bank).
void combat_projectile_hit_actor(i32 n, i32 bank, i32 k, i32 frame);
// Effect slot k's frame against the terrain.
void combat_projectile_hit_tiles(i32 k, i32 frame);
// The bomb's explosion at map cell (x, y): eight puffs, 10 damage to the actors near by.
void combat_bomb_blast(i32 x, i32 y);

// Item 9's flash: the actors near the hero that it hurts take its damage.
void combat_flash_damage();
// Once a tick: the effects against the actors, the hero and the terrain; the strikes.
void combat_projectiles_update();
void combat_weapon_hits();
