// tools/apt_mirror on apt folders of its own: the mirror it finds, or its message and failure.
#include "tests/test_support.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace {

// Compared with the whole of the tool's error output, so wording, spacing and the final newline
// all count.
const char* const no_mirror = "setup: no Debian mirror in the apt sources; install SDL 3 (3.2 or later) where CMake "
                              "finds it, or add a Debian mirror to the apt sources\n";

// Used by more than one case. The address in the comment line must be passed over although it
// stands inside a stanza, and the second stanza is a security archive, which does not count as a
// mirror. The answer expected from this text is therefore the URI of the first stanza.
const char* const debian_sources = "Types: deb\n"
                                   "# http://snapshot.example/archive/debian/20250520T000000Z\n"
                                   "URIs: http://deb.mirror-a.example/debian\n"
                                   "Suites: bookworm bookworm-updates\n"
                                   "Components: main\n"
                                   "\n"
                                   "Types: deb\n"
                                   "URIs: http://deb.mirror-a.example/debian-security\n"
                                   "Suites: bookworm-security\n"
                                   "Components: main\n";

// The name serves twice, as the test's name and as the name of its folder, so it must stay unique
// after test_case_name has replaced the spaces and signs. Files may lie in the apt folder itself
// or in sources.list.d, as no other folder is made for them.
struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> files; // relative to the apt folder
    const char* mirror;                                     // nullptr: none is found
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of Case. Without it
// a failing case would be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class AptMirror : public testing::TestWithParam<Case> {};

// Each case gets an apt folder of its own, the tool is pointed at it through TIVOR_APT_ETC, and
// the two output streams go to separate files so that each can be checked alone.
TEST_P(AptMirror, FindsTheFirstDebianSourceOrSaysThereIsNone) {
    const Case& c = GetParam();
    // Only letters, digits and underscores are left in the name, so the unquoted redirections in
    // the command below can use it as it is.
    std::string etc = std::string("apt-") + test_case_name(c.name);
    // mkdir fails on a folder that already exists, so two cases with the same folder name stop
    // here instead of mixing their files.
    ASSERT_EQ(mkdir(etc.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((etc + "/sources.list.d").c_str(), 0755), 0);
    // write_file makes no folders, so this has to follow both mkdir calls. With no files, as in
    // "neither", the tool sees just an empty sources.list.d.
    for (const auto& [path, text] : c.files) write_file(etc + "/" + path, text);

    // TIVOR_SOURCE_DIR is a string literal joined to its neighbours at compile time. The single
    // quotes keep a source path with spaces in one piece.
    std::string command = "TIVOR_APT_ETC='" + etc + "' '" TIVOR_SOURCE_DIR "/tools/apt_mirror' >" + etc + ".out 2>" +
                          etc + ".err";
    // system returns a wait status, not an exit code, so it must be taken apart with the W macros,
    // and WEXITSTATUS means something only once WIFEXITED holds.
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    if (c.mirror) {
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(read_file(etc + ".out"), std::string(c.mirror) + "\n");
        EXPECT_EQ(read_file(etc + ".err"), "");
    } else {
        // The exact failure code is left open, but nothing may reach standard output, so a caller
        // that captures it never takes the message for a mirror.
        EXPECT_NE(WEXITSTATUS(status), 0);
        EXPECT_EQ(read_file(etc + ".out"), "");
        EXPECT_EQ(read_file(etc + ".err"), no_mirror);
    }
}

// Each entry pairs a folder with the one answer it must give. Together they fix the order (a
// .sources file wins over sources.list), what is passed over (comments, disabled stanzas, security
// archives, other vendors) and what must be understood (options in brackets, field names in lower
// case, a URI on a continuation line, deb-src lines). When adding a case, give just the files it
// needs, since any other usable source could supply the answer instead.
const Case cases[] = {
    {"deb822 only", {{"sources.list.d/debian.sources", debian_sources}}, "http://deb.mirror-a.example/debian"},
    {"one-line only",
     {{"sources.list", "deb http://deb.mirror-b.example/debian bookworm main\n"
                       "deb http://security.mirror-b.example/debian-security bookworm-security main\n"}},
     "http://deb.mirror-b.example/debian"},
    {"deb822 before one-line",
     {{"sources.list.d/debian.sources", debian_sources},
      {"sources.list", "deb http://deb.mirror-b.example/debian bookworm main\n"}},
     "http://deb.mirror-a.example/debian"},
    {"neither", {}, nullptr},
    {"commented-out line skipped",
     {{"sources.list", "# deb http://old.mirror-b.example/debian bookworm main\n"
                       "deb http://deb.mirror-b.example/debian bookworm main # the nearest\n"}},
     "http://deb.mirror-b.example/debian"},
    {"only commented-out lines",
     {{"sources.list", "#deb http://old.mirror-b.example/debian bookworm main\n"},
      {"sources.list.d/debian.sources", "# Types: deb\n# URIs: http://old.mirror-a.example/debian\n"
                                        "# Suites: bookworm\n# Components: main\n"}},
     nullptr},
    {"a sources file other than the first",
     {{"sources.list.d/a-vendor.sources", "Types: deb\nURIs: https://apt.vendor.example/node\nSuites: nodistro\n"
                                          "Components: main\n"},
      {"sources.list.d/b-security.sources", "Types: deb\nURIs: http://security.mirror-c.example/debian-security\n"
                                            "Suites: bookworm-security\nComponents: main\n"},
      {"sources.list.d/mirror.sources", "Types: deb\nURIs: https://deb.mirror-c.example/debian\n"
                                        "Suites: bookworm\nComponents: main contrib\n"}},
     "https://deb.mirror-c.example/debian"},
    {"a later stanza of a sources file",
     {{"sources.list.d/debian.sources", "Types: deb\nURIs: http://security.mirror-c.example/debian-security\n"
                                        "Suites: bookworm-security\nComponents: main\n\n"
                                        "Types: deb deb-src\nURIs: http://deb.mirror-c.example/debian\n"
                                        "Suites: bookworm\nComponents: main\n"}},
     "http://deb.mirror-c.example/debian"},
    {"several URIs take the first",
     {{"sources.list.d/debian.sources", "Types: deb\nURIs: http://first.mirror.example/debian "
                                        "http://second.mirror.example/debian\nSuites: stable\nComponents: main\n"}},
     "http://first.mirror.example/debian"},
    {"URIs continued on the next line",
     {{"sources.list.d/debian.sources", "types: deb\nuris:\n http://first.mirror.example/debian\n"
                                        " http://second.mirror.example/debian\nsuites: bookworm\n"}},
     "http://first.mirror.example/debian"},
    {"security only",
     {{"sources.list", "deb http://security.mirror-b.example/debian-security bookworm-security main\n"
                       "deb http://security.mirror-b.example/ bookworm/updates main\n"},
      {"sources.list.d/debian.sources", "Types: deb\nURIs: http://deb.mirror-a.example/debian-security\n"
                                        "Suites: bookworm-security\nComponents: main\n"}},
     nullptr},
    {"disabled stanza skipped",
     {{"sources.list.d/debian.sources", "Types: deb\nURIs: http://off.mirror-a.example/debian\nSuites: bookworm\n"
                                        "Enabled: no\n\n"
                                        "Types: deb\nURIs: http://deb.mirror-a.example/debian\nSuites: bookworm\n"}},
     "http://deb.mirror-a.example/debian"},
    {"other vendors only",
     {{"sources.list", "deb [arch=amd64] https://archive.vendor.example/ubuntu jammy main\n"},
      {"sources.list.d/vendor.list", "deb https://packages.vendor.example/apt cloud-sdk-bookworm main\n"},
      {"sources.list.d/node.sources", "Types: deb\nURIs: https://apt.vendor.example/node\nSuites: nodistro\n"}},
     nullptr},
    {"list file with options in sources.list.d",
     {{"sources.list.d/vendor.list", "deb [arch=amd64] https://packages.vendor.example/apt cloud-sdk-bookworm main\n"},
      {"sources.list.d/zz-debian.list",
       "deb-src [ arch=amd64 signed-by=/usr/share/keyrings/k.gpg ] http://deb.mirror-d.example/debian trixie main\n"}},
     "http://deb.mirror-d.example/debian"},
};

// CaseName supplies the last part of the test name, so "deb822 only" runs as
// Sources/AptMirror.FindsTheFirstDebianSourceOrSaysThereIsNone/deb822_only. GoogleTest accepts
// just letters, digits and underscores there and refuses duplicates.
INSTANTIATE_TEST_SUITE_P(Sources, AptMirror, testing::ValuesIn(cases), CaseName());

} // namespace
