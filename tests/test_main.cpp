// Each test process works in a fresh folder of its own (the runtime writes its log, settings,
// saves and screenshots into the working directory) and uses SDL's headless drivers, so no
// window or message box can wait for a person.
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {
int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }
} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    setenv("SDL_VIDEO_DRIVER", "dummy", 0);
    setenv("SDL_AUDIO_DRIVER", "dummy", 0);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const char* tmp = getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/tivor-test-XXXXXX";
    if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0) {
        perror("test working directory");
        return 1;
    }
    int result = RUN_ALL_TESTS();
    // A failed test leaves its folder behind for a look.
    if (result == 0 && chdir("/") == 0) nftw(folder.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    else if (result != 0) fprintf(stderr, "test folder kept: %s\n", folder.c_str());
    return result;
}
