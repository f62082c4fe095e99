/*
 * Routes the main window's messages and timers to the handset and to the program's other parts.
 * Key reports become key actions through the configured normal and shift maps. Controller reports
 * and requests are answered with display items and texts. Skype attachment, Skype launch, opening
 * the manager and reopening the handset run on timers. handle and onTimer return false for any
 * message or timer id they do not serve. State kept between calls includes the shift flag, the
 * count of key events since the last open, the controller descriptor, the mute flags, the typed
 * number being gathered and the arrival times of the handset's audio and HID interfaces.
 */
#include "main_dispatch.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <string>

#include "device/device_messages.h"
#include "device/display_items.h"
#include "device/key_actions.h"
#include "shared/message_codes.h"
#include "shared/settings_keys.h"
#include "window_messages.h"

namespace kolm::middleware {

namespace ini = shared::ini;

namespace {
using platform::Milliseconds;

// These values go out with item kIndicator, next to the indicator pairs 3 to 10 below: 2 shows
// mute and 1 clears it.
constexpr std::uint8_t kMuteShownOn = 2;
constexpr std::uint8_t kMuteShownOff = 1;
// Each indicator is shown with one of two values: nothing there, then something there (a missed
// call, a new message, a held call, a conference).
constexpr std::array<std::array<std::uint8_t, 2>, 4> kIndicatorValues{{{3, 4}, {5, 6}, {7, 8}, {9, 10}}};

// Controller requests.
namespace request {
// These are the wParam codes of kMcuRequest messages, matched in onMcuRequest; handle also
// compares kMenuKey against kMcuMessage.
constexpr platform::WParam kMenuKey = 0xC0;
constexpr platform::WParam kStatus = 0xC1;
constexpr platform::WParam kPhonebookEntry = 0xC2;
constexpr platform::WParam kTypedNumber = 0xC3;
constexpr platform::WParam kPlayback = 0xC4;
constexpr platform::WParam kUserStatus = 0xC7;
constexpr platform::WParam kClock = 0xCD;
}  // namespace request
// The key action of a key picked in the controller's own menu.
constexpr int kMenuKeyAction = 192;
// The controller's placeholder for "no number": never dialled.
constexpr std::string_view kNeverDialled = "XXXXXXXXXXXXXX";
// Longer numbers than this are not telephone numbers; the rest is dropped.
constexpr std::size_t kMaxTypedNumber = 64;
// Without an extended controller this code is noise.
constexpr platform::WParam kUnextendedNoiseDigit = 0xB9;

constexpr int kVolumeKeyBits = 0x3;
constexpr int kMuteButtonBit = 0x8;
constexpr Milliseconds kVolumeLedPause{150};

// These are compared with the type a controller reports; any other type leaves all three
// descriptor flags false.
constexpr std::uint32_t kMcuType128 = 128;
constexpr std::uint32_t kMcuType129 = 129;
constexpr std::uint32_t kMcuType130 = 130;

// A config value outside the byte range is clamped rather than wrapped: 300 becomes 255 and -1
// becomes 0.
std::uint8_t ClampItemValue(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

// The reader repeats a held key every scan; the number pad's auto-repeat starts at this count.
constexpr platform::LParam kDigitRepeatCount = 9;
// Controller keys repeat faster than scanned ones.
constexpr platform::LParam kMcuDigitRepeatCount = 4;
// In key-up mode a key held longer than this many scans is a long press.
constexpr platform::LParam kLongPressScans = 5;
// More key events than this in the first second after an open means the keypad is scanned wrong.
constexpr int kMaxKeyEventsAfterOpen = 10;
// The attach retry gives up after this many tries.
constexpr int kMaxAttachTries = 19;

// The retry timer stops on its 20th tick (attachTries_ 20 > 19), so discovery runs for about 20 ×
// 2 s = 40 s unless Skype answers sooner.
constexpr Milliseconds kAttachRetryPeriod{2000};
constexpr Milliseconds kSkypeLaunchDelay{5000};
constexpr Milliseconds kOpenManagerDelay{2000};
constexpr Milliseconds kScanModeCheckDelay{1000};
// onDeviceInterface picks one of the two reopen delays from how far apart the audio and HID
// interfaces arrived.
constexpr Milliseconds kQuickReopenDelay{1000};
constexpr Milliseconds kSlowReopenDelay{10000};

// Interfaces of one handset arrive together; a slow driver install may take up to this long.
constexpr std::int64_t kQuickPairSeconds = 1;
// Both limits are whole seconds, compared against differences of loop_.unixTime().
constexpr std::int64_t kSlowPairSeconds = 15;

// Up and Down keep acting while held; other keys have their repeats filtered.
constexpr bool IsListKey(int action) { return action == action::kUp || action == action::kDown; }

// What a key held long in key-up mode stands for.
int LongPressAction(int action) {
    // Only keys that have a long-press meaning are changed; every other action is returned as it
    // came.
    switch (action) {
    case action::kHandOff: return action::kBackspace;
    case action::kNumber0: return action::kNumberPlus;
    case NumberAction(4): return action::kLongNumber4;
    case NumberAction(6): return action::kLongNumber6;
    case action::kNumberHash: return action::kContactList;
    case action::kNumberStar: return action::kSkype;
    default: return action;
    }
}

// Both texts are "VID_%04X&PID_%04X"; a removal the backend cannot name may be the handset's.
bool IsHandsetDevice(std::string_view usbIdText, std::string_view handsetUsbIdText) {
    // An empty removal text counts as a match, so an unnamed removal is treated as the handset's.
    return usbIdText.empty() || usbIdText == handsetUsbIdText;
}

// Codes at or above kKeyCount have no slot in the key maps, so they yield nothing and the key is
// dropped before any map is indexed.
std::optional<int> KeyIndex(platform::WParam key) {
    if (key >= static_cast<platform::WParam>(kKeyCount)) return std::nullopt;
    return static_cast<int>(key);
}
}  // namespace

MainDispatch::MainDispatch(platform::EventLoop& loop, HandsetPort& handset, DispatchParts parts,
                           DispatchEnvironment environment)
    : loop_(loop), handset_(handset), parts_(parts), environment_(std::move(environment)) {}

// handle returns true for messages it takes; timer messages get their answer from onTimer.
bool MainDispatch::handle(const platform::Message& message) {
    switch (message.id) {
    case wm::kKeyDown: onKeyDown(message.wParam, message.lParam); return true;
    case wm::kKeyUp: onKeyUp(message.wParam, message.lParam); return true;
    case wm::kMcuKey: onMcuKey(message.wParam, message.lParam); return true;
    case wm::kStatusBits: onStatusBits(message.wParam); return true;
    case wm::kMcuInformation: onMcuInformation(message.wParam, message.lParam); return true;
    case wm::kMcuMessage:
        // Every controller message except a menu-key one is acknowledged with kMcuMessageSeen.
        if (message.wParam != request::kMenuKey) handset_.sendMcuItem(item::kMcuMessageSeen, 0);
        return true;
    case wm::kMcuRequest: onMcuRequest(message.wParam, message.lParam); return true;
    case wm::kMcuDigit: onDigit(message.wParam); return true;
    case wm::kLineMenuDigit:
        // A line-menu digit is echoed to the controller first, then handled like any controller
        // digit.
        handset_.sendMcuItem(item::kLineMenuDigitEcho, 0);
        onDigit(message.wParam);
        return true;
    case wm::kMessageFull:
        // A full message store hangs up without resuming a held call, then refreshes the status.
        parts_.phone.hangUp(/*resumeHeld=*/false);
        parts_.phone.refreshStatus();
        return true;
    case wm::kLineMenuRecorded:
        parts_.manager.notifyManager(shared::ChangeCode::kRecordedMessagesChanged);
        return true;
    case platform::msg::kTimer: return onTimer(static_cast<std::uint32_t>(message.wParam));
    case wm::kMixerLineChange: onMixerLineChange(); return true;
    // Mixer control changes are taken and ignored; only line changes reach the mute state.
    case wm::kMixerControlChange: return true;
    case wm::kActivate:
        // A shortcut start gives Skype and the handset a moment before the manager comes up.
        if (message.wParam == wm::activate::kShortcut) {
            // onTimer later chooses between the notice dialog and the manager, 2 s after a
            // shortcut start.
            loop_.setTimer(main_timer::kOpenManager, kOpenManagerDelay);
        } else if (message.wParam == wm::activate::kManagerMainWindow) {
            // Asked for by name from the desktop menu: the manager opens whatever the phone's state.
            parts_.manager.openManagerMainWindow();
        } else {
            // Any other activate value goes through activate, which may show the notice instead of
            // the manager.
            activate();
        }
        return true;
    default: return false;
    }
}

// Key-down handling is skipped in key-up mode; there, onKeyUp acts when the key is released.
void MainDispatch::onKeyDown(platform::WParam key, platform::LParam count) {
    const DeviceConfig& config = handset_.config();
    const auto index = KeyIndex(key);
    if (config.keyUpMode || !index) return;
    int action = config.normalMap[static_cast<std::size_t>(*index)];
    // Caps lock works as a shift: pressing it sets shift_ so the next keys use shiftMap, and
    // releasing it clears shift_.
    if (action == action::kCapsLock) {
        shift_ = true;
        return;
    }
    if (shift_) action = config.shiftMap[static_cast<std::size_t>(*index)];
    if (action == kNoAction) return;
    // count is the repeat number, and 0 means the first press. Without the tcl key model only
    // Number0 repeats, and only at count 9. With it, 0, # and * repeat only at count 9 while other
    // keys repeat at every count. List keys always pass.
    if (count > 0 && !IsListKey(action)) {
        const bool slowRepeat =
            action == action::kNumber0 || action == action::kNumberHash || action == action::kNumberStar;
        if (action != action::kNumber0 && !config.tclKeyModel) return;
        if (slowRepeat && count != kDigitRepeatCount) return;
    }
    // Every key-down that passes the filter is counted, repeats included, and onScanModeCheck
    // reads this count.
    ++keyEvents_;
    parts_.keys.HandleKey(action, count, /*keyUp=*/false);
    // When buzzerEnable is set, the buzzer is signalled once for each handled key-down.
    if (config.buzzerEnable) handset_.signalBuzzer();
}

void MainDispatch::onKeyUp(platform::WParam key, platform::LParam count) {
    const DeviceConfig& config = handset_.config();
    const auto index = KeyIndex(key);
    if (!index) return;
    int action = config.normalMap[static_cast<std::size_t>(*index)];
    if (action == kNoAction) return;
    // The hook button and caps lock act on release whether or not key-up mode is on.
    if (action == action::kHookButton) {
        parts_.keys.HandleKey(action, count, /*keyUp=*/true);
        return;
    }
    if (action == action::kCapsLock) {
        shift_ = false;
        return;
    }
    if (!config.keyUpMode) return;
    // With kLongPressScans 5, a # held for 6 scans becomes kContactList, while one held for 5
    // stays #.
    if (count > kLongPressScans) action = LongPressAction(action);
    parts_.keys.HandleKey(action, 0, /*keyUp=*/true);
}

void MainDispatch::onMcuKey(platform::WParam key, platform::LParam count) {
    const auto index = KeyIndex(key);
    if (!index) return;
    // After the controller has reported itself, its key index 0 is ignored.
    if (mcuReported_ && *index == 0) return;
    const int action = handset_.config().normalMap[static_cast<std::size_t>(*index)];
    // From the controller, a list key passes at any count and Number0 passes at count 4; any other
    // repeat is dropped.
    if (count > 0 && !IsListKey(action) && !(action == action::kNumber0 && count == kMcuDigitRepeatCount)) return;
    parts_.keys.HandleKey(action, count, /*keyUp=*/false);
    if (action == action::kDialing) handset_.clearCachedDisplayText();
}

void MainDispatch::onStatusBits(platform::WParam bits) {
    // The low four status bits go to the audio part on every report.
    parts_.audio.volumeKeys(static_cast<int>(bits & 0xF));
    // A volume key turns the volume LEDs off, and the kVolumeLeds timer turns them back on 150 ms
    // later.
    if ((bits & kVolumeKeyBits) != 0) {
        handset_.setVolumeLeds(/*on=*/false);
        loop_.setTimer(device_timer::kVolumeLeds, kVolumeLedPause);
    }
    if ((bits & kMuteButtonBit) != 0) {
        // Each report with the mute bit toggles the hardware mute; the shown mute is set when
        // either the hardware or the mixer is muted.
        hardwareMute_ = !hardwareMute_;
        showMute(hardwareMute_ || lastMixerMute_);
    }
}

void MainDispatch::onMixerLineChange() {
    const std::optional<bool> mixerMute = parts_.audio.recordingLineMute();
    // Without a mixer reading, the last mixer mute is kept and nothing is sent.
    if (!mixerMute) return;
    lastMixerMute_ = *mixerMute;
    const bool shownMute = hardwareMute_ || *mixerMute;
    // Only a change is sent: if the hardware mute is on and the mixer becomes muted, the shown
    // value stays muted and nothing goes out.
    if (shownMute_ != shownMute) showMute(shownMute);
}

void MainDispatch::showMute(bool shownMute) {
    handset_.sendMcuItem(item::kIndicator, shownMute ? kMuteShownOn : kMuteShownOff);
    handset_.updateMuteBlink(shownMute);
    shownMute_ = shownMute;
}

void MainDispatch::onMcuInformation(platform::WParam type, platform::LParam version) {
    // The descriptor is reset so that no flag from an earlier controller survives; only the low 16
    // bits of the version are kept, so 0x00010203 gives 0x0203 (515).
    mcu_ = McuDescriptor{};
    mcu_.version = static_cast<std::uint16_t>(version & 0xFFFF);
    mcu_.type128 = type == kMcuType128;
    mcu_.type129 = type == kMcuType129;
    mcu_.type130 = type == kMcuType130;
    mcuReported_ = true;
    // The version is written to the settings as decimal text, before the handset and the parts
    // learn of the controller.
    environment_.settings.writeString(ini::section::kMcuInfo, ini::key::kMcuVersion, std::to_string(mcu_.version));
    handset_.setMcuDescriptor(mcu_);
    parts_.phone.setIdle();
    parts_.plugins.devicePresent(mcu_.version);
    handset_.markMcuAnswered();
    // The start screen comes last, after the phone is set idle and the handset marks the
    // controller as answered.
    showStartScreen();
}

void MainDispatch::showStartScreen() {
    const DeviceConfig& config = handset_.config();
    if (!config.logoLine1.empty()) handset_.sendMcuText(config.logoLine1, text_item::kLogoLine1);
    if (!config.logoLine2.empty()) handset_.sendMcuText(config.logoLine2, text_item::kLogoLine2);
    handset_.sendMcuItem(item::kStartScreen, 0);
    // Only type 129 and 130 controllers are given the answering machine's settings.
    if (mcu_.type129 || mcu_.type130) parts_.answeringMachine.pushSettingsToHandset();
    const auto indicators = parts_.answeringMachine.indicatorStates();
    for (std::size_t i = 0; i < indicators.size(); ++i) {
        // Indicator i sends kIndicatorValues[i][state]; for example, the second indicator sends 6
        // when set and 5 when clear.
        handset_.sendMcuItem(item::kIndicator, kIndicatorValues[i][indicators[i] ? 1 : 0]);
    }
    handset_.sendMcuText(parts_.skype.userHandle(), text_item::kUserHandle);
    handset_.sendMcuText(environment_.computerName, text_item::kComputerName);
    handset_.sendMcuItem(item::kDisableGbPstn, ClampItemValue(config.disableGbPstn));
    handset_.sendMcuItem(item::kBrightness, ClampItemValue(config.lcmBrightness));
    handset_.sendMcuItem(item::kConnectionState, parts_.skype.connectionState());
}

void MainDispatch::onMcuRequest(platform::WParam code, platform::LParam data) {
    // The request's two data bytes: data 0x0A05 gives first 5 and second 10.
    const auto first = static_cast<std::uint8_t>(data & 0xFF);
    const auto second = static_cast<std::uint8_t>((data >> 8) & 0xFF);
    switch (code) {
    case request::kMenuKey: parts_.keys.HandleKey(kMenuKeyAction, first, /*keyUp=*/false); break;
    case request::kStatus: onStatusRequest(); break;
    case request::kPhonebookEntry:
        // Entry index 0 is not requested from the phonebook.
        if (first != 0) parts_.phone.sendPhonebookEntry(first);
        break;
    case request::kTypedNumber: onTypedNumber(first, second); break;
    case request::kPlayback: parts_.answeringMachine.playbackRequest(first); break;
    // An index with no status name sends "SET USERSTATUS " with nothing after it.
    case request::kUserStatus: parts_.skype.sendCommand("SET USERSTATUS " + parts_.skype.statusName(first)); break;
    case request::kClock: {
        const std::time_t now = static_cast<std::time_t>(loop_.unixTime());
        std::tm local{};
        // The clock text is built in local time from the loop's Unix time; %02d pads each field to
        // at least two digits, and the year is printed in full.
        localtime_r(&now, &local);
        // The whole year: "2026/03/04 05:06:07" (room for any int in each field).
        char text[80];
        std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        handset_.sendMcuText(text, text_item::kClock);
        break;
    }
    // Unknown request codes are ignored.
    default: break;
    }
}

void MainDispatch::onStatusRequest() {
    handset_.sendMcuItem(item::kConnectionState, parts_.skype.connectionState());
    // The partner text goes to the ringing item or the other-call item depending on the call's
    // state; with no call, kNoCall is sent.
    if (const auto call = parts_.phone.currentCall()) {
        handset_.sendMcuText(call->partnerText,
                             call->ringing ? text_item::kRingingCallPartner : text_item::kOtherCallPartner);
    } else {
        handset_.sendMcuItem(item::kNoCall, 0);
    }
}

// A number arrives two bytes per request, and a zero byte ends it: (0x31,0x32) then (0x33,0)
// gathers "123" and dials it. Bytes beyond 64 are dropped, but a zero byte still ends the number.
void MainDispatch::onTypedNumber(std::uint8_t first, std::uint8_t second) {
    for (const std::uint8_t byte : {first, second}) {
        if (byte != 0 && pendingNumber_.size() < kMaxTypedNumber) pendingNumber_.push_back(static_cast<char>(byte));
    }
    if (first != 0 && second != 0) return;
    // An empty number, the placeholder, or a number the phonebook refuses (unless that check is
    // disabled) gets kNoNumber; the gathered number is cleared either way.
    const bool dialable = !pendingNumber_.empty() && pendingNumber_ != kNeverDialled &&
                          (handset_.config().dontCheckWithPhonebook || parts_.phone.numberAllowed(pendingNumber_));
    if (dialable) {
        parts_.skype.sendCommand("CALL " + pendingNumber_);
    } else {
        handset_.sendMcuItem(item::kNoNumber, 0);
    }
    pendingNumber_.clear();
}

void MainDispatch::onDigit(platform::WParam code) {
    // Code 0xB9 is dropped only when the controller is not extended.
    if (!mcu_.extended() && code == kUnextendedNoiseDigit) return;
    // The answering machine's line menu gets the first claim on a digit; otherwise the code itself
    // is handled as a key action.
    if (parts_.answeringMachine.takeLineMenuDigit(static_cast<std::uint8_t>(code & 0xFF))) return;
    parts_.keys.HandleKey(static_cast<int>(code), 0, /*keyUp=*/false);
}

void MainDispatch::startSkypeDiscovery() {
    // Discovery always restarts with zero tries.
    attachTries_ = 0;
    loop_.setTimer(main_timer::kSkypeAttachRetry, kAttachRetryPeriod);
}

void MainDispatch::onSkypeAttachStatus(SkypeAttachStatus status) {
    // NotAvailable changes nothing; any other status cancels the pending Skype launch, and
    // ApiAvailable also starts discovery.
    if (status == SkypeAttachStatus::NotAvailable) return;
    loop_.killTimer(main_timer::kSkypeLaunch);
    if (status == SkypeAttachStatus::ApiAvailable) startSkypeDiscovery();
}

void MainDispatch::startSkypeLaunchTimer() { loop_.setTimer(main_timer::kSkypeLaunch, kSkypeLaunchDelay); }

// The key events counted during the first second after an open decide whether onScanModeCheck
// switches the scan mode.
void MainDispatch::onHandsetOpened() { loop_.setTimer(main_timer::kScanModeCheck, kScanModeCheckDelay); }

bool MainDispatch::noticeApplies() const {
    // The notice applies only with the model flag, and only while the handset is closed or the
    // user is offline.
    return environment_.modelFlag && (!handset_.isOpen() || parts_.skype.userOffline());
}

void MainDispatch::activate() {
    if (!noticeApplies()) {
        parts_.manager.openManager(/*show=*/true);
        return;
    }
    parts_.tray.showNoticeDialog();
    if (!parts_.skype.attached()) parts_.skype.startSkype();
}

bool MainDispatch::onTimer(std::uint32_t id) {
    switch (id) {
    case main_timer::kSkypeAttachRetry:
        onSkypeAttachRetry();
        return true;
    case main_timer::kSkypeLaunch:
        // One-shot timers are killed before their work; kVolumeLeds, kMuteBlink and kOutputPacing
        // are left running.
        loop_.killTimer(id);
        if (!parts_.skype.attached()) parts_.skype.startSkype();
        return true;
    case main_timer::kOpenManager:
        loop_.killTimer(id);
        if (noticeApplies()) {
            parts_.tray.showNoticeDialog();
        } else {
            parts_.manager.openManager(/*show=*/true);
        }
        return true;
    case main_timer::kScanModeCheck:
        loop_.killTimer(id);
        onScanModeCheck();
        return true;
    case main_timer::kReopenHandset:
        loop_.killTimer(id);
        // The key count restarts so that it covers the reopened handset only.
        keyEvents_ = 0;
        handset_.openHandset(handset_.config().scanMode);
        parts_.audio.pushAudioDevicesToSkype();
        return true;
    case device_timer::kVolumeLeds:
        handset_.setVolumeLeds(/*on=*/true);
        return true;
    case device_timer::kMuteBlink:
        handset_.onMuteBlinkTimer();
        return true;
    case device_timer::kOutputPacing:
        handset_.onOutputPacingTimer();
        return true;
    case device_timer::kDriverInterfaceRetry:
        loop_.killTimer(id);
        handset_.retryDriverInterface();
        return true;
    default:
        return false;
    }
}

void MainDispatch::onSkypeAttachRetry() {
    ++attachTries_;
    // The tick that finds the counter past its limit still does its work.
    if (attachTries_ > kMaxAttachTries) loop_.killTimer(main_timer::kSkypeAttachRetry);
    // Attached and offline: ask for the connection status and keep retrying. Attached and online:
    // stop and reset the count. Not attached: broadcast discovery only when skypeConnection is
    // set.
    if (parts_.skype.attached()) {
        if (parts_.skype.userOffline()) {
            parts_.skype.sendCommand("GET CONNSTATUS");
        } else {
            loop_.killTimer(main_timer::kSkypeAttachRetry);
            attachTries_ = 0;
        }
    } else if (handset_.config().skypeConnection) {
        parts_.skype.broadcastDiscover();
    }
}

void MainDispatch::onScanModeCheck() {
    // More than 10 key events means the keypad is scanned wrong: 4x5 reopens as 4x4 and 2x3 as
    // 2x2, and with any other mode the handset stays closed.
    if (keyEvents_ > kMaxKeyEventsAfterOpen) {
        handset_.closeHandset();
        const ScanMode mode = handset_.config().scanMode;
        if (mode == ScanMode::Scan4x5) handset_.openHandset(ScanMode::Scan4x4);
        if (mode == ScanMode::Scan2x3) handset_.openHandset(ScanMode::Scan2x2);
    }
    keyEvents_ = 0;
}

void MainDispatch::onDeviceInterface(const platform::DeviceInterfaceEvent& event) {
    const bool audio = event.interfaceClass == platform::DeviceInterfaceClass::Audio;
    if (!event.arrived) {
        // Only the handset's own sound card going away takes the handset down.
        if (!audio || !IsHandsetDevice(event.usbIdText, handset_.usbIdText())) return;
        parts_.manager.openManager(/*show=*/false);
        keyEvents_ = 0;
        // The mixer is closed before the reopen, and the new audio devices are pushed to Skype
        // after it.
        parts_.audio.closeHandsetMixer();
        handset_.openHandset(handset_.config().scanMode);
        parts_.audio.pushAudioDevicesToSkype();
        return;
    }
    (audio ? audioArrival_ : hidArrival_) = loop_.unixTime();
    if (!audioArrival_ || !hidArrival_) return;
    // For example, with audio at 100 s and HID at 101 s, apart is 1 and the reopen waits 1000 ms;
    // at 110 s it is 10 and waits 10000 ms; at 120 s it is 20, so nothing is scheduled and both
    // times stay.
    const std::int64_t apart = *audioArrival_ > *hidArrival_ ? *audioArrival_ - *hidArrival_
                                                             : *hidArrival_ - *audioArrival_;
    if (apart > kSlowPairSeconds) return;
    // Both times are cleared so that the next reopen needs a fresh pair.
    audioArrival_.reset();
    hidArrival_.reset();
    loop_.setTimer(main_timer::kReopenHandset, apart <= kQuickPairSeconds ? kQuickReopenDelay : kSlowReopenDelay);
}

}  // namespace kolm::middleware
