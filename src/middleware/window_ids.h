#pragma once

#include <array>
#include <chrono>
#include <cstdint>

#include "platform/types.h"

// Every private message and every timer of the middleware's hidden window, in one place: the
// window procedure dispatches on these numbers, so two parts must never pick the same one. The
// lists at the end are what the uniqueness test walks; an id added here goes into its list too.
namespace kolm::middleware {

namespace wm {
// The HID reader thread, for each decoded input report:
// a scanned key went down (wParam key index, lParam 0) or is still held (lParam repeat count).
constexpr platform::MessageId kKeyDown = 1556;
// A scanned key was released (wParam key index, lParam how many scans it was held).
constexpr platform::MessageId kKeyUp = 1557;
// SCAN_2X2 keypads signal their speaker key through status bit 2.
constexpr platform::MessageId kScan2x2Special = 1558;
// A key reported by the handset's controller (wParam key index 0..63, lParam repeat count).
constexpr platform::MessageId kMcuKey = 1559;
// Status bits 0..3 of a report (1 volume up, 2 volume down, 4 speaker mute, 8 mute button).
constexpr platform::MessageId kStatusBits = 1560;
// The controller announced itself (wParam type 0x80..0x9F, lParam version word).
constexpr platform::MessageId kMcuInformation = 1561;
// Every controller message, before its own message (wParam code + A * 256 + B * 65536).
constexpr platform::MessageId kMcuMessage = 1568;
// A request of the controller (wParam code 0xC0..0xCF, lParam B * 256 + A).
constexpr platform::MessageId kMcuRequest = 1569;
// A dial digit or dial key typed on the handset (wParam code 0xA0..0xBF).
constexpr platform::MessageId kMcuDigit = 2824;

// Skype: a data copy was queued for the window; the attach succeeded and the initial queries follow.
constexpr platform::MessageId kSkypeNotification = 1570;
constexpr platform::MessageId kSkypeAttached = 1812;

// Posted by a second start (wParam 0: bring up the running instance), by a start from a shortcut
// (wParam 1: open the manager shortly) or by a start with "MANAGER" (wParam 2: open the manager's
// main window, not its settings sheet). The one private message other programs may post.
constexpr platform::MessageId kActivate = 2080;
namespace activate {
constexpr platform::WParam kSecondStart = 0;
constexpr platform::WParam kShortcut = 1;
constexpr platform::WParam kManagerMainWindow = 2;
}  // namespace activate

// The handset mixer saw a line change (its mute may have changed) or a control change.
constexpr platform::MessageId kMixerLineChange = 976;
constexpr platform::MessageId kMixerControlChange = 977;

// The answering machine's telephone-line menu: the recorded message reached its longest length;
// a digit the line menu hands back to the handset's own handling; the line menu recorded a message.
constexpr platform::MessageId kMessageFull = 2833;
constexpr platform::MessageId kLineMenuDigit = 3097;
constexpr platform::MessageId kLineMenuRecorded = 5124;

// A notice of the sound player's or the recorder's stream (wParam a StreamEvent, lParam the
// stream's tag).
constexpr platform::MessageId kSoundStream = 5125;
}  // namespace wm

// Timers the main dispatch owns.
namespace main_timer {
// Retries the Skype discovery and polls the connection status after an attach.
constexpr std::uint32_t kSkypeAttachRetry = 1284;
// Starts Skype after a shortcut start when it has not shown up by then.
constexpr std::uint32_t kSkypeLaunch = 4643;
// Opens the manager a while after a shortcut start.
constexpr std::uint32_t kOpenManager = 1056;
// Reopens the handset after its interfaces arrived.
constexpr std::uint32_t kReopenHandset = 2096;
// Starts Skype again a while after it was asked to shut down.
constexpr std::uint32_t kSkypeRestart = 4644;
}  // namespace main_timer

// Timers of the device layer.
namespace device_timer {
// Blinks the mute LED while the shown mute is on.
constexpr std::uint32_t kMuteBlink = 1575;
// Paces the reports of the handset's output queue (one-shot, restarted for each wait).
constexpr std::uint32_t kOutputPacing = 1577;
// Switches the volume LEDs back on after a volume key turned them off.
constexpr std::uint32_t kVolumeLeds = 2070;
// One second after each open: too many key events by then mean a wrong scan mode.
constexpr std::uint32_t kScanModeCheck = 1043;
// The driver's property interface, absent at the open, is looked for once more after this timer.
constexpr std::uint32_t kDriverInterfaceRetry = 2097;
inline constexpr std::chrono::milliseconds kDriverInterfaceRetryDelay{2000};
}  // namespace device_timer

namespace main_timer {
constexpr std::uint32_t kScanModeCheck = device_timer::kScanModeCheck;
}  // namespace main_timer

// Timers of the Skype side.
namespace skype_timer {
// Blinks LED_CALLING while a call is set up or rings.
inline constexpr std::uint32_t kCallingLed = 1576;
// Blinks LEDCALLSTATE: slowly while a call is set up, fast while one rings.
inline constexpr std::uint32_t kCallStateLed = 26152;
// Hands a call that rings too long to the answering machine (its tick is the answering machine's).
inline constexpr std::uint32_t kAnsweringMachineRing = 1824;
// Runs for a moment after a dial command; an ERROR meanwhile means the number was wrong.
inline constexpr std::uint32_t kDialGuard = 1049;
// Commits the settings mirrored from Skype.
inline constexpr std::uint32_t kSettingsCommit = 1578;
}  // namespace skype_timer

// Timers of the phone's key handling and call actions.
namespace phone_timer {
// Holds back a '*' or '#' of the extended controller for a second: a second symbol meanwhile makes
// a two-key sequence (hold/switch, conference).
inline constexpr std::uint32_t kHeldSymbol = 277;
// Ends the pause inside a call action (one-shot); the action's remaining steps run then.
inline constexpr std::uint32_t kCallActionPause = 1581;
}  // namespace phone_timer

// Timers of the answering machine.
namespace answering_timer {
// The telephone-line menu: the end of a prompt, the waits for keys, the message's longest length.
inline constexpr std::uint32_t kLineMenu = 2073;
// Each second while the handset driver takes a message (the greeting's end, the message's length).
inline constexpr std::uint32_t kDriverTick = 2074;
// The steps of the call-out number the extended controller dials.
inline constexpr std::uint32_t kCallOutDial = 2075;
}  // namespace answering_timer

namespace link_timer {
// Looks again at goodbyes of manager windows that could not be checked when they arrived: a
// program that ends at once may be gone from the bus while its window still seems to be there.
inline constexpr std::uint32_t kGoodbyeRecheck = 1583;
}  // namespace link_timer

// What the uniqueness test walks.
inline constexpr std::array kWindowMessageIds{
    wm::kKeyDown,          wm::kKeyUp,         wm::kScan2x2Special,     wm::kMcuKey,
    wm::kStatusBits,       wm::kMcuInformation, wm::kMcuMessage,        wm::kMcuRequest,
    wm::kMcuDigit,         wm::kSkypeNotification, wm::kSkypeAttached,  wm::kActivate,
    wm::kMixerLineChange,  wm::kMixerControlChange, wm::kMessageFull,   wm::kLineMenuDigit,
    wm::kLineMenuRecorded, wm::kSoundStream,
};
inline constexpr std::array kWindowTimerIds{
    main_timer::kSkypeAttachRetry, main_timer::kSkypeLaunch,     main_timer::kOpenManager,
    main_timer::kReopenHandset,    main_timer::kSkypeRestart,    device_timer::kMuteBlink,     device_timer::kOutputPacing, device_timer::kVolumeLeds,
    device_timer::kScanModeCheck,  device_timer::kDriverInterfaceRetry, skype_timer::kCallingLed,
    skype_timer::kCallStateLed,    skype_timer::kAnsweringMachineRing,  skype_timer::kDialGuard,
    skype_timer::kSettingsCommit,  phone_timer::kHeldSymbol,       phone_timer::kCallActionPause,
    link_timer::kGoodbyeRecheck,   answering_timer::kLineMenu,     answering_timer::kDriverTick,
    answering_timer::kCallOutDial,
};

}  // namespace kolm::middleware
