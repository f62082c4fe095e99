// The program's window host: the boxes it shows, seen through its box seam (no modal loop runs).
#include "program/app_window_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../qt_test_application.h"
#include "../shared/temp_folder.h"
#include "owner_instance.h"
#include "../manager_audio/wav_bytes.h"
#include "fake/fake_audio_devices.h"
#include "fake/fake_audio_streams.h"
#include "fake/fake_event_loop.h"
#include "fake/recording_system_services.h"
#include "shared/profile_files.h"

namespace kolm::manager {
namespace {

using shared::testing::TempFolder;

// One box the host asked to show, as the recording box function received it.
struct Box {
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

// An installation folder with the shipped language files, the application object started on it and
// the host over both.
class AppWindowHostTest : public ::testing::Test {
protected:
    // Copies the three shipped language resource files from the source tree into the temp
    // installation folder, so an application started on that folder has texts in each language.
    AppWindowHostTest() {
        kolm::testing::TestApplication();
        for (const char* code : {"Enu", "Chs", "Cht"}) {
            const std::string name = std::string("ORVANELindrelRes") + code + ".dll";
            std::filesystem::copy_file(std::filesystem::path(KOLM_SOURCE_DIR) / "data" / "manager_lang" / name,
                                       folder_ / name);
        }
    }

    // Writes the language into the profile file and starts the application on the folder with a
    // fixed option string. Then it builds the host with a box function that records each box
    // instead of showing it. A failed ASSERT here ends only start(), not the calling test.
    void start(int language) {
        ASSERT_TRUE(shared::ProfileFiles().writeText(folder_ / "OrvaneLindrel.dll", "LANGUAGE", "DEFAULT",
                                                     std::to_string(language)));
        // Replaces any earlier application, so each language case starts afresh.
        app_ = std::make_unique<CManagerApp>(
            ManagerAppServices{instance_, audio_, settings_, {}},
            ManagerStartContext{folder_.path(), {"#WITHTA#WITHINFO#MCUVERSION_0_#ORVANEVER#SETTINGPAGE"}, "en_US", {}});
        ASSERT_EQ(app_->InitInstance(), CManagerApp::StartResult::Run);
        host_ = std::make_unique<AppWindowHost>(
            *app_, system_, [this](QWidget*, QMessageBox::Icon icon, const QString& title, const QString& text) {
                boxes_.push_back({icon, title, text});
            });
    }

    TempFolder folder_;
    OwnerInstance instance_;
    platform::fake::FakeAudioDevices audio_;
    ProfileSettingsAccess settings_{folder_.path()};
    platform::fake::RecordingSystemServices system_;
    std::unique_ptr<CManagerApp> app_;
    std::unique_ptr<AppWindowHost> host_;
    std::vector<Box> boxes_;
};

// For each language, the settings-only sheet returns 1 and shows exactly one information box, with
// its title and text in that language.
TEST_F(AppWindowHostTest, SettingsOnlySheetSaysItIsMissingInTheLanguageOfTheTexts) {
    const struct {
        int language;
        const char* title;
        const char* text;
    } cases[] = {
        {kEnglish, "Settings", "The settings are not available in this version."},
        {kSimplifiedChinese, "设置", "此版本不提供设置。"},
        {kTraditionalChinese, "設定", "此版本不提供設定。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        boxes_.clear();
        start(c.language);
        EXPECT_EQ(host_->runSettingsSheet(MainWindowHost::SheetStart::FirstPage), 1);
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].icon, QMessageBox::Information);
        EXPECT_EQ(boxes_[0].title, QString::fromUtf8(c.title));
        EXPECT_EQ(boxes_[0].text, QString::fromUtf8(c.text));
    }
}

TEST_F(AppWindowHostTest, AStandInSheetReplacesTheBoxAndGivesItsResult) {
    start(kEnglish);
    std::vector<MainWindowHost::SheetStart> starts;
    host_->setSettingsSheet([&starts](MainWindowHost::SheetStart start) {
        starts.push_back(start);
        return MainWindowHost::kOpenMainWindow;
    });
    EXPECT_EQ(host_->runSettingsSheet(MainWindowHost::SheetStart::FirstPage), MainWindowHost::kOpenMainWindow);
    EXPECT_EQ(starts, std::vector<MainWindowHost::SheetStart>{MainWindowHost::SheetStart::FirstPage});
    EXPECT_TRUE(boxes_.empty());
}

// While the desktop can open things, both calls stay silent. Once it cannot, openAddress returns
// false and each call shows a warning. The address box names the address; the help box carries the
// given title, and its text begins with the page path.
TEST_F(AppWindowHostTest, DesktopOpenerFailureIsShownWithTheTarget) {
    start(kEnglish);
    const QString address = QStringLiteral("https://secure.skype.com/store");
    const QString page = QStringLiteral("/opt/kolm/Help/ENU/PhoneShortcutDefinition.html");

    EXPECT_TRUE(host_->openAddress(address));
    host_->showHelp(page, QStringLiteral("Keys"));
    EXPECT_TRUE(boxes_.empty());

    system_.setOpenWithDesktopResult(false);  // no opener on this desktop
    EXPECT_FALSE(host_->openAddress(address));
    host_->showHelp(page, QStringLiteral("Keys"));
    ASSERT_EQ(boxes_.size(), 2u);
    for (const Box& box : boxes_) EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_EQ(boxes_[0].text, address + QStringLiteral(" could not be opened: this computer has no program set to open it."));
    EXPECT_EQ(boxes_[1].title, QStringLiteral("Keys"));
    EXPECT_TRUE(boxes_[1].text.startsWith(page)) << boxes_[1].text.toStdString();
}

// A help window set on the host is used instead of the desktop, so the failing desktop opener
// never produces a box.
TEST_F(AppWindowHostTest, HelpWindowShowsThePageInsteadOfTheDesktop) {
    start(kEnglish);
    std::vector<std::pair<QString, QString>> shown;
    host_->setHelpWindow([&shown](const QString& file, const QString& title) { shown.emplace_back(file, title); });
    system_.setOpenWithDesktopResult(false);  // would be a warning box if the desktop were asked
    const QString page = QStringLiteral("/opt/kolm/Help/ENU/PhoneShortcutDefinition.html");
    host_->showHelp(page, QStringLiteral("Keys"));
    EXPECT_EQ(shown, (std::vector<std::pair<QString, QString>>{{page, QStringLiteral("Keys")}}));
    EXPECT_TRUE(boxes_.empty());
}

}  // namespace
}  // namespace kolm::manager

namespace kolm::manager {
namespace {

// stopPlayback does nothing before any player is set. After setPlayer, a 2 s message stopped at
// 200 ms ends playback and leaves no stream open.
TEST_F(AppWindowHostTest, StopPlaybackStopsTheSharedPlayer) {
    using namespace std::chrono_literals;
    start(kEnglish);
    // The fixture has no time, loop or streams of its own, so the player gets local ones here over
    // the fixture's devices.
    platform::fake::VirtualTime time;
    platform::fake::FakeEventLoop loop(time);
    platform::fake::FakeAudioStreams streams(time, audio_);
    audio_.setOutputDevices({"Desk Speakers"});
    SharedWavePlayer player(loop, streams);
    // Forwards each message the loop delivers to the player while time advances.
    loop.setWindowProc([&player](const platform::Message& message) {
        player.onNotice(message);
        return 0;
    });
    host_->stopPlayback();  // nothing plays, and without a player nothing can
    host_->setPlayer(&player);
    const auto file = folder_ / "message.wav";
    test::WriteFile(file, test::Canonical(1, 8000, 16, test::Le16Samples(test::Ramp(16000))));
    ASSERT_TRUE(player.play(file, "Desk Speakers", {}));
    time.advance(200ms);
    host_->stopPlayback();
    EXPECT_FALSE(player.playing());
    EXPECT_EQ(streams.liveStreams(), 0);
}

}  // namespace
}  // namespace kolm::manager
