// The telephone set-up page's machine in the program: the middleware's autostart entry and the
// program-wide playback device.
#include "program/app_telephone_setup.h"

#include <gtest/gtest.h>

#include "../qt_test_application.h"
#include "../shared/temp_folder.h"
#include "owner_instance.h"
#include "fake/fake_audio_devices.h"
#include "fake/fake_audio_streams.h"
#include "fake/fake_event_loop.h"
#include "fake/recording_system_services.h"

namespace kolm::manager {
namespace {

// Members are built in declaration order, and later ones take earlier ones. The loop and streams
// use time_ and audio_; app_ uses the instance, audio, settings and folder; telephone_ uses all of
// them. So the order must stay as it is.
class AppTelephoneSetupTest : public ::testing::Test {
protected:
    AppTelephoneSetupTest() { kolm::testing::TestApplication(); }

    shared::testing::TempFolder folder_;
    OwnerInstance instance_;
    platform::fake::FakeAudioDevices audio_;
    ProfileSettingsAccess settings_{folder_.path()};
    platform::fake::RecordingSystemServices system_;
    platform::fake::VirtualTime time_;
    platform::fake::FakeEventLoop loop_{time_};
    platform::fake::FakeAudioStreams streams_{time_, audio_};
    CManagerApp app_{ManagerAppServices{instance_, audio_, settings_, {}},
                     ManagerStartContext{folder_.path(), {}, "en_US", {}}};
    AppTelephoneSetup telephone_{loop_, streams_, audio_, app_, system_};
};

// With no middleware file in the installation folder, enabling fails and writes nothing. Once the
// file exists, enabling adds exactly one entry that runs it with RUNSTART, and disabling removes
// it again.
TEST_F(AppTelephoneSetupTest, TheStartUpOptionWritesAndRemovesTheMiddlewaresAutostartEntry) {
    // No middleware installed: nothing to start.
    EXPECT_FALSE(telephone_.setMiddlewareAutostart(true));
    EXPECT_TRUE(system_.autostartEntries().empty());
    shared::testing::WriteBytes(folder_.path() / "middleware", "#!");
    ASSERT_TRUE(telephone_.setMiddlewareAutostart(true));
    using Entry = platform::fake::RecordingSystemServices::AutostartEntry;
    const auto& entries = system_.autostartEntries();
    ASSERT_EQ(entries.count("KolmSkypeFlash"), 1U);
    EXPECT_EQ(entries.at("KolmSkypeFlash"), (Entry{folder_.path() / "middleware", {"RUNSTART"}}));
    ASSERT_TRUE(telephone_.setMiddlewareAutostart(false));
    EXPECT_TRUE(system_.autostartEntries().empty());
}

// The trailing space in the first output name is trimmed from the list. Setting the playback
// device stores the name on the application and the id on the setup.
TEST_F(AppTelephoneSetupTest, DevicesAndThePlaybackDeviceAreTheApplications) {
    audio_.setOutputDevices({"Speakers ", "Orvane USB VOIP Device"});
    audio_.setInputDevices({"Orvane USB VOIP Device"});
    EXPECT_EQ(telephone_.playbackDevices(), (QStringList{"Speakers", "Orvane USB VOIP Device"}));
    EXPECT_EQ(telephone_.recordingDevices(), QStringList{"Orvane USB VOIP Device"});
    telephone_.setPlaybackDevice("Orvane USB VOIP Device", 1);
    EXPECT_EQ(app_.playbackDeviceName(), "Orvane USB VOIP Device");
    EXPECT_EQ(telephone_.playbackDevice().id, 1);
}

}  // namespace
}  // namespace kolm::manager
