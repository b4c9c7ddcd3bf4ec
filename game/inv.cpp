#include "game/inv.h"

#include "game/places.h"

i32 inv_take_one(i32 i) {
    u16 count = g::item_counts.get(i);
    if (!count) return 0;
    g::item_counts.set(i, static_cast<u16>(count - 1));
    return 1;
}

i32 inv_pay_money(i32 n) {
    i32 money = g::item_counts.get(item_money);
    if (money < n) {
        g::funds_box_requested.set(1);
        return 0;
    }
    g::item_counts.set(item_money, static_cast<u16>(money - n));
    return 1;
}
