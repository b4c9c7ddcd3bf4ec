// The real programs started on synthetic discs: the disc choice, its checks and the hand-over
// between the language builds.
#include "tests/test_support.h"
#include "tools/disc_builder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Holds for the nl, de and fr builds; the English one is called plain tivor, as the last hand-over
// test shows.
std::string build(const std::string& lang) { return program_dir() + "/tivor_" + lang; }

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A failed assertion here leaves only this helper: the calling test is marked as failed but runs
// on.
void write_disc(const fixture::Disc& disc, const std::string& path) { ASSERT_TRUE(fixture::write_image(disc, path)); }

// Makes a program with the module size of lang but a globals size of its own choice. The module
// size decides which version the disc is taken for; the globals size is checked only after that,
// by the build that plays it.
fixture::Disc disc_with_globals(const std::string& lang, uint32_t globals_size) {
    fixture::Module m;
    m.module_size = fixture::version(lang)->module_size;
    m.globals_size = globals_size;
    fixture::Disc disc;
    disc.files.push_back(fixture::data_file("cdi_tivor", fixture::module_bytes(m)));
    return disc;
}

TEST(Startup, NoArgumentAndNoImage) {
    // A file that is no .bin must not be picked up by the search.
    write_file("notes.txt", "no image here");
    ProgramRun run = run_program(build("nl"), {});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.log, "fatal: Put your disc image (.bin, raw 2352-byte sectors) next to tivor_nl or in a disc "
                       "folder,\nor drag it onto tivor_nl.\n");
}

TEST(Startup, NotACdiImage) {
    // Forty whole sectors of filler: the length fits a raw image, so it is the content that has to
    // be refused.
    write_file("junk.bin", std::string(40 * 2352, '\x5a'));
    ProgramRun run = run_program(build("nl"), {"junk.bin"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.log, "fatal: Couldn't read junk.bin as a CD-i disc image.\n");
}

TEST(Startup, AnEmptyArgumentIsAPathAndStartsNoSearch) {
    write_disc(fixture::game_disc("nl"), "game.bin");
    // Stopped should it find the image beside it and play it.
    ProgramRun run = run_program(build("nl"), {""}, {}, "globals:");
    EXPECT_EQ(run.exit_code, 1);
    // The two spaces stand around the empty path.
    EXPECT_EQ(run.log, "fatal: Couldn't read  as a CD-i disc image.\n");
}

TEST(Startup, DiscWithoutTheProgram) {
    fixture::Disc disc;
    disc.files.push_back(fixture::data_file("cdi_other", {1, 2, 3}));
    write_disc(disc, "other.bin");
    ProgramRun run = run_program(build("de"), {"other.bin"});
    EXPECT_EQ(run.exit_code, 1);
    // The disc itself is readable, so its name is logged before the missing program is reported.
    EXPECT_EQ(run.log, "disc: other.bin\nfatal: No cdi_tivor program on this disc: is it Tivor: The Quorvel "
                       "Crossing?\n");
}

TEST(Startup, OwnLanguageUnpacksItsGlobals) {
    struct Case {
        const char* lang;
        const char* globals_line;
    };
    for (Case c : {Case{"nl", "globals: 14424 bytes, 0 pointers\n"}, Case{"de", "globals: 14502 bytes, 0 pointers\n"},
                   Case{"fr", "globals: 14454 bytes, 0 pointers\n"}}) {
        write_disc(fixture::game_disc(c.lang), "game.bin");
        ProgramRun run = run_program(build(c.lang), {"game.bin"}, {}, "globals:");
        EXPECT_EQ(run.exit_code, 0) << c.lang;
        EXPECT_TRUE(contains(run.log, std::string("disc: game.bin\n") + c.globals_line)) << run.log;
        // Neither the unknown-version line nor the hand-over line may appear, since both contain
        // this word.
        EXPECT_FALSE(contains(run.log, "version")) << run.log;
    }
}

TEST(Startup, WrongGlobalsSize) {
    // The module size is the Dutch one, so the nl build keeps the disc and then stops at the
    // German globals size.
    write_disc(disc_with_globals("nl", 14502), "game.bin");
    ProgramRun run = run_program(build("nl"), {"game.bin"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(contains(run.log, "fatal: This disc's program has 14502 bytes of globals, the port expects 14424: "
                                  "wrong version of the game?\n"))
        << run.log;
}

TEST(Startup, UnknownVersionIsTriedAsThisBuild) {
    fixture::Module m;
    // This size belongs to none of the known versions, so there is no build to hand over to and
    // each build tries the disc as its own. The globals size then decides: 14424 suits nl, while
    // de expects 14502.
    m.module_size = 140000;
    m.globals_size = 14424;
    fixture::Disc disc;
    disc.files.push_back(fixture::data_file("cdi_tivor", fixture::module_bytes(m)));
    write_disc(disc, "odd.bin");
    ProgramRun run = run_program(build("nl"), {"odd.bin"}, {}, "globals:");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(contains(run.log, "unknown version of the game (program of 140000 bytes), trying it as nl\n"
                                  "globals: 14424 bytes"))
        << run.log;

    ProgramRun german = run_program(build("de"), {"odd.bin"});
    EXPECT_EQ(german.exit_code, 1);
    EXPECT_TRUE(contains(german.log, "trying it as de\nfatal: This disc's program has 14424 bytes of globals, "
                                     "the port expects 14502"))
        << german.log;
}

TEST(Startup, RemovesTheCopiesAKilledRunLeftInSaves) {
    write_disc(fixture::game_disc("nl"), "game.bin");
    mkdir("saves", 0755);
    write_file("saves/game.nvri", "saved");
    // The leading dot and the ending after .nvri mark an unfinished copy; the finished save beside
    // it has neither and must survive with its content.
    write_file("saves/.game.nvri.q1W2e3", "half written");
    ProgramRun run = run_program(build("nl"), {"game.bin"}, {}, "globals:");
    EXPECT_EQ(run.exit_code, 0);
    // The order of the lines shows that the cleaning happens after the disc is opened and before
    // the globals are unpacked.
    EXPECT_TRUE(contains(run.log, "disc: game.bin\nsaves: removed saves/.game.nvri.q1W2e3, a copy that an earlier run "
                                  "left unfinished\nglobals:"))
        << run.log;
    EXPECT_FALSE(file_exists("saves/.game.nvri.q1W2e3"));
    EXPECT_EQ(read_file("saves/game.nvri"), "saved");
}

TEST(Startup, SearchFindsAnImageInTheDiscFolder) {
    fixture::Disc foreign = fixture::game_disc("nl");
    // Without the CD-i label the image is passed over, though it lies right beside the program's
    // working files and has the right extension. The search goes on to the disc folder, where it
    // also accepts .BIN in capitals.
    foreign.cdi_label = false;
    write_disc(foreign, "a.bin");
    mkdir("disc", 0755);
    write_disc(fixture::game_disc("nl"), "disc/game.BIN");
    ProgramRun run = run_program(build("nl"), {}, {}, "globals:");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(contains(run.log, "disc: disc/game.BIN\n")) << run.log;
}

TEST(Startup, HandsAnotherLanguageToItsBuild) {
    write_disc(fixture::game_disc("fr"), "french.bin");
    ProgramRun run = run_program(build("nl"), {"french.bin"}, {}, "globals:");
    EXPECT_EQ(run.exit_code, 0);
    // The French build opened the log anew.
    EXPECT_TRUE(contains(run.log, "disc: french.bin\nglobals: 14454 bytes")) << run.log;
    // The line announcing the hand-over went into the Dutch build's log, which the French build
    // replaced.
    EXPECT_FALSE(contains(run.log, "this is the")) << run.log;
}

TEST(Startup, HandOverEndsWithTheOtherBuildsExitCode) {
    // A French-sized program whose globals the French build refuses: it ends with 1, and so
    // does the Dutch build that handed over.
    write_disc(disc_with_globals("fr", 14424), "french.bin");
    ProgramRun run = run_program(build("de"), {"french.bin"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(contains(run.log, "the port expects 14454")) << run.log;
}

TEST(Startup, HandOverWithoutTheOtherBuild) {
    // A lone copy of the Dutch build: nothing sits next to it.
    mkdir("alone", 0755);
    write_file("alone/tivor_nl", read_file(build("nl")));
    // The copy must be executable to be started at all.
    chmod("alone/tivor_nl", 0755);
    write_disc(fixture::game_disc("fr"), "french.bin");
    ProgramRun run = run_program("alone/tivor_nl", {"french.bin"});
    EXPECT_EQ(run.exit_code, 1);
    // The announcement is the last line: when the other program can't be started, the run ends
    // with 1 and logs no more.
    EXPECT_EQ(run.log, "disc: french.bin\nthis is the French version: starting tivor_fr\n");

    // Here the starting build is in its usual place, but the program it names doesn't exist.
    write_disc(fixture::game_disc("en"), "english.bin");
    ProgramRun english = run_program(build("nl"), {"english.bin"});
    EXPECT_EQ(english.exit_code, 1) << "there is no English build";
    EXPECT_EQ(english.log, "disc: english.bin\nthis is the English version: starting tivor\n");
}

} // namespace
