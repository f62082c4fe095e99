#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "linux/linux_system_services.h"

// These tests start real programs, so some results arrive a little later: they poll with a bound
// instead of measuring time.

namespace kolm::platform::linux_backend {
namespace {

namespace fs = std::filesystem;

// Polls every 5 ms and gives up after 20 seconds, so a condition that is already true returns at
// once.
template <typename Condition>
bool Eventually(Condition condition) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file gives nullopt, which NoLongerOurChild reads as a process that
    // is gone.
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& text, fs::perms permissions) {
    std::ofstream(path, std::ios::binary) << text;
    // The temporary stream closed at the end of the previous statement, so the contents are on
    // disk before the mode changes.
    fs::permissions(path, permissions);
}

// True once `pid` is no child of ours any more: reaped, or its number already reused by another.
// A zombie stays our child.
bool NoLongerOurChild(pid_t pid) {
    const std::optional<std::string> stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return true;
    // "pid (name) state ppid ...": the name may hold blanks and parentheses, the last ')' ends it.
    std::istringstream fields(stat->substr(stat->rfind(')') + 1));
    char state = 0;
    pid_t parent = 0;
    // The state letter is read only to reach the parent pid, the field compared with ours.
    fields >> state >> parent;
    return parent != ::getpid();
}

// Replaces PATH for one test: the programs we start are looked up there.
class ScopedPath {
public:
    explicit ScopedPath(const std::string& value) {
        const char* path = std::getenv("PATH");
        saved_ = path ? std::optional<std::string>(path) : std::nullopt;
        ::setenv("PATH", value.c_str(), 1);
    }
    // Restores PATH exactly, unsetting it if there was none, so later tests look programs up as
    // before.
    ~ScopedPath() {
        if (saved_) {
            ::setenv("PATH", saved_->c_str(), 1);
        } else {
            ::unsetenv("PATH");
        }
    }
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

private:
    std::optional<std::string> saved_;
};

std::string PathStartingWith(const fs::path& folder) {
    const char* path = std::getenv("PATH");
    // The folder goes first so its programs shadow same-named ones further along. With no PATH,
    // the folder alone is used.
    return folder.string() + (path ? std::string(":") + path : std::string());
}

class SystemServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kolm-services-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = fs::canonical(pattern);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    LinuxSystemServices services_;
    fs::path folder_;
};

TEST_F(SystemServicesTest, RunProgramPassesQuotedArgumentsAndWaits) {
    const fs::path output = folder_ / "out";
    // sh gets the quoted script as one argument and "two  words" as $1, so the double space
    // surviving in the file shows the argument stayed whole.
    const std::string commandLine =
        R"(sh -c "printf %s \"$1\" > ')" + output.string() + R"('" sh "two  words")";
    ASSERT_TRUE(services_.runProgram(commandLine, true));
    // Written before runProgram returned: it waited.
    EXPECT_EQ(ReadFile(output), "two  words");
}

TEST_F(SystemServicesTest, RunProgramSucceedsExactlyWhenTheProgramStarts) {
    const fs::path notExecutable = folder_ / "script";
    // Readable but not executable, so it exists yet must not start.
    WriteFile(notExecutable, "#!/bin/sh\n", fs::perms::owner_read | fs::perms::owner_write);
    const struct {
        std::string commandLine;
        bool started;
    } cases[] = {
        {"/bin/true", true},
        {"/bin/false", true},  // started; its exit status is not ours to report
        {"true --ignored \"arg\"", true},
        {"", false},
        {" \t ", false},
        {"\"\" /bin/true", false},
        {"/nonexistent/kolm-program", false},
        {"kolm-no-such-program-anywhere", false},
        {notExecutable.string(), false},
        {folder_.string(), false},
    };
    // Each case is tried waiting and not waiting, and the result must match both times: success
    // means the program started, not that it exited zero.
    for (const auto& c : cases) {
        for (const bool wait : {true, false}) {
            EXPECT_EQ(services_.runProgram(c.commandLine, wait), c.started) << c.commandLine << " wait=" << wait;
        }
    }
}

TEST_F(SystemServicesTest, ProgramNotWaitedForLeavesNoZombie) {
    const fs::path pidFile = folder_ / "pid";
    // $$ is the started shell's pid. It is written to a temporary file and renamed, so the poll
    // below never reads a half-written number.
    const std::string commandLine = R"(sh -c "echo $$ > ')" + pidFile.string() + R"(.tmp' && mv ')" +
                                    pidFile.string() + R"(.tmp' ')" + pidFile.string() + R"('")";
    ASSERT_TRUE(services_.runProgram(commandLine, false));

    ASSERT_TRUE(Eventually([&] { return fs::exists(pidFile); }));
    const pid_t child = std::stoi(ReadFile(pidFile).value());
    ASSERT_GT(child, 0);
    // A zombie would still name us as parent, so this passes only once the unwaited child has been
    // reaped.
    EXPECT_TRUE(Eventually([&] { return NoLongerOurChild(child); })) << "pid " << child;
}

class OpenWithDesktopTest : public SystemServicesTest {
protected:
    void SetUp() override {
        SystemServicesTest::SetUp();
        bin_ = folder_ / "bin";
        workingFolder_ = folder_ / "working folder";
        record_ = folder_ / "opened";
        fs::create_directory(bin_);
        fs::create_directory(workingFolder_);
        // Records its arguments, folder and PATH, and appears at once, whole.
        WriteFile(bin_ / "xdg-open",
                  "#!/bin/sh\n"
                  "{ printf '%s\\n' \"$#\"; pwd -P; printf '%s\\n' \"$PATH\"; printf '%s' \"$1\"; } > '" +
                      record_.string() + ".tmp' && mv '" + record_.string() + ".tmp' '" + record_.string() + "'\n",
                  fs::perms::owner_all);
    }

    // What the stand-in opener saw: argument count, working folder, PATH, then the target.
    std::string expectedRecord(const std::string& target) const {
        // Expects one argument, the canonical working folder, the PATH in effect during the test
        // (the ScopedPath one), and then the target with no line end.
        return "1\n" + workingFolder_.string() + "\n" + std::getenv("PATH") + "\n" + target;
    }

    fs::path bin_;
    fs::path workingFolder_;
    fs::path record_;
};

TEST_F(OpenWithDesktopTest, TargetArrivesAsOneUnchangedArgument) {
    const ScopedPath path(PathStartingWith(bin_));
    // Shell metacharacters, quotes, a backslash, a glob, a newline and non-ASCII bytes must all
    // reach the opener byte for byte.
    const std::string target = "my file; $(touch pwned) `id` & | > 'q' \"d\" \\back *.wav\nnext line \xC3\xBC";
    ASSERT_TRUE(services_.openWithDesktop(target, workingFolder_));
    ASSERT_TRUE(Eventually([&] { return fs::exists(record_); }));
    EXPECT_EQ(ReadFile(record_), expectedRecord(target));
    // Nothing appeared in the working folder, so the command substitution in the target was never
    // run by a shell.
    EXPECT_FALSE(fs::exists(workingFolder_ / "pwned"));
}

TEST_F(OpenWithDesktopTest, RefusesWhatCannotBeOpened) {
    const ScopedPath path(PathStartingWith(bin_));
    const struct {
        std::string target;
        fs::path workingFolder;
    } cases[] = {
        {"", workingFolder_},
        {"-h", workingFolder_},             // would be an option of the opener
        {"--manual", workingFolder_},
        {"file.txt", folder_ / "missing"},  // no folder to start in
        {std::string("a\0b", 3), workingFolder_},
    };
    // A leading '-' would reach the opener as an option, a missing folder leaves nowhere to start,
    // and a NUL cannot pass inside an argument. Every one of these must be refused.
    for (const auto& c : cases) {
        EXPECT_FALSE(services_.openWithDesktop(c.target, c.workingFolder)) << c.target;
    }
}

TEST_F(OpenWithDesktopTest, AnOpenerThatFindsNoApplicationIsAFailureOneStillBusyIsNot) {
    const ScopedPath path(PathStartingWith(bin_));
    const struct {
        const char* opener;
        bool opened;
    } cases[] = {
        {"#!/bin/sh\nexit 3\n", false},  // xdg-open: no tool for the target
        {"#!/bin/sh\nexit 4\n", false},  // xdg-open: the action failed
        {"#!/bin/sh\nexit 0\n", true},
        {"#!/bin/sh\nsleep 3\nexit 4\n", true},  // the application took over
    };
    for (const auto& c : cases) {
        WriteFile(bin_ / "xdg-open", c.opener, fs::perms::owner_all);
        EXPECT_EQ(services_.openWithDesktop("https://example.org/", workingFolder_), c.opened) << c.opener;
    }
}

TEST_F(OpenWithDesktopTest, FailsWithoutAnOpener) {
    // PATH names only the empty working folder, so no xdg-open can be found.
    const ScopedPath path(workingFolder_.string());
    EXPECT_FALSE(services_.openWithDesktop("file.txt", workingFolder_));
}

TEST(UserLocale, FirstSetVariableWithoutEncodingOrModifier) {
    using Environment = std::map<std::string, std::string>;
    // LC_ALL comes before LC_MESSAGES, which comes before LANG. The codeset after '.' and the
    // modifier after '@' are dropped, so de_DE.ISO-8859-15@euro gives de_DE. POSIX, a bare
    // codeset, a path and an over-long value all give C.
    const struct {
        Environment environment;
        const char* locale;
    } cases[] = {
        {{}, "C"},
        {{{"LANG", "zh_TW.UTF-8"}}, "zh_TW"},
        {{{"LANG", "en_US"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, "fr_FR"},
        {{{"LANG", "en_US"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "de_DE.ISO-8859-15@euro"}}, "de_DE"},
        {{{"LANG", "en_US"}, {"LC_ALL", ""}}, "en_US"},
        {{{"LANG", "sr_RS@latin"}}, "sr_RS"},
        {{{"LANG", "de"}}, "de"},
        {{{"LANG", "POSIX"}}, "C"},
        {{{"LANG", "C.UTF-8"}}, "C"},
        // The first set variable decides, even when it names no locale.
        {{{"LANG", "en_US"}, {"LC_ALL", "/usr/share/locale/x"}}, "C"},
        {{{"LANG", ".UTF-8"}}, "C"},
        {{{"LANG", std::string(100, 'a')}}, "C"},
    };
    for (const auto& c : cases) {
        // An absent name gives an empty string, which counts as unset, as the empty LC_ALL case
        // shows.
        const auto lookup = [&](const char* name) {
            const auto it = c.environment.find(name);
            return it == c.environment.end() ? std::string() : it->second;
        };
        EXPECT_EQ(UserLocaleFromEnvironment(lookup), c.locale) << ::testing::PrintToString(c.environment);
    }
}

TEST(ComputerName, IsTheKernelsHostName) {
    LinuxSystemServices services;
    std::string hostName = ReadFile("/proc/sys/kernel/hostname").value_or("");
    while (!hostName.empty() && hostName.back() == '\n') hostName.pop_back();
    ASSERT_FALSE(hostName.empty());
    EXPECT_EQ(services.computerName(), hostName);
}

}  // namespace
}  // namespace kolm::platform::linux_backend
