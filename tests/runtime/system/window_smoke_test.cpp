// The real program in a real window, on a virtual X display: it shows frames, takes a
// screenshot with its key once the window has the focus, and quits cleanly on SIGTERM.
#include "tests/test_support.h"
#include "tools/game_data.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <png.h>

namespace {

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0; }

// Started inside the virtual display; $0 is the program. Exits with the program's code.
const char* const session = R"(
"$0" game.bin &
pid=$!
window=$(timeout 30 xdotool search --sync --name 'Tivor: The Quorvel Crossing' | head -n 1)
[ -n "$window" ] || { kill -KILL $pid; exit 90; }
xdotool windowfocus --sync "$window" 2>/dev/null || true
for i in $(seq 300); do grep -q timing: tivor_port.log 2>/dev/null && break; sleep 0.1; done
# The controls read the keyboard's state once a tick: hold the key for a few ticks.
xdotool keydown F12; sleep 0.3; xdotool keyup F12
for i in $(seq 300); do ls screenshots/*.png >/dev/null 2>&1 && break; sleep 0.1; done
sleep 0.2
kill -TERM $pid
wait $pid
)";

TEST(WindowSmoke, FramesScreenshotAndQuit) {
    if (!have("xvfb-run") || !have("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool (tools/setup installs them)";
    // A disc on which the game runs on until it is told to quit (make_disc's game disc).
    fixture::GameData game = fixture::sample_game("nl");
    game.unnamed = true;
    ASSERT_TRUE(fixture::write_image(fixture::game_disc(game), "game.bin"));
    // env replaces the test's own headless driver (a shell would keep either copy of the name).
    ProgramRun run = run_program("/usr/bin/env",
                                 {"SDL_VIDEO_DRIVER=x11", "xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "sh", "-c",
                                  session, program_dir() + "/tivor_nl"});
    EXPECT_EQ(run.exit_code, 0) << run.log;
    EXPECT_NE(run.log.find("timing:"), std::string::npos) << run.log;

    std::vector<std::filesystem::path> shots;
    if (std::filesystem::is_directory("screenshots"))
        for (const auto& entry : std::filesystem::directory_iterator("screenshots")) shots.push_back(entry.path());
    ASSERT_EQ(shots.size(), 1u) << run.log;
    EXPECT_EQ(shots[0].extension(), ".png");
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, shots[0].c_str())) << image.message;
    // The default 960 x 720 window holds a 4:3 picture that fills it.
    EXPECT_EQ(image.width, 960u);
    EXPECT_EQ(image.height, 720u);
    png_image_free(&image);
}

} // namespace
