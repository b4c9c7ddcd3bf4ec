// Writes a synthetic CD-i disc image that the port accepts, for trying it by hand:
//   make_disc OUT.bin [nl|de|fr|en] [--game|--whole] [NAME=FILE ...]
// The image holds a cdi_tivor module of that language's size (Dutch when none is given)
// with empty global data, and each FILE from the host as a form 1 file named NAME. With
// --game it holds the small sample game of tools/game_data.h instead (not for English):
// the module with the placed globals it sets and the game's files under the empty name,
// which the program takes for each of them while their names have no known place. With
// --whole it holds the whole game of tools/game_data_whole.h the same way.
#include "tools/disc_builder.h"
#include "tools/game_data.h"
#include "tools/game_data_whole.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s OUT.bin [nl|de|fr|en] [--game|--whole] [NAME=FILE ...]\n", argv[0]);
        return 2;
    }
    int next = 2;
    const char* code = "nl";
    if (argc > next && fixture::version(argv[next])) code = argv[next++];
    bool whole = argc > next && std::strcmp(argv[next], "--whole") == 0;
    bool game = whole || (argc > next && std::strcmp(argv[next], "--game") == 0);
    if (game) next++;
    if (game && std::strcmp(code, "en") == 0) {
        fprintf(stderr, "%s: the English version has no places for a game disc\n", argv[0]);
        return 2;
    }
    fixture::GameData sample;
    if (game) sample = whole ? fixture::whole_game(code) : fixture::sample_game(code);
    sample.unnamed = true;
    fixture::Disc disc = game ? fixture::game_disc(sample) : fixture::game_disc(code);
    for (; next < argc; next++) {
        const char* equals = strchr(argv[next], '=');
        if (!equals) {
            fprintf(stderr, "%s: expected NAME=FILE, got %s\n", argv[0], argv[next]);
            return 2;
        }
        std::ifstream in(equals + 1, std::ios::binary);
        if (!in) {
            fprintf(stderr, "%s: can't read %s\n", argv[0], equals + 1);
            return 1;
        }
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        disc.files.push_back(fixture::data_file(std::string(static_cast<const char*>(argv[next]), equals), bytes));
    }
    if (!fixture::write_image(disc, argv[1])) {
        fprintf(stderr, "%s: can't write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
