/*
 * Keeps the regions in a fixed table, whose count is also the next free index.
 */
#include "runtime/system/save_regions.h"

SaveRegion save_regions[max_save_regions];
i32 save_region_count;

void quicksave_add_region(void* start, i32 size, SaveRegionCheck check) {
    if (save_region_count >= max_save_regions) return;
    save_regions[save_region_count++] = {start, size, check};
}
