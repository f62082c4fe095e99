// The telephone set-up page: what Apply writes and the order of its notices, the greeting's
// recorder on virtual time (ticks, pause and resume, the beep after the recording) and the devices.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QTest>
#include <QTableWidget>
#include <cstring>

#include "audio/canonical_wave_header.h"
#include "frame/skin/skin_button.h"
#include "settings/greeting_recorder.h"
#include "settings/ring_list_dlg.h"
#include "settings/setting_page.h"
#include "settings/skin_check_box.h"
#include "settings/skin_slider.h"
#include "telephone_setup_fixture.h"

namespace kolm::manager::testing {
namespace {

namespace fs = std::filesystem;
using platform::Milliseconds;

// The same name is given to both an output and an input device, so the handset can both play and
// capture.
const std::string kHandset = "Orvane USB VOIP Device";

// Little-endian read: bytes at..at+3, highest first. Bytes 10 00 00 00 give 16.
std::uint32_t Le32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}
std::uint16_t Le16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
}

// A click on an option box as the user makes it (the box changes its own state first).
void ClickBox(CSkinCheckBox* box) {
    // Pages in these tests are never shown, so a box may have no size. It is given at least 20×20
    // so the click point (5, height/2) lands inside it.
    if (box->size().isEmpty() || box->width() < 10) box->resize(std::max(box->sizeHint().width(), 20), 20);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
}

// Each test starts with three shipped rings and the handset second among outputs and inputs (index
// 1). The saved device is Speakers (id 0), voicemail is on, and the settings file has the
// telephone line as default, auto-start on and power policy 0.
class SettingPageTest : public TelephoneSetupTest {
protected:
    SettingPageTest() {
        shipRings({"DEFAULT.WAV", "Marimba.WAV", "Chimes.WAV"});
        system_.devices.setOutputDevices({"Speakers", kHandset});
        system_.devices.setInputDevices({"Built-in Microphone", kHandset});
        system_.device = {"Speakers", 0};
        settings_.start.hasVoicemail = true;
        writeSettings("[VM]\nDEFAULTPSTN=1\nPLAYDEV=Speakers\n[APSETTINGS]\nAUTOSTARTAP=1\n[POWERSCHEME]\nPOLICY=0\n");
    }
    // OnSetActive loads the settings into the controls; tests touch controls only after it.
    std::unique_ptr<CSettingPage> openPage() {
        auto page = std::make_unique<CSettingPage>(settings_);
        page->OnSetActive();
        return page;
    }
    // Keeps only the line-dial notices, with their parameter, in the order sent.
    std::vector<std::pair<ChangeCode, platform::LParam>> lineDialModes() const {
        std::vector<std::pair<ChangeCode, platform::LParam>> found;
        for (const auto& sent : notifier_.sent) {
            if (sent.first == ChangeCode::kLineDialMode) found.push_back(sent);
        }
        return found;
    }
    // Samples the virtual handset's microphone hears.
    void speakIntoHandset(std::size_t samples) {
        platform::fake::FakeSoundDevice* microphone = system_.devices.device(platform::AudioDirection::kCapture, kHandset);
        ASSERT_NE(microphone, nullptr);
        // The captured samples are a repeating ramp 0..299.
        for (std::size_t i = 0; i < samples; ++i) microphone->toCapture.push_back(static_cast<std::int16_t>(i % 300));
    }
    fs::path greeting() const { return folder_.path() / "AM Greeting" / "MyGreeting.WAV"; }
};

TEST_F(SettingPageTest, ApplyWritesWhatChangedAndNotifiesInOrder) {
    struct Case {
        const char* name;
        bool ring;
        bool greeting;
        bool power;
        bool device;
        std::vector<ChangeCode> codes;
    };
    const std::vector<Case> cases = {
        {"everything", true, true, true, true,
         {ChangeCode::kSettingsChanged, ChangeCode::kRingTonesChanged, ChangeCode::kPowerSchemeChanged,
          ChangeCode::kPlayDeviceChanged}},
        {"only the device", false, false, false, true, {ChangeCode::kPlayDeviceChanged}},
        {"only the ring", true, false, false, false, {ChangeCode::kRingTonesChanged}},
        {"the power option and the start-up option", false, true, true, false,
         {ChangeCode::kSettingsChanged, ChangeCode::kPowerSchemeChanged}},
        {"nothing", false, false, false, false, {}},
    };
    // The file, device and notices are reset per case because the previous case's Apply changed
    // them.
    for (const Case& c : cases) {
        writeSettings("[VM]\nDEFAULTPSTN=1\nPLAYDEV=Speakers\n[APSETTINGS]\nAUTOSTARTAP=1\n[POWERSCHEME]\nPOLICY=0\n");
        system_.device = {"Speakers", 0};
        notifier_.sent.clear();
        auto page = openPage();
        if (c.ring) page->ringCombo()->setCurrentIndex(2);
        if (c.greeting) ClickBox(page->autoStartBox());
        if (c.power) ClickBox(page->powerSchemeBox());
        // Index 1 is the handset, following the order given to setOutputDevices.
        if (c.device) page->deviceCombo()->setCurrentIndex(1);
        EXPECT_EQ(page->isModified(), c.ring || c.greeting || c.power || c.device) << c.name;
        ASSERT_TRUE(page->OnApply()) << c.name;
        // The expected order is settings, ring tones, power scheme, then play device, whichever of
        // them apply.
        EXPECT_EQ(codes(), c.codes) << c.name;
        EXPECT_FALSE(page->isModified()) << c.name;
        const std::string file = settingsBytes();
        EXPECT_EQ(file.find("DIALING=") != std::string::npos, c.ring) << c.name;
        // The greeting flag clicks the auto-start box, which turns AUTOSTARTAP from 1 to 0.
        EXPECT_EQ(file.find("AUTOSTARTAP=0") != std::string::npos, c.greeting) << c.name;
        EXPECT_EQ(file.find("POLICY=1") != std::string::npos, c.power) << c.name;
        EXPECT_EQ(store_.GetPlayDev().value_or(""), c.device ? QString::fromStdString(kHandset) : "Speakers") << c.name;
        EXPECT_EQ(system_.device.name, c.device ? QString::fromStdString(kHandset) : "Speakers") << c.name;
        if (c.device) {
            EXPECT_EQ(system_.device.id, 1) << c.name;
        }
        // Both files are removed so the next case starts only from the file it writes.
        fs::remove(settingsFile());
        fs::remove(folder_.path() / "KolmAVOP.ini");
    }
}

// The device notice reaches the middleware only once the new device is in the file.
class FileCheckingNotifier final : public MiddlewareNotifier {
public:
    explicit FileCheckingNotifier(ProfileStore& store) : store_(store) {}
    void NotifyMiddleware(ChangeCode code, platform::LParam) override {
        codes.push_back(code);
        devicesSeen.push_back(store_.GetPlayDev().value_or(""));
    }
    std::vector<ChangeCode> codes;
    QStringList devicesSeen;

private:
    ProfileStore& store_;
};

TEST_F(SettingPageTest, TheDeviceNoticeComesAfterPlayDevIsWritten) {
    FileCheckingNotifier notifier(store_);
    // The page services are built by hand so this notifier replaces the fixture's.
    PageServices pages{host_, store_, notifier, dialogs_, contacts_, false, services_.sound};
    SettingsServices settings{pages, settingsDialogs_, settings_.start, &system_};
    CSettingPage page(settings);
    page.OnSetActive();
    page.deviceCombo()->setCurrentIndex(1);
    page.OnApply();
    EXPECT_EQ(notifier.codes, std::vector<ChangeCode>{ChangeCode::kPlayDeviceChanged});
    EXPECT_EQ(notifier.devicesSeen, QStringList{QString::fromStdString(kHandset)});
}

TEST_F(SettingPageTest, GreetingChoiceAndStartUpOptionsAreSavedTogether) {
    struct Case {
        const char* name;
        bool hasVoicemail;
        int clickGreeting;  // -1: none
        std::string greeting;
        std::string type;
    };
    const std::string folder = (folder_.path() / "AM Greeting").string();
    for (const Case& c : {Case{"own greeting chosen", true, 1, folder + "/MyGreeting.WAV", "1"},
                          Case{"default greeting chosen", true, 0, folder + "/DEFAULT.WAV", "0"},
                          Case{"no voicemail: the start-up option saves the own greeting", false, -1,
                               folder + "/MyGreeting.WAV", "1"}}) {
        // Each case starts with the own greeting (type 1) and auto-start on.
        writeSettings("[VM]\nGREETINGTYPE=1\n[APSETTINGS]\nAUTOSTARTAP=1\nAUTOSTARTSKYPE=0\n");
        settings_.start.hasVoicemail = c.hasVoicemail;
        system_.autostart.clear();
        auto page = openPage();
        // With voicemail the page has the default-greeting box and no support link; without it the
        // reverse.
        EXPECT_EQ(page->defaultGreetingBox() != nullptr, c.hasVoicemail) << c.name;
        EXPECT_EQ(page->supportLink() == nullptr, c.hasVoicemail) << c.name;
        if (c.clickGreeting == 0) ClickBox(page->defaultGreetingBox());
        if (c.clickGreeting == 1) ClickBox(page->ownGreetingBox());
        ClickBox(page->autoStartBox());
        page->OnApply();
        const std::string file = settingsBytes();
        EXPECT_NE(file.find("GREETING=" + c.greeting + "\n"), std::string::npos) << c.name << file;
        EXPECT_NE(file.find("GREETINGTYPE=" + c.type + "\n"), std::string::npos) << c.name;
        EXPECT_NE(file.find("AUTOSTARTSKYPE=0\n"), std::string::npos) << c.name;
        // One auto-start call, with false, follows from the single click on the auto-start box.
        EXPECT_EQ(system_.autostart, std::vector<bool>{false}) << c.name;
    }
}

TEST_F(SettingPageTest, CancelWritesNothing) {
    auto page = openPage();
    const std::string before = settingsBytes();
    page->ringCombo()->setCurrentIndex(2);
    ClickBox(page->powerSchemeBox());
    page->deviceCombo()->setCurrentIndex(1);
    // Cancel must leave the file byte for byte as loaded and send no notice.
    page->OnCancel();
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_TRUE(codes().empty());
}

TEST_F(SettingPageTest, TheRingListDialogsOkReachesThePage) {
    auto page = openPage();
    // The runner stands in for showing the dialog: it picks row 1, accepts and returns the result.
    page->setRingListRunner([](CRingListDlg& dialog) {
        dialog.listView()->setCurrentCell(1, 1);
        dialog.OnRowClicked(1, 1);
        dialog.accept();
        return dialog.result();
    });
    page->OnEditRingList();
    EXPECT_EQ(page->selectedRing(), 1);
    EXPECT_EQ(page->ringCombo()->currentIndex(), 1);
    EXPECT_TRUE(page->isModified());
    page->OnApply();
    // Ring row 1 is the second shipped ring, Marimba.WAV, stored as a full path in ring-tone slot
    // 1.
    EXPECT_EQ(store_.GetRingTone(1).value_or("").toStdString(), (ringFolder() / "Marimba.WAV").string());
    EXPECT_EQ(codes(), std::vector<ChangeCode>{ChangeCode::kRingTonesChanged});
}

TEST_F(SettingPageTest, AMissingSavedDeviceGivesWayToTheFirstAtOnce) {
    // A saved device absent from the list, with id -1.
    system_.device = {"Gone", -1};
    auto page = openPage();
    EXPECT_EQ(page->deviceCombo()->currentText(), "Speakers");
    // The fallback to the first output is written to the store at once and is not counted as a
    // user change.
    EXPECT_EQ(store_.GetPlayDev().value_or(""), "Speakers");
    EXPECT_EQ(system_.device.id, 0);
    EXPECT_FALSE(page->isModified());
}

TEST_F(SettingPageTest, TheGreetingIsTheRecordingWithTheBeepAppended) {
    // A 44-byte wave header plus 1600 data bytes.
    const std::size_t beepBytes = 44 + 1600;
    WriteSized(folder_.path() / "bibi.wav", beepBytes);
    auto page = openPage();
    // 8000 samples are one second at the greeting's 8000 Hz.
    speakIntoHandset(8000);
    page->recordButton()->click();
    // Recording begins 300 ms after the click (see the line-moment test below).
    system_.advance(Milliseconds(300));
    ASSERT_TRUE(page->recorder()->recording());
    system_.advance(Milliseconds(1000));
    page->stopButton()->click();
    const std::uintmax_t recorded = fs::file_size(greeting());
    ASSERT_GT(recorded, 44U);
    // The beep is appended after the stop, so time is advanced before the file is read.
    system_.advance(Milliseconds(1000));
    const std::string bytes = shared::testing::ReadBytes(greeting());
    // Only the beep's data is appended, so its 44-byte header is dropped.
    ASSERT_EQ(bytes.size(), recorded + beepBytes - 44);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(Le32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(Le16(bytes, 20), 1);      // PCM
    EXPECT_EQ(Le16(bytes, 22), 1);      // mono
    EXPECT_EQ(Le32(bytes, 24), 8000U);  // samples per second
    // Byte rate 8000 samples/s × 1 channel × 2 bytes = 16000; block align 2, 16 bits.
    EXPECT_EQ(Le32(bytes, 28), 16000U);
    EXPECT_EQ(Le16(bytes, 32), 2);
    EXPECT_EQ(Le16(bytes, 34), 16);
    EXPECT_EQ(Le32(bytes, 40), bytes.size() - 44);
    EXPECT_EQ(bytes.back(), '\x01');  // the beep's last byte
}

TEST_F(SettingPageTest, AppendingTheBeepGivesNPlusMBytes) {
    struct Case {
        std::size_t dataBytes;
        std::size_t beepBytes;
    };
    // Totals: {0,45} gives 44+0+1 = 45; {1000,844} gives 1844; {16000,5000} gives 44+16000+4956 =
    // 21000.
    for (const Case& c : {Case{0, 45}, Case{1000, 44 + 800}, Case{16000, 5000}}) {
        const fs::path recording = folder_.path() / "rec.wav";
        CanonicalWaveHeader header;
        header.format = {44100, 16, 2};  // whatever the file said, the greeting's format is written
        const auto head = header.bytes();
        shared::testing::WriteBytes(recording, std::string(head.begin(), head.end()) + std::string(c.dataBytes, 'r'));
        WriteSized(folder_.path() / "beep.wav", c.beepBytes);
        // Despite the 44100 Hz stereo header, the rewritten file reports 8000 Hz mono.
        ASSERT_TRUE(AppendGreetingBeep(recording, folder_.path() / "beep.wav"));
        const std::string bytes = shared::testing::ReadBytes(recording);
        const std::size_t total = 44 + c.dataBytes + c.beepBytes - 44;
        EXPECT_EQ(bytes.size(), total) << c.dataBytes;
        EXPECT_EQ(Le32(bytes, 40), total - 44) << c.dataBytes;
        EXPECT_EQ(Le32(bytes, 24), 8000U) << c.dataBytes;
        EXPECT_EQ(Le16(bytes, 22), 1) << c.dataBytes;
    }
    // Without a beep the recording stays as it was.
    const std::string before = shared::testing::ReadBytes(folder_.path() / "rec.wav");
    // A missing beep file makes the append fail without touching the recording.
    EXPECT_FALSE(AppendGreetingBeep(folder_.path() / "rec.wav", folder_.path() / "none.wav"));
    EXPECT_EQ(shared::testing::ReadBytes(folder_.path() / "rec.wav"), before);
}

TEST_F(SettingPageTest, ARecordingStopsByItselfAfter186Ticks) {
    auto page = openPage();
    page->recordButton()->click();
    system_.advance(Milliseconds(300));
    ASSERT_TRUE(page->recorder()->recording());
    // After the 300 ms start, ticks come every 100 ms; at 185 ticks the recording is still running
    // and progress shows 185.
    system_.advance(Milliseconds(100 * 185));
    EXPECT_TRUE(page->recorder()->recording());
    EXPECT_EQ(page->progress()->value(), 185);
    // The 186th tick ends the recording, leaves the recorder idle and resets progress to 0.
    system_.advance(Milliseconds(100));
    EXPECT_FALSE(page->recorder()->busy());
    EXPECT_EQ(page->progress()->value(), 0);
}

TEST_F(SettingPageTest, RecordDuringARecordingPausesAndAgainResumes) {
    auto page = openPage();
    page->recordButton()->click();
    system_.advance(Milliseconds(300));
    EXPECT_EQ(page->recordButton()->toolTip(), "IDS_PAUSE");
    // A second click pauses: not recording but still busy, and the tooltip goes back to record.
    page->recordButton()->click();
    EXPECT_FALSE(page->recorder()->recording());
    EXPECT_TRUE(page->recorder()->busy());
    EXPECT_EQ(page->recordButton()->toolTip(), "IDS_RECORD");
    // Paused time does not count towards the limit.
    system_.advance(Milliseconds(100 * 50));
    const int ticks = page->recorder()->tick();
    page->recordButton()->click();
    EXPECT_TRUE(page->recorder()->recording());
    EXPECT_EQ(page->recordButton()->toolTip(), "IDS_PAUSE");
    system_.advance(Milliseconds(100));
    // Once resumed, 100 ms adds exactly one tick; the 5 s paused added none.
    EXPECT_EQ(page->recorder()->tick(), ticks + 1);
}

TEST_F(SettingPageTest, TheHandsetLineIsAskedForAndGivenBackOnlyWithTheTelephoneLineAsDefault) {
    WriteSized(folder_.path() / "bibi.wav", 100);
    for (const int pstn : {1, 0}) {
        // DEFAULTPSTN 1 makes the telephone line the default; 0 does not.
        writeSettings("[VM]\nDEFAULTPSTN=" + std::to_string(pstn) + "\nPLAYDEV=Speakers\n");
        notifier_.sent.clear();
        auto page = openPage();
        page->recordButton()->click();
        system_.advance(Milliseconds(300));
        page->stopButton()->click();
        system_.advance(Milliseconds(1000));
        page->playButton()->click();
        // 20 s is well beyond the short greeting plus its 100-byte beep, so playback has ended.
        system_.advance(Milliseconds(100 * 200));
        using Sent = std::pair<ChangeCode, platform::LParam>;
        const std::vector<Sent> expected =
            pstn == 1 ? std::vector<Sent>{{ChangeCode::kLineDialMode, 1}, {ChangeCode::kLineDialMode, 0},
                                          {ChangeCode::kLineDialMode, 1}, {ChangeCode::kLineDialMode, 0}}
                      : std::vector<Sent>{};
        EXPECT_EQ(lineDialModes(), expected) << "DEFAULTPSTN " << pstn;
        EXPECT_FALSE(page->recorder()->busy()) << "DEFAULTPSTN " << pstn;
    }
}

TEST_F(SettingPageTest, TheGreetingPlaysOnTheHandsetAndItsEndResetsTheProgress) {
    // 8000 frames at 8000 Hz, 16-bit mono, is one second of audio; 2 s of virtual time lets it
    // end.
    const std::size_t frames = 8000;  // one second
    CanonicalWaveHeader header;
    header.format = {8000, 16, 1};
    header.dataSize = frames * 2;
    const auto head = header.bytes();
    fs::create_directories(greeting().parent_path());
    shared::testing::WriteBytes(greeting(), std::string(head.begin(), head.end()) + std::string(frames * 2, '\x02'));
    auto page = openPage();
    page->playButton()->click();
    EXPECT_TRUE(page->recorder()->playing());
    EXPECT_EQ(page->playButton()->toolTip(), "IDS_PAUSE");
    system_.advance(Milliseconds(2000));
    EXPECT_FALSE(page->recorder()->busy());
    EXPECT_EQ(page->progress()->value(), 0);
    EXPECT_EQ(page->playButton()->toolTip(), "IDS_PLAY");
    // Every frame of the greeting reaches the handset's playback device.
    EXPECT_EQ(system_.devices.device(platform::AudioDirection::kPlayback, kHandset)->played.size(), frames);
    EXPECT_EQ(lineDialModes().back(), std::make_pair(ChangeCode::kLineDialMode, platform::LParam{0}));
}

TEST_F(SettingPageTest, WithNothingToPlayOrNoMicrophoneTheLineGoesBackAtOnce) {
    // The handset is dropped from the inputs so recording has no microphone.
    system_.devices.setInputDevices({"Built-in Microphone"});
    auto page = openPage();
    page->playButton()->click();  // no greeting recorded yet
    page->recordButton()->click();
    system_.advance(Milliseconds(300));
    EXPECT_FALSE(page->recorder()->busy());
    using Sent = std::pair<ChangeCode, platform::LParam>;
    // Both failed starts still ask for the line and give it back at once: 1, 0, then 1, 0.
    EXPECT_EQ(lineDialModes(), (std::vector<Sent>{{ChangeCode::kLineDialMode, 1}, {ChangeCode::kLineDialMode, 0},
                                                  {ChangeCode::kLineDialMode, 1}, {ChangeCode::kLineDialMode, 0}}));
    EXPECT_FALSE(page->recorder()->handsetAudioHeld());
}

TEST_F(SettingPageTest, RecordingStartsOnlyAfterTheLinesMomentOnTheLoopsTimer) {
    auto page = openPage();
    page->recordButton()->click();
    // The line request goes out on the click itself; recording waits for the timer.
    EXPECT_EQ(codes(), std::vector<ChangeCode>{ChangeCode::kLineDialMode});
    system_.advance(Milliseconds(299));
    EXPECT_FALSE(page->recorder()->recording());
    system_.advance(Milliseconds(1));
    // Recording begins at exactly 300 ms, together with the notice that stops the responding tone.
    EXPECT_TRUE(page->recorder()->recording());
    EXPECT_EQ(codes(), (std::vector<ChangeCode>{ChangeCode::kLineDialMode, ChangeCode::kStopRespondingTone}));
    // Stop before the recording began: nothing recorded, the line given back.
    auto second = openPage();
    notifier_.sent.clear();
    // Stops the first page's recording so that only the second page's run is left.
    page->stopButton()->click();
    second->recordButton()->click();
    // Stopped before its 300 ms passed: nothing is recorded, and the 2 s advance lets every
    // pending timer fire.
    second->stopButton()->click();
    system_.advance(Milliseconds(2000));
    EXPECT_FALSE(second->recorder()->busy());
    EXPECT_FALSE(second->recorder()->handsetAudioHeld());
}

TEST_F(SettingPageTest, OtherProductsHideTheRingGroupAndTheStartUpTitle) {
    settings_.start.zembra = false;
    auto page = openPage();
    // isVisible is false for any widget never shown, so the page is shown first.
    page->show();
    EXPECT_FALSE(page->ringGroup()->isVisible());
    // The title is set even while the group is hidden.
    EXPECT_EQ(page->ringGroup()->title(), "IDS_TITLE_DIALRING");
    EXPECT_TRUE(page->autoStartBox()->isVisible());
    settings_.start.zembra = true;
    auto zembra = openPage();
    zembra->show();
    EXPECT_TRUE(zembra->ringGroup()->isVisible());
    EXPECT_EQ(zembra->ringGroup()->title(), "IDS_TITLE_RING");
}

TEST_F(SettingPageTest, TheRecordControlsShowOnlyForTheOwnGreeting) {
    writeSettings("[VM]\nGREETINGTYPE=0\n");
    auto page = openPage();
    page->show();
    EXPECT_FALSE(page->recordButton()->isVisible());
    // Choosing the own greeting shows the record controls and unchecks the default box, as in a
    // radio pair.
    ClickBox(page->ownGreetingBox());
    EXPECT_TRUE(page->recordButton()->isVisible());
    EXPECT_EQ(page->defaultGreetingBox()->GetCheck(), 0);
    ClickBox(page->defaultGreetingBox());
    EXPECT_FALSE(page->recordButton()->isVisible());
}

}  // namespace
}  // namespace kolm::manager::testing
