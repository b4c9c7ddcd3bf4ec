// What the save-file tests share: the game's memory and globals with the save texts filled
// in (they have no known place, so they lie in the port area), and save files built byte by
// byte from their format.
#pragma once

#include "game/places.h"
#include "runtime/disc/paths.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/log.h"

#include <gtest/gtest.h>
#include <string>

namespace save_fixture {

// The slot's digit lands on the '#': character 10 of the name, 16 of the title.
constexpr const char* name_text = "/nvr/tivor#.nvri";
constexpr const char* title_text = "Opgeslagen spel #";
constexpr const char* description_text = "Tivor: een opgeslagen spel";
constexpr const char* wildcard_text = "*";

inline std::string slot_title(int slot) { return std::string("Opgeslagen spel ") + char('0' + slot); }
inline std::string slot_file(int slot) { return std::string("saves/tivor") + char('0' + slot) + ".nvri"; }

// A file's checksum word: the byte sum from its title offset on, in 14 bits, and high bits.
inline u16 checksum_word(const std::string& file, u16 high_bits = 0) {
    u32 sum = 0;
    size_t from = file.size() >= 4 ? load_u16(file.data() + 2) : file.size();
    for (size_t i = from; i < file.size(); i++) sum += static_cast<u8>(file[i]);
    return static_cast<u16>((sum & 0x3FFF) | high_bits);
}

// The file with its checksum word made to fit.
inline std::string with_checksum(std::string file, u16 high_bits = 0) {
    if (file.size() >= 2) store_u16(file.data(), checksum_word(file, high_bits));
    return file;
}

// A save file: the header, title and description (each stored as given, with a NUL), the data.
inline std::string file_bytes(const std::string& title, const std::string& description, const std::string& data,
                              u16 high_bits = 0) {
    std::string file(8, '\0');
    u16 title_at = 8, description_at = static_cast<u16>(8 + title.size() + 1);
    u16 data_at = static_cast<u16>(description_at + description.size() + 1);
    store_u16(file.data() + 2, title_at);
    store_u16(file.data() + 4, description_at);
    store_u16(file.data() + 6, data_at);
    file += title + '\0' + description + '\0' + data;
    return with_checksum(file, high_bits);
}

inline int paths_in_use() {
    int n = 0;
    for (const PathEntry& entry : path_table) n += entry.kind != path_free;
    return n;
}

// Game memory and the bound globals, with the save texts.
class SaveTest : public testing::Test {
protected:
    void SetUp() override {
        log_open();
        game_memory_create();
        game_places_bind();
        g::save_file_name.set_text(name_text);
        g::save_title.set_text(title_text);
        g::save_description.set_text(description_text);
        g::save_wildcard_title.set_text(wildcard_text);
        g::save_data_size_base.set(65); // as the game's data holds it
        saves_folder_create();
        set_game_errno(0);
        heap_free = mem_free_bytes();
    }

    // Nothing of a finished call left behind: every heap block back, no path open.
    void expect_nothing_held() const {
        EXPECT_EQ(mem_free_bytes(), heap_free) << "a handle was not released";
        EXPECT_EQ(paths_in_use(), 0) << "a path was left open";
    }

    u32 heap_free = 0;
};

} // namespace save_fixture
