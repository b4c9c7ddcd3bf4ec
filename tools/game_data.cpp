/*
 * Turns a description of a game (pictures, sounds, rooms, movies, globals) into the disc
 * description that the disc builder writes out, and makes synthetic contents for it. Data goes
 * from streams to parts, from parts to records, and from records to sectors placed in a real-time
 * file; game_disc does this for a whole game and adds the program module with its globals. The
 * helpers further down build the binary blocks that go into the streams: palettes, fonts, sprite
 * banks, terrain maps, demo scripts. Contents follow from seeds and small formulas, so a test can
 * work out an expected byte or colour again instead of storing it. Sector positions come from the
 * build's constants, so the build name in GameData must be a known one.
 */
#include "tools/game_data.h"

#include "versions/game_places.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace fixture {

namespace {

constexpr uint8_t adpcm_coding = 0x05; // stereo, 18900 Hz, 4-bit
// The distance between the starts of two rooms. A room's two records have to fit in it together,
// or they would run into the next room's sectors.
constexpr uint32_t room_sectors = 192;

// An unknown build throws here, so the callers below can use the result without a null test.
const GamePlaces& places_of(const std::string& build) {
    const GamePlaces* places = game_places_of(build.c_str());
    if (!places) throw std::invalid_argument("no build " + build);
    return *places;
}

// Cuts a stream's bytes into sectors of its kind's length: data as form 1, video and audio as form
// 2. The last sector may get a shorter payload, which Sector pads with zeros. An empty stream
// gives no sectors at all, which record_sectors has to allow for.
std::vector<Sector> stream_sectors(const Stream& s) {
    uint32_t size = sector_bytes_of(s.kind);
    uint8_t submode = s.kind == Kind::data ? data : s.kind == Kind::video ? video | form2 : audio | form2;
    uint8_t coding = s.kind == Kind::audio ? adpcm_coding : 0;
    std::vector<Sector> sectors;
    for (size_t at = 0; at < s.bytes.size(); at += size) {
        size_t end = std::min(s.bytes.size(), at + size);
        sectors.push_back(
            sector(s.channel, submode, coding, std::vector<uint8_t>(s.bytes.begin() + at, s.bytes.begin() + end)));
    }
    return sectors;
}

Record one_part(const Part& part) { return Record{{part}}; }

// A record of one channel's sounds, its sectors every stride sectors from first.
std::vector<std::pair<uint32_t, Sector>> spread_sound(uint32_t first, uint32_t stride, uint8_t channel,
                                                      const std::vector<uint8_t>& bytes) {
    // Going through record_sectors puts the end-of-record bit on the sound's last sector, so the
    // sound stops there although other sounds' sectors lie between its own. With first 1000 and
    // stride 16 the sectors land on 1000, 1016, 1032 and so on, which leaves 15 free places in
    // each gap.
    std::vector<Sector> sectors = record_sectors(one_part({Stream{channel, Kind::audio, bytes}}));
    std::vector<std::pair<uint32_t, Sector>> placed;
    for (uint32_t i = 0; i < sectors.size(); i++) placed.emplace_back(first + stride * i, sectors[i]);
    return placed;
}

// Joins sectors of sound into one run of bytes that stream_sectors cuts up again later. The cuts
// fall in the same places as long as sector_k returns exactly audio_bytes bytes for a sector.
std::vector<uint8_t> sound_of(uint32_t sectors, const std::function<std::vector<uint8_t>(uint32_t)>& sector_k) {
    std::vector<uint8_t> bytes;
    for (uint32_t k = 0; k < sectors; k++) {
        std::vector<uint8_t> one = sector_k(k);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

// A picture of 240 run-length lines, line y all of colour(y): a run to the line's end.
std::vector<uint8_t> run_length_picture(const std::function<int(int)>& colour) {
    // A line is two bytes: the colour with bit 7 set to mark a run, then length 0 for a run to the
    // end of the line. Colour 10 gives 0x8A 0x00, and the picture comes to 480 bytes. Colours must
    // be 0..127, as a higher one would lose its top bit in the flag.
    std::vector<uint8_t> bytes;
    for (int y = 0; y < 240; y++) {
        bytes.push_back(static_cast<uint8_t>(0x80 | colour(y)));
        bytes.push_back(0);
    }
    return bytes;
}

// The sectors of a movie's records, placed from its record's sector of the movie file.
std::vector<std::pair<uint32_t, Sector>> movie_sectors(const Movie& movie) {
    // The interleaving is written out by hand: seven data sectors of a frame on channel 1, then
    // one sound sector on channel 0, and one more sound sector with the end-of-record bit after
    // the record's last frame. A record of n frames thus takes 8n + 1 sectors, 25 for three
    // frames.
    std::vector<Sector> sectors;
    // Counts on through the movie's records instead of starting again at each, so the sound goes
    // on from one record to the next.
    uint32_t sound = 0;
    for (const MovieRecord& record : movie.records) {
        for (const std::vector<uint8_t>& frame : record.frames) {
            std::vector<uint8_t> bytes = frame;
            // Pads a short frame with zeros to seven sectors and cuts a longer one, which keeps
            // the eight-sector rhythm whatever the frame's coded length.
            bytes.resize(7 * data_bytes, 0);
            for (uint32_t at = 0; at < bytes.size(); at += data_bytes)
                sectors.push_back(sector(1, data, 0, std::vector<uint8_t>(bytes.begin() + at,
                                                                          bytes.begin() + at + data_bytes)));
            sectors.push_back(sector(0, audio | form2, adpcm_coding, effect_sector(200 + movie.number, sound++)));
        }
        sectors.push_back(sector(0, audio | form2 | end_of_record, adpcm_coding,
                                 effect_sector(200 + movie.number, sound++)));
    }
    std::vector<std::pair<uint32_t, Sector>> placed;
    for (uint32_t i = 0; i < sectors.size(); i++) placed.emplace_back(still_sector(movie.number) + i, sectors[i]);
    return placed;
}

} // namespace

uint32_t sector_bytes_of(Kind kind) {
    return kind == Kind::data ? data_bytes : kind == Kind::video ? video_bytes : audio_bytes;
}

// Interleaves the streams inside a part but keeps the parts one after the other. The last sector
// of a part carries the trigger bit when another part follows, and the record's last sector
// carries the end-of-record bit, so a reader can tell the two boundaries apart.
std::vector<Sector> record_sectors(const Record& record) {
    std::vector<Sector> out;
    for (size_t p = 0; p < record.parts.size(); p++) {
        std::vector<std::vector<Sector>> streams;
        for (const Stream& s : record.parts[p]) streams.push_back(stream_sectors(s));
        std::vector<Sector> part = interleave(streams);
        // A part without bytes still gets one blank data sector. Without it there would be nothing
        // to carry the trigger bit, and back() would be called on an empty vector.
        if (part.empty()) part.push_back(sector(0, data, 0, {}));
        if (p + 1 < record.parts.size()) part.back().submode |= trigger;
        out.insert(out.end(), part.begin(), part.end());
    }
    // A record with no parts becomes a single blank sector for the same reason, so the result has
    // at least one sector.
    if (out.empty()) out.push_back(sector(0, data, 0, {}));
    out.back().submode |= end_of_record;
    return out;
}

// Builds the sectors just to count them, so the length includes the blank sectors put in for empty
// parts and is at least 1.
uint32_t record_length(const Record& record) { return static_cast<uint32_t>(record_sectors(record).size()); }

File record_file(const std::string& name, const std::vector<PlacedRecord>& records, uint32_t size,
                 std::vector<std::pair<uint32_t, Sector>> placed) {
    // Adds the records' sectors to those already in placed, which is the function's own copy.
    // Nothing here looks for two sectors at the same index, so callers must keep their records
    // apart.
    for (const PlacedRecord& r : records) {
        std::vector<Sector> sectors = record_sectors(r.record);
        for (size_t i = 0; i < sectors.size(); i++)
            placed.emplace_back(r.sector + static_cast<uint32_t>(i), sectors[i]);
    }
    File file = realtime_file(name, {}, placed);
    // Size 0 keeps the directory size that realtime_file worked out from the last sector; another
    // value replaces it without moving a sector.
    if (size) file.size = size;
    return file;
}

// Repeatable pseudo-random bytes from a 32-bit xorshift generator. A shorter pattern is the
// beginning of a longer one with the same seed.
std::vector<uint8_t> pattern(uint32_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    // The added constant gives seed 0 a starting state other than 0, where a xorshift generator
    // would stay for good.
    uint32_t x = seed * 2654435761u + 0x9E3779B9u;
    for (uint32_t i = 0; i < size; i++) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // The remainder is 0..254, so bytes run from 1 to 255. As no byte is 0, padding and holes
        // stand out from pattern data.
        bytes[i] = static_cast<uint8_t>(x % 255 + 1);
    }
    return bytes;
}

// Writes the values big-endian in the widths the global's declaration gives, going round the
// widths again for each further element. In a 2-byte scalar 300 becomes 0x01 0x2C and -1 becomes
// 0xFF 0xFF. The list may stop early, even inside an element; the bytes then simply end there.
std::vector<uint8_t> global_value_bytes(const std::string& name, const std::vector<int64_t>& values) {
    int32_t id = global_id_of(name.c_str());
    if (id < 0) throw std::invalid_argument("no global " + name);
    // The widths of one element's scalars in order; the values go to them in turn.
    const GlobalDecl& decl = global_decls[id];
    std::vector<uint32_t> widths;
    for (uint32_t p = 0; p < decl.part_count; p++) widths.insert(widths.end(), decl.parts[p].count, decl.parts[p].width);
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < values.size(); i++)
        for (uint32_t b = widths[i % widths.size()]; b-- > 0;)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint64_t>(values[i]) >> (8 * b)));
    return bytes;
}

// Returns false, with out left as it was, when the name is unknown, the build has no place for the
// global, or the bytes are longer than the whole global. Shorter bytes are accepted and fill its
// beginning. An unknown build is not a false result: places_of throws for it.
bool placed_global_record(const std::string& build, const std::string& name, const std::vector<uint8_t>& bytes,
                          InitRecord* out) {
    int32_t id = global_id_of(name.c_str());
    if (id < 0) return false;
    int64_t offset = game_place_offset(places_of(build), static_cast<GlobalId>(id));
    const GlobalDecl& decl = global_decls[id];
    if (offset < 0 || bytes.size() > uint64_t{decl.element_size} * static_cast<uint64_t>(decl.count)) return false;
    *out = {};
    // The record was reset just before, so one InitRecord can serve for several calls without
    // keeping flags or data from the one before.
    out->offset = static_cast<uint32_t>(offset);
    out->data = bytes;
    return true;
}

// Drops an earlier fill of the same name before adding the new one, so the last call for a name
// wins and the module gets no two records for it from here.
void set_global(GameData& game, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::erase_if(game.globals, [&](const GlobalFill& f) { return f.name == name; });
    game.globals.push_back({name, bytes});
}

void set_global_values(GameData& game, const std::string& name, const std::vector<int64_t>& values) {
    set_global(game, name, global_value_bytes(name, values));
}

// The text's own characters are stored and no closing zero is added.
void set_global_text(GameData& game, const std::string& name, const std::string& text) {
    set_global(game, name, std::vector<uint8_t>(text.begin(), text.end()));
}

// Eighteen sound groups with a tone in four of the eight units and silence in the other four. In
// stereo XA sound the even units are the left channel and the odd ones the right, so music (even)
// and effects (odd) can be told apart even when mixed.
std::vector<uint8_t> tone_sector(bool odd_units, uint32_t seed) {
    std::vector<uint8_t> bytes;
    for (uint32_t group = 0; group < 18; group++) {
        std::vector<uint8_t> parameters(8, 0);
        std::vector<std::vector<int>> samples(8, std::vector<int>(28, 0));
        // The samples run 1..7 for four samples and then -7..-1 for four, so a sounding unit holds
        // no 0 that could pass for silence. With seed 0 in group 0, sample 0 is 1 and sample 4 is
        // 4 + 1 - 8 = -3. The seed counts modulo 7 here: sectors whose seeds are 7 apart hold the
        // same bytes.
        for (uint32_t u = odd_units ? 1 : 0; u < 8; u += 2) {
            parameters[u] = 4; // range 4, filter 0: no prediction, so silence stays 0
            for (uint32_t k = 0; k < 28; k++)
                samples[u][k] = static_cast<int>((seed + group + k) % 7) + 1 - ((k / 4) % 2 ? 8 : 0);
        }
        std::vector<uint8_t> g = sound_group(false, parameters, samples);
        bytes.insert(bytes.end(), g.begin(), g.end());
    }
    return bytes;
}

std::vector<uint8_t> music_sector(int32_t track, uint32_t k) {
    return tone_sector(false, static_cast<uint32_t>(track) * 1000 + k);
}
std::vector<uint8_t> effect_sector(int32_t effect, uint32_t k) {
    return tone_sector(true, static_cast<uint32_t>(effect) * 100 + k + 7);
}

// The clip number itself is added to either base, also for clips from 16 on, so clip 20 starts at
// the second base + 20. Neighbouring clips start on neighbouring sectors, and game_disc spaces a
// clip's sectors 16 apart so that sixteen of them interleave without meeting.
uint32_t narration_sector(const std::string& build, int32_t clip) {
    const BuildConstants& c = places_of(build).constants;
    return static_cast<uint32_t>(clip + (clip <= 15 ? c.narration_first_sector : c.narration_second_sector));
}

std::vector<uint8_t> movie_frame(uint32_t seed) {
    return run_length_picture([seed](int y) { return movie_frame_colour(seed, y); });
}

int movie_frame_colour(uint32_t seed, int line) { return static_cast<int>((seed * 37 + line / 8) % 127) + 1; }

MovieRecord movie_record(uint32_t first, uint32_t frames) {
    MovieRecord record;
    for (uint32_t k = 0; k < frames; k++) record.frames.push_back(movie_frame(first + k));
    return record;
}

// Fifteen full pictures of one colour each, 10 for page 0 up to 24 for page 14, laid over pattern
// bytes at the pages' sectors. The size in sectors must reach past the 480 bytes of the furthest
// page, since the copy does not test for the block's end.
Part story_still(uint32_t sectors, uint32_t seed) {
    std::vector<uint8_t> bytes = pattern(sectors * data_bytes, seed);
    for (int page = 0; page < 15; page++) {
        std::vector<uint8_t> picture = run_length_picture([page](int) { return 10 + page; });
        std::copy(picture.begin(), picture.end(), bytes.begin() + story_page_sector(page) * data_bytes);
    }
    return {Stream{1, Kind::data, bytes}};
}

// The three components grow at different rates, so an exchange of red, green and blue shows. Index
// 1 gives 0x020301; at index 127 the green overflows into the red and the result is 0xFF7D7F.
uint32_t bumper_colour(int index) { return static_cast<uint32_t>(index) * 0x020301u & 0xFFFFFF; }

// Builds a movie of three sectors: its parameter block on channel 16, then one picture and one
// sound sector, both on channel 15.
std::vector<Sector> bumper_movie() {
    // Entries from byte 16, their names from 64, the colours from 128, the frame sizes after.
    std::vector<uint8_t> block(data_bytes, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++) block[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    const uint8_t magic[] = {0xBA, 0xBE, 0xFA, 0xCE};
    std::copy(magic, magic + 4, block.begin());
    // 128 colours of four bytes fill bytes 128 to 639, which puts the frame sizes at 640 and the
    // last entry's target at 644.
    const uint32_t colours = 128, sizes = colours + 4 * 128;
    const std::pair<std::string, uint32_t> entries[] = {
        {"cluts", colours}, {"frame_sizes", sizes}, {"offset", sizes + 4}};
    // The entry count; it must agree with the loop below.
    put32(4, 3);
    uint32_t name = 64;
    // Entries are ten bytes apart: the name's offset, the value, and two bytes left at 0. The
    // names start at 64, 70 and 82, and the extra 1 added after each leaves one of the block's
    // zero bytes as its terminator.
    for (size_t e = 0; e < 3; e++) {
        put32(16 + 10 * e, name);
        put32(20 + 10 * e, entries[e].second);
        std::copy(entries[e].first.begin(), entries[e].first.end(), block.begin() + name);
        name += static_cast<uint32_t>(entries[e].first.size()) + 1;
    }
    for (int i = 0; i < 128; i++) put32(colours + 4 * i, bumper_colour(i));
    put32(sizes, 1);
    std::vector<uint8_t> frame(run_length_picture([](int) { return bumper_frame_colour; }));
    return {sector(16, data, 0, block), sector(15, video | form2, 0, frame),
            sector(15, audio | form2, adpcm_coding, effect_sector(300, 0))};
}

// Room 3 starts 3 * 192 = 576 sectors after room 0.
uint32_t room_sector(const std::string& build, int32_t room) {
    return static_cast<uint32_t>(places_of(build).constants.room_first_sector) +
           room_sectors * static_cast<uint32_t>(room);
}
uint32_t base_data_sector(const std::string& build) {
    return static_cast<uint32_t>(places_of(build).constants.base_data_sector);
}
uint32_t sfx_bank_sector(const std::string& build) {
    return static_cast<uint32_t>(places_of(build).constants.sfx_bank_sector);
}

// Lists the fills that the module's init records cannot carry, for the caller to apply in some
// other way. It asks the same question as game_disc, so a fill in game.globals is either in the
// module or in this list. That includes a fill too long for its global.
std::vector<GlobalFill> unplaced_globals(const GameData& game) {
    // The names first: a test's own fill of one comes after and wins.
    std::vector<GlobalFill> all;
    const char* names[] = {"main_file_name_0", "main_file_name_1", "main_file_name_2"};
    for (int k = 0; k < 3 && !game.unnamed; k++)
        all.push_back({names[k], std::vector<uint8_t>(game.main_names[k].begin(), game.main_names[k].end())});
    if (!game.unnamed) {
        all.push_back({"movie_file_name", std::vector<uint8_t>(game.movie_name.begin(), game.movie_name.end())});
        all.push_back({"music_file_name", std::vector<uint8_t>(game.music_name.begin(), game.music_name.end())});
    }
    all.insert(all.end(), game.globals.begin(), game.globals.end());
    // Scratch space for the call below; here just the yes or no answer counts.
    InitRecord record;
    std::erase_if(all, [&](const GlobalFill& f) { return placed_global_record(game.build, f.name, f.bytes, &record); });
    return all;
}

// Lays out the whole disc: the module first, then the bumper if there is one, the copies of the
// main file, the movie file and the music file. The records are collected in lists first, because
// an unnamed game puts main and movie records into one file while a named one keeps them apart.
Disc game_disc(const GameData& game) {
    const Version* v = version(game.build);
    if (!v) throw std::invalid_argument("no build " + game.build);
    Module module;
    module.module_size = v->module_size;
    module.globals_size = v->globals_size;
    for (const GlobalFill& f : game.globals) {
        InitRecord record;
        // Fills without a place in this build are passed over silently; unplaced_globals reports
        // them.
        if (placed_global_record(game.build, f.name, f.bytes, &record)) module.records.push_back(record);
    }
    Disc disc;
    disc.image_sectors = game.image_sectors;
    disc.files.push_back(data_file("cdi_tivor", module_bytes(module)));

    // The base data must stay at index 1 of this list, as the overflowing copies below replace the
    // record at that index.
    std::vector<PlacedRecord> main = {{0, one_part(game.map_screen)},
                                      {base_data_sector(game.build), one_part(game.base_data)},
                                      {sfx_bank_sector(game.build), one_part(game.sfx_bank)}};
    for (const RoomData& room : game.rooms) {
        uint32_t at = room_sector(game.build, room.number);
        // The room's first two parts make one record with a trigger between them. The map-only
        // part is a record of its own that starts on the very next sector, so its position depends
        // on the first record's length.
        Record first{{room.first, room.second}};
        main.push_back({at, first});
        main.push_back({at + record_length(first), one_part(room.map_only)});
    }
    std::vector<PlacedRecord> movie = {{full_picture_sector, one_part(game.full_picture)},
                                       {tall_full_picture_sector, one_part(game.tall_full_picture)}};
    for (const auto& [record, part] : game.stills) movie.push_back({still_sector(record), one_part(part)});
    // The test is needed because record_sectors would turn an empty sequence into a blank sector
    // and place it on the disc.
    if (!game.title_sequence.parts.empty()) movie.push_back({title_sequence_sector, game.title_sequence});
    // The scroll's parts become separate records laid back to back, each starting where the one
    // before ended.
    uint32_t scroll_at = quit_scroll_sector;
    for (const Part& part : game.quit_scroll) {
        movie.push_back({scroll_at, one_part(part)});
        scroll_at += record_length(one_part(part));
    }
    std::vector<std::pair<uint32_t, Sector>> movie_placed;
    for (const Movie& m : game.movies) {
        std::vector<std::pair<uint32_t, Sector>> placed = movie_sectors(m);
        movie_placed.insert(movie_placed.end(), placed.begin(), placed.end());
    }
    if (!game.bumper.empty()) disc.files.push_back(realtime_file("bumper.rtf", game.bumper));
    std::vector<std::pair<uint32_t, Sector>> clips;
    for (const auto& entry : game.narration) {
        int32_t clip = entry.first;
        std::vector<uint8_t> bytes = sound_of(entry.second, [clip](uint32_t k) { return effect_sector(100 + clip, k); });
        // Sixteen sectors between a clip's own, on channel clip & 15: clip 3 uses channel 3 and
        // clip 20 channel 4. The clips go into the main file, not the music file.
        std::vector<std::pair<uint32_t, Sector>> placed =
            spread_sound(narration_sector(game.build, clip), 16, static_cast<uint8_t>(clip & 15), bytes);
        clips.insert(clips.end(), placed.begin(), placed.end());
    }

    // One file takes the main and movie records, the clips and the movies' sectors, so their
    // positions share one numbering and must not meet. Returning here also leaves out the music,
    // the separate copies and the directory sizes set for them.
    if (game.unnamed) {
        main.insert(main.end(), movie.begin(), movie.end());
        clips.insert(clips.end(), movie_placed.begin(), movie_placed.end());
        disc.files.push_back(record_file("", main, 0, clips));
        return disc;
    }
    auto has = [](const std::vector<int>& copies, int k) {
        return std::find(copies.begin(), copies.end(), k) != copies.end();
    };
    // Base data whose channel 4 stream is replaced by one of 256 sectors, so the record runs on
    // far longer than the normal one.
    Part overflowing = game.base_data;
    std::erase_if(overflowing, [](const Stream& s) { return s.channel == 4; });
    overflowing.push_back(Stream{4, Kind::data, pattern(256 * data_bytes, 99)});
    for (int k = 0; k < 3; k++) {
        if (has(game.missing_copies, k)) continue;
        // Each copy starts from its own duplicate of the list, so the long record put into one
        // does not carry over to the next.
        std::vector<PlacedRecord> copy = main;
        if (has(game.overflowing_copies, k)) copy[1].record = one_part(overflowing);
        disc.files.push_back(record_file(game.main_names[k], copy, game.main_directory_bytes, clips));
    }
    disc.files.push_back(record_file(game.movie_name, movie, game.movie_directory_bytes, movie_placed));
    std::vector<std::pair<uint32_t, Sector>> music;
    for (const auto& entry : game.music_tracks) {
        int32_t track = entry.first;
        std::vector<uint8_t> bytes = sound_of(entry.second, [track](uint32_t k) { return music_sector(track, k); });
        // The same interleaving as for the clips with eight places instead of sixteen: track 10
        // would go on channel 2, with its sectors 8 apart.
        std::vector<std::pair<uint32_t, Sector>> placed =
            spread_sound(music_track_sector(track), 8, static_cast<uint8_t>(track % 8), bytes);
        music.insert(music.end(), placed.begin(), placed.end());
    }
    if (!game.music_name.empty()) disc.files.push_back(realtime_file(game.music_name, {}, music));
    return disc;
}

// The default symbols, used when a caller's own list has no match. The dot is a symbol like the
// others: it writes 0 over what was there and does not leave the cell alone.
const std::vector<TerrainInk> terrain_inks = {
    {'.', 0},  {'#', 1},  {'=', 3},  {'<', 5},  {'>', 8},  {'E', 12}, {'}', 14}, {'*', 20}, {'|', 25},
    {'@', 28}, {'{', 31}, {'/', 37}, {'H', 48}, {'+', 53}, {'W', 57}, {'K', 74}, {'M', 77}, {'O', 79},
    {'X', 82}, {'T', 84}, {'\\', 86}, {'Y', 89}, {'[', 91}, {'~', 93}, {'^', 94},
};

// Writes one terrain code a character into a map stored row by row, with the rows' top left corner
// at x, y. An unknown symbol or a cell outside the map throws; cells painted before that stay
// painted.
void paint_terrain(std::vector<uint8_t>& map, int32_t row_width, int32_t x, int32_t y,
                   const std::vector<std::string>& rows, const std::vector<TerrainInk>& inks) {
    // The caller's inks are searched first, so they can give a default symbol another code.
    auto code_of = [&](char symbol) {
        for (const std::vector<TerrainInk>* list : {&inks, &terrain_inks})
            for (const TerrainInk& ink : *list)
                if (ink.symbol == symbol) return ink.code;
        throw std::invalid_argument(std::string("no terrain ink for '") + symbol + "'");
    };
    for (size_t k = 0; k < rows.size(); k++)
        for (size_t c = 0; c < rows[k].size(); c++) {
            // The column needs a test of its own, because the index alone would let a long row
            // spill into the next one. In a map 96 wide, column 96 of row 0 has index 96, which is
            // inside the map but is the first cell of row 1. The 64-bit sums keep large positions
            // from overflowing before they are tested.
            int64_t cx = x + static_cast<int64_t>(c), cy = y + static_cast<int64_t>(k);
            int64_t index = cx + cy * row_width;
            if (cx < 0 || cx >= row_width || cy < 0 || index >= static_cast<int64_t>(map.size()))
                throw std::invalid_argument("terrain painted outside the map");
            map[static_cast<size_t>(index)] = code_of(rows[k][c]);
        }
}

std::vector<uint8_t> be_words(const std::vector<uint32_t>& words) {
    std::vector<uint8_t> bytes;
    for (uint32_t w : words)
        for (int b = 3; b >= 0; b--) bytes.push_back(static_cast<uint8_t>(w >> (8 * b)));
    return bytes;
}

// The index goes into bits 24 to 29 beside the set top bit: index 5 with 0x123456 gives
// 0x85123456. Six bits hold 0..63, so a higher index wraps, 64 becoming 0.
uint32_t colour_load_word(int index, uint32_t rgb) {
    return 0x80000000u | (static_cast<uint32_t>(index) << 24 & 0x3F000000u) | (rgb & 0xFFFFFF);
}

// Two banks of a bank word and 64 colour loads make 130 words, 520 bytes. The bank word has to
// come first because a load's index reaches just 64 colours: colour 70 is index 6 after the word
// for bank 1.
std::vector<uint8_t> palette_block(const std::function<uint32_t(int)>& rgb) {
    std::vector<uint32_t> words;
    for (int bank = 0; bank < 2; bank++) {
        words.push_back(0xC3000000u | static_cast<uint32_t>(bank));
        for (int i = 0; i < 64; i++) words.push_back(colour_load_word(i, rgb(64 * bank + i)));
    }
    return be_words(words);
}

// The colours, three bytes each, start at byte 4, and at most 128 of them (384 bytes) are taken,
// ending before byte 388. Missing ones stay black.
std::vector<uint8_t> palette_record(const std::vector<uint8_t>& colours) {
    std::vector<uint8_t> record(data_bytes, 0);
    std::copy_n(colours.begin(), std::min<size_t>(colours.size(), 384), record.begin() + 4);
    return record;
}

// Widths come out as 0, 3, or 2..5, such as 2 + 65 % 4 = 3 for 'A'. interface_data has glyphs for
// widths up to 5, so a wider result would index past its table.
int font_glyph_width(int c) {
    if (c == ' ') return 3;
    if (c == '~' || c == 127) return 0;
    return 2 + c % 4;
}

// One pixel of space follows every character, the last one too: "AB" is 3 + 1 + 4 + 1 = 9. The
// cast keeps characters above 127 from becoming negative, which would upset the remainder.
int font_text_width(const std::string& text) {
    int width = 0;
    for (char c : text) width += font_glyph_width(static_cast<unsigned char>(c)) + 1;
    return width;
}

std::vector<uint8_t> interface_data(uint32_t size, uint32_t seed) {
    std::vector<uint8_t> data = pattern(size, seed);
    // 96 offsets, 96 widths, then one solid glyph of each width: a row is width bytes below
    // 0x80, each setting one pixel.
    uint8_t* font = data.data() + font_offset;
    // Where each width's glyph begins, counted from the glyph data at byte 384 of the font.
    // Characters of equal width share a glyph. Width 0 keeps offset 0, which does no harm as it
    // has no pixels to draw. The glyphs take 15 * font_rows bytes, and size must leave room for
    // them after the tables.
    uint32_t glyphs = 0, glyph_of_width[6] = {};
    std::vector<uint8_t> glyph_data;
    for (int w = 1; w <= 5; w++) {
        glyph_of_width[w] = glyphs;
        glyph_data.insert(glyph_data.end(), static_cast<size_t>(font_rows * w), 0);
        glyphs += static_cast<uint32_t>(font_rows * w);
    }
    for (int i = 0; i < 96; i++) {
        int w = font_glyph_width(32 + i);
        uint32_t offset = glyph_of_width[w];
        font[2 * i] = static_cast<uint8_t>(offset >> 8);
        font[2 * i + 1] = static_cast<uint8_t>(offset);
        font[192 + 2 * i] = 0;
        font[192 + 2 * i + 1] = static_cast<uint8_t>(w);
    }
    std::copy(glyph_data.begin(), glyph_data.end(), font + 384);
    return data;
}

// Twelve words for each plane, filled up with no-ops so that plane B starts at word 12. The two
// sets differ in the fifth word alone, which is enough to tell which one is in use.
std::vector<uint32_t> display_headers(bool game_set) {
    const uint32_t noop = 0x10000000;
    return {// Plane A: codings, transparency (overlay, both planes keyed), its key and mask, the
            // backdrop, the plane order, plain lines.
            0xC0000303, 0xC1800101, 0xC4000000, 0xC7000000, game_set ? 0xD8000000u : 0xD8000001u, 0xC2000000,
            0x78000400, noop, noop, noop, noop, noop,
            // Plane B: its key and mask, plain lines.
            0xC6000000, 0xC9000000, noop, noop, noop, noop, 0x78000400, noop, noop, noop, noop, noop};
}

// No-ops numbered 1 to 8 in their low bits: they change nothing on the screen, but a missing or
// displaced word can be recognised.
std::vector<uint32_t> display_trailer() {
    std::vector<uint32_t> words;
    for (uint32_t k = 1; k <= 8; k++) words.push_back(0x10000000 + k);
    return words;
}

// A right-angled triangle: row r has its r + 1 leftmost pixels set, from 0x8000 in row 0 to 0xFFF0
// in row 11, and the last four rows are blank. The cast drops the bits shifted above 16.
std::vector<uint16_t> cursor_rows() {
    std::vector<uint16_t> rows;
    for (int r = 0; r < 16; r++) rows.push_back(r < 12 ? static_cast<uint16_t>(0xFFFF << (15 - r)) : 0);
    return rows;
}

void set_display_globals(GameData& game) {
    set_global(game, "startup_headers", be_words(display_headers(false)));
    set_global(game, "game_headers", be_words(display_headers(true)));
    set_global(game, "field_trailer", be_words(display_trailer()));
    std::vector<uint8_t> cursor;
    for (uint16_t row : cursor_rows()) {
        cursor.push_back(static_cast<uint8_t>(row >> 8));
        cursor.push_back(static_cast<uint8_t>(row));
    }
    set_global(game, "cursor_pattern", cursor);
}

// A bank of 24 frames, each 72 by 56 pixels and clear but for four pixels whose row, column and
// colour follow from the frame number. A decoded frame can thus be identified by that mark. A
// bad_frame outside 0..23 leaves the whole bank sound.
std::vector<uint8_t> hero_pictures(int bad_frame) {
    constexpr uint32_t bank_size = 24576, pictures = 108;
    std::vector<uint8_t> bank(bank_size, 0);
    std::memcpy(bank.data(), "PAC0", 4);
    auto be32 = [&](uint32_t at, uint32_t v) {
        for (int b = 0; b < 4; b++) bank[at + b] = static_cast<uint8_t>(v >> (24 - 8 * b));
    };
    be32(8, pictures);
    uint32_t at = pictures;
    for (int k = 0; k < 24; k++) {
        // Offsets count from byte 108, so 24576 - 108 points the bad frame at the first byte past
        // the bank. Its picture is still written, which leaves the offsets of the later frames as
        // they would be otherwise.
        be32(12 + 4 * k, k == bad_frame ? bank_size - pictures : at - pictures);
        for (int row = 0; row < 56; row++) {
            if (row != hero_frame_row(k)) {
                bank[at++] = 0x80 | 72; // the whole row transparent
                continue;
            }
            // A row must come to exactly 72 pixels: with column 10 it is 10 clear, 4 literal and
            // 58 clear. The leading run is left out for column 0, where its length would be 0. A
            // byte below 0x80 means that many literals plus one, hence 3 for four.
            int column = hero_frame_column(k);
            if (column) bank[at++] = static_cast<uint8_t>(0x80 | column);
            bank[at++] = 3; // four literal pixels
            for (int i = 0; i < 4; i++) bank[at++] = static_cast<uint8_t>(hero_frame_colour(k));
            bank[at++] = static_cast<uint8_t>(0x80 | (72 - column - 4));
        }
    }
    return bank;
}

void set_hero_globals(GameData& game) { set_global_values(game, "jump_heights", {5, 3, 2, 1}); }

// Draws the room as text, 60 rows of 96 cells. Later calls overwrite earlier ones, so floors come
// first and ladders and single cells are cut into them.
std::vector<std::string> hero_room_rows() {
    std::vector<std::string> rows(60, std::string(96, '.'));
    // Replaces characters in place. The text must end within the 96 columns, as a longer one would
    // lengthen the row and paint_terrain would then refuse it.
    auto put = [&](int x, int y, const std::string& text) { rows[y].replace(x, text.size(), text); };
    put(0, 50, std::string(96, '#'));
    put(20, 42, std::string(11, '#'));
    // The upper floor and the ladder up to it, its ledges beside its head and foot.
    put(30, 30, std::string(9, '#') + ">H<" + std::string(22, '#'));
    // Column 40 joins the H in row 30 to the one in row 50, so the ladder has no gap at either
    // floor.
    for (int y = 31; y < 50; y++) put(40, y, "H");
    put(39, 50, "}H{");
    put(62, 29, "O");
    put(62, 30, "E");
    for (int y = 31; y <= 50; y++) put(56, y, "|");
    put(70, 20, "@");
    // A slope rising to the right, then one rising to the left, each on its own steps.
    for (int k = 0; k < 4; k++) {
        // The left slope climbs from (76, 49) to (79, 46), and the right one from (87, 49) to (84,
        // 46).
        put(76 + k, 49 - k, "/");
        put(87 - k, 49 - k, "\\");
    }
    // Fills in solid cells beneath the slopes: three in row 49, two in row 48 and one in row 47 on
    // either side, without touching the slope cells.
    for (int k = 0; k < 3; k++) {
        put(77 + k, 49 - k, std::string(3 - k, '#'));
        put(84, 49 - k, std::string(3 - k, '#'));
    }
    put(92, 50, "X");
    return rows;
}

// Takes over the sample's room and exchanges its terrain alone. This relies on sample_game listing
// the channel 3 data stream at index 3 of the room's first part.
RoomData hero_room(int32_t number) {
    GameData sample = sample_game("nl");
    RoomData room = sample.rooms[0];
    room.number = number;
    std::vector<uint8_t> map(96 * 60, 0);
    paint_terrain(map, 96, 0, 0, hero_room_rows());
    room.first[3] = Stream{3, Kind::data, map};
    return room;
}

namespace {

// The sample's map, title, quit scroll, menu music and demo.
void sample_title_and_demo(GameData& game, const std::vector<uint8_t>& colours) {
    // The map in diagonal bands of colours 1..40; location k's marker a 32 x 16 block of one
    // colour of the second bank on a grid, its hotspot 8 pixels around it; location 0 revealed
    // from the start and at a new game.
    std::vector<uint8_t> map(map_width * map_height);
    for (int32_t y = 0; y < map_height; y++)
        for (int32_t x = 0; x < map_width; x++)
            map[static_cast<size_t>(y * map_width + x)] = static_cast<uint8_t>(1 + (x / 16 + y / 16) % 40);
    std::vector<std::vector<uint8_t>> markers;
    std::vector<MapPlace> places;
    std::vector<int32_t> pictures;
    // Five markers across and three down. Location 7 is in column 2 of row 1, so its marker is at
    // (296, 180) and its hotspot at (288, 172), 48 by 32 pixels.
    for (int32_t k = 0; k < 15; k++) {
        markers.push_back(std::vector<uint8_t>(32 * 16, static_cast<uint8_t>(64 + k)));
        int32_t x = 24 + 136 * (k % 5), y = 40 + 140 * (k / 5);
        places.push_back({x, y, 32, 16, x - 8, y - 8, 48, 32, k});
        pictures.push_back(k);
    }
    game.map_screen = map_screen(colours, map, markers);
    set_map_places(game, places, pictures);
    set_global_values(game, "map_location_revealed_defaults", {1});
    set_global_values(game, "map_location_revealed", {1});

    // Reverses the bytes, not the triples, so the order of the colours turns round and red and
    // blue change places within each. The second palette is therefore clearly different from the
    // first.
    std::vector<uint8_t> reversed(colours.rbegin(), colours.rend());
    // 92160 bytes are one picture of 384 by 240, and 14336 bytes fill a frame's seven data sectors
    // exactly.
    game.title_sequence = title_sequence_record(pattern(92160, 51), title_palette_record(colours, reversed),
                                                {pattern(14336, 52)}, 8);
    // Just the first of the 18 records has a palette; the others consist of picture data alone.
    for (uint32_t r = 0; r < 18; r++) {
        Part part = {Stream{1, Kind::video, pattern(3 * video_bytes, 70 + r)}};
        if (r == 0) part.push_back(Stream{1, Kind::data, palette_record(colours)});
        game.quit_scroll.push_back(part);
    }
    game.music_tracks.push_back({menu_music_track, 24});

    // The demo: the walk, a move onto location 0 and a click, a few steps in its room, a
    // narration, the end.
    game.narration.insert(game.narration.end(), {{3, 4}, {20, 4}});
    // One clip from either side of the boundary at 15, so both narration bases are used.
    set_global_values(game, "demo_narration_list", {3, 20});
    std::vector<uint8_t> script =
        demo_script({script_map_move(15, -1, -1, 0), script_map_move(5, -1, 0, 0), script_map_move(8, 0, 0, 0),
                     script_map_move(1, 0, 0, 1), script_hold(20, 2, 0), script_command(DemoCommand::wait_narration),
                     script_hold(10, 0, 0), script_end()});
    set_global(game, "demo_script", script);
    // The index of the closing 255, the script's last byte: 14 for these 15 bytes.
    set_global_values(game, "demo_script_end", {static_cast<int64_t>(script.size() - 1)});
}

} // namespace

void set_movie_globals(GameData& game) {
    // Each colour load's index and colour differ with the set.
    auto colour_words = [](uint32_t set, int count) {
        // No bank words here, unlike palette_block: the index starts again at 0 after every 64
        // loads. In set 1, word 1 has the colour 0x3F1F07 + 0x020406 = 0x41230D and so is
        // 0x8141230D.
        std::vector<uint32_t> words;
        for (int i = 0; i < count; i++) {
            uint32_t rgb = (set * 0x3F1F07u + static_cast<uint32_t>(i) * 0x020406u) & 0xFFFFFF;
            words.push_back(colour_load_word(i % 64, rgb));
        }
        return be_words(words);
    };
    set_global(game, "movie_colour_words", colour_words(1, 128));
    set_global(game, "story_opening_colours", colour_words(2, 256));
    set_global(game, "story_ending_colours", colour_words(3, 256));
    // The same page positions that story_still writes its pictures to. The two must stay in step,
    // or a page would show pattern bytes.
    std::vector<int64_t> pages;
    for (int page = 0; page < 15; page++) pages.push_back(story_page_sector(page));
    set_global_values(game, "story_opening_pages", pages);
    set_global_values(game, "story_ending_pages", pages);
    set_global_text(game, "data_module_name", "tivor_data");
}

// A complete small game that tests can change piece by piece. The streams have different seeds so
// that data read from the wrong place shows up, and the counts are kept low so the disc builds
// quickly.
GameData sample_game(const std::string& build) {
    GameData game;
    game.build = build;
    auto data_stream = [](uint8_t channel, uint32_t size, uint32_t seed) {
        return Stream{channel, Kind::data, pattern(size, seed)};
    };
    auto video_stream = [](uint8_t channel, uint32_t sectors, uint32_t seed) {
        return Stream{channel, Kind::video, pattern(sectors * video_bytes, seed)};
    };
    // Grey ramps and a few colours.
    auto colour = [](int i) { return static_cast<uint32_t>(i * 2) * 0x010101u ^ static_cast<uint32_t>(i % 3) << 16; };
    // Red, green and blue bytes of 128 colours, the 384 that palette_record takes. Colour 5 is
    // 0x0A0A0A with its red changed by 2 << 16, which gives 0x080A0A.
    std::vector<uint8_t> map_colours;
    for (int i = 0; i < 128; i++)
        for (int c = 0; c < 3; c++) map_colours.push_back(static_cast<uint8_t>(colour(i) >> (16 - 8 * c)));
    game.map_screen = {Stream{0, Kind::data, palette_record(map_colours)}, video_stream(0, 4, 2),
                       video_stream(1, 2, 3)};
    // Base data: two palette blocks, the interface data, a script block with no scripts, the
    // hero's pictures and frame bank 0.
    std::vector<uint8_t> scripts(data_bytes, 0);
    scripts[11] = 16; // the code from byte 16
    game.base_data = {Stream{0, Kind::data, palette_block(colour)},
                      Stream{1, Kind::data, palette_block([&](int i) { return colour(127 - i); })},
                      Stream{2, Kind::data, interface_data(7 * data_bytes, 6)},
                      Stream{3, Kind::data, scripts},
                      data_stream(4, data_bytes, 7),
                      data_stream(5, 1392, 8)};
    // Six effects of one sector each on channels 0 to 5; the node tables below must agree with
    // this number and length.
    for (uint8_t k = 0; k < 6; k++) game.sfx_bank.push_back(Stream{k, Kind::audio, effect_sector(k, 0)});
    set_global_values(game, "snd_sfx_node_sectors", {1, 1, 1, 1, 1, 1});
    std::vector<int64_t> nodes, offsets, masks;
    // Sixteen effects share the six nodes in turn, effect 8 using node 2.
    for (int64_t n = 0; n < 16; n++) nodes.push_back(n % 6);
    for (int64_t k = 0; k < 14; k++) offsets.push_back(k * audio_bytes);
    for (int64_t k = 0; k < 16; k++) masks.push_back(int64_t{1} << k);
    set_global_values(game, "snd_sfx_node_of_effect", nodes);
    set_global_values(game, "snd_sfx_sector_offsets", offsets);
    set_global_values(game, "channel_mask_table", masks);
    game.music_tracks = {{0, 40}};
    game.narration = {{26, 4}};

    RoomData room;
    room.number = 0;
    // The first stream is 32 bytes of bank ids followed by 20 object records of 176 bytes, the
    // layout room_of fills in.
    room.first = {data_stream(0, 32 + 20 * 176, 20), data_stream(1, data_bytes, 21), data_stream(2, data_bytes, 22),
                  data_stream(3, data_bytes, 23), data_stream(4, data_bytes, 24), video_stream(4, 2, 25)};
    // No sprite banks: the id list ends at once.
    std::fill(room.first[0].bytes.begin(), room.first[0].bytes.begin() + 4, 0xFF);
    room.second = {data_stream(0, data_bytes, 26), data_stream(1, 3 * 1392, 27)};
    room.map_only = {data_stream(2, data_bytes, 28), data_stream(3, data_bytes, 29), data_stream(4, data_bytes, 30)};
    // The second sprite data's second bank 1024 bytes on.
    std::fill(room.map_only[1].bytes.begin() + 4, room.map_only[1].bytes.begin() + 12, 0);
    // Bytes 4 to 7 now read 0x00000400, which is 1024, and the second part at byte 8 is 0.
    room.map_only[1].bytes[6] = 4;
    game.rooms.push_back(room);
    set_global_values(game, "map_entries", {0, 40, 30, 0, 0});

    game.stills = {{57, story_still(56, 40)}, {58, story_still(49, 41)}, {60, {video_stream(1, 1, 42)}}};
    for (int32_t n : {1, 25, 50}) game.movies.push_back({n, {movie_record(static_cast<uint32_t>(n) * 10, 3)}});
    // The two story movies have 16 and 13 records of two frames. The seeds run on through a movie
    // without repeating: record 3 of movie 51 has frames 5106 and 5107.
    for (auto [n, records] : {std::pair{51, 16}, std::pair{55, 13}}) {
        Movie story = {n, {}};
        for (int r = 0; r < records; r++)
            story.records.push_back(movie_record(static_cast<uint32_t>(n * 100 + 2 * r), 2));
        game.movies.push_back(story);
    }
    set_movie_globals(game);
    set_global_text(game, "continue_prompt_text", "Continue?");
    set_display_globals(game);
    game.full_picture = {video_stream(1, 2, 43), data_stream(1, data_bytes, 44)};
    game.tall_full_picture = {video_stream(1, 2, 45), data_stream(1, data_bytes, 46)};
    // Must come after the music and narration lists are assigned, because it appends to them and a
    // later assignment would drop its entries.
    sample_title_and_demo(game, map_colours);
    return game;
}

// ---- Rooms --------------------------------------------------------------------------------

namespace {

constexpr uint32_t second_bank_at = 8146, bank_pictures_from = 108;
// 108 bytes of header and offsets, then two line bytes for each of the 24 frames: 108 + 48 = 156.
constexpr uint32_t room_bank_pictures_from = 156;
constexpr int bank_frames = 24;

void put_be32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int b = 0; b < 4; b++) bytes[at + static_cast<size_t>(b)] = static_cast<uint8_t>(v >> (24 - 8 * b));
}

// A run-length picture: a box of colour at its top left (size 0: nothing), all else clear.
std::vector<uint8_t> box_picture(int size, uint8_t colour) {
    std::vector<uint8_t> rows;
    for (int row = 0; row < 56; row++) {
        if (row >= size) {
            rows.push_back(0x80 | 72);
            continue;
        }
        rows.push_back(static_cast<uint8_t>(size - 1));
        rows.insert(rows.end(), static_cast<size_t>(size), colour);
        rows.push_back(static_cast<uint8_t>(0x80 | (72 - size)));
    }
    return rows;
}

// The 24 pictures of bank k (0 at +8146, 1 at +0) from byte 108 of the bank.
void put_bank(std::vector<uint8_t>& data, uint32_t bank, int first_picture) {
    uint32_t at = bank + bank_pictures_from;
    for (int j = 0; j < bank_frames; j++) {
        int i = first_picture + j;
        std::vector<uint8_t> picture =
            box_picture(interface_picture_pixels(i), interface_picture_colour(i));
        put_be32(data, bank + 12 + 4 * static_cast<uint32_t>(j), at - bank - bank_pictures_from);
        std::copy(picture.begin(), picture.end(), data.begin() + at);
        at += static_cast<uint32_t>(picture.size());
    }
}

} // namespace

std::vector<uint8_t> interface_data_with_pictures(uint32_t size, uint32_t seed) {
    std::vector<uint8_t> data = interface_data(size, seed);
    // Pictures 24 to 47 go to the bank at byte 0 and pictures 0 to 23 to the one at 8146. The
    // first bank's pictures have to end before 8146, or the second call would overwrite their
    // tail.
    put_bank(data, 0, bank_frames);
    put_bank(data, second_bank_at, 0);
    return data;
}

// Builds a room's sprite bank: id, size in two parts, 24 picture offsets, 24 pairs of line bytes,
// then the pictures. Pictures and lines beyond 24 are dropped. A frame without a picture keeps
// offset 0, which is where the first picture starts.
std::vector<uint8_t> sprite_bank(int32_t id, const std::vector<std::vector<uint8_t>>& pictures,
                                 const std::vector<std::pair<uint8_t, uint8_t>>& lines) {
    std::vector<uint8_t> bank(room_bank_pictures_from, 0);
    put_be32(bank, 0, static_cast<uint32_t>(id));
    for (size_t k = 0; k < pictures.size() && k < bank_frames; k++) {
        // The offset must be taken before the insertion, while the bank's end is still this
        // picture's start.
        put_be32(bank, 12 + 4 * k, static_cast<uint32_t>(bank.size() - room_bank_pictures_from));
        bank.insert(bank.end(), pictures[k].begin(), pictures[k].end());
    }
    for (size_t k = 0; k < lines.size() && k < bank_frames; k++) {
        bank[bank_pictures_from + 2 * k] = lines[k].first;
        bank[bank_pictures_from + 2 * k + 1] = lines[k].second;
    }
    // The next bank lies the bank's size on: its two parts sum to it.
    put_be32(bank, 4, room_bank_pictures_from);
    // With two pictures of 56 bytes the parts are 156 and 112, so the next bank starts 268 bytes
    // on.
    put_be32(bank, 8, static_cast<uint32_t>(bank.size() - room_bank_pictures_from));
    return bank;
}

// Blocks four pixels wide with values 1..127, moved by 97 from line to line so that a scroll error
// in either direction shows. Pixel (8, 1) is 1 + (2 + 97) % 127 = 100.
uint8_t background_pixel(int x, int y) { return static_cast<uint8_t>(1 + (x / 4 + 97 * y) % 127); }

// Builds a room's streams from its shape, in the same order and on the same channels as the
// sample's room. Lists that are too long are cut to their fixed space and short ones are padded
// with zeros, but terrain outside the map makes paint_terrain throw.
RoomData room_of(const RoomShape& shape) {
    int width = 384 * shape.across, height = 240 * shape.down;
    int row_width = width / 4;
    std::vector<uint8_t> ids(32 + 20 * 176, 0);
    // The id list has eight places of four bytes before the object records at byte 32. Taking
    // seven ids at most leaves room for the closing 0xFFFFFFFF.
    size_t bank_count = std::min<size_t>(shape.bank_ids.size(), 7);
    for (size_t k = 0; k < bank_count; k++) put_be32(ids, 4 * k, static_cast<uint32_t>(shape.bank_ids[k]));
    std::fill_n(ids.begin() + 4 * static_cast<long>(bank_count), 4, 0xFF);
    std::copy_n(shape.object_records.begin(), std::min<size_t>(shape.object_records.size(), 20 * 176),
                ids.begin() + 32);
    std::vector<uint8_t> banks = shape.sprite_banks;
    banks.resize(std::max<size_t>(banks.size(), data_bytes), 0);
    std::vector<uint8_t> sprites(data_bytes, 0);
    // Signed 16-bit values, high byte first; the cast to unsigned makes -2 come out as 0xFF 0xFE.
    for (size_t k = 0; k < shape.cycles.size() && k < 18; k++) {
        sprites[2 * k] = static_cast<uint8_t>(static_cast<uint16_t>(shape.cycles[k]) >> 8);
        sprites[2 * k + 1] = static_cast<uint8_t>(shape.cycles[k]);
    }
    // One cell covers 4 by 4 pixels, so a room of one screen has 96 * 60 = 5760 cells.
    std::vector<uint8_t> map(static_cast<size_t>(row_width * height / 4), 0);
    paint_terrain(map, row_width, 0, 0, shape.terrain);
    std::vector<uint8_t> background(static_cast<size_t>(width * height));
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) background[static_cast<size_t>(y * width + x)] = background_pixel(x, y);
    std::vector<uint8_t> palette = palette_record(shape.colours);
    std::vector<uint8_t> effect_sprites = shape.effect_sprites.empty() ? sprite_bank(0, {}) : shape.effect_sprites;

    RoomData room;
    room.number = shape.number;
    room.first = {Stream{0, Kind::data, ids},
                  Stream{1, Kind::data, std::vector<uint8_t>(data_bytes, 0)},
                  Stream{2, Kind::data, sprites},
                  Stream{3, Kind::data, map},
                  Stream{4, Kind::data, palette},
                  Stream{4, Kind::video, background}};
    room.second = {Stream{0, Kind::data, banks},
                   Stream{1, Kind::data, std::vector<uint8_t>(3 * 1392, 0)}};
    room.map_only = {Stream{2, Kind::data, palette}, Stream{3, Kind::data, effect_sprites},
                     Stream{4, Kind::data, sprite_bank(0, {})}};
    return room;
}

// One picture of a single colour for all 24 frames: the offset table stays zero, so every frame
// points at the picture at byte 108.
std::vector<uint8_t> hero_box_bank(uint8_t colour) {
    std::vector<uint8_t> bank(24576, 0);
    std::memcpy(bank.data(), "PAC0", 4);
    put_be32(bank, 8, bank_pictures_from);
    for (int row = 0; row < 56; row++) {
        // A row takes 73 bytes, the count byte and 72 pixels, so the 56 rows end at byte 4196.
        size_t at = bank_pictures_from + 73 * static_cast<size_t>(row);
        bank[at] = 71; // 72 literal pixels
        std::fill_n(bank.begin() + static_cast<long>(at) + 1, 72, colour);
    }
    return bank;
}

// The global holds 76 counts down followed by 76 across, so room 3 uses bytes 3 and 79. The
// present fill is read first, because set_global replaces it whole and the other rooms' counts
// would be lost. The room number must be 0..75.
void set_room_screens(GameData& game, int32_t room, int across, int down) {
    std::vector<uint8_t> counts(152, 0);
    for (const GlobalFill& f : game.globals)
        if (f.name == "room_screen_counts")
            std::copy_n(f.bytes.begin(), std::min<size_t>(f.bytes.size(), 152), counts.begin());
    counts[static_cast<size_t>(room)] = static_cast<uint8_t>(down);
    counts[static_cast<size_t>(room + 76)] = static_cast<uint8_t>(across);
    set_global(game, "room_screen_counts", counts);
}

// ---- The world map, the title and the demo ----------------------------------------------

Part map_screen(const std::vector<uint8_t>& colours, const std::vector<uint8_t>& picture,
                const std::vector<std::vector<uint8_t>>& markers) {
    // Cutting or padding a marker to one video sector makes marker k start at sector k of its
    // channel, whatever its size.
    std::vector<uint8_t> marker_block;
    for (const std::vector<uint8_t>& m : markers) {
        std::vector<uint8_t> one(m.begin(), m.begin() + std::min<size_t>(m.size(), video_bytes));
        one.resize(video_bytes, 0);
        marker_block.insert(marker_block.end(), one.begin(), one.end());
    }
    return {Stream{0, Kind::data, palette_record(colours)}, Stream{0, Kind::video, picture},
            Stream{1, Kind::video, marker_block}};
}

// Nine numbers a place, in the order in which global_value_bytes hands them to the scalars of a
// map_locations element; a change of order here would mix up the fields.
void set_map_places(GameData& game, const std::vector<MapPlace>& places, const std::vector<int32_t>& pictures) {
    std::vector<int64_t> values, numbers(pictures.begin(), pictures.end());
    for (const MapPlace& p : places)
        values.insert(values.end(), {p.marker_x, p.marker_y, p.marker_w, p.marker_h, p.hotspot_x, p.hotspot_y,
                                     p.hotspot_w, p.hotspot_h, p.location});
    set_global_values(game, "map_locations", values);
    set_global_values(game, "map_marker_pictures", numbers);
}

// The second palette starts at byte 388, right after the 4 + 384 bytes of the first.
std::vector<uint8_t> title_palette_record(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second) {
    std::vector<uint8_t> record = palette_record(first);
    std::copy_n(second.begin(), std::min<size_t>(second.size(), 384), record.begin() + 388);
    return record;
}

// The first part has the picture and its palette; the second has the frames on channel 1,
// interleaved with the sound on channel 0. Frames are brought to seven data sectors so that frame
// n starts at data sector 7n. With one frame and 8 sound sectors the second part is 15 sectors
// long.
Record title_sequence_record(const std::vector<uint8_t>& picture, const std::vector<uint8_t>& palette,
                             const std::vector<std::vector<uint8_t>>& frames, uint32_t sound_sectors) {
    std::vector<uint8_t> movie;
    for (const std::vector<uint8_t>& frame : frames) {
        std::vector<uint8_t> one = frame;
        one.resize(7 * data_bytes, 0);
        movie.insert(movie.end(), one.begin(), one.end());
    }
    Part after = {Stream{1, Kind::data, movie}};
    auto title_sound = [](uint32_t k) { return music_sector(59, k); };
    if (sound_sectors) after.push_back(Stream{0, Kind::audio, sound_of(sound_sectors, title_sound)});
    return Record{{{Stream{0, Kind::video, picture}, Stream{0, Kind::data, palette}}, after}};
}

namespace {

// Counts of at most 127 ticks a byte: a longer hold takes several.
ScriptStep held(int32_t ticks, uint8_t input) {
    // 300 ticks become the counts 127, 127 and 46 with the same input byte after each. Zero or
    // negative ticks give an empty step.
    ScriptStep step;
    for (int32_t left = ticks; left > 0; left -= 127) {
        step.bytes.push_back(static_cast<uint8_t>(std::min(left, 127)));
        step.bytes.push_back(input);
    }
    return step;
}

// The buttons take bits 5 to 7, above the five direction bits, so button value 2 is 0x40.
uint8_t buttons_bits(int32_t buttons) { return static_cast<uint8_t>((buttons & 7) << 5); }

} // namespace

ScriptStep script_hold(int32_t ticks, int32_t direction, int32_t buttons) {
    return held(ticks, static_cast<uint8_t>((direction & 0x1F) | buttons_bits(buttons)));
}

// On the map the low bits are one flag a direction: 8 and 4 for dy, 2 and 1 for dx. Fifteen passes
// with dx and dy both -1 give the bytes 15 and 10.
ScriptStep script_map_move(int32_t passes, int32_t dx, int32_t dy, int32_t buttons) {
    uint8_t bits = static_cast<uint8_t>((dy < 0 ? 8 : dy > 0 ? 4 : 0) | (dx < 0 ? 2 : dx > 0 ? 1 : 0));
    return held(passes, static_cast<uint8_t>(bits | buttons_bits(buttons)));
}

ScriptStep script_command(DemoCommand command) { return {{static_cast<uint8_t>(command)}}; }
// Counts end at 127, so 255 where a count is expected cannot be taken for one.
ScriptStep script_end() { return {{255}}; }

// The steps begin at byte 1, after a single 0 byte, and this shifts positions such as the demo's
// end by one.
std::vector<uint8_t> demo_script(const std::vector<ScriptStep>& steps) {
    std::vector<uint8_t> bytes = {0};
    for (const ScriptStep& step : steps) bytes.insert(bytes.end(), step.bytes.begin(), step.bytes.end());
    return bytes;
}

// Unlike a demo script this has no counts: the input byte is repeated once for each read, so three
// reads give three equal bytes. The number of reads must not be negative, as the cast would make
// it enormous.
std::vector<uint8_t> idle_script(const std::vector<IdleStep>& steps) {
    std::vector<uint8_t> bytes;
    for (const IdleStep& step : steps)
        bytes.insert(bytes.end(), static_cast<size_t>(step.reads),
                     static_cast<uint8_t>((step.direction & 0x1F) | buttons_bits(step.buttons)));
    return bytes;
}

} // namespace fixture
