/*
 * Tests the XDG autostart support: building an Exec line from a program and its arguments, and
 * finding the autostart folder from the environment. It also enables, checks and disables a real
 * entry file under a temporary XDG_CONFIG_HOME. The last test checks that the recording fake holds
 * keep-awake once and records autostart entries as the real service accepts them.
 */
#include "linux/xdg_autostart.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fake/recording_system_services.h"
#include "linux/linux_system_services.h"

namespace kolm::platform::linux_backend {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DesktopEntryExec, QuotesAndEscapesAsTheDesktopEntryFormatSays) {
    struct Case {
        const char* program;
        std::vector<std::string> arguments;
        const char* exec;
    };
    const Case cases[] = {
        {"/usr/bin/kolm", {}, "/usr/bin/kolm"},
        {"/opt/My Apps/kolm/middleware", {"RUNSTART"}, R"("/opt/My Apps/kolm/middleware" RUNSTART)"},
        {"/opt/a$b/x", {"50%", "it's"}, R"("/opt/a\\$b/x" 50%% "it's")"},
        {"/x", {R"(C:\dir)"}, R"(/x "C:\\\\dir")"},
        {"/x", {R"(say "hi")", "`id`", ""}, R"(/x "say \\"hi\\"" "\\`id\\`" "")"},
        {"/x", {"a;b", "~", "100%"}, R"(/x "a;b" "~" 100%%)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopEntryExec(c.program, c.arguments).value_or("<refused>"), c.exec) << c.program;
    }
}

TEST(DesktopEntryExec, RefusesWhatNoEntryCanStart) {
    // Refused cases are a relative program, a path ending in a folder, a newline in an argument
    // and a tab in the program. An entry name that is empty, starts with a dot or holds a
    // separator is refused too.
    EXPECT_FALSE(DesktopEntryExec("bin/kolm", {}));
    EXPECT_FALSE(DesktopEntryExec("/usr/bin/", {}));
    EXPECT_FALSE(DesktopEntryExec("/usr/bin/kolm", {"two\nlines"}));
    EXPECT_FALSE(DesktopEntryExec("/usr/bin/k\tolm", {}));
    EXPECT_FALSE(AutostartEntryText("../escape", "/usr/bin/kolm", {}));
    EXPECT_FALSE(AutostartEntryText(".hidden", "/usr/bin/kolm", {}));
    EXPECT_FALSE(AutostartEntryText("", "/usr/bin/kolm", {}));
}

TEST(AutostartFolder, HonoursXdgConfigHomeThenHome) {
    struct Case {
        std::map<std::string, std::string> environment;
        std::optional<fs::path> folder;
    };
    // XDG_CONFIG_HOME is used only when it is absolute, otherwise HOME/.config. A relative HOME,
    // or none at all, gives no folder.
    const Case cases[] = {
        {{{"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/home/u"}}, fs::path("/cfg/autostart")},
        {{{"XDG_CONFIG_HOME", "relative"}, {"HOME", "/home/u"}}, fs::path("/home/u/.config/autostart")},
        {{{"HOME", "/home/u"}}, fs::path("/home/u/.config/autostart")},
        {{{"HOME", "u"}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto folder = AutostartFolder([&c](const char* name) {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? std::string() : found->second;
        });
        EXPECT_EQ(folder, c.folder) << (c.folder ? c.folder->string() : "none");
    }
}

// The real service on a temporary XDG_CONFIG_HOME.
class AutostartFileTest : public ::testing::Test {
protected:
    // The config home holds a space, and neither it nor its autostart folder exists yet, so
    // enabling must create both.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kolm-autostart-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        const char* saved = std::getenv("XDG_CONFIG_HOME");
        // The earlier value is kept so TearDown can restore it, or unset the variable if there was
        // none.
        if (saved) saved_ = saved;
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config home").c_str(), 1);
    }
    void TearDown() override {
        if (saved_) {
            ::setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    fs::path entry() const { return folder_ / "config home" / "autostart" / "kolm-middleware.desktop"; }

    fs::path folder_;
    std::optional<std::string> saved_;
    LinuxSystemServices services_;
};

TEST_F(AutostartFileTest, EnableWritesTheEntryDisableRemovesIt) {
    EXPECT_FALSE(services_.autostartEnabled("kolm-middleware"));
    // The program path holds a space, so it appears quoted on the Exec line.
    ASSERT_TRUE(services_.enableAutostart("kolm-middleware", "/opt/Kolm Handset/middleware", {"RUNSTART"}));
    EXPECT_EQ(ReadAll(entry()),
              "[Desktop Entry]\nType=Application\nName=kolm-middleware\n"
              "Exec=\"/opt/Kolm Handset/middleware\" RUNSTART\nTerminal=false\nNoDisplay=true\n");
    EXPECT_TRUE(services_.autostartEnabled("kolm-middleware"));
    EXPECT_EQ(std::distance(fs::directory_iterator(entry().parent_path()), fs::directory_iterator()), 1)
        << "no temporary file left behind";

    // Enabling again overwrites the entry, and this Exec line is bare since the path needs no
    // quotes.
    ASSERT_TRUE(services_.enableAutostart("kolm-middleware", "/usr/bin/middleware", {}));
    EXPECT_NE(ReadAll(entry()).find("\nExec=/usr/bin/middleware\n"), std::string::npos) << "replaced";

    ASSERT_TRUE(services_.disableAutostart("kolm-middleware"));
    EXPECT_FALSE(fs::exists(entry()));
    EXPECT_FALSE(services_.autostartEnabled("kolm-middleware"));
    EXPECT_TRUE(services_.disableAutostart("kolm-middleware")) << "nothing to remove is fine";
    // A name holding '/' is refused.
    EXPECT_FALSE(services_.enableAutostart("kolm/middleware", "/usr/bin/middleware", {}));
}

TEST_F(AutostartFileTest, EntryTheUserSwitchedOffIsNotEnabled) {
    // Each switch-off key is appended under the Desktop Entry group and disables the entry. The
    // entry is rewritten first, so only one such key is present at a time.
    for (const char* off : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        ASSERT_TRUE(services_.enableAutostart("kolm-middleware", "/usr/bin/middleware", {}));
        std::ofstream(entry(), std::ios::app) << off << "\n";
        EXPECT_FALSE(services_.autostartEnabled("kolm-middleware")) << off;
    }
    // The same words in another group mean nothing.
    ASSERT_TRUE(services_.enableAutostart("kolm-middleware", "/usr/bin/middleware", {}));
    std::ofstream(entry(), std::ios::app) << "[Desktop Action x]\nHidden=true\n";
    EXPECT_TRUE(services_.autostartEnabled("kolm-middleware"));
}

TEST(RecordingSystemServices, KeepAwakeIsOneHoldAndAutostartEntriesAreRecorded) {
    fake::RecordingSystemServices services;
    EXPECT_TRUE(services.holdKeepAwake("phone in use"));
    // A second hold while one is held still succeeds, but keeps the first reason and a single
    // hold.
    EXPECT_TRUE(services.holdKeepAwake("again"));
    EXPECT_EQ(services.keepAwakeHolds(), 1);
    EXPECT_EQ(services.keepAwakeReason(), "phone in use");
    services.releaseKeepAwake();
    EXPECT_FALSE(services.keepAwakeHeld());
    services.setKeepAwakeResult(false);
    // With holds set to fail, the request returns false and nothing is held.
    EXPECT_FALSE(services.holdKeepAwake("refused"));
    EXPECT_FALSE(services.keepAwakeHeld());

    EXPECT_TRUE(services.enableAutostart("kolm", "/opt/kolm/middleware", {"RUNSTART"}));
    EXPECT_FALSE(services.enableAutostart("kolm", "middleware", {})) << "as the real one: absolute programs only";
    EXPECT_TRUE(services.autostartEnabled("kolm"));
    using Entry = fake::RecordingSystemServices::AutostartEntry;
    // The fake stores the program and arguments per name, not the entry text.
    EXPECT_EQ(services.autostartEntries().at("kolm"), (Entry{"/opt/kolm/middleware", {"RUNSTART"}}));
    EXPECT_TRUE(services.disableAutostart("kolm"));
    EXPECT_FALSE(services.autostartEnabled("kolm"));
}

}  // namespace
}  // namespace kolm::platform::linux_backend
