// The game's own files on a synthetic disc: records built from per-channel bytes, the main
// data file in its three copies (map screen, base data, rooms, sound-effect bank), the movie
// file (stills and full pictures), and the module's global data for a build. Sectors and
// places come from the versions/ tables of that build. No game data is involved.
#pragma once

#include "tools/disc_builder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fixture {

// ---- Records ------------------------------------------------------------------------------

enum class Kind : uint8_t { data, video, audio };
// Payload bytes of one sector of a kind: data in form 1, video and audio in form 2 (audio
// carries its 18 sound groups).
constexpr uint32_t data_bytes = 2048, video_bytes = 2324, audio_bytes = 2304;
uint32_t sector_bytes_of(Kind kind);

// A channel's bytes in one part of a record, cut into sectors of its kind (the last one
// padded with zeros). An audio stream's sectors get coding 5 (stereo, 18900 Hz, 4-bit).
struct Stream {
    uint8_t channel;
    Kind kind;
    std::vector<uint8_t> bytes;
};
using Part = std::vector<Stream>;

// A record: its parts in order. The channels of a part are interleaved a sector at a time;
// the last sector of every part but the last carries the trigger bit, the record's last
// sector the end of record.
struct Record {
    std::vector<Part> parts;
};
std::vector<Sector> record_sectors(const Record& record);
uint32_t record_length(const Record& record); // in sectors

// A real-time file of records, each from its sector on, and of further placed sectors, with
// holes between them. Its directory size covers the last sector, unless size is given.
struct PlacedRecord {
    uint32_t sector;
    Record record;
};
File record_file(const std::string& name, const std::vector<PlacedRecord>& records, uint32_t size = 0,
                 std::vector<std::pair<uint32_t, Sector>> placed = {});

// size bytes of a pattern that differs with seed and with the position, never a run of
// zeros: what a test compares a region against.
std::vector<uint8_t> pattern(uint32_t size, uint32_t seed);

// ---- The module's global data ------------------------------------------------------------

// The big-endian bytes of a global's elements, as the game's data holds them: each value in
// the width of the scalar it fills (a record's fields in turn).
std::vector<uint8_t> global_value_bytes(const std::string& name, const std::vector<int64_t>& values);
// An init record that fills the named global with bytes (big-endian element bytes, at most
// the global's size) where the build places it. False when the build gives it no place or
// the name is unknown.
bool placed_global_record(const std::string& build, const std::string& name, const std::vector<uint8_t>& bytes,
                          InitRecord* out);

// ---- The game's files ----------------------------------------------------------------------

// A room as the main data file holds it: its first record's two parts (up to the trigger,
// and after it) and the second record's part, which only a room entered from the map plays.
struct RoomData {
    int32_t number;
    Part first, second, map_only;
};

// An initialised global for the game to read: set in the module where the build places it,
// else filled by the test into the port area once the places are bound.
struct GlobalFill {
    std::string name;
    std::vector<uint8_t> bytes; // big-endian element bytes
};

// ---- Sound ------------------------------------------------------------------------------------

// An audio sector's 18 sound groups with a tone in the even sound units (the left channel of a
// sound map) or in the odd ones (the right channel), the other units silent. The tone differs
// with seed.
std::vector<uint8_t> tone_sector(bool odd_units, uint32_t seed);
// Sector k of music track t and of effect sound e (tones in the even and the odd units).
std::vector<uint8_t> music_sector(int32_t track, uint32_t k);
std::vector<uint8_t> effect_sector(int32_t effect, uint32_t k);
// Where track t starts in the music file, and clip n in a build's main data file.
inline uint32_t music_track_sector(int32_t track) {
    return static_cast<uint32_t>(track / 8 * 9000 + track % 8);
}
uint32_t narration_sector(const std::string& build, int32_t clip);

// ---- Movies ---------------------------------------------------------------------------------

// A movie frame: 240 run-length lines of plane A, line y all in movie_frame_colour (seed, y).
std::vector<uint8_t> movie_frame(uint32_t seed);
int movie_frame_colour(uint32_t seed, int line); // 1..127
// A record of a movie: each frame on channel 1 in seven data sectors, then a sector of sound
// on channel 0; one more sector of sound ends the record, two sectors after the last frame,
// so that a pump (at most two sectors) never brings the two together.
struct MovieRecord {
    std::vector<std::vector<uint8_t>> frames;
};
// A movie's records one after another from sector (number - 1) * 1500 of the movie file: a
// cutscene, or a story (51 the opening, 55 the ending).
struct Movie {
    int32_t number;
    std::vector<MovieRecord> records;
};
// A record of frames movie_frame (first), movie_frame (first + 1), ...
MovieRecord movie_record(uint32_t first, uint32_t frames);
// The sector of each story page in its still, and the still: page k (0..14) a run-length
// plane-B picture (one colour, 10 + k) at sector 3 k of sectors data sectors on channel 1.
inline uint32_t story_page_sector(int page) { return static_cast<uint32_t>(3 * page); }
Part story_still(uint32_t sectors, uint32_t seed);

// A tiny intro movie "bumper.rtf": its parameter block (128 colours, one frame of one
// sector), the frame (every line colour bumper_frame_colour) and a sector of sound.
constexpr int bumper_frame_colour = 9;
uint32_t bumper_colour(int index); // 0xRRGGBB
std::vector<Sector> bumper_movie();

struct GameData {
    std::string build = "nl";
    std::string main_names[3] = {"tivor0.rtr", "tivor1.rtr", "tivor2.rtr"};
    std::string movie_name = "tivor.rtf";
    Part map_screen, base_data, sfx_bank;
    std::vector<RoomData> rooms;
    std::vector<std::pair<int32_t, Part>> stills; // by record number
    Part full_picture, tall_full_picture;
    std::vector<GlobalFill> globals;
    // Sound: the music file (its name holds "music": its plays count as music for the volume)
    // with tracks of their numbers of sectors, track t on channel t % 8 in every 8th sector
    // from its start; narration clips of the main data file, clip n on channel n % 16 in every
    // 16th sector from its sector. Sounds of music_sector and effect_sector; the last sector
    // of each ends its record. An unnamed disc, or an empty music_name, has no music file.
    std::string music_name = "music.rtf";
    std::vector<std::pair<int32_t, uint32_t>> music_tracks; // track, sectors
    std::vector<std::pair<int32_t, uint32_t>> narration;    // clip, sectors
    // The movie file's movies; the intro movie's sectors (none: no "bumper.rtf").
    std::vector<Movie> movies;
    std::vector<Sector> bumper;
    // Every file under the empty name, the name the program takes for each while the names
    // have no known place (they read as zeros): the main data file and the movie file then
    // are one file, which the shipped program finds. The faults below are not made then.
    bool unnamed = false;

    // The title, the menu and the demo (see below): the movie file's title sequence (record
    // 59) and the quit scroll's records from sector 90041 (the demo's cutscene is movie 50).
    Record title_sequence;
    std::vector<Part> quit_scroll;

    // Faults on demand.
    std::vector<int> missing_copies;     // copies of the main data file left off the disc
    std::vector<int> overflowing_copies; // copies whose base data's channel 4 runs to 256 sectors,
                                         // more than any list takes
    uint32_t main_directory_bytes = 0;   // not 0: the main data files' directory size
    uint32_t movie_directory_bytes = 0;  // not 0: the movie file's directory size
    uint32_t image_sectors = 0;          // not 0: the image ends after that many sectors
};

// Sets an initialised global: GameData::globals gets it (the disc's module takes the placed
// ones; the names of the files are set by game_disc itself).
void set_global(GameData& game, const std::string& name, const std::vector<uint8_t>& bytes);
void set_global_values(GameData& game, const std::string& name, const std::vector<int64_t>& values);
void set_global_text(GameData& game, const std::string& name, const std::string& text);

// The sector of room r and the other places of the main data file in a build.
uint32_t room_sector(const std::string& build, int32_t room);
uint32_t base_data_sector(const std::string& build);
uint32_t sfx_bank_sector(const std::string& build);
constexpr uint32_t full_picture_sector = 90000, tall_full_picture_sector = 96000;
inline uint32_t still_sector(int32_t record) { return static_cast<uint32_t>(record - 1) * 1500; }

// The globals that game_disc's module does not hold: the file names (unless unnamed), then
// the unplaced ones of GameData::globals.
std::vector<GlobalFill> unplaced_globals(const GameData& game);

// The disc: the build's module with the placed globals, the main data file's copies and
// the movie file.
Disc game_disc(const GameData& game);

// ---- Terrain maps ---------------------------------------------------------------------------

// A character of a painted terrain row and the tile code it stands for.
struct TerrainInk {
    char symbol;
    uint8_t code;
};
// The inks every painting has: . free (0), # floor (1), = platform surface (3), < and > the
// floor beside a ladder's top with the ladder to the left (5) or right (8), { and } the same
// beside its foot (31, 14), E exit trigger (12), * + ~ actor marks (20, 53, 93), | rope (25),
// @ grappling anchor (28), / and \ slopes rising to the right (37) and left (86), H ladder
// (48), W wall (57), K the floor that removes actors (74), X lethal (82), and the exits as
// the characters of their codes: M (77), O (79), T (84), Y (89), [ (91), ^ (94).
extern const std::vector<TerrainInk> terrain_inks;

// Paints text rows into a terrain map of row_width cells a row: character c of row k goes to
// cell (x + c, y + k). The inks given win over the common ones. A character no ink names, or
// a cell outside the map, throws std::invalid_argument.
void paint_terrain(std::vector<uint8_t>& map, int32_t row_width, int32_t x, int32_t y,
                   const std::vector<std::string>& rows, const std::vector<TerrainInk>& inks = {});

// ---- The display, the pointer and the boxes ---------------------------------------------

// Big-endian bytes of 32-bit words, as the game's data holds them.
std::vector<uint8_t> be_words(const std::vector<uint32_t>& words);
// A colour-load word: colour index (0..63 of the bank) and 0xRRGGBB.
uint32_t colour_load_word(int index, uint32_t rgb);
// A plane-A palette as the base data holds it: 130 colour-load words, bank selects at 0 and
// 65, colour i of bank k (0 or 1) rgb(64 k + i).
std::vector<uint8_t> palette_block(const std::function<uint32_t(int)>& rgb);
// A palette record: 4 bytes, then the room's colours (two banks of 64 RGB triples, 384
// bytes), zeros to 2048 bytes.
std::vector<uint8_t> palette_record(const std::vector<uint8_t>& colours);

// The test font at +13006 of the interface data: 27 rows, each glyph a solid block of its
// width, which is 3 for a blank, 0 for '~' and 127, and 2 + c % 4 for every other character.
constexpr uint32_t font_offset = 13006;
constexpr int font_rows = 27;
int font_glyph_width(int c);
// The width the font's rule gives a text: glyph width + 1 for each character.
int font_text_width(const std::string& text);
// Interface data of size bytes (at least 14336): a pattern with the test font in place.
std::vector<uint8_t> interface_data(uint32_t size, uint32_t seed);

// The field tables' 24 header words of a plausible set-up, plane A's 12 then plane B's:
// 7-bit colours on both planes (plane B's from 128), each plane transparent where it is
// black, the front plane over the back, plane A in front, lines addressed one by one.
// The start-up set differs from the game's set only in plane A's backdrop (word 4).
std::vector<uint32_t> display_headers(bool game_set);
// The 8 words behind the palettes: no-ops 0x10000001 to 0x10000008.
std::vector<uint32_t> display_trailer();
// An arrow, 16 rows.
std::vector<uint16_t> cursor_rows();
// Sets the display's globals that have no place: both header sets, the trailer and the
// cursor pattern.
void set_display_globals(GameData& game);

// ---- The hero ------------------------------------------------------------------------------

// The hero's picture block (base data channel 4, 24576 bytes): "PAC0", the pictures' offset
// 108 and 24 frames, frame k a 72 x 56 run-length picture whose row k holds four pixels of
// colour k + 1 from column 2 k, all else transparent. bad_frame, when given, gets the first
// offset past the block (24576 - 108).
std::vector<uint8_t> hero_pictures(int bad_frame = -1);
// The column and row of frame k's four pixels inside its box, and their colour.
constexpr int hero_frame_column(int k) { return 2 * k; }
constexpr int hero_frame_row(int k) { return k; }
constexpr int hero_frame_colour(int k) { return k + 1; }
// The hero's jump heights, distinct: 5, 3, 2, 1 (the placed global's record in the module).
void set_hero_globals(GameData& game);
// A room of one screen (96 x 60 cells, data channel 3 of its first part) for the hero to play
// through, the ground at row 50: a floor above it to jump onto (row 42, x 20-30), a ladder at
// x 40 from the ground up to an upper floor at row 30 with the ledge codes beside its head and
// foot, a rope at x 56, a grappling anchor at (70, 20), slopes rising each way at x 76-79
// and 84-87, a lethal cell at (92, 50) and on the upper floor an exit trigger at (62, 30)
// under exit 79.
RoomData hero_room(int32_t number);
// Its rows, as painted.
std::vector<std::string> hero_room_rows();

// The movies' globals of the game's data: the cutscenes' colours, both stories' pages and
// colours, the data module's name.
void set_movie_globals(GameData& game);

// A small whole game for trying by hand and for tests that need no particular content: a
// map screen with its palette, base data with both palettes, the interface data with the
// test font and an empty script block, a sound-effect bank of six one-sector effects, room 0
// (where map entry 0 leads), the movie file's pictures, each other channel a pattern of a few
// sectors, the display's globals; music track 0 of 40 sectors, narration clip 26 of 4 sectors
// and the sound tables (effect n is node n % 6; channel k's mask 1 << k). The map, in bands of
// colours 1..40, has 15 locations (location k's 32 x 16 marker of colour 64 + k at
// (24 + 136 (k % 5), 40 + 140 (k / 5)), its hotspot 8 pixels around it, location index k;
// location 0 revealed), the movie file the title sequence with one picture, an 18-record quit
// scroll, cutscenes 1, 25 and 50 of three frames, the opening story of 16 records and the
// ending of 13 of two frames each with their stills, the music file the menu music (24
// sectors), the demo a script onto location 0 with narration clips 3 and 20, the movies'
// globals and the continue screen's prompt (in the module).
GameData sample_game(const std::string& build);

// ---- Rooms --------------------------------------------------------------------------------

// The interface data's 48 pictures, numbered as load_interface_graphics takes them (0..23 the
// bank at +8146, 24..47 the bank at +0): picture i is a box of colour
// interface_picture_colour(i) at its top left, 16 x 16 where the room view draws pickups
// (24 + kind) and hearts (22 full, 23 half) and the inventory its items (24 + item), 8 x 8
// for the inventory's frame pieces (0..13) and status pictures (14..18) and for 19..21 (so
// that the bank at +8146 ends before the font).
constexpr int interface_picture_colour(int i) { return 64 + i; }
constexpr int interface_picture_pixels(int i) { return i < 22 ? 8 : 16; }
// Interface data of size bytes (at least 14336): the test font and the 48 pictures.
std::vector<uint8_t> interface_data_with_pictures(uint32_t size, uint32_t seed);

// A sprite bank as the rooms' sprite data chains them: id, the bank's size in two parts, 24
// big-endian picture offsets counted from byte 156, 24 line pairs (first line, count) at byte
// 108, then the pictures (the game's 68000 routines) in order.
std::vector<uint8_t> sprite_bank(int32_t id, const std::vector<std::vector<uint8_t>>& pictures,
                                 const std::vector<std::pair<uint8_t, uint8_t>>& lines = {});

// The background of a room: pixel (x, y) of its picture (room width a line) encodes its column
// and line, never 0.
uint8_t background_pixel(int x, int y);

// A room of across x down screens (1..3 each, across before down), as the main data file
// holds it: the shape's sprite banks and object records (none when empty), an empty effect
// list, the colour-cycle header (starts, periods and lengths of six cycles) ahead of the
// sprite data, the terrain rows painted from cell (0, 0) of a map of the room's row width,
// the palette record of colours and the background; from the map also the palette again,
// the second sprite data (the effect frame pictures' banks, one empty bank when none) and
// empty frame-pointer data.
struct RoomShape {
    int32_t number = 0;
    int across = 1, down = 1;
    std::vector<std::string> terrain;
    std::vector<uint8_t> colours; // 384 bytes, zeros when empty
    std::vector<int16_t> cycles;  // 18 values, zeros when empty
    std::vector<uint8_t> effect_sprites;
    // Its actors: the ids of its sprite banks, the banks one after another (the sprite data
    // of the first record's second part) and its 20 object records (game_data_actors.h).
    std::vector<int32_t> bank_ids;
    std::vector<uint8_t> sprite_banks;
    std::vector<uint8_t> object_records;
};
RoomData room_of(const RoomShape& shape);
// A hero bank (base data channel 4, 24576 bytes) whose 24 frames are one picture: a 72 x 56
// box of colour.
std::vector<uint8_t> hero_box_bank(uint8_t colour);

// The room's screen counts into room_screen_counts (down at [room], across at [room + 76]).
void set_room_screens(GameData& game, int32_t room, int across, int down);

// ---- The world map, the title and the demo ----------------------------------------------

// The map screen at sector 0 of the main data file: the palette record (data channel 0), the
// 704 x 440 map picture (video channel 0) and the marker pictures, one video sector each
// (video channel 1): marker picture k lies at k * 2324 bytes of the marker block.
constexpr int32_t map_width = 704, map_height = 440;
Part map_screen(const std::vector<uint8_t>& colours, const std::vector<uint8_t>& picture,
                const std::vector<std::vector<uint8_t>>& markers);
// A location of the map (map_locations): its marker's and its hotspot's rectangles and the
// location index the map returns for it.
struct MapPlace {
    int32_t marker_x, marker_y, marker_w, marker_h;
    int32_t hotspot_x, hotspot_y, hotspot_w, hotspot_h;
    int32_t location;
};
// The 15 locations and their marker pictures' numbers (missing ones all zeros).
void set_map_places(GameData& game, const std::vector<MapPlace>& places, const std::vector<int32_t>& pictures);

// The title sequence's palette record: the title picture's colours from byte 4, the title
// movie's (plane A's) from byte 388.
std::vector<uint8_t> title_palette_record(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second);
// The title sequence, record 59: up to its trigger the plane-B picture (video channel 0)
// and its palette record (data channel 0); then the title movie's pictures of 14336 bytes
// (data channel 1) and its sound (audio channel 0, sectors of music_sector's tone).
Record title_sequence_record(const std::vector<uint8_t>& picture, const std::vector<uint8_t>& palette,
                             const std::vector<std::vector<uint8_t>>& frames, uint32_t sound_sectors);
constexpr uint32_t title_sequence_sector = 87000, quit_scroll_sector = 90041;
constexpr int32_t menu_music_track = 80; // sector 90000 of the music file, channel 0

// Recorded input for the demo's scripts, from readable steps. A room step holds a direction
// code (0 none, 1 up-right clockwise to 8 up) and buttons (bit 0 button 1, bit 1 button 2)
// for ticks ticks; a map step moves the pointer reading one unit a pass by dx and dy (-1, 0
// or 1) with the buttons, for passes passes. (The game reads a move right as one down on the
// pass that reads the step and as one right on each pass after.)
enum class DemoCommand : uint8_t {
    wait_narration = 0x80, // until the narration has ended, then the next may play
    wait_hold = 0x81,      // until it has ended; the next waits for narration_go
    narration_go = 0x82,
    shield = 0x83,         // item 25 and the hero unhurt
    turn = 0x84,           // the hero faces the other way
    short_of_money = 0x85, // the box
    wake_guard = 0x86,     // the room's eighth actor record behaves as kind 2
    nothing = 0x87,        // a tick without input
};
struct ScriptStep {
    std::vector<uint8_t> bytes;
};
ScriptStep script_hold(int32_t ticks, int32_t direction, int32_t buttons);
ScriptStep script_map_move(int32_t passes, int32_t dx, int32_t dy, int32_t buttons);
ScriptStep script_command(DemoCommand command);
ScriptStep script_end();
// The demo script: the start marker, which the map walk passes, then the steps.
std::vector<uint8_t> demo_script(const std::vector<ScriptStep>& steps);
// The idle script: one byte for each read of the menu, reads times the step's input (a
// direction code and buttons).
struct IdleStep {
    int32_t reads, direction, buttons;
};
std::vector<uint8_t> idle_script(const std::vector<IdleStep>& steps);

} // namespace fixture
