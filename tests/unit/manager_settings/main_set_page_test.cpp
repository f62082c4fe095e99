// The main settings page: the handset's speaker volume through the mixer, and the sheet it opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "fake/fake_audio_devices.h"
#include "frame/skin/skin_button.h"
#include "fake/fake_event_loop.h"
#include "settings/custom_property_sheet.h"
#include "settings/dial_mode_page.h"
#include "settings/skin_check_box.h"
#include "settings/handset_speaker_volume.h"
#include "settings/main_set_page.h"
#include "settings/settings_set.h"
#include "settings/skin_slider.h"
#include "settings_test_support.h"

namespace kolm::manager::testing {
namespace {

using platform::AudioDirection;

// The slider runs 0 to 100 and the mixer up to 65535, but position 100 stands for 49151, and
// anything from 49150 up shows as 100. Going back, a position sets 49151 times the position over
// 100, rounded down: 1 gives 491, 50 gives 24575, 66 gives 32439. The two directions do not
// round-trip: 32768 shows 66, yet 66 sets 32439.
TEST(HandsetVolumeArithmeticTest, SliderAndMixerScales) {
    struct ToSlider {
        int volume;
        int position;
    };
    for (const ToSlider& c : {ToSlider{0, 0}, ToSlider{327, 0}, ToSlider{328, 1}, ToSlider{32768, 66},
                              ToSlider{48823, 98}, ToSlider{49150, 100}, ToSlider{49151, 100}, ToSlider{49806, 100},
                              ToSlider{65535, 100}}) {
        EXPECT_EQ(SliderPositionForVolume(c.volume), c.position) << "volume " << c.volume;
    }
    struct ToMixer {
        int position;
        int volume;
    };
    for (const ToMixer& c : {ToMixer{0, 0}, ToMixer{1, 491}, ToMixer{50, 24575}, ToMixer{66, 32439},
                             ToMixer{100, 49151}}) {
        EXPECT_EQ(VolumeForSliderPosition(c.position), c.volume) << "position " << c.position;
    }
}

// The exact name matches, and so does the name followed by a profile such as Analog Stereo. A
// different case or a longer word does not match.
TEST(HandsetVolumeArithmeticTest, TheHandsetIsKnownByItsNameWithOrWithoutTheProfile) {
    for (const auto& [name, handset] : std::vector<std::pair<std::string, bool>>{
             {"Orvane USB VOIP Device", true},
             {"Orvane USB VOIP Device Analog Stereo", true},
             {"orvane usb voip device", false},
             {"Orvane USB VOIP Devices", false},
             {"Built-in Audio", false}}) {
        EXPECT_EQ(IsHandsetDeviceName(name), handset) << name;
    }
}

// The loop's window procedure forwards every notice to the settings set once one exists, so queued
// notices reach it when time_ runs pending work.
class MainSetPageTest : public SettingsTest {
protected:
    static constexpr const char* kHandset = "Orvane USB VOIP Device";

    MainSetPageTest() {
        loop_.setWindowProc([this](const platform::Message& message) {
            if (set_) set_->onNotice(message);
            return 0;
        });
    }
    // Adds a playback device named as the handset, with both channels at volume.
    void plugHandset(std::uint16_t volume) {
        platform::fake::FakeSoundDevice handset = platform::fake::FakeSoundDevice::named(kHandset);
        handset.volume = {volume, volume};
        sound_.addDevice(AudioDirection::kPlayback, handset);
    }
    // Builds the settings set over volume_, lets its factory make the settings page, shows it, and
    // returns the main set page inside it.
    CMainSetPage* makePage() {
        set_ = std::make_unique<SettingsSet>(services_, SettingsStart{}, &volume_, &settingsDialogs_);
        page_ = set_->factory({})(PageKind::Settings, nullptr);
        page_->show();
        return set_->mainSetPage();
    }
    int slider() const { return set_->mainSetPage()->volumeSlider()->value(); }
    // Clicks the slider's channel where it stands for `position`.
    void clickSlider(int position) {
        CSkinSlider* s = set_->mainSetPage()->volumeSlider();
        const QRect channel = s->channelRect();
        for (int x = channel.left(); x <= channel.right(); ++x) {
            if (s->positionAt(QPoint(x, channel.center().y())) == position) {
                QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(x, channel.center().y()));
                return;
            }
        }
        FAIL() << "no point of the channel stands for " << position;
    }

    platform::fake::VirtualTime time_;
    platform::fake::FakeEventLoop loop_{time_};
    platform::fake::FakeAudioDevices sound_;
    HandsetSpeakerVolume volume_{sound_, sound_, loop_};
    std::unique_ptr<SettingsSet> set_;
    std::unique_ptr<ManagerPage> page_;
};

// The handset at 32768 shows 66. Position 1 sets 491 on both channels. Position 3 sets 1474, and
// after the mixer's notice runs the slider still shows 3. The desk speakers are never touched and
// stay at 65535.
TEST_F(MainSetPageTest, TheSliderShowsAndSetsTheHandsetsSpeaker) {
    sound_.setOutputDevices({"Desk speakers"});
    plugHandset(32768);
    makePage();
    EXPECT_EQ(slider(), 66);
    clickSlider(1);
    EXPECT_EQ(slider(), 1);
    ASSERT_FALSE(sound_.mixerLog().empty());
    EXPECT_EQ(sound_.mixerLog().back(), "playback Orvane USB VOIP Device volume 491,491");
    // A position whose volume reads back as another position: the slider keeps what the user chose
    // when the mixer tells of the change.
    clickSlider(3);
    EXPECT_EQ(sound_.mixerLog().back(), "playback Orvane USB VOIP Device volume 1474,1474");
    time_.runPending();
    EXPECT_EQ(slider(), 3);
    EXPECT_EQ(sound_.device(AudioDirection::kPlayback, "Desk speakers")->volume,
              (std::vector<std::uint16_t>{65535, 65535}));
}

// A mixer change from outside to 49151 shows as 100 once pending work runs.
TEST_F(MainSetPageTest, TheSliderFollowsChangesMadeElsewhere) {
    plugHandset(32768);
    makePage();
    sound_.changeVolumeOutside(AudioDirection::kPlayback, kHandset, {49151, 49151});
    time_.runPending();
    EXPECT_EQ(slider(), 100);
}

// Unplugging, followed by the AudioDevicesChanged notice, drops the mixer watch; the slider keeps
// 66 and clicks set nothing. Plugging back in at 65535 watches the mixer again and shows 100.
TEST_F(MainSetPageTest, UnpluggingAndPluggingTheHandsetFindsItsMixerAgain) {
    plugHandset(32768);
    makePage();
    ASSERT_EQ(sound_.watchCount(), 1u);
    sound_.removeDevice(AudioDirection::kPlayback, kHandset);
    page_->pageNotice(PageNotice::AudioDevicesChanged);
    EXPECT_EQ(sound_.watchCount(), 0u);
    EXPECT_EQ(slider(), 66) << "without the handset the slider stays";
    const std::size_t setsBefore = sound_.mixerLog().size();
    clickSlider(10);
    EXPECT_EQ(sound_.mixerLog().size(), setsBefore) << "without the handset moving the slider sets nothing";

    plugHandset(65535);
    page_->pageNotice(PageNotice::AudioDevicesChanged);
    EXPECT_EQ(sound_.watchCount(), 1u);
    EXPECT_EQ(slider(), 100);
}

// Runs `action` on the modal dialog that the next call opens, once it is open.
void WhenModal(std::function<void(QDialog&)> action) {
    // The zero-delay timer fires inside the modal dialog's own event loop, so WhenModal must be
    // called before the click or call that opens the dialog. An ASSERT here returns only from the
    // lambda.
    QTimer::singleShot(0, [action = std::move(action)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        action(*dialog);
    });
}

// openSheet() points at the sheet only while it is open and is null again afterwards. The sheet
// starts on the first of its three pages.
TEST_F(MainSetPageTest, AdvancedSettingsOpensTheSheetAtItsFirstPage) {
    makePage();
    QStringList titles;
    bool sawSheet = false;
    WhenModal([&](QDialog& dialog) {
        auto* sheet = dynamic_cast<CCustomPropertySheet*>(&dialog);
        ASSERT_NE(sheet, nullptr);
        sawSheet = set_->mainSetPage()->openSheet() == sheet;
        titles = sheet->titles();
        EXPECT_EQ(sheet->currentIndex(), 0);
        sheet->reject();
    });
    QTest::mouseClick(set_->mainSetPage()->advancedButton(), Qt::LeftButton);
    EXPECT_TRUE(sawSheet);
    EXPECT_EQ(titles, (QStringList{"IDS_TELEPHONE_SETUP", "IDS_DIALING_MODE", "IDS_UTILITY_INFORMATION"}));
    EXPECT_EQ(set_->mainSetPage()->openSheet(), nullptr);
}

// The sheet's dialing page first shows phone mode from the initial settings. After the file is
// rewritten and SettingsReloaded reaches the main page, the still-open page shows both lines
// without being reopened.
TEST_F(MainSetPageTest, TheMiddlewaresReloadShowsTheStoredModeInAnOpenSheet) {
    writeSettings("[CONNECT]\nMODE=0\n[VM]\nDEFAULTPSTN=0\n");
    makePage();
    int phoneModeBefore = -1;
    int bothModeAfter = -1;
    WhenModal([&](QDialog& dialog) {
        auto& sheet = static_cast<CCustomPropertySheet&>(dialog);
        sheet.setCurrentPage(SheetPageIndexOf({}).dialingMode);
        auto* dialMode = static_cast<CDialModePage*>(sheet.page(sheet.currentIndex()));
        phoneModeBefore = dialMode->phoneMode()->GetCheck();
        // The middleware wrote both lines and says it has read them (1824 to the main window).
        writeSettings("[CONNECT]\nMODE=1\n[VM]\nDEFAULTPSTN=1\n");
        page_->pageNotice(PageNotice::SettingsReloaded);
        bothModeAfter = dialMode->bothMode()->GetCheck();
        sheet.reject();
    });
    QTest::mouseClick(set_->mainSetPage()->advancedButton(), Qt::LeftButton);
    EXPECT_EQ(phoneModeBefore, 1);
    EXPECT_EQ(bothModeAfter, 1);
}

// Run as the settings sheet alone, the sheet starts at page 0 with an Open the manager button and
// hands back kOpenMainWindow. Run from the about command, it starts on the information page, index
// 2, with no such button.
TEST_F(MainSetPageTest, OnlyTheSheetAloneOffersTheMainWindow) {
    // Gives IDS_OPEN_MANAGER a text so the button can be found by its caption.
    host_.texts = {{"IDS_OPEN_MANAGER", "Open the manager"}};
    makePage();
    for (const bool settingsOnly : {true, false}) {
        bool offered = false;
        int current = -1;
        WhenModal([&](QDialog& dialog) {
            for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
                if (button->text() == "Open the manager") offered = true;
            }
            current = static_cast<CCustomPropertySheet&>(dialog).currentIndex();
            dialog.done(settingsOnly ? MainWindowHost::kOpenMainWindow : QDialog::Rejected);
        });
        const auto start =
            settingsOnly ? MainWindowHost::SheetStart::FirstPage : MainWindowHost::SheetStart::InformationPage;
        const int result = set_->runSheet(start, nullptr, settingsOnly);
        EXPECT_EQ(offered, settingsOnly);
        EXPECT_EQ(current, settingsOnly ? 0 : 2) << "the about command opens the information page";
        EXPECT_EQ(result, settingsOnly ? MainWindowHost::kOpenMainWindow : int(QDialog::Rejected));
    }
}

}  // namespace
}  // namespace kolm::manager::testing
