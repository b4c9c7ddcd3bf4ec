/*
 * Exercises the reader and writer of the port's settings through real files in the working
 * directory. The tests share one global record, settings: settings_load fills it from a file,
 * settings_save writes it out, and the checks then look at the record or at the bytes on disk.
 * Loading starts from default_settings, so a key that the text doesn't mention ends at its default
 * whatever an earlier load left. Saving goes through a second name ending in .tmp, which lets a
 * failed save leave the old file alone. The last test starts a built program to see that the key
 * names in the file reach its bindings.
 */
#include "runtime/input/controls.h"
#include "runtime/input/settings.h"
#include "runtime/system/program_names.h"
#include "tests/test_support.h"
#include "tools/disc_builder.h"

#include <cstddef>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Overwrites the same file for each case and loads it into the global settings, where the case's
// check then looks.
void load_text(const std::string& text) {
    write_file("test.ini", text);
    settings_load("test.ini");
}

// Field by field: what lies after a string's end means nothing.
bool same_record(const PortSettings& a, const PortSettings& b) {
    // Everything declared before brem_disc is compared as raw bytes, so a field added there is
    // covered without a change here. A field added after it needs a term of its own, as the window
    // numbers have.
    bool same = std::memcmp(&a, &b, offsetof(PortSettings, brem_disc)) == 0 &&
                std::strcmp(a.brem_disc, b.brem_disc) == 0 && a.window_x == b.window_x && a.window_y == b.window_y &&
                a.window_width == b.window_width && a.window_height == b.window_height;
    // One difference in either binding table is enough to make the result false.
    for (int action = 0; action < action_count; action++)
        same = same && std::strcmp(a.key_bindings[action], b.key_bindings[action]) == 0 &&
               std::strcmp(a.pad_bindings[action], b.pad_bindings[action]) == 0;
    return same;
}

TEST(Settings, NoFileGivesTheDefaults) {
    // Moves one field off its default of 100 first; otherwise a load that did nothing at all could
    // pass.
    settings.music_volume = 3;
    settings_load("missing.ini");
    EXPECT_TRUE(same_record(settings, default_settings));
}

// One line of the table below. The check takes no argument because it reads the global settings,
// so it has to run after its own text is loaded and before the next one.
struct LoadCase {
    const char* name;
    std::string text;
    // Holds the expectations themselves, since a case may look at several fields of different
    // types.
    std::function<void()> check;
};

TEST(Settings, ReadsEachKeyByItsRules) {
    // Longer than brem_disc can hold, for the overlong line further down.
    const std::string long_value(300, 'a');
    // Numbers are clamped to their range before they are narrowed: slot 4294967301 is 2^32 + 5,
    // which cut to 32 bits would give a valid 5, but 9 is expected. Where a text names a key
    // twice, the first line often moves the field away from the value tested: shape goes to square
    // (1) so that TV has to bring back 0, and pixels goes to smooth (2) so that the unknown word
    // blurry is seen to change nothing.
    const LoadCase cases[] = {
        {"volume above 100", "music_volume = 150\n", [] { EXPECT_EQ(settings.music_volume, 100); }},
        {"volume below 0", "effects_volume = -5\n", [] { EXPECT_EQ(settings.effects_volume, 0); }},
        {"volume no number", "voice_volume = loud\n", [] { EXPECT_EQ(settings.voice_volume, 0); }},
        {"volume number then text", "voice_volume = 42%\n", [] { EXPECT_EQ(settings.voice_volume, 42); }},
        {"volume overflowing", "music_volume = 99999999999999999999\n", [] { EXPECT_EQ(settings.music_volume, 100); }},
        {"volume overflowing low", "music_volume = -99999999999999999999\n", [] { EXPECT_EQ(settings.music_volume, 0); }},
        {"slot 0", "quick_save_slot = 0\n", [] { EXPECT_EQ(settings.quick_save_slot, 1); }},
        {"slot 12", "quick_save_slot = 12\n", [] { EXPECT_EQ(settings.quick_save_slot, 9); }},
        {"slot overflowing", "quick_save_slot = 4294967301\n", [] { EXPECT_EQ(settings.quick_save_slot, 9); }},
        {"vsync yes and ON", "vsync = yes\nvsync = ON\n", [] { EXPECT_EQ(settings.vsync, 1); }},
        {"vsync off", "vsync = off\n", [] { EXPECT_EQ(settings.vsync, 0); }},
        {"switch on", "crt_curve = on\n", [] { EXPECT_EQ(settings.crt_curve, 1); }},
        {"shape square", "shape = square\n", [] { EXPECT_EQ(settings.shape, 1); }},
        {"shape TV", "shape = square\nshape = TV\n", [] { EXPECT_EQ(settings.shape, 0); }},
        {"pixels", "pixels = nearest\n", [] { EXPECT_EQ(settings.pixels, 1); }},
        {"pixels unknown keeps", "pixels = smooth\npixels = blurry\n", [] { EXPECT_EQ(settings.pixels, 2); }},
        {"scanlines", "scanlines = strong\nscanlines = Light\n", [] { EXPECT_EQ(settings.scanlines, 2); }},
        {"hero", "hero = brem\n", [] { EXPECT_EQ(settings.hero, 1); }},
        {"hero other", "hero = Brem\n", [] { EXPECT_EQ(settings.hero, 0); }},
        {"window too small", "window = 10 20 100 100\n",
         [] {
             // The position is taken as written, while a size of 100 x 100 is raised to the
             // smallest one, 960 x 720.
             EXPECT_EQ(settings.window_x, 10);
             EXPECT_EQ(settings.window_y, 20);
             EXPECT_EQ(settings.window_width, 960);
             EXPECT_EQ(settings.window_height, 720);
         }},
        {"window one number", "window = 7\n",
         [] {
             // Numbers that are absent keep their defaults: 7 is x, and y stays -1.
             EXPECT_EQ(settings.window_x, 7);
             EXPECT_EQ(settings.window_y, -1);
             EXPECT_EQ(settings.window_width, 960);
             EXPECT_EQ(settings.window_height, 720);
         }},
        {"window beyond any display", "window = 0 0 100000 99999999999\n",
         [] {
             // Both sizes end at the upper limit, though 99999999999 doesn't even fit in 32 bits.
             EXPECT_EQ(settings.window_width, max_window_size);
             EXPECT_EQ(settings.window_height, max_window_size);
         }},
        {"window in range", "window = -1 -1 1280 800\n",
         [] {
             // Sizes between the limits pass through unchanged.
             EXPECT_EQ(settings.window_width, 1280);
             EXPECT_EQ(settings.window_height, 800);
         }},
        {"blank before # is no comment", "  #vsync = off\n", [] { EXPECT_EQ(settings.vsync, 1); }},
        {"comment", "#vsync = off\n", [] { EXPECT_EQ(settings.vsync, 1); }},
        {"no blanks", "key_up=W\n", [] { EXPECT_STREQ(settings.key_bindings[action_up], "W"); }},
        {"blanks before =", "pixels    =    smooth\n", [] { EXPECT_EQ(settings.pixels, 2); }},
        {"trailing blanks kept", "key_up = W  \n", [] { EXPECT_STREQ(settings.key_bindings[action_up], "W  "); }},
        {"key alone clears", "key_up\n", [] { EXPECT_STREQ(settings.key_bindings[action_up], ""); }},
        {"key alone at the end", "key_up", [] { EXPECT_STREQ(settings.key_bindings[action_up], ""); }},
        {"empty value clears", "pad_menu = \n", [] { EXPECT_STREQ(settings.pad_bindings[action_menu], ""); }},
        {"nothing carries over", "brem_disc = disc.bin\nkey_down\n",
         [] {
             // key_down has no value of its own, and must come out empty instead of taking over
             // disc.bin from the line before.
             EXPECT_STREQ(settings.brem_disc, "disc.bin");
             EXPECT_STREQ(settings.key_bindings[action_down], "");
         }},
        {"CR LF lines", "vsync = off\r\nkey_up\r\nmusic_volume = 50\r\nkey_left = Q\r\n",
         [] {
             // The CR belongs to the line's end. Trailing blanks are kept in a value, so a CR
             // treated like them would give "Q\r" for key_left and a stray character for the lone
             // key_up.
             EXPECT_EQ(settings.vsync, 0);
             EXPECT_STREQ(settings.key_bindings[action_up], "");
             EXPECT_EQ(settings.music_volume, 50);
             EXPECT_STREQ(settings.key_bindings[action_left], "Q");
         }},
        {"duplicate key, the last wins", "music_volume = 10\nmusic_volume = 20\n",
         [] { EXPECT_EQ(settings.music_volume, 20); }},
        {"key case matters", "Vsync = off\n", [] { EXPECT_EQ(settings.vsync, 1); }},
        {"unknown key", "volume = 3\n", [] { EXPECT_TRUE(same_record(settings, default_settings)); }},
        {"overlong line", "brem_disc = " + long_value + "\nvsync = off\n",
         [] {
             // Of the 300 letters 191 are kept. The rest of that line is dropped and must not
             // disturb the line after it, so vsync = off still counts.
             EXPECT_EQ(std::string(settings.brem_disc), std::string(191, 'a'));
             EXPECT_EQ(settings.vsync, 0);
         }},
        {"key string cut", "key_pause = " + std::string(120, 'k') + "\n",
         [] { EXPECT_EQ(std::string(settings.key_bindings[action_pause]), std::string(95, 'k')); }},
        {"pad string cut", "pad_pause = " + std::string(120, 'p') + "\n",
         [] { EXPECT_EQ(std::string(settings.pad_bindings[action_pause]), std::string(63, 'p')); }},
    };
    for (const LoadCase& c : cases) {
        // The expectations sit in lambdas that don't know their case; the trace adds its name to a
        // failure.
        SCOPED_TRACE(c.name);
        // No reset is needed between cases, because the load does it: "vsync off" leaves 0, and
        // the later "comment" case still expects the default 1.
        load_text(c.text);
        c.check();
    }
}

// Everything but the defaults, so that a field the writer or the reader forgets shows.
PortSettings changed_settings() {
    // The values must lie inside the ranges the reader accepts, or it would clamp them and the
    // round trip would fail: slot 9 is the highest, and 1500 x 900 is above the smallest window.
    PortSettings s = default_settings;
    s.pixels = 2;
    s.shape = 1;
    s.whole_number_scaling = 1;
    s.fullscreen = 1;
    s.vsync = 0;
    s.scanlines = 1;
    s.crt_curve = 1;
    s.crt_mask = 1;
    s.fill_top_lines = 0;
    s.music_volume = 30;
    s.effects_volume = 0;
    s.voice_volume = 70;
    s.pause_in_background = 0;
    s.quick_save_slot = 9;
    s.hero = 1;
    // The blank inside the path must survive, as blanks also surround the = sign.
    snprintf(s.brem_disc, sizeof s.brem_disc, "disc/Brem disc.bin");
    s.window_x = 12;
    // A window may lie partly beyond the screen's origin, so the sign has to be kept.
    s.window_y = -40;
    s.window_width = 1500;
    s.window_height = 900;
    // The F number differs for each action, so two actions exchanged on the way show up: action 0
    // gets "Keypad 0,F1" and action 10 gets "Keypad 0,F11".
    for (int action = 0; action < action_count; action++) {
        snprintf(s.key_bindings[action], sizeof s.key_bindings[action], "Keypad %d,F%d", action % 10, action + 1);
        snprintf(s.pad_bindings[action], sizeof s.pad_bindings[action], "%s", action % 2 ? "y" : "");
    }
    // The default here is Escape. An empty binding must read back as empty and not turn into the
    // default again.
    s.key_bindings[action_menu][0] = 0;
    return s;
}

TEST(Settings, WritingAndReadingBackGivesTheSameRecord) {
    const PortSettings records[] = {default_settings, changed_settings()};
    for (const PortSettings& record : records) {
        settings = record;
        settings_save("round.ini");
        // Wipes the record between saving and loading, so what is compared can only have come from
        // the file.
        settings = {};
        settings_load("round.ini");
        EXPECT_TRUE(same_record(settings, record));
        // After a successful save the temporary name is gone.
        EXPECT_FALSE(file_exists("round.ini.tmp"));
    }
}

TEST(Settings, WritesTheFileLayout) {
    settings = default_settings;
    // Without an argument the file goes to settings_file_name, which is read back below.
    settings_save();
    // The text is compared whole, so a change to a default, a comment, a blank line or the order
    // of keys in the writer has to be made here too. The program's name is put in at run time.
    std::string expected =
        "# Settings of the Tivor port. The game's menu (Esc) changes most of them.\n\n"
        "# sharp, nearest or smooth\npixels = sharp\n"
        "# tv (4:3) or square\nshape = tv\n"
        "whole_number_scaling = off\n"
        "fullscreen = off\n"
        "# on stops the picture tearing\nvsync = on\n"
        "# off, light or strong\nscanlines = off\n"
        "# the look of an old TV: a curved screen, and its colour stripes\n"
        "crt_curve = off\ncrt_mask = off\n"
        "# the CD-i leaves the top 2 lines black; on moves the picture up to fill them\n"
        "fill_top_lines = on\n\n"
        "# 0 to 100\nmusic_volume = 100\neffects_volume = 100\nvoice_volume = 100\n\n"
        "pause_in_background = on\n"
        "# 1 to 9\nquick_save_slot = 1\n\n"
        "# tivor or brem: play as Brem, with his pictures from a Brem: The Sundermark disc\n"
        "hero = tivor\n"
        "# the Brem disc image, if it isn't next to " +
        std::string(program_name()) +
        " or in the disc folder\n"
        "brem_disc = \n\n"
        "# x y width height\nwindow = -1 -1 960 720\n\n"
        "# Keys: SDL key names, separated by commas (\"Left Ctrl\", \"Keypad 8\", \"F5\", ...)\n"
        "key_up = Up,W\nkey_down = Down,S\nkey_left = Left,A\nkey_right = Right,D\n"
        "key_button1 = Z,Space,J,Return\nkey_button2 = X,Left Ctrl,K\nkey_fast_forward = Tab\n"
        "key_pause = P,Pause\nkey_menu = Escape\nkey_quick_save = F5\nkey_quick_load = F9\n"
        "key_slot_down = F6\nkey_slot_up = F7\nkey_screenshot = F12\n"
        "\n# Gamepad buttons: a, b, x, y, back, start, leftshoulder, rightshoulder, dpup, dpdown, dpleft, "
        "dpright, ...\n"
        "pad_up = dpup\npad_down = dpdown\npad_left = dpleft\npad_right = dpright\npad_button1 = a\n"
        "pad_button2 = b,x\npad_fast_forward = rightshoulder\npad_pause = \npad_menu = start\n"
        "pad_quick_save = \npad_quick_load = \npad_slot_down = \npad_slot_up = \npad_screenshot = \n";
    EXPECT_EQ(read_file(settings_file_name), expected);
}

TEST(Settings, AFileThatCannotBeReplacedStaysAsItWas) {
    const std::string old_text = "music_volume = 40\nkey_up = Q\n";
    // Differs from the old text, with music_volume 30 against 40, so a save that went through by
    // mistake would be noticed.
    settings = changed_settings();

    // The temporary name is taken by a folder: nothing can be written.
    write_file("blocked.ini", old_text);
    // A folder can't be opened for writing as a file, so the save fails before its first byte.
    ASSERT_EQ(mkdir("blocked.ini.tmp", 0700), 0);
    settings_save("blocked.ini");
    EXPECT_EQ(read_file("blocked.ini"), old_text);

    // A full disk: the writes fail, the old file stays and the partial one goes.
    write_file("full.ini", old_text);
    // Opening the link reaches /dev/full, where writes fail for lack of space. Removing the
    // temporary name takes away the link, not the device.
    ASSERT_EQ(symlink("/dev/full", "full.ini.tmp"), 0);
    settings_save("full.ini");
    EXPECT_EQ(read_file("full.ini"), old_text);
    EXPECT_FALSE(file_exists("full.ini.tmp"));

    // A folder that doesn't exist.
    settings_save("no/such/folder/tivor_port.ini");
    // Saving doesn't create the folders of its path.
    EXPECT_FALSE(file_exists("no"));
}

TEST(Settings, ProgramReadsTheSettingsAndBuildsTheBindings) {
    ASSERT_TRUE(fixture::write_image(fixture::game_disc("nl"), "game.bin"));
    // The first line mixes a known name with an unknown one; the second holds one name with a
    // blank in it. Names are split at commas, so "Nothing Here" is reported as a whole.
    write_file("tivor_port.ini", "key_up = Up,Bogus\nkey_pause = Nothing Here\n");
    ProgramRun run = run_program(program_dir() + "/tivor_nl", {"game.bin"}, {}, "for pause\n");
    // Unknown key names are logged but don't make the program fail.
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.log.find("unknown key name \"Bogus\" for up\n"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("unknown key name \"Nothing Here\" for pause\n"), std::string::npos) << run.log;
}

} // namespace
