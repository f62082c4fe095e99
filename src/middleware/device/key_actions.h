#pragma once

#include <string_view>

namespace kolm::middleware {

// The numbered key actions that the key maps of the settings file name; the phone's key handler
// gives each its meaning. Numbers without a name here (55..62) are unused.
namespace action {
inline constexpr int kSkype = 0;
inline constexpr int kDialing = 1;
inline constexpr int kHandOff = 2;
inline constexpr int kUp = 3;
inline constexpr int kDown = 4;
inline constexpr int kContactList = 5;
inline constexpr int kNumber0 = 6;  // NUMBER_0 .. NUMBER_9 are 6 .. 15 (NumberAction)
inline constexpr int kNumber9 = 15;
inline constexpr int kNumberHash = 16;
inline constexpr int kNumberStar = 17;
inline constexpr int kNumberPlus = 18;
inline constexpr int kMinimize = 19;
inline constexpr int kEnter = 20;
inline constexpr int kBackspace = 21;
inline constexpr int kHookOff = 22;
inline constexpr int kPhoneList = 23;
inline constexpr int kHookSwitch = 24;
inline constexpr int kHistoryCall = 25;
inline constexpr int kHookButton = 26;
inline constexpr int kLedCalling = 27;
inline constexpr int kLedMuting = 28;
inline constexpr int kPhoneListOnline = 29;
inline constexpr int kPhoneListOffline = 30;
inline constexpr int kCapsLock = 31;
inline constexpr int kEnableCr = 32;
inline constexpr int kDisableCr = 33;
inline constexpr int kPlayLastCr = 34;
inline constexpr int kStopPlayCr = 35;
inline constexpr int kVolumeStepUp = 36;
inline constexpr int kVolumeStepDown = 37;
inline constexpr int kVolumeMute = 38;
// No name in the file: what NUMBER_4 and NUMBER_6 become when held long in key-up mode.
inline constexpr int kLongNumber4 = 39;
inline constexpr int kLongNumber6 = 40;
inline constexpr int kCloseSkypeDialog = 41;
inline constexpr int kMagicVoiceMen = 42;
inline constexpr int kMagicVoiceFemale = 43;
inline constexpr int kListLoopQuery = 44;
inline constexpr int kHoldUnholdSwitcher = 45;
inline constexpr int kHistoryCallIncoming = 46;
inline constexpr int kHistoryCallOutgoing = 47;
inline constexpr int kHistoryCallMissed = 48;
inline constexpr int kPhoneListSkypeOut = 49;
inline constexpr int kMpPlay = 50;
inline constexpr int kMpPause = 51;
inline constexpr int kMpStop = 52;
inline constexpr int kMpPrev = 53;
inline constexpr int kMpNext = 54;
inline constexpr int kCrSwitcher = 63;
inline constexpr int kSkypeMuteSwitcher = 64;
inline constexpr int kVolSwitch2DefMax = 65;
inline constexpr int kMpOpenPlayer = 66;
inline constexpr int kMpPlayPause = 67;
inline constexpr int kQueryVoicemail = 68;
inline constexpr int kMaxMinimizeToggle = 69;
inline constexpr int kPageLeftward = 70;
inline constexpr int kPageRightward = 71;
inline constexpr int kLedUsbOn = 72;
inline constexpr int kLedCallState = 73;
inline constexpr int kRedial = 74;
inline constexpr int kVolUpListUp = 75;
inline constexpr int kVolDownListDown = 76;
inline constexpr int kLedVolUpDown = 77;
inline constexpr int kDialOut1 = 78;
inline constexpr int kDialOut2 = 79;
inline constexpr int kCallLastCall = 80;
inline constexpr int kCallLastIncomingCall = 81;
inline constexpr int kCallLastOutgoingCall = 82;
inline constexpr int kCallLastMissedCall = 83;
inline constexpr int kMagicVoiceCartoon = 84;
inline constexpr int kMagicVoiceMonster = 85;
inline constexpr int kMagicVoiceNone = 86;
inline constexpr int kLedVolMuting = 87;
}  // namespace action

// NUMBER_<digit> for a digit 0..9.
constexpr int NumberAction(int digit) { return action::kNumber0 + digit; }

// The actions that drive an LED instead of reading a key: a key map that gives one of them to a
// GPIO pin makes that pin an output.
constexpr bool IsLedAction(int value) {
    return value == action::kLedCalling || value == action::kLedMuting || value == action::kLedUsbOn ||
           value == action::kLedCallState || value == action::kLedVolUpDown || value == action::kLedVolMuting;
}

// The action a key map names ("NUMBER_5", "hand off": ASCII case does not matter); kNoAction (-1)
// for any other text, the empty text included.
int ActionFromName(std::string_view name);
// The name of an action as the settings file spells it; empty for numbers without a name.
std::string_view ActionName(int value);

}  // namespace kolm::middleware
