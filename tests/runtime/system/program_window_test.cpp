/*
 * Starts the program with a renderer name SDL doesn't know and expects exit code 1 with a readable
 * fatal line in the log.
 */
#include "tests/test_support.h"
#include "tools/disc_builder.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramWindow, NoRendererIsAClearError) {
    ASSERT_TRUE(fixture::write_image(fixture::game_disc("nl"), "game.bin"));
    ProgramRun run = run_program(program_dir() + "/tivor_nl", {"game.bin"}, {"SDL_RENDER_DRIVER=no-such-renderer"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.log.find("fatal: Couldn't open a window: "), std::string::npos) << run.log;
}

} // namespace
