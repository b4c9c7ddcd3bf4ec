// One tick of real-time play at its heaviest: fast-forward runs the clock work four times,
// and each unpaced play reads 64 sectors a repeat, every one copied into the game's lists.
// The image is a ~100 MB sparse one whose played sectors lie far into the file.
#include "runtime/disc/disc_image.h"
#include "runtime/disc/paths.h"
#include "runtime/disc/play.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/signals.h"
#include "tools/disc_builder.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr uint32_t file_sectors = 42000; // about 100 MB of image
constexpr uint32_t window_start = 38000; // where the played sectors begin
constexpr uint32_t window_sectors = 4000;
constexpr int list_capacity = 255;

struct Bench {
    i32 paths[play_slot_count];
    u8* blocks[play_slot_count];
    u8* lists[play_slot_count];
};

Bench& bench() {
    static Bench b = [] {
        Bench made{};
        std::string image = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/play_bench.bin";
        std::vector<std::pair<uint32_t, fixture::Sector>> placed;
        for (uint32_t i = 0; i < window_sectors; i++)
            placed.push_back({window_start + i, fixture::sector(static_cast<uint8_t>(i % 4), fixture::data, 0,
                                                                std::vector<uint8_t>(2048, static_cast<uint8_t>(i)))});
        fixture::Disc disc = fixture::game_disc("nl");
        fixture::File file = fixture::realtime_file("main.rtr", {}, std::move(placed));
        file.size = file_sectors * 2048;
        disc.files.push_back(std::move(file));
        if (!fixture::write_image(disc, image) || !disc_image_mount(image.c_str())) abort();
        unlink(image.c_str()); // the open image stays readable
        game_memory_create();
        for (int k = 0; k < play_slot_count; k++) {
            made.paths[k] = path_open("main.rtr", 1);
            u8* array = static_cast<u8*>(mem_alloc(32 * 4));
            made.lists[k] = static_cast<u8*>(mem_alloc(play_list_size));
            store_u32(made.lists[k] + play_list_buffer, to_game_addr(mem_alloc(list_capacity * 2048)));
            store_u32(made.lists[k] + play_list_capacity, list_capacity);
            for (int c = 0; c < 4; c++) store_u32(array + 4 * c, to_game_addr(made.lists[k]));
            made.blocks[k] = static_cast<u8*>(mem_alloc(play_block_size));
            store_u32(made.blocks[k] + play_block_records_left, 1);
            store_u32(made.blocks[k] + play_block_channel_mask, 0xF);
            store_u32(made.blocks[k] + play_block_data_lists, to_game_addr(array));
        }
        return made;
    }();
    return b;
}

void start_plays(int count) {
    Bench& b = bench();
    for (int k = 0; k < play_slot_count; k++) play_stop_path(b.paths[k]);
    for (int k = 0; k < count; k++) {
        path_seek(b.paths[k], static_cast<i32>(window_start * 2048), 0);
        ss_play(b.paths[k], b.blocks[k]);
    }
}

void fast_forward_tick(benchmark::State& state) {
    int plays = static_cast<int>(state.range(0));
    start_plays(plays);
    Bench& b = bench();
    for (auto _ : state) {
        for (int repeat = 0; repeat < 4; repeat++) play_pump();
        // What the game does between ticks: it takes the filled lists and the play goes on.
        for (int k = 0; k < plays; k++) {
            store_u32(b.lists[k] + play_list_filled, 0);
            if (play_slots[k].next_index >= static_cast<i32>(window_start + window_sectors - 256))
                play_slots[k].next_index = window_start;
        }
        signal_queue_read_index = signal_queue_write_index.load();
    }
    state.SetItemsProcessed(state.iterations() * 4 * 64 * plays);
}

} // namespace

BENCHMARK(fast_forward_tick)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);
