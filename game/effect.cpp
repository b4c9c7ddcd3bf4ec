/*
 * Keeps a fixed pool of effects and moves them tick by tick. effect_kinds_init fills the table of
 * kinds and frees the slots, and has to run before anything is spawned; effect_reset_for_room then
 * empties the pool, spawns the room's own effects and sets the world limits. In each tick
 * effect_update_all settles the slots that ended, counts the delays, restarts those whose wait is
 * over and hands the running ones to move. Positions and velocities are in eighths of a cell,
 * start and screen positions in whole cells.
 */
#include "game/effect.h"

#include "game/main_memory.h"
#include "game/places.h"
#include "runtime/system/game_memory.h"

namespace {

// The room's initial effect list: records of 14 words, the first 11 used.
constexpr i32 spawn_records = 30, spawn_record_words = 14;
enum SpawnWord { w_kind, w_x, w_y, w_vx, w_vy, w_gravity, w_repeats, w_delay, w_reload, w_lifetime, w_damage };

// The screen window an effect is seen in, in cells, and the fall cap of the bomb and the lure.
constexpr i32 screen_min_x = -8, screen_max_x = 95, screen_min_y = 0, screen_max_y = 51;
// In eighths, so at most three cells down a tick.
constexpr i32 fall_cap = 24;
// The world around the screens, in eighths of a cell.
constexpr i32 world_min_x = -64, world_min_y = -240, world_screen_x = 768, world_screen_y = 480, world_edge_x = 832;
constexpr i32 eighths = 8;

// Kind k of the room effects (9..24): its list lies 2 x (24 - k) bytes into their block.
constexpr i32 room_kind_first = 9, room_kind_last = 24;

// A velocity of zero counts as right, so an effect that stands still needs its frames in the right
// list.
u32 frames_by_direction(const EffectKind& k, i32 vx) { return vx < 0 ? k.left_frames : k.right_frames; }

// The slot (re)started from its start cell.
void restart(EffectSlot& s) {
    s.delay_count = s.delay_reload;
    s.state = effect_active;
    s.screen_x = s.previous_x = static_cast<i16>(s.start_x - g::view_x.get());
    s.screen_y = s.previous_y = static_cast<i16>(s.start_y - g::view_y.get());
    s.position_x = static_cast<i16>(s.start_x * eighths);
    s.position_y = static_cast<i16>(s.start_y * eighths);
    s.velocity_x = s.initial_velocity_x;
    s.velocity_y = s.initial_velocity_y;
    s.frames = frames_by_direction(effect_kinds()[s.kind], s.velocity_x);
    // The position starts on the last frame because move steps it before it is shown. With three
    // frames it goes from 2 to 3, the end marker, and effect_frame_now turns that into frame 0.
    s.frame_position = static_cast<u8>(effect_last_frame_index(s.frames));
    s.visible = s.visible_before = 0;
    s.lifetime_left = s.lifetime;
}

bool outside_world(const EffectSlot& s) {
    return s.position_x < g::effect_min_x.get() || s.position_x > g::effect_max_x.get() ||
           s.position_y < g::effect_min_y.get() || s.position_y > g::effect_max_y.get();
}

// Steps 5-10 of a slot that is neither free nor waiting: the hit one ends, the lifetime, the
// move, the screen cell and what it shows.
void move(EffectSlot& s, const EffectKind& k) {
    // A hit slot still moves on this tick. It becomes ending here, and the next effect_update_all
    // frees it or sets it waiting.
    if (s.state == effect_hit) s.state = effect_ending;
    // A lifetime of 0 means no limit. A lifetime of 3 is counted down on three updates, the slot
    // turns to ending on the fourth and is settled on the fifth.
    if (s.state == effect_active && s.lifetime) {
        if (s.lifetime_left == 0)
            s.state = effect_ending;
        else
            s.lifetime_left--;
    }
    s.previous_x = s.screen_x;
    s.previous_y = s.screen_y;
    // The move uses the velocity from before this tick's gravity, so gravity shows in the position
    // one tick later.
    s.position_x = static_cast<i16>(s.position_x + s.velocity_x);
    s.position_y = static_cast<i16>(s.position_y + s.velocity_y);
    i32 vy = s.velocity_y + s.gravity;
    if ((s.kind == effect_kind_bomb || s.kind == effect_kind_lure) && vy > fall_cap) vy = fall_cap;
    s.velocity_y = static_cast<i16>(vy);
    // The division rounds towards zero: a position of -4 still lies in cell 0, and -9 in cell -1.
    s.screen_x = static_cast<i16>(s.position_x / eighths - g::view_x.get());
    s.screen_y = static_cast<i16>(s.position_y / eighths - g::view_y.get());
    s.visible_before = s.visible;
    bool on_screen = s.screen_x >= screen_min_x && s.screen_x <= screen_max_x && s.screen_y >= screen_min_y &&
                     s.screen_y <= screen_max_y;
    s.visible = on_screen;
    // Kinds that are not kept end as soon as they leave the window. Kept ones go on unseen, with
    // their frame standing still, until they pass the world limits.
    if (!on_screen && !k.kept_off_screen) s.state = effect_ending;
    if (on_screen) {
        s.frame_position++;
    } else if (s.state == effect_active && outside_world(s)) {
        s.state = effect_ending;
        // A bomb that leaves the world lowers the flag as well, as effect_cancel_all does.
        if (s.kind == effect_kind_bomb) g::bomb_active.set(0);
    }
}

} // namespace

EffectKind* effect_kinds() { return reinterpret_cast<EffectKind*>(res_ptr(res_effect_kinds)); }

EffectSlot* effect_slots() {
    // The slots begin right after the last kind, so a change to the number or size of the kinds
    // moves them all.
    return reinterpret_cast<EffectSlot*>(res_ptr(res_effect_kinds) + effect_kind_count * sizeof(EffectKind));
}

i32 effect_last_frame_index(u32 frames) {
    if (!frames) return 0;
    const u8* list = from_game_addr<u8>(frames);
    for (i32 i = 0; i < 256; i++)
        if (!game_memory_usable(list + i, 1) || list[i] == effect_frame_end) return i > 0 ? i - 1 : 0;
    return 255;
}

i32 effect_frame_now(EffectSlot* s) {
    const u8* list = from_game_addr<u8>(s->frames);
    auto entry = [&](i32 k) { return s->frames && game_memory_usable(list + k, 1) ? list[k] : -1; };
    i32 frame = entry(s->frame_position);
    // Asking for the frame also changes the slot: at the marker the position goes back to 0.
    // Without a readable list the result is -1.
    if (frame == effect_frame_end) {
        s->frame_position = 0;
        frame = entry(0);
    }
    return frame;
}

void effect_spawn(i32 kind, i32 x, i32 y, i32 vx, i32 vy, i32 gravity, i32 repeats, i32 start_delay, i32 delay_reload,
                  i32 lifetime, i32 damage) {
    if (kind < 0 || kind >= effect_kind_count) return;
    const EffectKind& k = effect_kinds()[kind];
    bool hero = k.effect_class == effect_class_hero, enemy = k.effect_class == effect_class_enemy;
    // The ranges do not overlap, so a flood of enemy shots cannot use up the hero's slots. The
    // neutral and the harmless kinds share the rest.
    i32 first = hero ? 0 : enemy ? 10 : 20;
    i32 last = hero ? 9 : enemy ? 19 : effect_slot_count - 1;
    EffectSlot* slots = effect_slots();
    for (i32 i = first; i <= last; i++) {
        EffectSlot& s = slots[i];
        if (s.state != effect_free) continue;
        // The cells are 16-bit: the room's list may give any word, so each is cut before
        // it is added to.
        i16 x16 = static_cast<i16>(x), y16 = static_cast<i16>(y);
        s.kind = static_cast<u8>(kind);
        s.state = start_delay ? effect_waiting : effect_active;
        s.delay_count = static_cast<u8>(start_delay ? start_delay : delay_reload);
        s.screen_x = s.previous_x = static_cast<i16>(x16 - static_cast<i16>(g::view_x.get()));
        s.screen_y = s.previous_y = static_cast<i16>(y16 - static_cast<i16>(g::view_y.get()));
        // The start lies one tick's travel behind the wanted cell, so that the first move arrives
        // there. For x 50 and vx 16 the start is cell 48, position 384; the move makes it 400,
        // which is cell 50.
        s.start_x = static_cast<i16>(x16 - static_cast<i16>(vx / eighths));
        s.start_y = static_cast<i16>(y16 - static_cast<i16>(vy / eighths));
        s.position_x = static_cast<i16>(s.start_x * eighths);
        s.position_y = static_cast<i16>(s.start_y * eighths);
        s.velocity_x = s.initial_velocity_x = static_cast<i16>(vx);
        s.velocity_y = s.initial_velocity_y = static_cast<i16>(vy);
        s.gravity = static_cast<u8>(gravity);
        s.frames = frames_by_direction(k, vx);
        s.frame_position = static_cast<u8>(effect_last_frame_index(s.frames));
        s.visible = s.visible_before = 0;
        s.repeats = static_cast<u8>(repeats);
        s.delay_reload = static_cast<u8>(delay_reload);
        s.lifetime = s.lifetime_left = static_cast<u8>(lifetime);
        s.damage = static_cast<u8>(damage);
        return;
    }
}

void effect_spawn_spark(i32 x, i32 y) {
    // The view is added because effect_spawn takes map cells. With a repeat count of 1 the slot is
    // freed after its single run.
    effect_spawn(effect_kind_spark, x + g::view_x.get() - 3, y + g::view_y.get() - 2, 0, 0, 0, 1, 0, 0, 3, 0);
}

void effect_spawn_puff(i32 x, i32 y) {
    effect_spawn(effect_kind_puff, x + g::view_x.get() - 4, y + g::view_y.get() - 3, 0, 0, 0, 1, 0, 0, 3, 0);
}

void effect_send_back(i32 k) {
    const EffectSlot& s = effect_slots()[k];
    EffectKind* kinds = effect_kinds();
    // The lists of this kind are overwritten at each call. Effects sent back earlier keep theirs,
    // because a slot has its own copy of the address and, with one repeat, is never restarted from
    // the table.
    kinds[effect_kind_sent_back].left_frames = kinds[s.kind].left_frames;
    kinds[effect_kind_sent_back].right_frames = kinds[s.kind].right_frames;
    effect_spawn(effect_kind_sent_back, s.screen_x + g::view_x.get(), s.screen_y + g::view_y.get(), -s.velocity_x,
                 -s.velocity_y, s.gravity, 1, 0, 0, 0, s.damage);
}

void effect_kinds_init() {
    EffectKind* kinds = effect_kinds();
    // Each kind first gets harmless values without frame lists, which stay in force for kinds not
    // set below.
    for (i32 k = 0; k < effect_kind_count; k++) kinds[k] = EffectKind{0, 0, effect_class_neutral, 0, 0, 1};
    // The hero's projectiles end on walls and vanish off the screen; the actors' are kept.
    auto set = [&](i32 kind, u8 effect_class, u8 stops, u8 bounces, u8 kept, u32 left, u32 right) {
        kinds[kind] = EffectKind{left, right, effect_class, stops, bounces, kept};
    };
    set(effect_kind_shot, effect_class_hero, 1, 0, 0, g::effect_frames_0_left.addr(), g::effect_frames_0_right.addr());
    set(effect_kind_sent_back, effect_class_hero, 1, 0, 0, 0, 0);
    set(2, effect_class_enemy, 1, 0, 1, g::effect_frames_2_left.addr(), g::effect_frames_2_right.addr());
    set(3, effect_class_enemy, 1, 0, 1, g::effect_frames_3_left.addr(), g::effect_frames_3_right.addr());
    set(4, effect_class_enemy, 1, 0, 1, g::effect_frames_4_left.addr(), g::effect_frames_4_right.addr());
    set(5, effect_class_hero, 1, 0, 0, g::effect_frames_5_left.addr(), g::effect_frames_5_right.addr());
    set(effect_kind_lure, effect_class_hero, 0, 1, 1, g::effect_frames_6.addr(), g::effect_frames_6.addr());
    set(7, effect_class_hero, 1, 0, 0, g::effect_frames_7.addr(), g::effect_frames_7.addr());
    for (i32 k = room_kind_first; k <= room_kind_last; k++) {
        u32 list = g::effect_frames_room.addr(2 * (room_kind_last - k));
        set(k, effect_class_neutral, 0, 0, 1, list, list);
    }
    set(effect_kind_bomb, effect_class_hero, 0, 1, 1, g::effect_frames_25.addr(), g::effect_frames_25.addr());
    set(effect_kind_puff, effect_class_harmless, 0, 0, 1, g::effect_frames_26.addr(), g::effect_frames_26.addr());
    set(effect_kind_spark, effect_class_harmless, 0, 0, 1, g::effect_frames_28.addr(), g::effect_frames_28.addr());
    EffectSlot* slots = effect_slots();
    for (i32 i = 0; i < effect_slot_count; i++) {
        slots[i] = EffectSlot{};
        // A cleared slot has state 0, which means waiting, so it would start by itself; free has
        // to be written after the clearing.
        slots[i].state = effect_free;
    }
}

void effect_reset_for_room() {
    EffectSlot* slots = effect_slots();
    for (i32 i = 0; i < effect_slot_count; i++) slots[i].state = effect_free;
    const i32* list = reinterpret_cast<const i32*>(res_ptr(res_effect_spawn_list));
    for (i32 r = 0; r < spawn_records; r++) {
        const i32* w = list + r * spawn_record_words;
        // The list is the disc's: a kind outside the table is no effect.
        if (w[w_kind] < 1 || w[w_kind] >= effect_kind_count) continue;
        // The listed damage is raised by one, as unsigned so that the largest value wraps instead
        // of overflowing.
        effect_spawn(w[w_kind], w[w_x], w[w_y], w[w_vx], w[w_vy], w[w_gravity], w[w_repeats], w[w_delay], w[w_reload],
                     w[w_lifetime], static_cast<i32>(static_cast<u32>(w[w_damage]) + 1));
    }
    i32 extra = g::room_extra_screens.get();
    g::effect_min_x.set(world_min_x);
    g::effect_min_y.set(world_min_y);
    if (g::room_scrolls_across.get()) {
        // With two extra screens across, the right limit is 2 x 768 + 832 = 2368; in a room that
        // scrolls down, the lower limit is 3 x 480 = 1440.
        g::effect_max_x.set(extra * world_screen_x + world_edge_x);
        g::effect_max_y.set(world_screen_y);
    } else {
        g::effect_max_x.set(world_edge_x);
        g::effect_max_y.set((extra + 1) * world_screen_y);
    }
}

void effect_update_all() {
    EffectSlot* slots = effect_slots();
    const EffectKind* kinds = effect_kinds();
    for (i32 i = 0; i < effect_slot_count; i++) {
        EffectSlot& s = slots[i];
        if (s.state == effect_ending) {
            // The count includes the run just ended: 3 goes to 2, then to 1, and at 1 the slot is
            // freed, three runs in all. A count of 0 repeats without end.
            if (s.repeats >= 2) {
                s.repeats--;
                s.state = effect_waiting;
            } else {
                s.state = s.repeats == 1 ? effect_free : effect_waiting;
            }
        }
        if (s.state == effect_free) continue;
        // The delay also runs down while the effect is active, so it measures from start to start.
        // With a reload of 20, a run that ends after 12 ticks is followed by 8 ticks of waiting.
        if (s.delay_count) s.delay_count--;
        if (s.state == effect_waiting) {
            if (s.delay_count) continue;
            restart(s);
        }
        // A slot restarted just above moves in the same update, which carries it from its start
        // cell to the cell it was spawned for.
        move(s, kinds[s.kind]);
    }
}

void effect_cancel_all() {
    EffectSlot* slots = effect_slots();
    for (i32 i = 0; i < effect_slot_count; i++) {
        // Waiting slots are passed over and still start later, and a cancelled one with repeats
        // left comes back.
        if (slots[i].state != effect_active) continue;
        slots[i].state = effect_hit;
        if (slots[i].kind == effect_kind_bomb) g::bomb_active.set(0);
    }
}
