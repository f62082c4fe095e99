#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The doorbells between the middleware and the manager. The data travels in the settings files;
// a message only says what to re-read or what to do.
namespace kolm::shared {

// Registered message names, the same on both sides.
namespace message {
// Broadcast by a client looking for the middleware: wParam = the client's window, lParam = kind.
inline constexpr std::string_view kDiscover = "VMSetting_Discover";
// Posted by the middleware to a client that discovered it: wParam = the middleware's window.
inline constexpr std::string_view kAttach = "VMSetting_Attach";
// Posted both ways: wParam = a ChangeCode, lParam = its argument (mostly 0).
inline constexpr std::string_view kChanging = "VMSetting_Changing";
}  // namespace message

// lParam of kDiscover sent by the manager's main window; the middleware then takes that window as
// the manager.
inline constexpr std::int64_t kManagerClientKind = 290;

// Posted by the middleware to the manager's main window (the client that discovered with
// kManagerClientKind) to bring it to the front, as the tray's Settings and a second start ask. The
// manager's own private id: its window admits it from other programs and honours it only when the
// attached middleware sent it.
inline constexpr std::uint32_t kRaiseManagerWindow = 0x502;

// wParam of VMSetting_Changing. Directions: M→W manager to middleware, W→M middleware to manager.
enum class ChangeCode : std::int32_t {
    // M→W: VM settings written; the middleware reloads them and answers with the same code.
    // W→M: the middleware has reloaded; the manager refreshes an open settings page.
    kSettingsChanged = 1824,
    // M→W: call VM/MAKEACALL.
    kMakeCall = 1825,
    // M→W: the client window in lParam goes away. W→M: the manager is asked to close.
    kClientClosing = 1826,
    // M→W: the manager listened to or deleted recorded messages; recount the new ones.
    kRecordedMessagesReviewed = 1827,
    // W→M: call recording switched from the handset (VM/CALLRECORD written).
    kCallRecordingSwitched = 1828,
    // W→M: a call recording was finished and saved.
    kCallRecordingSaved = 1829,
    // Both ways: the friend list or a per-contact section changed.
    kContactsChanged = 1830,
    // W→M: the answering machine's message list changed; reload the voicemail page.
    kRecordedMessagesChanged = 1831,
    // M→W: LCMSETTING/LCMBrightness changed.
    kDisplayBrightnessChanged = 1832,
    // M→W: stop the answering machine's responding tone.
    kStopRespondingTone = 1833,
    // W→M: CALLHISTORY rewritten.
    kCallHistoryChanged = 1834,
    // M→W: end every unfinished call.
    kFinishAllCalls = 1835,
    // M→W: open Skype's search, add-a-friend, conference and blocked-users windows.
    kOpenSkypeSearch = 1836,
    kOpenSkypeAddFriend = 1837,
    // W→M: BALANCE or SKYPEINFO/VOICEMAILENABLE changed.
    kBalanceChanged = 1838,
    // M→W: hold or resume the current call.
    kToggleHold = 1839,
    // M→W: answer the call whose id is lParam.
    kAnswerCall = 1840,
    kOpenSkypeConference = 1841,
    // M→W: the requests VM/DELETEFRIEND, VM/CHANGEFRIENDNAME.
    kDeleteFriend = 1842,
    kChangeFriendName = 1843,
    // M→W: ring-tone files changed; push them to Skype.
    kRingTonesChanged = 1844,
    // Both ways: MAGICVOICE flags changed.
    kVoiceEffectChanged = 1845,
    // Both ways: SKYPEINFO/CONNECTSTATUS written.
    kConnectStatusChanged = 1846,
    // Both ways: SKYPEINFO/MUTE written.
    kMuteChanged = 1847,
    // M→W: the handset's line-dial mode on (lParam 1) or off (0) while a message plays on it.
    kLineDialMode = 1848,
    kOpenSkypeBlockedUsers = 1849,
    // M→W: the request VM/DISPLAYFRIENDHANDLE (show the contact's profile in Skype).
    kShowFriend = 1850,
    // M→W: clear Skype's call history.
    kClearCallHistory = 1851,
    // M→W: send lParam (a digit, '*' or '#') as a DTMF tone during a call.
    kSendDtmf = 1852,
    // Both ways: the call-forward keys of SKYPEINFO changed.
    kCallForwardChanged = 1854,
    // W→M: SKYPEINFO/CALLACTIVE written.
    kCallActiveChanged = 1855,
    // Both ways: SKYPEINFO/VOICEMAILENABLE (M→W) or the call-forward target (W→M) changed.
    kVoicemailEnableChanged = 1856,
    // M→W: open Skype's call history.
    kOpenSkypeCallHistory = 1857,
    // M→W: VM/PLAYDEV changed.
    kPlayDeviceChanged = 1858,
    // M→W: click Skype's own-status control.
    kOpenSkypeOwnStatus = 1859,
    // M→W: ringer test on (lParam ≠ 0) or off.
    kRingerTest = 1860,
    // M→W: POWERSCHEME/POLICY changed.
    kPowerSchemeChanged = 1861,
    // Both ways: AEC/ENABLESTATE and MICARRAY/ENABLESTATE changed.
    kEchoCancellationChanged = 1862,
    kMicArrayChanged = 1863,
};

inline constexpr std::int32_t kFirstChangeCode = 1824;
inline constexpr std::int32_t kLastChangeCode = 1863;

// The code carried by a received wParam; nothing for a number outside the known codes (1853 has no
// meaning), so handlers never switch on an unchecked cast.
std::optional<ChangeCode> ChangeCodeFromWParam(std::uint64_t wParam);

}  // namespace kolm::shared
