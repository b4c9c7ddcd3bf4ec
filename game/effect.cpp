#include "game/effect.h"

#include "game/main_memory.h"
#include "runtime/system/game_memory.h"

EffectKind* effect_kinds() { return reinterpret_cast<EffectKind*>(res_ptr(res_effect_kinds)); }

EffectSlot* effect_slots() {
    return reinterpret_cast<EffectSlot*>(res_ptr(res_effect_kinds) + effect_kind_count * sizeof(EffectKind));
}

i32 effect_last_frame_index(u32 frames) {
    if (!frames) return 0;
    const u8* list = from_game_addr<u8>(frames);
    for (i32 i = 0; i < 256; i++)
        if (!game_memory_usable(list + i, 1) || list[i] == 255) return i > 0 ? i - 1 : 0;
    return 255;
}

void effect_spawn(i32 kind, i32 x, i32 y, i32 vx, i32 vy, i32 gravity, i32 repeats, i32 start_delay, i32 delay_reload,
                  i32 lifetime, i32 damage) {
    if (kind < 0 || kind >= effect_kind_count) return;
    const EffectKind& k = effect_kinds()[kind];
    i32 first = k.effect_class == 0 ? 0 : k.effect_class == 1 ? 10 : 20;
    i32 last = k.effect_class == 0 ? 9 : k.effect_class == 1 ? 19 : effect_slot_count - 1;
    EffectSlot* slots = effect_slots();
    for (i32 i = first; i <= last; i++) {
        EffectSlot& s = slots[i];
        if (s.state != effect_free) continue;
        s.kind = static_cast<u8>(kind);
        s.state = start_delay ? effect_waiting : effect_active;
        s.delay_count = static_cast<u8>(start_delay ? start_delay : delay_reload);
        s.screen_x = s.previous_x = static_cast<i16>(x - g::view_x.get());
        s.screen_y = s.previous_y = static_cast<i16>(y - g::view_y.get());
        s.start_x = static_cast<i16>(x - vx / 8);
        s.start_y = static_cast<i16>(y - vy / 8);
        s.position_x = static_cast<i16>(s.start_x * 8);
        s.position_y = static_cast<i16>(s.start_y * 8);
        s.velocity_x = s.initial_velocity_x = static_cast<i16>(vx);
        s.velocity_y = s.initial_velocity_y = static_cast<i16>(vy);
        s.gravity = static_cast<u8>(gravity);
        s.frames = vx < 0 ? k.left_frames : k.right_frames;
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
    effect_spawn(effect_kind_spark, x + g::view_x.get() - 3, y + g::view_y.get() - 2, 0, 0, 0, 1, 0, 0, 3, 0);
}
