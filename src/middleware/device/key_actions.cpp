/*
 * Translates between the action names that the settings file's key maps use and the action
 * numbers, using one constant table that both lookups scan from the front. ActionFromName compares
 * names with only ASCII letters folded to lower case and yields kNoAction for text that matches
 * nothing. ActionName goes the other way by comparing numbers and yields an empty view for numbers
 * the table lacks. Adding a name means adding one row to the table, and both lookups then know it.
 */
#include "key_actions.h"

#include <algorithm>
#include <array>

#include "device_config.h"

namespace kolm::middleware {
namespace {

// Pairs an action number with its spelling in the settings file. The names are views of string
// literals, which last for the whole program, so the table can be constexpr and ActionName can
// hand its views out.
struct NamedAction {
    int value;
    std::string_view name;
};

// Every name the key maps may use, each once.
constexpr std::array kNamedActions = {
    NamedAction{action::kSkype, "SKYPE"},
    NamedAction{action::kDialing, "DIALING"},
    NamedAction{action::kHandOff, "HAND OFF"},
    NamedAction{action::kUp, "UP"},
    NamedAction{action::kDown, "DOWN"},
    NamedAction{action::kContactList, "CONTACT LIST"},
    NamedAction{NumberAction(0), "NUMBER_0"},
    NamedAction{NumberAction(1), "NUMBER_1"},
    NamedAction{NumberAction(2), "NUMBER_2"},
    NamedAction{NumberAction(3), "NUMBER_3"},
    NamedAction{NumberAction(4), "NUMBER_4"},
    NamedAction{NumberAction(5), "NUMBER_5"},
    NamedAction{NumberAction(6), "NUMBER_6"},
    NamedAction{NumberAction(7), "NUMBER_7"},
    NamedAction{NumberAction(8), "NUMBER_8"},
    NamedAction{NumberAction(9), "NUMBER_9"},
    NamedAction{action::kNumberHash, "NUMBER_#"},
    NamedAction{action::kNumberStar, "NUMBER_*"},
    NamedAction{action::kNumberPlus, "NUMBER_+"},
    NamedAction{action::kMinimize, "MINIMIZE"},
    NamedAction{action::kEnter, "ENTER"},
    NamedAction{action::kBackspace, "BACKSPACE"},
    NamedAction{action::kHookOff, "HOOK_OFF"},
    NamedAction{action::kPhoneList, "PHONELIST"},
    NamedAction{action::kHookSwitch, "HOOK_SWITCH"},
    NamedAction{action::kHistoryCall, "HISTORYCALL"},
    NamedAction{action::kHookButton, "HOOKBUTTON"},
    NamedAction{action::kLedCalling, "LED_CALLING"},
    NamedAction{action::kLedMuting, "LED_MUTING"},
    NamedAction{action::kPhoneListOnline, "PHONELIST_ONLINE"},
    NamedAction{action::kPhoneListOffline, "PHONELIST_OFFLINE"},
    NamedAction{action::kCapsLock, "CAPSLOCK"},
    NamedAction{action::kEnableCr, "ENABLECR"},
    NamedAction{action::kDisableCr, "DISABLECR"},
    NamedAction{action::kPlayLastCr, "PLAYLASTCR"},
    NamedAction{action::kStopPlayCr, "STOPPLAYCR"},
    NamedAction{action::kVolumeStepUp, "VOLUMESTEPUP"},
    NamedAction{action::kVolumeStepDown, "VOLUMESTEPDOWN"},
    NamedAction{action::kVolumeMute, "VOLUMEMUTE"},
    NamedAction{action::kCloseSkypeDialog, "CLOSESKYPEDIALOG"},
    NamedAction{action::kMagicVoiceMen, "MAGICVOICE_MEN"},
    NamedAction{action::kMagicVoiceFemale, "MAGICVOICE_FEMALE"},
    NamedAction{action::kListLoopQuery, "LISTLOOPQUERY"},
    NamedAction{action::kHoldUnholdSwitcher, "HOLDUNHOLDSWITCHER"},
    NamedAction{action::kHistoryCallIncoming, "HISTORYCALLINCOMING"},
    NamedAction{action::kHistoryCallOutgoing, "HISTORYCALLOUTGOING"},
    NamedAction{action::kHistoryCallMissed, "HISTORYCALLMISSED"},
    NamedAction{action::kPhoneListSkypeOut, "PHONELIST_SKYPEOUT"},
    NamedAction{action::kMpPlay, "MP_PLAY"},
    NamedAction{action::kMpPause, "MP_PAUSE"},
    NamedAction{action::kMpStop, "MP_STOP"},
    NamedAction{action::kMpPrev, "MP_PREV"},
    NamedAction{action::kMpNext, "MP_NEXT"},
    NamedAction{action::kCrSwitcher, "CRSWITCHER"},
    NamedAction{action::kSkypeMuteSwitcher, "SKYPEMUTESWITCHER"},
    NamedAction{action::kVolSwitch2DefMax, "VOLSWITCH2_DEF_MAX"},
    NamedAction{action::kMpOpenPlayer, "MP_OPENPLAYER"},
    NamedAction{action::kMpPlayPause, "MP_PLAYPAUSE"},
    NamedAction{action::kQueryVoicemail, "QUERYVOICEMAIL"},
    NamedAction{action::kMaxMinimizeToggle, "MAXMINIMIZETOGGLE"},
    NamedAction{action::kPageLeftward, "PAGELEFTWARD"},
    NamedAction{action::kPageRightward, "PAGERIGHTWARD"},
    NamedAction{action::kLedUsbOn, "LEDUSBON"},
    NamedAction{action::kLedCallState, "LEDCALLSTATE"},
    NamedAction{action::kRedial, "REDIAL"},
    NamedAction{action::kVolUpListUp, "VOLUP_LISTUP"},
    NamedAction{action::kVolDownListDown, "VOLDOWN_LISTDOWN"},
    NamedAction{action::kLedVolUpDown, "LED_VOLUPDOWN"},
    NamedAction{action::kDialOut1, "DIALOUT_1"},
    NamedAction{action::kDialOut2, "DIALOUT_2"},
    NamedAction{action::kCallLastCall, "CALLLASTCALL"},
    NamedAction{action::kCallLastIncomingCall, "CALLLASTINCOMINGCALL"},
    NamedAction{action::kCallLastOutgoingCall, "CALLLASTOUTGOINGCALL"},
    NamedAction{action::kCallLastMissedCall, "CALLLASTMISSEDCALL"},
    NamedAction{action::kMagicVoiceCartoon, "MAGICVOICE_CARTOON"},
    NamedAction{action::kMagicVoiceMonster, "MAGICVOICE_MONSTER"},
    NamedAction{action::kMagicVoiceNone, "MAGICVOICE_NONE"},
    NamedAction{action::kLedVolMuting, "LED_VOLMUTING"},
};

// Folds only 'A'..'Z' (for example 'H' becomes 'h'). Every other byte is compared exactly,
// including digits, '_', ' ', '#' and the bytes of non-ASCII UTF-8 text.
constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool EqualsNoCase(std::string_view a, std::string_view b) {
    // The four-iterator form of std::equal returns false when the lengths differ. So "UP" does not
    // match "UPX", and the empty text matches no table name because none is empty.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace

// Returns the first row whose name matches. For example, "hand off" matches "HAND OFF" and gives
// kHandOff (2). "HAND_OFF" matches nothing, because space and underscore differ and no trimming is
// done, so it gives kNoAction.
int ActionFromName(std::string_view name) {
    const auto found = std::find_if(kNamedActions.begin(), kNamedActions.end(),
                                    [&](const NamedAction& entry) { return EqualsNoCase(entry.name, name); });
    // kNoAction comes from device_config.h and is -1 according to the header's comment.
    return found != kNamedActions.end() ? found->value : kNoAction;
}

// Reverse lookup by exact number. NumberAction(5) is 11 and gives "NUMBER_5". The numbers 39 and
// 40 (the long-press actions) and 55..62 have no row, so they give an empty view.
std::string_view ActionName(int value) {
    const auto found = std::find_if(kNamedActions.begin(), kNamedActions.end(),
                                    [&](const NamedAction& entry) { return entry.value == value; });
    // The view returned points at a literal in the table, so it stays valid after the call.
    return found != kNamedActions.end() ? found->name : std::string_view{};
}

}  // namespace kolm::middleware
