/*
 * Tests how the installation folder is chosen. A usable --home argument wins over the home
 * variable, which wins over the running program's folder. A relative choice is finally resolved
 * against the current folder.
 */
#include <gtest/gtest.h>

#include <errno.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/program_location.h"

namespace kolm::platform {
namespace {

struct FolderCase {
    std::vector<std::string> arguments;
    const char* homeVariable;
    const char* expected;
};

TEST(InstallationFolder, ArgumentBeforeVariableBeforeProgramFolder) {
    const std::filesystem::path programFolder = "/opt/kolm";
    // Words other than --home, such as SHORTCUT or RUNSTART, leave the choice alone. An empty home
    // variable falls through to the program folder.
    const FolderCase cases[] = {
        {{"/opt/kolm/middleware"}, "", "/opt/kolm"},
        {{"/opt/kolm/middleware", "SHORTCUT"}, "/home/u/kolm", "/home/u/kolm"},
        {{"/opt/kolm/middleware", "--home", "/tmp/t1"}, "/home/u/kolm", "/tmp/t1"},
        {{"/opt/kolm/middleware", "RUNSTART", "--home", "rel/dir", "NOSKYPE"}, "", "rel/dir"},
        // "--home" without a folder, or with an empty one, names nothing.
        {{"/opt/kolm/middleware", "--home"}, "/home/u/kolm", "/home/u/kolm"},
        {{"/opt/kolm/middleware", "--home", ""}, "", "/opt/kolm"},
        // The first "--home" wins.
        {{"/opt/kolm/middleware", "--home", "/a", "--home", "/b"}, "", "/a"},
        {{}, "", "/opt/kolm"},
    };
    for (const FolderCase& c : cases) {
        EXPECT_EQ(ChooseInstallationFolder(c.arguments, c.homeVariable, programFolder), c.expected)
            << ::testing::PrintToString(c.arguments) << " KOLM_HOME=" << c.homeVariable;
    }
}

TEST(InstallationFolder, RunningProgramFolderHoldsThisTest) {
    const std::filesystem::path folder = RunningProgramFolder();
    ASSERT_TRUE(folder.is_absolute());
    // program_invocation_short_name is the glibc name of the running binary, so the folder must
    // hold this test's own executable.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / program_invocation_short_name));
}

TEST(InstallationFolder, RelativeFolderIsFixedAgainstTheCurrentFolder) {
    const std::vector<std::string> arguments = {"middleware", "--home", "rel/dir"};
    // The --home argument outranks any environment value, so the expected path depends only on the
    // current folder.
    EXPECT_EQ(FindInstallationFolder(arguments), std::filesystem::current_path() / "rel/dir");
}

}  // namespace
}  // namespace kolm::platform
