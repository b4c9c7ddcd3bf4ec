// The quick-save regions: the runtime's own state that a snapshot holds besides the global
// data and the game memory. Each owner registers its regions at start-up; quick saves write
// and read them in the order of registration.
#pragma once

#include "runtime/common.h"

// Looks at a region's bytes as a quick save holds them, before any of them are put in
// place: false when the runtime could not use them (an index past its array, say).
typedef bool (*SaveRegionCheck)(const u8* bytes);

struct SaveRegion {
    void* start;
    i32 size;
    SaveRegionCheck check; // null when any bytes will do
};

constexpr int max_save_regions = 64;
extern SaveRegion save_regions[max_save_regions];
extern i32 save_region_count;

// Appends a region; ignored once 64 are held.
void quicksave_add_region(void* start, i32 size, SaveRegionCheck check = nullptr);
