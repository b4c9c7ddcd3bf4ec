/*
 * Checks the log file by reading it back from disk, and runs the fatal errors in child processes,
 * because they end the program.
 */
#include "runtime/system/log.h"

#include "tests/test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(Log, MessagesAreWrittenAsFormattedAndFlushedAtOnce) {
    log_open();
    log_printf("disc: %s\n", "a.bin");
    log_printf("no line end");
    EXPECT_EQ(read_file("tivor_port.log"), "disc: a.bin\nno line end");
    log_close();
    log_printf("lost\n");
    EXPECT_EQ(read_file("tivor_port.log"), "disc: a.bin\nno line end");
    log_open();
    EXPECT_EQ(read_file("tivor_port.log"), "") << "each run starts the log anew";
}

TEST(Log, FatalMessagesAreCutTo1023Characters) {
    // Longer than the limit of 1023, which covers the message alone: the prefix and the line end
    // come on top.
    std::string long_text(1500, 'x');
    EXPECT_EXIT(
        {
            log_open();
            fatal_error("%s", long_text.c_str());
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(read_file("tivor_port.log"), "fatal: " + std::string(1023, 'x') + "\n");
}

TEST(Log, FatalErrorWithoutALogStillEndsWithOne) {
    EXPECT_EXIT(fatal_error("no log"), testing::ExitedWithCode(1), "");
    // Without log_open the message creates no file.
    EXPECT_FALSE(file_exists("tivor_port.log"));
}

} // namespace
