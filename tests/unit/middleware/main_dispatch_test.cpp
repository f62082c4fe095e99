/*
 * Tests MainDispatch, which takes window messages from a FakeEventLoop and turns them into calls
 * on ports. Handset and controller key messages become PhoneKeysPort::HandleKey actions, and
 * controller requests and information are answered through sendMcuItem and sendMcuText.
 * Device-interface arrivals and removals reopen or take down the handset, and loop timers drive
 * link discovery, launch and the LEDs. The fixture runs on VirtualTime, so time_.advance fires due
 * timers, and their messages reach dispatch_.handle through the window procedure. Mocks stand for
 * most ports, while FakeHandset and FakeAudio record requests in lists and counters that the tests
 * compare.
 */
#include "core/main_dispatch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "device/device_messages.h"
#include "core/window_messages.h"
#include "device/key_actions.h"
#include "fake/fake_event_loop.h"
#include "shared/settings_keys.h"

namespace kolm::middleware {
namespace {

using platform::Milliseconds;
using platform::fake::FakeEventLoop;
using platform::fake::VirtualTime;
using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::StrictMock;

// The fixture wraps this in StrictMock, so any HandleKey call without a matching EXPECT_CALL fails
// the test; a test that presses keys must expect them.
class MockKeyHandler : public PhoneKeysPort {
public:
    MOCK_METHOD(void, HandleKey, (int action, std::int64_t count, bool keyUp), (override));
};

// Used as a NiceMock, so calls without ON_CALL return default values (false, 0, an empty string)
// silently.
class MockSkypeLink : public SkypeLinkPort {
public:
    MOCK_METHOD(bool, attached, (), (const, override));
    MOCK_METHOD(bool, userOffline, (), (const, override));
    MOCK_METHOD(void, sendCommand, (std::string_view), (override));
    MOCK_METHOD(void, broadcastDiscover, (), (override));
    MOCK_METHOD(void, startSkype, (), (override));
    MOCK_METHOD(std::uint8_t, connectionState, (), (const, override));
    MOCK_METHOD(std::string, userHandle, (), (const, override));
    MOCK_METHOD(std::string, statusName, (int), (const, override));
};

// Used as a NiceMock. currentCall defaults to an empty optional, which is the no-call state, and
// numberAllowed defaults to false.
class MockPhone : public PhonePort {
public:
    MOCK_METHOD(void, setIdle, (), (override));
    MOCK_METHOD(std::optional<ShownCall>, currentCall, (), (const, override));
    MOCK_METHOD(void, hangUp, (bool), (override));
    MOCK_METHOD(void, refreshStatus, (), (override));
    MOCK_METHOD(bool, numberAllowed, (const std::string&), (const, override));
    MOCK_METHOD(void, sendPhonebookEntry, (int), (override));
    MOCK_METHOD(void, resetState, (), (override));
    MOCK_METHOD(void, onManagerRequest, (shared::ChangeCode, platform::LParam), (override));
    MOCK_METHOD(void, queryCallHistory, (), (override));
    MOCK_METHOD(void, clearPendingItems, (), (override));
};

// takeLineMenuDigit defaults to false under NiceMock, so digits pass on to the key handler unless
// a test says otherwise.
class MockAnsweringMachine : public AnsweringMachinePort {
public:
    MOCK_METHOD(void, pushSettingsToHandset, (), (override));
    MOCK_METHOD((std::array<bool, 4>), indicatorStates, (), (const, override));
    MOCK_METHOD(void, playbackRequest, (int), (override));
    MOCK_METHOD(bool, takeLineMenuDigit, (std::uint8_t), (override));
    MOCK_METHOD(void, stopDriverPlayer, (), (override));
    MOCK_METHOD(void, reloadSettings, (), (override));
    MOCK_METHOD(void, loadSettings, (), (override));
    MOCK_METHOD(void, prepareLineMenu, (), (override));
    MOCK_METHOD(void, endLineMenu, (), (override));
};

// openManager's flag is checked as true on activation and as false when the handset is taken down.
class MockManagerLink : public ManagerLinkPort {
public:
    MOCK_METHOD(void, openManager, (bool), (override));
    MOCK_METHOD(void, openManagerMainWindow, (), (override));
    MOCK_METHOD(void, notifyManager, (shared::ChangeCode), (override));
};

// The handset mixer's recording-line mute as a test sets it; nothing while there is no mixer.
class FakeAudio final : public QuietAudio {
public:
    std::optional<bool> recordingLineMute() override { return mute; }
    // Counts mixer closes, so the removal tests can tell whether the handset's sound card was
    // treated as gone.
    void closeHandsetMixer() override { ++mixerCloses; }
    std::optional<bool> mute;
    int mixerCloses = 0;
};

// Plays the handset. config_, open_ and usbId are set by tests, and every request from the
// dispatcher is recorded in the public fields below.
class FakeHandset : public HandsetPort {
public:
    const DeviceConfig& config() const override { return config_; }
    bool isOpen() const override { return open_; }
    std::string_view usbIdText() const override { return usbId; }
    void signalBuzzer() override { ++buzzes; }
    void closeHandset() override { open_ = false; }
    // Each open is appended with its scan mode, so opens lists reopen attempts in order, and open_
    // becomes true.
    void openHandset(ScanMode mode) override {
        opens.push_back(mode);
        open_ = true;
    }
    void setVolumeLeds(bool on) override { volumeLedsOn.push_back(on); }
    void onMuteBlinkTimer() override { ++muteBlinks; }
    void onOutputPacingTimer() override { ++pacingTicks; }
    void retryDriverInterface() override { ++driverRetries; }
    void clearCachedDisplayText() override { ++textClears; }
    // Items and texts go into one list as "item N=V" and "text N=T", so the display's exact
    // sequence can be compared as strings.
    void sendMcuItem(std::uint8_t item, std::uint8_t value) override {
        shown.push_back("item " + std::to_string(item) + "=" + std::to_string(value));
    }
    void sendMcuText(std::string_view text, std::uint8_t item) override {
        shown.push_back("text " + std::to_string(item) + "=" + std::string(text));
    }
    void setMcuDescriptor(const McuDescriptor& mcu) override { descriptor = mcu; }
    void markMcuAnswered() override { mcuAnswered = true; }
    void updateMuteBlink(bool shownMute) override { muteBlinkShown.push_back(shownMute); }

    // Public so that tests can change key maps, modes and flags between messages; the dispatcher
    // reads it through config().
    DeviceConfig config_;
    bool open_ = true;
    // The default id equals one removal case below, so that a removal of that id takes the handset
    // down.
    std::string usbId = "VID_1209&PID_4B4D";
    int buzzes = 0;
    int muteBlinks = 0;
    int pacingTicks = 0;
    int driverRetries = 0;
    int textClears = 0;
    std::vector<ScanMode> opens;
    std::vector<bool> volumeLedsOn;
    std::vector<std::string> shown;  // display items and texts in the order sent
    McuDescriptor descriptor;
    bool mcuAnswered = false;
    std::vector<bool> muteBlinkShown;
};

// Gives each test its own folder, named after the running test. It removes old contents first, so
// SettingsFile starts from nothing and tests never read each other's files.
std::filesystem::path FreshFolder() {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("kolm-dispatch-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

class MainDispatchTest : public ::testing::Test {
protected:
    // Members are built in declaration order. folder_ must precede settings_, time_ must precede
    // loop_, and every port must precede dispatch_, which is given references to all of them.
    // "DESK-7" later appears on the display as text 44.
    MainDispatchTest()
        : folder_(FreshFolder()),
          loop_(time_),
          settings_(loop_, folder_),
          dispatch_(loop_, handset_,
                    {keys_, skype_, tray_, manager_, audio_, phone_, answeringMachine_, plugin_},
                    {settings_, "DESK-7", true}) {
        // Every sent message and every fired timer goes to dispatch_.handle, which is how
        // time_.advance reaches the dispatcher's timers.
        loop_.setWindowProc([this](const platform::Message& message) {
            dispatch_.handle(message);
            return std::int64_t{0};
        });
    }
    void send(platform::MessageId id, platform::WParam wParam, platform::LParam lParam = 0) {
        loop_.send(id, wParam, lParam);
    }

    // Removes the test's folder again, so the settings file written by the controller information
    // test does not remain.
    ~MainDispatchTest() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path folder_;
    VirtualTime time_;
    FakeEventLoop loop_;
    SettingsFile settings_;
    FakeHandset handset_;
    StrictMock<MockKeyHandler> keys_;
    NiceMock<MockSkypeLink> skype_;
    QuietTray tray_;
    NiceMock<MockManagerLink> manager_;
    FakeAudio audio_;
    NiceMock<MockPhone> phone_;
    NiceMock<MockAnsweringMachine> answeringMachine_;
    QuietPlugins plugin_;
    MainDispatch dispatch_;
};

// One key message and the call it must (or must not) produce.
struct KeyCase {
    const char* name;
    // Copied into config_.keyUpMode before the message is sent.
    bool keyUpMode;
    // Copied into config_.tclKeyModel before the message is sent.
    bool tclKeyModel;
    platform::MessageId message;
    platform::WParam key;  // the identity map: key index = action
    // The repeat count passed with the message.
    platform::LParam count;
    int expectedAction;  // kNoAction: no call
    std::int64_t expectedCount;
    bool expectedKeyUp;
};

// In normal mode a press passes its action with count 0, index 64 is dropped, and key-up mode
// drops presses. A repeat (count > 0) passes only for list keys, for zero at exactly 9, and on the
// TCL model for any key but hash and star, which pass only at 9. Hook-button releases always pass
// with their count. Other releases pass only in key-up mode with count 0, and a count of 6 turns
// hand-off, 0, 4, 6, hash and star into their long actions (5 stays short). Controller keys repeat
// for list keys, and zero repeats at 4 but not at 9.
const KeyCase kKeyCases[] = {
    {"press", false, false, wm::kKeyDown, 20, 0, 20, 0, false},
    {"index 64 ignored", false, false, wm::kKeyDown, 64, 0, kNoAction, 0, false},
    {"key-up mode ignores presses", true, false, wm::kKeyDown, 20, 0, kNoAction, 0, false},
    {"list key repeats", false, false, wm::kKeyDown, action::kUp, 2, action::kUp, 2, false},
    {"zero repeats only at 9", false, false, wm::kKeyDown, action::kNumber0, 8, kNoAction, 0, false},
    {"zero at 9", false, false, wm::kKeyDown, action::kNumber0, 9, action::kNumber0, 9, false},
    {"others do not repeat", false, false, wm::kKeyDown, 20, 1, kNoAction, 0, false},
    {"TCL model repeats others", false, true, wm::kKeyDown, 20, 1, 20, 1, false},
    {"TCL hash only at 9", false, true, wm::kKeyDown, action::kNumberHash, 3, kNoAction, 0, false},
    {"TCL star at 9", false, true, wm::kKeyDown, action::kNumberStar, 9, action::kNumberStar, 9, false},
    {"hook button up always", false, false, wm::kKeyUp, action::kHookButton, 3, action::kHookButton, 3, true},
    {"release ignored without key-up mode", false, false, wm::kKeyUp, 20, 0, kNoAction, 0, true},
    {"release in key-up mode", true, false, wm::kKeyUp, 20, 9, 20, 0, true},
    {"short hand off", true, false, wm::kKeyUp, action::kHandOff, 5, action::kHandOff, 0, true},
    {"long hand off", true, false, wm::kKeyUp, action::kHandOff, 6, action::kBackspace, 0, true},
    {"long zero", true, false, wm::kKeyUp, action::kNumber0, 6, action::kNumberPlus, 0, true},
    {"long 4", true, false, wm::kKeyUp, NumberAction(4), 6, action::kLongNumber4, 0, true},
    {"long 6", true, false, wm::kKeyUp, NumberAction(6), 6, action::kLongNumber6, 0, true},
    {"long hash", true, false, wm::kKeyUp, action::kNumberHash, 6, action::kContactList, 0, true},
    {"long star", true, false, wm::kKeyUp, action::kNumberStar, 6, action::kSkype, 0, true},
    {"MCU key", false, false, wm::kMcuKey, 20, 0, 20, 0, false},
    {"MCU list key repeats", false, false, wm::kMcuKey, action::kDown, 7, action::kDown, 7, false},
    {"MCU zero repeats at 4", false, false, wm::kMcuKey, action::kNumber0, 4, action::kNumber0, 4, false},
    {"MCU zero not at 9", false, false, wm::kMcuKey, action::kNumber0, 9, kNoAction, 0, false},
    {"MCU others do not repeat", false, true, wm::kMcuKey, 20, 1, kNoAction, 0, false},
};

// Each row sets the two config flags, expects at most one HandleKey, sends, then verifies and
// clears the mock, so each row is checked alone.
TEST_F(MainDispatchTest, KeyMessagesBecomeActions) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        handset_.config_.keyUpMode = c.keyUpMode;
        handset_.config_.tclKeyModel = c.tclKeyModel;
        // With no expectation set, the StrictMock fails the row if the message produces any call.
        if (c.expectedAction != kNoAction) {
            EXPECT_CALL(keys_, HandleKey(c.expectedAction, c.expectedCount, c.expectedKeyUp));
        }
        send(c.message, c.key, c.count);
        ::testing::Mock::VerifyAndClearExpectations(&keys_);
    }
}

// Only presses that reach HandleKey are counted and buzzed. The refused repeat and key 21, mapped
// to kNoAction, add nothing, so three sends give a count of 1 and one buzz.
TEST_F(MainDispatchTest, OnlyAcceptedPressesCountAndClick) {
    EXPECT_CALL(keys_, HandleKey(20, _, false)).Times(2);
    send(wm::kKeyDown, 20, 0);
    send(wm::kKeyDown, 20, 1);  // a refused repeat
    // normalMap turns a key index into an action; kNoAction here drops key 21 before it reaches
    // the handler.
    handset_.config_.normalMap[21] = kNoAction;
    send(wm::kKeyDown, 21, 0);
    EXPECT_EQ(dispatch_.keyEventCount(), 1);
    EXPECT_EQ(handset_.buzzes, 1);

    // With the buzzer disabled, the press is still counted (2) but no further buzz happens.
    handset_.config_.buzzerEnable = false;
    send(wm::kKeyDown, 20, 0);
    EXPECT_EQ(dispatch_.keyEventCount(), 2);
    EXPECT_EQ(handset_.buzzes, 1);
}

// Key 7 mapped to kCapsLock acts as a shift. Its press and release never reach HandleKey (the
// StrictMock has no expectation for them). While shifted, key 20 reads shiftMap and gives kRedial,
// and after the release it reads the identity normalMap again.
TEST_F(MainDispatchTest, ShiftKeySwitchesToShiftMapUntilReleased) {
    handset_.config_.normalMap[7] = action::kCapsLock;
    handset_.config_.shiftMap[20] = action::kRedial;
    send(wm::kKeyDown, 7, 0);
    EXPECT_TRUE(dispatch_.shifted());
    EXPECT_CALL(keys_, HandleKey(action::kRedial, 0, false));
    send(wm::kKeyDown, 20, 0);
    send(wm::kKeyUp, 7, 0);
    EXPECT_FALSE(dispatch_.shifted());
    EXPECT_CALL(keys_, HandleKey(20, 0, false));
    send(wm::kKeyDown, 20, 0);
}

// Before any controller information, controller key 0 passes as action 0. After kMcuInformation
// with 0x80, the same key is dropped: a second HandleKey(0, …) would exceed the single expected
// call. Other controller keys still pass.
TEST_F(MainDispatchTest, MenuKeyIndexZeroIsIgnoredOnceTheControllerIsKnown) {
    EXPECT_CALL(keys_, HandleKey(0, 0, false));
    send(wm::kMcuKey, 0, 0);
    send(wm::kMcuInformation, 0x80, 1);
    send(wm::kMcuKey, 0, 0);
    EXPECT_CALL(keys_, HandleKey(action::kDialing, 0, false));
    send(wm::kMcuKey, action::kDialing, 0);
    // The controller information cleared the cached display text once.
    EXPECT_EQ(handset_.textClears, 1);
}

// onHandsetOpened starts a 1000 ms scan-mode check on the presses counted since. In these rows, 11
// presses reopen the handset one mode smaller (4x5 to 4x4, 2x3 to 2x2), while 10 presses do not.
// For 1x8 the handset is closed and not reopened. After every check the count is back to 0 and the
// check's timer has stopped.
TEST_F(MainDispatchTest, KeyFloodAfterOpenFallsBackToTheSmallerScanMode) {
    struct Case {
        ScanMode configured;
        int presses;
        std::vector<ScanMode> reopened;
        bool openAfter;
    };
    const Case cases[] = {
        {ScanMode::Scan4x5, 11, {ScanMode::Scan4x4}, true},
        {ScanMode::Scan2x3, 11, {ScanMode::Scan2x2}, true},
        {ScanMode::Scan4x5, 10, {}, true},
        {ScanMode::Scan1x8, 11, {}, false},
    };
    EXPECT_CALL(keys_, HandleKey(_, _, _)).Times(::testing::AnyNumber());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.presses);
        handset_.config_.scanMode = c.configured;
        handset_.opens.clear();
        handset_.open_ = true;
        dispatch_.onHandsetOpened();
        for (int i = 0; i < c.presses; ++i) send(wm::kKeyDown, 20, 0);
        // 999 ms then 1 ms shows the check fires at exactly 1000 ms after the open.
        time_.advance(Milliseconds(999));
        EXPECT_TRUE(handset_.opens.empty());
        time_.advance(Milliseconds(1));
        EXPECT_EQ(handset_.opens, c.reopened);
        EXPECT_EQ(handset_.open_, c.openAfter);
        EXPECT_EQ(dispatch_.keyEventCount(), 0);
        EXPECT_FALSE(loop_.timerActive(main_timer::kScanModeCheck));
    }
}

// An Audio arrival followed by a HID arrival reopens the handset with the configured mode. The
// wait depends on the gap: 1 s apart waits 1000 ms, 5 s apart waits 10000 ms, and 20 s apart gives
// no reopen at all. Each reopen also stops the reopen timer.
TEST_F(MainDispatchTest, InterfacesArrivingCloseTogetherReopenTheHandset) {
    struct Case {
        int secondsApart;
        std::optional<Milliseconds> reopenAfter;
    };
    const Case cases[] = {{1, Milliseconds(1000)}, {5, Milliseconds(10000)}, {20, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondsApart);
        DeviceConfig& config = handset_.config_;
        config.scanMode = ScanMode::Scan4x5;
        handset_.opens.clear();
        dispatch_.onDeviceInterface({platform::DeviceInterfaceClass::Audio, true});
        time_.advance(Milliseconds(1000 * c.secondsApart));
        dispatch_.onDeviceInterface({platform::DeviceInterfaceClass::Hid, true});
        // With no reopen expected, a full 20 s passes to show that none is merely late.
        if (!c.reopenAfter) {
            time_.advance(Milliseconds(20000));
            EXPECT_TRUE(handset_.opens.empty());
            continue;
        }
        time_.advance(*c.reopenAfter - Milliseconds(1));
        EXPECT_TRUE(handset_.opens.empty());
        time_.advance(Milliseconds(1));
        EXPECT_EQ(handset_.opens, std::vector<ScanMode>{ScanMode::Scan4x5});
        EXPECT_FALSE(loop_.timerActive(main_timer::kReopenHandset));
    }
}

// A HID arrival 20 s after the Audio one does not pair with it, but a second Audio arrival 1 s
// after the HID does. One second later there is exactly one open, matching the 1000 ms wait for a
// 1 s gap.
TEST_F(MainDispatchTest, AnInterfaceArrivingLongAfterTheOtherWaitsForItsPartner) {
    dispatch_.onDeviceInterface({platform::DeviceInterfaceClass::Audio, true});
    time_.advance(Milliseconds(20000));
    dispatch_.onDeviceInterface({platform::DeviceInterfaceClass::Hid, true});
    time_.advance(Milliseconds(1000));
    dispatch_.onDeviceInterface({platform::DeviceInterfaceClass::Audio, true});
    time_.advance(Milliseconds(1000));
    EXPECT_EQ(handset_.opens.size(), 1u);
}

// After one counted press, removing both interfaces calls openManager(false), resets the key count
// to 0 and reopens the handset once.
TEST_F(MainDispatchTest, AudioRemovalClosesTheManagerAndReopens) {
    EXPECT_CALL(keys_, HandleKey(_, _, _));
    send(wm::kKeyDown, 20, 0);
    EXPECT_CALL(manager_, openManager(false));
    dispatch_.onDeviceInterface({platform::DeviceInterfaceClass::Hid, false});
    dispatch_.onDeviceInterface({platform::DeviceInterfaceClass::Audio, false});
    EXPECT_EQ(dispatch_.keyEventCount(), 0);
    EXPECT_EQ(handset_.opens.size(), 1u);
}

// In these rows, an Audio removal takes the handset down when its id equals usbIdText or is empty.
// Taking it down means openManager(false), one reopen, one mixer close and a count reset. A
// different id leaves everything as it was, also when the handset has no id.
TEST_F(MainDispatchTest, OnlyTheHandsetsOwnSoundCardGoingAwayTakesItDown) {
    struct Case {
        const char* name;
        std::string handsetId;  // what the last open found
        std::string removedId;
        bool takenDown;
    };
    const Case cases[] = {
        {"the handset's card", "VID_1209&PID_4B4D", "VID_1209&PID_4B4D", true},
        {"another card", "VID_1209&PID_4B4D", "VID_046D&PID_0A44", false},
        {"another card, no handset", "", "VID_046D&PID_0A44", false},
        {"a card the backend cannot name", "VID_1209&PID_4B4D", "", true},
    };
    EXPECT_CALL(keys_, HandleKey(_, _, _)).Times(::testing::AnyNumber());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handset_.usbId = c.handsetId;
        handset_.opens.clear();
        audio_.mixerCloses = 0;
        // The press makes the count 1, so the later count check shows whether the removal reset
        // it.
        send(wm::kKeyDown, 20, 0);
        EXPECT_CALL(manager_, openManager(false)).Times(c.takenDown ? 1 : 0);
        dispatch_.onDeviceInterface({platform::DeviceInterfaceClass::Audio, false, c.removedId});
        ::testing::Mock::VerifyAndClearExpectations(&manager_);
        EXPECT_EQ(handset_.opens.size(), c.takenDown ? 1u : 0u);
        EXPECT_EQ(audio_.mixerCloses, c.takenDown ? 1 : 0);
        EXPECT_EQ(dispatch_.keyEventCount(), c.takenDown ? 0 : 1);
        // Reopening and waiting 1000 ms runs the scan-mode check, which zeroes the count before
        // the next row; one press is too few to trigger a reopen.
        dispatch_.onHandsetOpened();
        time_.advance(Milliseconds(1000));  // the scan-mode check resets the count
    }
}

// While not attached, discovery broadcasts once per 2000 ms tick (two in 4000 ms). Once attached,
// each tick asks userOffline. The offline tick sends GET CONNSTATUS, and the first online tick
// stops the retry timer.
TEST_F(MainDispatchTest, AttachRetryDiscoversUntilAttachedThenPollsWhileOffline) {
    EXPECT_CALL(skype_, attached()).WillRepeatedly(Return(false));
    EXPECT_CALL(skype_, broadcastDiscover()).Times(2);
    dispatch_.startSkypeDiscovery();
    time_.advance(Milliseconds(4000));
    ::testing::Mock::VerifyAndClearExpectations(&skype_);

    EXPECT_CALL(skype_, attached()).WillRepeatedly(Return(true));
    EXPECT_CALL(skype_, userOffline()).WillOnce(Return(true)).WillOnce(Return(false));
    EXPECT_CALL(skype_, sendCommand(std::string_view("GET CONNSTATUS")));
    time_.advance(Milliseconds(4000));
    EXPECT_FALSE(loop_.timerActive(main_timer::kSkypeAttachRetry));
}

// 25 periods pass, yet only 20 broadcasts happen before the timer stops itself.
TEST_F(MainDispatchTest, AttachRetryGivesUpOnTheTwentiethTick) {
    EXPECT_CALL(skype_, attached()).WillRepeatedly(Return(false));
    EXPECT_CALL(skype_, broadcastDiscover()).Times(20);
    dispatch_.startSkypeDiscovery();
    time_.advance(Milliseconds(2000 * 25));
    EXPECT_FALSE(loop_.timerActive(main_timer::kSkypeAttachRetry));
}

// The launch timer and an activate message with wParam 1 each act once within 20 s: one startSkype
// and one openManager(true). Both timers end up stopped rather than repeating.
TEST_F(MainDispatchTest, ShortcutTimersActOnceAndStop) {
    EXPECT_CALL(skype_, attached()).WillRepeatedly(Return(false));
    EXPECT_CALL(skype_, userOffline()).WillRepeatedly(Return(false));
    EXPECT_CALL(skype_, startSkype()).Times(1);
    EXPECT_CALL(manager_, openManager(true)).Times(1);
    dispatch_.startSkypeLaunchTimer();
    send(wm::kActivate, 1);
    time_.advance(Milliseconds(20000));
    EXPECT_FALSE(loop_.timerActive(main_timer::kSkypeLaunch));
    EXPECT_FALSE(loop_.timerActive(main_timer::kOpenManager));
}

// With the handset closed, activate starts the link and opens no manager. With the handset open
// and the user online, it calls openManager(true).
TEST_F(MainDispatchTest, ActivateShowsTheNoticeWhileThePhoneIsNotUsable) {
    EXPECT_CALL(skype_, attached()).WillRepeatedly(Return(false));
    handset_.open_ = false;
    EXPECT_CALL(skype_, startSkype());
    EXPECT_CALL(manager_, openManager(_)).Times(0);
    dispatch_.activate();
    ::testing::Mock::VerifyAndClearExpectations(&manager_);

    handset_.open_ = true;
    EXPECT_CALL(skype_, userOffline()).WillRepeatedly(Return(false));
    EXPECT_CALL(manager_, openManager(true));
    dispatch_.activate();
}

// This activate value bypasses the handset and link checks: only openManagerMainWindow is called,
// and no kOpenManager timer is left running.
TEST_F(MainDispatchTest, TheManagersMainWindowIsOpenedWhenAskedForWhateverThePhonesState) {
    EXPECT_CALL(skype_, attached()).WillRepeatedly(Return(false));
    handset_.open_ = false;  // the tray's activation would show the notice instead
    EXPECT_CALL(skype_, startSkype()).Times(0);
    EXPECT_CALL(manager_, openManager(_)).Times(0);
    EXPECT_CALL(manager_, openManagerMainWindow()).Times(1);
    send(wm::kActivate, wm::activate::kManagerMainWindow);
    EXPECT_FALSE(loop_.timerActive(main_timer::kOpenManager));
}

// Timers set straight on the loop repeat and reach the handset through the dispatcher. Over 600 ms
// the 150 ms LED timer fires 4 times, each turning the LEDs on; the 200 ms mute blink fires 3
// times; and the 100 ms pacing timer fires 6 times.
TEST_F(MainDispatchTest, LedTimersKeepRunning) {
    loop_.setTimer(device_timer::kVolumeLeds, Milliseconds(150));
    loop_.setTimer(device_timer::kMuteBlink, Milliseconds(200));
    loop_.setTimer(device_timer::kOutputPacing, Milliseconds(100));
    time_.advance(Milliseconds(600));
    EXPECT_EQ(handset_.volumeLedsOn, (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(handset_.muteBlinks, 3);
    // The output queue's pacing reaches the handset's output.
    EXPECT_EQ(handset_.pacingTicks, 6);
}

// Controller information with 130 and 0x8005 sends the start screen in a fixed order. It shows the
// logo line as text 23, four item 15 values from the indicator states, the user handle as text 43,
// the fixture's "DESK-7" as text 44, and brightness 12 as item 8. It also pushes the answering
// machine's settings and sets the phone idle.
TEST_F(MainDispatchTest, ControllerInformationShowsTheStartScreenInOrder) {
    handset_.config_.logoLine1 = "Orvane";
    handset_.config_.lcmBrightness = 12;
    handset_.config_.disableGbPstn = 1;
    ON_CALL(skype_, userHandle()).WillByDefault(Return("alice"));
    ON_CALL(skype_, connectionState()).WillByDefault(Return(1));
    ON_CALL(answeringMachine_, indicatorStates()).WillByDefault(Return(std::array<bool, 4>{true, false, false, true}));
    EXPECT_CALL(answeringMachine_, pushSettingsToHandset());
    EXPECT_CALL(phone_, setIdle());

    send(wm::kMcuInformation, 130, 0x8005);

    EXPECT_EQ(handset_.shown, (std::vector<std::string>{"text 23=Orvane", "item 1=0", "item 15=4", "item 15=5",
                                                        "item 15=7", "item 15=10", "text 43=alice", "text 44=DESK-7",
                                                        "item 45=1", "item 8=12", "item 25=1"}));
    EXPECT_TRUE(handset_.descriptor.type130);
    EXPECT_TRUE(handset_.descriptor.extended());
    EXPECT_TRUE(handset_.mcuAnswered);
    // The information's lParam is stored in the settings file as the controller version.
    EXPECT_EQ(settings_.readInt(shared::ini::section::kMcuInfo, shared::ini::key::kMcuVersion, -1), 0x8005);
}

// With 128, the descriptor is type128 and not extended, and no answering-machine settings are
// pushed.
TEST_F(MainDispatchTest, PlainControllerGetsNoAnsweringMachineSettings) {
    EXPECT_CALL(answeringMachine_, pushSettingsToHandset()).Times(0);
    send(wm::kMcuInformation, 128, 3);
    EXPECT_TRUE(handset_.descriptor.type128);
    EXPECT_FALSE(handset_.descriptor.extended());
}

// Only the exact value 0xC0 goes unanswered. 0x1C0, which differs by the 0x100 bit, and 0xA1 each
// get item 30=0.
TEST_F(MainDispatchTest, AnyControllerMessageButTheMenuKeyIsAcknowledged) {
    send(wm::kMcuMessage, 0xC0);
    EXPECT_TRUE(handset_.shown.empty());
    send(wm::kMcuMessage, 0xC0 + 0x100);
    send(wm::kMcuMessage, 0xA1);
    EXPECT_EQ(handset_.shown, (std::vector<std::string>{"item 30=0", "item 30=0"}));
}

// Request 0xC3 carries two characters per lParam, and a zero character ends the number, even
// inside a pair ('3', 0 gives 123). A complete number is dialled as "CALL n" when numberAllowed is
// true or dontCheckWithPhonebook is set; otherwise item 9=0 answers. An empty number and the
// fourteen-X number are answered with item 9=0 and never dialled.
TEST_F(MainDispatchTest, TypedNumbersAreDialledOnceComplete) {
    struct Case {
        std::vector<platform::LParam> messages;  // two characters each, low byte first
        bool allowed;
        bool dontCheck;
        std::string command;  // empty: item 9 answers instead
    };
    // For example, pair('1', '2') is 0x31 | 0x32 << 8 = 0x3231.
    const auto pair = [](char a, char b) { return static_cast<platform::LParam>(a) | (static_cast<platform::LParam>(b) << 8); };
    const Case cases[] = {
        {{pair('1', '2'), pair('3', 0)}, true, false, "CALL 123"},
        {{pair('1', '2'), pair(0, 0)}, true, false, "CALL 12"},
        {{pair('1', '2'), pair(0, 0)}, false, false, ""},
        {{pair('1', '2'), pair(0, 0)}, false, true, "CALL 12"},
        {{pair(0, 0)}, true, false, ""},
        {{pair('X', 'X'), pair('X', 'X'), pair('X', 'X'), pair('X', 'X'), pair('X', 'X'), pair('X', 'X'), pair('X', 'X'),
          pair(0, 0)},
         true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        handset_.shown.clear();
        handset_.config_.dontCheckWithPhonebook = c.dontCheck;
        ON_CALL(phone_, numberAllowed(_)).WillByDefault(Return(c.allowed));
        if (c.command.empty()) {
            EXPECT_CALL(skype_, sendCommand(_)).Times(0);
        } else {
            EXPECT_CALL(skype_, sendCommand(std::string_view(c.command)));
        }
        for (const platform::LParam message : c.messages) send(wm::kMcuRequest, 0xC3, message);
        // A dialled number gets no display answer.
        EXPECT_EQ(handset_.shown, c.command.empty() ? std::vector<std::string>{"item 9=0"} : std::vector<std::string>{});
        ::testing::Mock::VerifyAndClearExpectations(&skype_);
    }
}

// Status request 0xC1 sends item 25. With no current call it follows this with item 67=0, and with
// a shown call it follows it with the call's name as text 5.
TEST_F(MainDispatchTest, StatusRequestShowsTheCallOrNone) {
    ON_CALL(skype_, connectionState()).WillByDefault(Return(1));
    send(wm::kMcuRequest, 0xC1);
    ON_CALL(phone_, currentCall()).WillByDefault(Return(ShownCall{true, "Bob"}));
    send(wm::kMcuRequest, 0xC1);
    EXPECT_EQ(handset_.shown,
              (std::vector<std::string>{"item 25=1", "item 67=0", "item 25=1", "text 5=Bob"}));
}

// TZ is set to UTC0 only around the request and then restored, or unset if it was absent, with
// tzset after each change so the C library's local time follows it. This keeps the expected stamp
// independent of the machine's zone.
TEST_F(MainDispatchTest, ClockRequestShowsTheLocalTimeWithTheWholeYear) {
    // A fixed zone, so that the local time is known: the virtual clock starts at 2024-01-01 00:00:00.
    const char* const zone = std::getenv("TZ");
    const std::optional<std::string> savedZone = zone != nullptr ? std::optional<std::string>(zone) : std::nullopt;
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    // 40 days, 13 hours, 7 minutes and 9 seconds past the clock's start, so the stamp ends in
    // 13:07:09 and shows the year in four digits.
    time_.advance(std::chrono::hours(24 * 40 + 13) + std::chrono::minutes(7) + std::chrono::seconds(9));
    send(wm::kMcuRequest, 0xCD);
    if (savedZone) {
        ::setenv("TZ", savedZone->c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
    EXPECT_EQ(handset_.shown, std::vector<std::string>{"text 65=2024/02/10 13:07:09"});
}

// Request 0xC0 with 0x0307 passes key 192 (0xC0) with count 7, the lParam's low byte. Request 0xC7
// with 4 looks up statusName(4) and sends SET USERSTATUS with it. 0xCE produces no call at all.
TEST_F(MainDispatchTest, MenuKeyAndUserStatusRequests) {
    EXPECT_CALL(keys_, HandleKey(192, 7, false));
    send(wm::kMcuRequest, 0xC0, 0x0307);
    ON_CALL(skype_, statusName(4)).WillByDefault(Return("AWAY"));
    EXPECT_CALL(skype_, sendCommand(std::string_view("SET USERSTATUS AWAY")));
    send(wm::kMcuRequest, 0xC7, 4);
    send(wm::kMcuRequest, 0xCE, 4);  // not a request we know
}

// Status bit 8 toggles the shown mute. The first message shows item 15=2 and starts the blink, and
// the second shows item 15=1 and stops it.
TEST_F(MainDispatchTest, MuteButtonTogglesTheShownMute) {
    send(wm::kStatusBits, 8);
    send(wm::kStatusBits, 8);
    EXPECT_EQ(handset_.shown, (std::vector<std::string>{"item 15=2", "item 15=1"}));
    EXPECT_EQ(handset_.muteBlinkShown, (std::vector<bool>{true, false}));
}

// A line change reads recordingLineMute and shows item 15 only when the value differs from the
// shown mute; with no mixer it does nothing. Control changes are never read.
TEST_F(MainDispatchTest, MixerLineChangesShowTheMuteWhenItChanges) {
    const struct {
        std::optional<bool> mixerMute;
        platform::MessageId message;
        std::vector<std::string> shown;  // what this step adds
    } steps[] = {
        {std::nullopt, wm::kMixerLineChange, {}},  // no mixer: nothing to read
        {true, wm::kMixerLineChange, {"item 15=2"}},
        {true, wm::kMixerLineChange, {}},           // unchanged
        {false, wm::kMixerControlChange, {}},       // control changes are not looked at
        {false, wm::kMixerLineChange, {"item 15=1"}},
    };
    for (const auto& step : steps) {
        handset_.shown.clear();
        audio_.mute = step.mixerMute;
        send(step.message, 0);
        EXPECT_EQ(handset_.shown, step.shown);
    }
    EXPECT_EQ(handset_.muteBlinkShown, (std::vector<bool>{true, false}));

    // The handset's own mute button wins over an unmuted mixer.
    send(wm::kStatusBits, 8);
    handset_.shown.clear();
    send(wm::kMixerLineChange, 0);
    EXPECT_TRUE(handset_.shown.empty());
}

// Status bit 1 turns the volume LEDs off at once; 150 ms later the LED timer turns them on again.
TEST_F(MainDispatchTest, VolumeKeysDarkenTheVolumeLedsBriefly) {
    send(wm::kStatusBits, 1);
    EXPECT_EQ(handset_.volumeLedsOn, std::vector<bool>{false});
    time_.advance(Milliseconds(150));
    EXPECT_EQ(handset_.volumeLedsOn, (std::vector<bool>{false, true}));
}

// With the line menu refusing (the default false), digit 0xA5 goes to HandleKey. Once
// takeLineMenuDigit returns true, 0xA6 and 0xA7 are kept away from the key handler. Over these
// four messages the display gets a single item 7=0.
TEST_F(MainDispatchTest, DigitsGoToTheLineMenuFirst) {
    EXPECT_CALL(keys_, HandleKey(0xA5, 0, false));
    send(wm::kMcuDigit, 0xA5);
    send(wm::kMcuDigit, 0xB9);  // noise without an extended controller
    ON_CALL(answeringMachine_, takeLineMenuDigit(_)).WillByDefault(Return(true));
    send(wm::kMcuDigit, 0xA6);
    send(wm::kLineMenuDigit, 0xA7);
    EXPECT_EQ(handset_.shown, std::vector<std::string>{"item 7=0"});
}

}  // namespace
}  // namespace kolm::middleware
