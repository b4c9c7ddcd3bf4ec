#include "game/effect.h"

#include "game/main_memory.h"

EffectKind* effect_kinds() { return reinterpret_cast<EffectKind*>(res_ptr(res_effect_kinds)); }

EffectSlot* effect_slots() {
    return reinterpret_cast<EffectSlot*>(res_ptr(res_effect_kinds) + effect_kind_count * sizeof(EffectKind));
}
