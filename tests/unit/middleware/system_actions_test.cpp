/*
 * Tests SystemActions against a fake event loop running on virtual time and a recording
 * system-services object that captures program runs, keep-awake holds and autostart entries. Each
 * test gets a fresh temporary folder that holds both the settings file and the program paths
 * handed to SystemActions. The fixture forwards timer messages from the loop to
 * SystemActions::onTimer, so advancing virtual time is what fires delayed actions such as the
 * Skype restart. The cases cover keep-awake under the power policy, autostart entries, Skype
 * shutdown and restart commands, and MakePath.
 */
#include "core/system_actions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "fake/fake_event_loop.h"
#include "fake/recording_system_services.h"
#include "shared/settings_keys.h"
#include "window_ids.h"

namespace kolm::middleware {
namespace {

namespace ini = shared::ini;
using platform::Milliseconds;
using platform::fake::FakeEventLoop;
using platform::fake::RecordingSystemServices;
using platform::fake::VirtualTime;
using ProgramRun = RecordingSystemServices::ProgramRun;

// The folder is named after the running test so tests never share one, and it is emptied first so
// leftovers from an earlier run cannot affect the result.
std::filesystem::path FreshProgramFolder() {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("kolm-system-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// Writes a shell script and sets mode 0755 so the file exists and is executable, which is what
// lets startSkype accept it as a program.
std::filesystem::path MakeProgram(const std::filesystem::path& file) {
    std::ofstream(file) << "#!/bin/sh\n";
    ::chmod(file.c_str(), 0755);
    return file;
}

class SystemActionsTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so time_ exists before loop_ uses it, and system_
    // and settings_ exist before actions_ takes them; the first path is the program to start, the
    // second its home folder.
    SystemActionsTest()
        : folder_(FreshProgramFolder()),
          loop_(time_),
          settings_(loop_, folder_),
          actions_(loop_, system_, settings_, {folder_ / "bin" / "middleware", folder_}, Trace()) {
        // Only timer messages are passed on, with wParam as the timer id; without this, advancing
        // time_ would never reach actions_.
        loop_.setWindowProc([this](const platform::Message& message) {
            if (message.id == platform::msg::kTimer) actions_.onTimer(static_cast<std::uint32_t>(message.wParam));
            return std::int64_t{0};
        });
    }
    ~SystemActionsTest() override { std::filesystem::remove_all(folder_); }

    // The policy is stored as text in the settings file, and the steps below show a new value
    // taking effect on the next usePowerScheme call.
    void setPolicy(int policy) {
        settings_.writeString(ini::section::kPowerScheme, ini::key::kPolicy, std::to_string(policy));
    }

    std::filesystem::path folder_;
    VirtualTime time_;
    FakeEventLoop loop_;
    SettingsFile settings_;
    RecordingSystemServices system_;
    SystemActions actions_;
};

TEST_F(SystemActionsTest, KeepAwakeFollowsThePolicyAndIsTakenOnce) {
    struct Step {
        int policy;
        bool on;
        bool held;
    };
    // Holds are taken only in rows two and five; row three repeats a held request without a new
    // hold, and row four shows that turning off releases the hold even though the policy is now 0.
    const Step steps[] = {
        {0, true, false},   // the policy says never
        {1, true, true},    // usable: held
        {1, true, true},    // again: the one hold stays
        {0, false, false},  // policy off: turning off still lets go
        {1, true, true},
        {1, false, false},
    };
    for (const Step& step : steps) {
        setPolicy(step.policy);
        actions_.usePowerScheme(step.on);
        EXPECT_EQ(system_.keepAwakeHeld(), step.held) << "policy " << step.policy << " on " << step.on;
        EXPECT_EQ(actions_.keepingAwake(), step.held);
    }
    EXPECT_EQ(system_.keepAwakeHolds(), 2);
}

// A refused hold leaves keepingAwake false, so the next usePowerScheme(true) asks again instead of
// assuming it is held.
TEST_F(SystemActionsTest, ARefusedHoldIsTriedAgainAndTheProgramsEndLetsGo) {
    setPolicy(1);
    system_.setKeepAwakeResult(false);
    actions_.usePowerScheme(true);
    EXPECT_FALSE(actions_.keepingAwake());
    system_.setKeepAwakeResult(true);
    actions_.usePowerScheme(true);
    EXPECT_TRUE(system_.keepAwakeHeld());
    actions_.restorePowerScheme();
    EXPECT_FALSE(system_.keepAwakeHeld());
}

TEST_F(SystemActionsTest, AutostartStartsThisProgramWithRunStartAndItsHome) {
    actions_.writeAutostart();
    const auto& entries = system_.autostartEntries();
    // Exactly one entry is expected under this name.
    ASSERT_EQ(entries.count("KolmSkypeFlash"), 1U);
    const auto& entry = entries.at("KolmSkypeFlash");
    EXPECT_EQ(entry.program, folder_ / "bin" / "middleware");
    // The settings live elsewhere than the program: the entry names them.
    EXPECT_EQ(entry.arguments, (std::vector<std::string>{"--home", folder_.string(), "RUNSTART"}));
    actions_.deleteAutostart();
    EXPECT_TRUE(system_.autostartEntries().empty());
}

TEST_F(SystemActionsTest, RestartAsksSkypeToShutDownAndStartsItThreeSecondsLaterWithoutBlocking) {
    const auto skype = MakeProgram(folder_ / "my skype");
    settings_.writeString(ini::section::kCustomer, ini::key::kSkypePath, skype.string());
    actions_.startSkype();
    // The first run quotes both the program path, which contains a space, and the /shutdown
    // argument.
    ASSERT_EQ(system_.programRuns(), (std::vector<ProgramRun>{{"\"" + skype.string() + "\" \"/shutdown\"", false}}));
    actions_.startSkype();  // a second request while the first is on its way adds nothing
    // At 2999 ms the restart is still pending; the last 1 ms reaches 3000 ms, the timer fires
    // through the window proc, and it is not left running afterwards.
    time_.advance(Milliseconds(2999));
    EXPECT_EQ(system_.programRuns().size(), 1U);
    time_.advance(Milliseconds(1));
    ASSERT_EQ(system_.programRuns().size(), 2U);
    EXPECT_EQ(system_.programRuns()[1], (ProgramRun{"\"" + skype.string() + "\"", false}));
    EXPECT_FALSE(loop_.timerActive(main_timer::kSkypeRestart));
}

TEST_F(SystemActionsTest, RestartDoesNothingWithoutASkypeProgram) {
    // A missing file, a directory and a relative path are each rejected without running anything
    // or arming the restart timer.
    const std::string cases[] = {(folder_ / "missing").string(), folder_.string(), "relative/skype"};
    for (const std::string& path : cases) {
        settings_.writeString(ini::section::kCustomer, ini::key::kSkypePath, path);
        actions_.startSkype();
        EXPECT_TRUE(system_.programRuns().empty()) << path;
        EXPECT_FALSE(loop_.timerActive(main_timer::kSkypeRestart)) << path;
    }
}

// Closing uses the invoke path setting rather than the Skype path; with it unset nothing runs, and
// the set path is never created, so the run depends only on the setting.
TEST_F(SystemActionsTest, CloseRunsTheInvokePathWithShutdown) {
    actions_.closeSkype();
    EXPECT_TRUE(system_.programRuns().empty());
    settings_.writeString(ini::section::kCustomer, ini::key::kInvokeSkypePath, "/opt/skype/skype");
    actions_.closeSkype();
    EXPECT_EQ(system_.programRuns(), (std::vector<ProgramRun>{{"\"/opt/skype/skype\" \"/shutdown\"", false}}));
}

TEST(MakePath, CreatesEveryMissingLevelAndLeavesShortAndExistingPathsAlone) {
    const auto base = std::filesystem::temp_directory_path() / "kolm-make-path-test";
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    EXPECT_TRUE(MakePath(base / "a" / "b" / "c"));
    EXPECT_TRUE(std::filesystem::is_directory(base / "a" / "b" / "c"));
    EXPECT_TRUE(MakePath(base / "a"));
    // A bare drive name counts as a short path and succeeds without creating anything.
    EXPECT_TRUE(MakePath("C:"));
    std::ofstream(base / "file") << "x";
    // A regular file blocks the path, whether it sits above the requested level or is that level
    // itself.
    EXPECT_FALSE(MakePath(base / "file" / "below"));
    EXPECT_FALSE(MakePath(base / "file"));
    std::filesystem::remove_all(base);
}

}  // namespace
}  // namespace kolm::middleware
