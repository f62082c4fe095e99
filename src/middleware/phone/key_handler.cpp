/*
 * Turns handset keys and manager requests into actions on Skype, its windows, the handset's lists,
 * audio and the answering machine. Every key goes through DeferredSteps::runOrQueue, so it waits
 * behind a pause that CallActions started. handleNow first filters the key (hook button held,
 * Skype link not attached, any-key answer, raising Skype). It then sends codes 161 to 172 to
 * handsetDigit, codes from kStartLine up to handsetCode and all others to runAction. On an
 * extended controller, a '*' or '#' waits up to a second in heldSymbol_ to see whether a second
 * symbol makes a two-key sequence. The ExtendedLine owned by CallActions carries the phone state
 * and the gateway line between these handlers.
 */
#include "key_handler.h"

#include <array>
#include <chrono>
#include <string_view>

#include "device/display_items.h"
#include "device/key_actions.h"
#include "window_ids.h"

namespace kolm::middleware {

namespace {

using namespace std::chrono_literals;

// Display items the keys send.
constexpr std::uint8_t kListClosedItem = 1;
constexpr std::uint8_t kStopRingerItem = 7;
constexpr std::uint8_t kNoNumberItem = 9;
constexpr std::uint8_t kEchoBackspaceItem = 12;
constexpr std::uint8_t kEchoLeftItem = 13;
constexpr std::uint8_t kEchoRightItem = 14;
// kLineInCall and kLineMessages are values sent with item::kLine, not items of their own.
constexpr std::uint8_t kLineInCall = 1;
constexpr std::uint8_t kLineMessages = 0;
constexpr std::uint8_t kVolumeItem = 62;

// Virtual keys posted to Skype's windows.
constexpr std::uint16_t kVkBack = 0x08;
constexpr std::uint16_t kVkReturn = 0x0D;
constexpr std::uint16_t kVkLeft = 0x25;
constexpr std::uint16_t kVkRight = 0x27;

// The handset's own codes.
constexpr int kFirstDigitCode = 161;
constexpr int kLastDigitCode = 172;
constexpr int kStartLine = 177;
constexpr int kLineKey = 178;
constexpr int kAnswerOnLine = 179;
constexpr int kMessagesKey = 180;
constexpr int kAnswerByMachine = 181;
constexpr int kDialOrSwitch = 182;
constexpr int kOnHook = 183;
constexpr int kEndLine = 184;
constexpr int kOfferLine = 185;
constexpr int kRecordCall = 186;
constexpr int kHoldKey = 187;
constexpr int kResumeKey = 188;
constexpr int kTakeLine = 189;
constexpr int kMenuKey = 192;

// A character's index here is its offset from action::kNumber0, so '0' to '9' and then '#', '*',
// '+' map to consecutive actions. ActionOfCharacter and digitEntry both rely on that order.
constexpr std::string_view kActionCharacters = "0123456789#*+";
// The index is code minus kFirstDigitCode: 161 is '1', 170 is '*', 171 is '0' and 172 is '#'.
constexpr std::string_view kHandsetDigits = "123456789*0#";
// The index is the digit action minus NumberAction(2), so entry 0 belongs to key 2. Each group
// cycles through upper case, lower case and then the digit.
constexpr std::array<std::string_view, 8> kLetterGroups{"ABCabc2", "DEFdef3", "GHIghi4", "JKLjkl5",
                                                        "MNOmno6", "PQRSpqrs7", "TUVtuv8", "WXYZwxyz9"};

// A volume of the playback line at or above this counts as "at its maximum" for the switch key.
constexpr int kNearMaximumVolume = 62920;
constexpr int kMaximumVolume = 0xFFFF;

constexpr auto kHeldSymbolWait = 1000ms;
constexpr auto kDialGuardTime = 1000ms;
// The extended controller shows the resumed call once Skype has taken it off hold.
constexpr auto kResumeShownPause = 500ms;

// filtered lets media keys through while the Skype link is not attached.
bool IsMediaAction(int action) {
    return (action >= action::kMpPlay && action <= 61) || action == action::kMpOpenPlayer ||
           action == action::kMpPlayPause;
}

bool IsDigitAction(int action) { return action >= action::kNumber0 && action <= action::kNumberPlus; }

// Decides whether the address bar holds a number being dialled, as opposed to a name.
bool DialableStart(char first) {
    return (first >= '0' && first <= '9') || first == '#' || first == '*' || first == '+';
}

int ActionOfCharacter(char character) {
    const auto at = kActionCharacters.find(character);
    return at == std::string_view::npos ? -1 : action::kNumber0 + static_cast<int>(at);
}

// An empty handle or kNoPartnerHandle is never passed to CALL.
bool Callable(const std::string& handle) { return !handle.empty() && handle != kNoPartnerHandle; }

}  // namespace

KeyHandler::KeyHandler(platform::EventLoop& loop, DeferredSteps& steps, CallActions& calls, KeyHandlerParts parts)
    : loop_(loop), steps_(steps), calls_(calls), parts_(parts) {}

void KeyHandler::HandleKey(int action, std::int64_t count, bool keyUp) {
    // Every key is queued, so a key pressed during a pause runs after it. When the queue is full
    // the key is dropped without notice.
    steps_.runOrQueue([this, action, count, keyUp] { handleNow(action, count, keyUp); });
}

bool KeyHandler::onManagerRequest(shared::ChangeCode code, platform::LParam argument) {
    switch (code) {
    case shared::ChangeCode::kToggleHold:
        // The current call is looked up when the job runs, not when the request is posted. A call
        // on hold is resumed; any other call is held.
        steps_.runOrQueue([this] {
            const CallRecord* current = currentCall();
            if (current) calls_.holdOrResume(current->status != call_status::kOnHold);
        });
        return true;
    case shared::ChangeCode::kSendDtmf: {
        // The argument must be 7-bit, and only digits, '*' and '#' are used. Anything else is
        // still reported as handled, so no other part takes it.
        if (argument < 0 || argument > 0x7F) return true;
        const char character = static_cast<char>(argument);
        const bool digit = (character >= '0' && character <= '9') || character == '*' || character == '#';
        if (!digit) return true;
        steps_.runOrQueue([this, character] {
            // The count of 0 keeps the long-press handling of '0' from applying to manager DTMF.
            if (currentCall()) digitEntry(ActionOfCharacter(character), 0);
        });
        return true;
    }
    default: return false;
    }
}

bool KeyHandler::onTimer(std::uint32_t id) {
    // DeferredSteps checks its own timer first. The held-symbol expiry is queued like a key, so it
    // cannot overtake a running pause.
    if (steps_.onTimer(id)) return true;
    if (id == skype_timer::kDialGuard) {
        // The guard only has to run for a moment: an ERROR after it is no failed dial.
        loop_.killTimer(id);
        return true;
    }
    if (id == phone_timer::kHeldSymbol) {
        loop_.killTimer(id);
        steps_.runOrQueue([this] { heldSymbolExpired(); });
        return true;
    }
    return false;
}

// Clears only the key state. The pauses and jobs in DeferredSteps are left to their own cancel.
void KeyHandler::reset() {
    hookHeld_ = false;
    heldSymbol_.reset();
    loop_.killTimer(phone_timer::kHeldSymbol);
}

void KeyHandler::handleNow(int action, std::int64_t count, bool keyUp) {
    // A key above kMenuKey is consumed by filtered, so handsetCode only sees codes from kStartLine
    // to kMenuKey.
    if (filtered(action, keyUp)) return;
    if (action >= kFirstDigitCode && action <= kLastDigitCode) {
        handsetDigit(action);
    } else if (action >= kStartLine) {
        handsetCode(action, count);
    } else {
        runAction(action, count, keyUp);
    }
}

// True means the key is consumed. The checks run in order, and the first one that takes the key
// ends the handling.
bool KeyHandler::filtered(int action, bool keyUp) {
    if (action == action::kLedCalling || action == action::kLedMuting) return true;
    // The hook button's press and release set hookHeld_, and while it is held every other key is
    // swallowed.
    if (action == action::kHookButton) {
        hookHeld_ = !keyUp;
    } else if (hookHeld_) {
        return true;
    }
    // With the link switched on but not attached, a non-media key only starts a new discovery and
    // silences the responding tone.
    if (!IsMediaAction(action) && parts_.settings.skypeLinkOn() && !parts_.link.attached()) {
        parts_.link.broadcastDiscover();
        parts_.answeringMachine.stopRespondingTone();
        return true;
    }
    const CallRecord* current = currentCall();
    const DeviceConfig& config = parts_.settings.config();
    // With any-key answer on and a call ringing, these keys answer through HOOK OFF and do nothing
    // else.
    if (current && CallActions::ringing(*current) && config.anyKeyAnswer) {
        const bool answers = action == action::kDialing || (action >= action::kNumber0 && action <= action::kNumber9) ||
                             action == action::kNumberStar || action == action::kNumberPlus ||
                             action == action::kRedial;
        if (answers) {
            parts_.commands.sendSkypeCommand("HOOK OFF");
            parts_.commands.bringSkypeToFront();
            return true;
        }
    }
    const McuDescriptor controller = parts_.settings.controller();
    // On these controllers the listed keys bring Skype forward but are not consumed, so they still
    // reach their handlers.
    if (controller.type129 || controller.type130) {
        const bool digitCode = action >= kFirstDigitCode && action <= kLastDigitCode;
        const bool startLine = action == kStartLine && !parts_.settings.handsetDialModeActive();
        if (digitCode || action == kDialOrSwitch || startLine) {
            parts_.commands.bringSkypeToFront();
            if (line().phoneState == phone_state::kLineInUse) parts_.answeringMachine.stopRespondingTone();
        }
    } else if (browsingIdle()) {
        const bool raises = action == action::kSkype || action == action::kDialing ||
                            (action >= action::kUp && action <= action::kNumberPlus) ||
                            action == action::kBackspace || action == action::kHookOff ||
                            action == action::kHookSwitch || action == action::kHookButton ||
                            action == action::kLongNumber4 || action == action::kLongNumber6;
        if (raises) {
            // With dontPopupSkypeWnd set, the key counts as raising Skype even when no window came
            // up. Unless focusAndContinue is set, the key is then consumed by that alone.
            const bool raised = parts_.commands.bringSkypeToFront() || config.dontPopupSkypeWnd;
            if (raised && !config.focusAndContinue) return true;
        }
    }
    return action > kMenuKey;
}

// Press and then release, so Skype sees one full click of the button.
void KeyHandler::sendButton(const std::string& name) {
    parts_.commands.sendSkypeCommand("BTN_PRESSED " + name);
    parts_.commands.sendSkypeCommand("BTN_RELEASED " + name);
}

void KeyHandler::callHandle(const std::string& handle) { parts_.commands.sendSkypeCommand("CALL " + handle); }

// Three outcomes. An empty address bar gives the no-number signal and a tone. Text shorter than
// four characters, or a protocol other than 6, goes out as CALL with the dial guard. Otherwise the
// call tab's YES button dials, so "123" always uses CALL and "0123" does only when the protocol is
// not 6.
void KeyHandler::dial() {
    const bool bar = parts_.windows.addressBarExists();
    const std::string text = bar ? parts_.windows.addressText() : std::string();
    if (bar && text.empty()) {
        parts_.display.sendMcuItem(kNoNumberItem, 0);
        parts_.display.sendMcuItem(kStopRingerItem, 0);
        parts_.answeringMachine.playWrongNumberTone();
        parts_.windows.clearAddressBar();
        return;
    }
    if (bar && (text.size() < 4 || parts_.model.protocol != 6)) {
        callHandle(text);
        // While the guard runs, Skype's ERROR answer is taken as a failed dial.
        loop_.setTimer(skype_timer::kDialGuard, kDialGuardTime);
        return;
    }
    parts_.windows.showCallTab();
    sendButton("YES");
}

// With a current call: a ringing call is answered; without holdHandling the call is hung up; with
// holdHandling another ringing incoming call is taken; otherwise dial runs. With no call, an idle
// view dials and a list calls its selection. The list state is read once at the start, so an open
// list is closed afterwards.
void KeyHandler::dialing(bool holdHandling, bool itemForMissingHandle) {
    const BrowseState state = parts_.lists.browseState();
    if (const CallRecord* current = currentCall()) {
        if (CallActions::ringing(*current)) {
            calls_.answerCall();
        } else if (!holdHandling) {
            calls_.hangUp(/*resumeHeld=*/false);
        } else if (const CallRecord* other = parts_.model.firstRingingIncomingCall(); other && other != current) {
            parts_.commands.sendSkypeCommand("SET CALL " + current->id + " STATUS ONHOLD");
            parts_.model.setCurrentCall(other);
            // The id is copied by value, so the delayed step never uses the record pointer, and a
            // STATUS notification during the 500 ms cannot redirect it.
            const std::string id = other->id;
            steps_.after(500ms, [this, id] { parts_.commands.sendSkypeCommand("SET CALL " + id + " STATUS INPROGRESS"); });
        } else {
            dial();
        }
    } else if (state == BrowseState::kIdle) {
        dial();
    } else {
        const std::string handle = parts_.lists.selectedHandle();
        // In the contact list, only the hook-switch path shows the no-number item for an
        // uncallable entry; in other lists it always shows.
        const bool missingShows = state != BrowseState::kContacts || itemForMissingHandle;
        if (Callable(handle)) {
            callHandle(handle);
        } else if (missingShows) {
            parts_.display.sendMcuItem(kNoNumberItem, 0);
        }
    }
    if (state != BrowseState::kIdle) parts_.lists.closeList();
}

void KeyHandler::typeIntoSkype(char character) {
    const std::string text = parts_.windows.addressText();
    // Text that already starts like a number gets the character posted; otherwise, or when the bar
    // is empty, it is typed.
    if (!text.empty() && DialableStart(text.front())) {
        parts_.windows.postCharacterToAddressBar(character);
    } else {
        parts_.windows.typeIntoAddressBar(character);
    }
}

void KeyHandler::letterKey(int action) {
    const std::string_view group = kLetterGroups[static_cast<std::size_t>(action - NumberAction(2))];
    const char shown = parts_.lists.letterFilter();
    const auto at = shown == 0 ? std::string_view::npos : group.find(shown);
    // A filter letter from this group moves one step on, wrapping at the end; no filter, or one
    // from another group, restarts at the group's first letter. For key 2, 'C' gives 'a', 'c'
    // gives '2' and '2' gives 'A'.
    const char letter = at == std::string_view::npos ? group.front() : group[(at + 1) % group.size()];
    parts_.lists.setLetterFilter(letter);
    parts_.lists.showList(parts_.lists.browseState());
}

// Modes are tried in order: byYar list keys, key-up mode, tclKeyModel long presses, DTMF in a
// call, and last the idle address bar. A non-digit action does nothing.
void KeyHandler::digitEntry(int action, std::int64_t count) {
    if (!IsDigitAction(action)) return;
    char character = kActionCharacters[static_cast<std::size_t>(action - action::kNumber0)];
    const DeviceConfig& config = parts_.settings.config();
    const CallRecord* current = currentCall();
    const bool inProgress = current && current->status == call_status::kInProgress;
    if (config.byYar && !browsingIdle()) {
        if (action >= NumberAction(2) && action <= NumberAction(9)) {
            letterKey(action);
            return;
        }
        if (character == '#') {
            parts_.lists.startVoicemailPlayback();
            return;
        }
    }
    if (config.keyUpMode) {
        if (inProgress) {
            if (count == 0) calls_.sendDtmf(character);
            return;
        }
        // A repeated '0' (count above 0) erases the '0' already typed, together with its echo, and
        // types '+' in its place.
        if (browsingIdle() && character == '0' && count > 0) {
            parts_.windows.postKeyToAddressBar(kVkBack);
            parts_.display.sendMcuItem(kEchoBackspaceItem, 0);
            character = '+';
        }
        typeIntoSkype(character);
        return;
    }
    // With a call, a long '#' switches held calls and a long '*' toggles mute, both through
    // runAction.
    if (config.tclKeyModel && current && count > 0) {
        if (character == '#') {
            runAction(action::kHoldUnholdSwitcher, 0, false);
            return;
        }
        if (character == '*') {
            runAction(action::kSkypeMuteSwitcher, 0, false);
            return;
        }
    }
    if (inProgress) {
        calls_.sendDtmf(character);
        return;
    }
    if (!browsingIdle()) return;
    if (character == '0' && count > 0) {
        parts_.windows.postKeyToAddressBar(kVkBack);
        parts_.display.sendMcuItem(kEchoBackspaceItem, 0);
        character = '+';
    }
    // A basic controller accepts at most mcuStringLen - 1 echoed digits; a length of 16 stops
    // input at 15.
    if (parts_.display.basicController() &&
        static_cast<int>(parts_.model.digitEcho.size()) >= config.mcuStringLen - 1) {
        return;
    }
    // '#' and '*' are never sent as Skype buttons from here.
    if (character == '#' || character == '*') return;
    sendButton(std::string(1, character));
}

void KeyHandler::handsetDigit(int code) {
    // Digits are ignored while the wrong-number tone plays.
    if (parts_.answeringMachine.wrongNumberTonePlaying()) return;
    const char character = kHandsetDigits[static_cast<std::size_t>(code - kFirstDigitCode)];
    const McuDescriptor controller = parts_.settings.controller();
    if (!controller.extended()) {
        digitEntry(ActionOfCharacter(character), 0);
        return;
    }
    if (character != '*' && character != '#') {
        extendedDigit(character);
        return;
    }
    const PhoneKeySettings keys = parts_.settings.keySettings();
    // With the switch key armed, its symbol dials. A symbol still held from before is first sent
    // as a digit, and the arming ends.
    if (line().switchArmed && character == keys.switchSymbol) {
        if (heldSymbol_) {
            const char held = *heldSymbol_;
            heldSymbol_.reset();
            loop_.killTimer(phone_timer::kHeldSymbol);
            extendedDigit(held);
        }
        line().switchArmed = false;
        dialOrLeave();
        return;
    }
    // A first symbol waits one second for a partner; a second symbol within that time forms the
    // pair.
    if (!heldSymbol_) {
        heldSymbol_ = character;
        loop_.setTimer(phone_timer::kHeldSymbol, kHeldSymbolWait);
        return;
    }
    loop_.killTimer(phone_timer::kHeldSymbol);
    const std::string pair{*heldSymbol_, character};
    heldSymbol_.reset();
    twoSymbols(pair);
}

// A pair is tried as the hold-switch or the conference sequence. If neither matches or the action
// declines, both symbols go on as digits in their order.
void KeyHandler::twoSymbols(const std::string& pair) {
    const PhoneKeySettings keys = parts_.settings.keySettings();
    const McuDescriptor controller = parts_.settings.controller();
    bool handled = false;
    if (pair == keys.holdSwitcher) {
        handled = calls_.twoKeyHoldSwitch(controller);
    } else if (pair == keys.conference) {
        handled = calls_.twoKeyConference(controller);
    }
    if (handled) return;
    extendedDigit(pair[0]);
    extendedDigit(pair[1]);
}

void KeyHandler::extendedDigit(char character) {
    const int state = line().phoneState;
    // Digits pass only in the line-in-use or conference state and with no current call, so they
    // build a new number and never reach a held call.
    if (state == phone_state::kIdle || state == phone_state::kHeldByLine || state == phone_state::kHeldByKey) return;
    if (currentCall()) return;
    digitEntry(ActionOfCharacter(character), 0);
}

void KeyHandler::heldSymbolExpired() {
    // If a second symbol arrived first, heldSymbol_ is already empty and the expiry does nothing.
    if (!heldSymbol_) return;
    const char held = *heldSymbol_;
    heldSymbol_.reset();
    if (line().switchArmed && held == parts_.settings.keySettings().switchSymbol) {
        dialOrLeave();
        line().switchArmed = false;
        return;
    }
    extendedDigit(held);
}

void KeyHandler::leaveListKeys() {
    // Every list key first drops the letter filter and stops voicemail playback, even when a call
    // then blocks the list.
    parts_.lists.setLetterFilter(0);
    parts_.lists.stopVoicemailPlayback();
}

void KeyHandler::closeListShown() {
    parts_.lists.closeList();
    parts_.display.sendMcuItem(kListClosedItem, 0);
}

void KeyHandler::contactListKey(int filter) {
    leaveListKeys();
    if (currentCall()) return;
    // The same key again with the same filter closes the list; any other filter or list opens the
    // contacts with the new filter.
    const bool sameKeyAgain =
        parts_.lists.browseState() == BrowseState::kContacts && parts_.lists.contactFilter() == filter;
    parts_.lists.setContactFilter(filter);
    if (sameKeyAgain) {
        closeListShown();
    } else {
        parts_.lists.showList(BrowseState::kContacts);
    }
}

void KeyHandler::historyKey(int filter) {
    leaveListKeys();
    if (currentCall()) return;
    const bool sameKeyAgain =
        parts_.lists.browseState() == BrowseState::kHistory && parts_.lists.historyFilter() == filter;
    parts_.lists.setHistoryFilter(filter);
    if (sameKeyAgain) {
        closeListShown();
    } else {
        parts_.lists.showList(BrowseState::kHistory);
    }
}

void KeyHandler::voicemailKey() {
    leaveListKeys();
    if (currentCall()) return;
    if (parts_.lists.browseState() == BrowseState::kVoicemail) {
        closeListShown();
    } else {
        parts_.lists.showList(BrowseState::kVoicemail);
    }
}

// Cycles idle, contacts, history and closed; any other list that is open, such as voicemail,
// closes.
void KeyHandler::listLoop() {
    leaveListKeys();
    if (currentCall()) return;
    switch (parts_.lists.browseState()) {
    case BrowseState::kIdle: parts_.lists.showList(BrowseState::kContacts); break;
    case BrowseState::kContacts: parts_.lists.showList(BrowseState::kHistory); break;
    default: closeListShown(); break;
    }
}

void KeyHandler::volumeStep(int direction, bool showSteps) {
    const std::optional<int> steps = parts_.audio.stepHandsetVolume(direction);
    // Only the low byte of the step count goes to the display.
    if (showSteps && steps) parts_.display.sendMcuItem(kVolumeItem, static_cast<std::uint8_t>(*steps & 0xFF));
}

void KeyHandler::callRecording(int action) {
    const bool wasOn = parts_.answeringMachine.callRecordingEnabled();
    // Enable and disable set the state outright, and the switcher flips it. The manager is told
    // even when the state did not change.
    const bool on = action == action::kEnableCr ? true : action == action::kDisableCr ? false : !wasOn;
    parts_.answeringMachine.setCallRecordingEnabled(on);
    parts_.manager.notifyManager(shared::ChangeCode::kCallRecordingSwitched);
}

// The first ended call in calls() order that matches is taken, and the search stops there. If its
// partner is not callable, nothing is dialled. kCallLastCall matches any ended call.
void KeyHandler::callNewest(int kind) {
    if (currentCall()) return;
    for (const auto& call : parts_.model.calls()) {
        if (!call->ended) continue;
        const bool outgoing = call->type == call_type::kOutgoingPstn || call->type == call_type::kOutgoingP2p;
        bool matches = true;
        switch (kind) {
        case action::kCallLastIncomingCall: matches = call->incoming(); break;
        case action::kCallLastOutgoingCall: matches = outgoing; break;
        case action::kCallLastMissedCall:
            matches = ClassifyCall(call->status, call->type) == CallClass::kMissed;
            break;
        default: break;
        }
        if (!matches) continue;
        if (Callable(call->partnerHandle)) callHandle(call->partnerHandle);
        return;
    }
}

void KeyHandler::dialOrLeave() {
    // While the handset's dial mode is active, the key leaves that mode instead of dialling.
    if (parts_.settings.handsetDialModeActive()) {
        parts_.settings.leaveHandsetDialMode();
    } else {
        dial();
    }
}

void KeyHandler::runAction(int action, std::int64_t count, bool keyUp) {
    const CallRecord* current = currentCall();
    const DeviceConfig& config = parts_.settings.config();
    if (IsDigitAction(action)) {
        digitEntry(action, count);
        return;
    }
    switch (action) {
    case action::kSkype:
        if (browsingIdle() && parts_.windows.mainWindowExists()) parts_.windows.pressSkypeButton();
        break;
    case action::kDialing: dialing(/*holdHandling=*/true, /*itemForMissingHandle=*/false); break;
    case action::kHandOff:
        if (!browsingIdle()) parts_.lists.closeList();
        sendButton("NO");
        calls_.hangUp(/*resumeHeld=*/false);
        break;
    case action::kUp:
    case action::kDown: {
        // The list moves by `direction`, but the volume steps by -direction, so Up raises the
        // volume. The volume is used only during a call, and only when upDownXVol is nonzero or
        // byYar is set.
        const int direction = action == action::kUp ? -1 : 1;
        if (!current || (config.upDownXVol == 0 && !config.byYar)) {
            if (browsingIdle()) {
                sendButton(action == action::kUp ? "UP" : "DOWN");
            } else {
                parts_.lists.step(direction);
            }
        } else {
            volumeStep(-direction, /*showSteps=*/true);
        }
        break;
    }
    case action::kContactList: parts_.windows.showCallTab(); break;
    case action::kMinimize:
        if (browsingIdle()) parts_.windows.minimiseMainWindow();
        break;
    case action::kEnter: parts_.windows.pressKey(kVkReturn); break;
    case action::kBackspace:
        if (!browsingIdle()) break;
        parts_.windows.postKeyToAddressBar(kVkBack);
        if (parts_.model.digitEchoShown) parts_.display.sendMcuItem(kEchoBackspaceItem, 0);
        break;
    case action::kHookOff:
        if (browsingIdle()) parts_.commands.sendSkypeCommand("HOOK OFF");
        break;
    case action::kPhoneList: contactListKey(kContactFilterAll); break;
    case action::kPhoneListOnline: contactListKey(1); break;
    case action::kPhoneListOffline: contactListKey(2); break;
    case action::kPhoneListSkypeOut: contactListKey(3); break;
    case action::kHookSwitch: dialing(/*holdHandling=*/false, /*itemForMissingHandle=*/true); break;
    case action::kHistoryCall: historyKey(kHistoryFilterAll); break;
    case action::kHistoryCallIncoming: historyKey(3); break;
    case action::kHistoryCallOutgoing: historyKey(4); break;
    case action::kHistoryCallMissed: historyKey(2); break;
    // On press with a call, NO is sent; on release, a ringing call is answered. Independently,
    // release raises Skype and press minimises it.
    case action::kHookButton:
        if (current) {
            if (!keyUp) {
                sendButton("NO");
            } else if (CallActions::ringing(*current)) {
                calls_.answerCall();
            }
        }
        if (keyUp) {
            parts_.commands.bringSkypeToFront();
        } else {
            parts_.windows.minimiseMainWindow();
        }
        break;
    case action::kEnableCr:
    case action::kDisableCr:
    case action::kCrSwitcher: callRecording(action); break;
    case action::kPlayLastCr: parts_.answeringMachine.playLastCallRecording(); break;
    case action::kStopPlayCr: parts_.answeringMachine.stopCallRecordingPlayback(); break;
    case action::kVolumeStepUp: volumeStep(1, /*showSteps=*/false); break;
    case action::kVolumeStepDown: volumeStep(-1, /*showSteps=*/false); break;
    case action::kVolumeMute: parts_.audio.toggleHandsetMute(); break;
    case action::kLongNumber4:
    case action::kLongNumber6: {
        const bool left = action == action::kLongNumber4;
        parts_.windows.postKeyToAddressBar(left ? kVkLeft : kVkRight);
        if (parts_.model.digitEchoShown) parts_.display.sendMcuItem(left ? kEchoLeftItem : kEchoRightItem, 0);
        break;
    }
    case action::kCloseSkypeDialog:
        if (browsingIdle()) parts_.windows.closeMainWindow();
        break;
    case action::kMagicVoiceMen:
    case action::kMagicVoiceFemale:
    case action::kMagicVoiceCartoon:
    case action::kMagicVoiceMonster:
    case action::kMagicVoiceNone: {
        const VoiceEffect effect = action == action::kMagicVoiceMen       ? VoiceEffect::kMen
                                   : action == action::kMagicVoiceFemale  ? VoiceEffect::kFemale
                                   : action == action::kMagicVoiceCartoon ? VoiceEffect::kCartoon
                                   : action == action::kMagicVoiceMonster ? VoiceEffect::kMonster
                                                                          : VoiceEffect::kNone;
        parts_.audio.toggleVoiceEffect(effect);
        parts_.manager.notifyManager(shared::ChangeCode::kVoiceEffectChanged);
        break;
    }
    case action::kListLoopQuery: listLoop(); break;
    case action::kHoldUnholdSwitcher: calls_.switchCalls(/*takeOldest=*/true); break;
    case action::kMpPlay: parts_.mediaPlayer.playerCommand("MEDIAPLAYER", "PLAY"); break;
    case action::kMpPause: parts_.mediaPlayer.playerCommand("MEDIAPLAYER", "PAUSE"); break;
    case action::kMpStop: parts_.mediaPlayer.playerCommand("MEDIAPLAYER", "STOP"); break;
    case action::kMpPrev: parts_.mediaPlayer.playerCommand("MEDIAPLAYER", "PREV"); break;
    case action::kMpNext: parts_.mediaPlayer.playerCommand("MEDIAPLAYER", "NEXT"); break;
    case action::kMpOpenPlayer: parts_.mediaPlayer.playerCommand("MEDIAPLAYER", "OPENPLAYER"); break;
    case action::kMpPlayPause: parts_.mediaPlayer.playerCommand("MEDIAPLAYER", "PLAYPAUSE"); break;
    case action::kSkypeMuteSwitcher: calls_.toggleMute(); break;
    case action::kVolSwitch2DefMax:
        // Below the near-maximum the volume jumps to 0xFFFF; otherwise it returns to
        // vol2DefMaxValue. 30000 becomes 65535, and 65535 becomes the configured default. Without
        // a readable volume nothing happens.
        if (const std::optional<int> volume = parts_.audio.handsetVolume()) {
            parts_.audio.setHandsetVolume(*volume < kNearMaximumVolume ? kMaximumVolume : config.vol2DefMaxValue);
        }
        break;
    case action::kQueryVoicemail: voicemailKey(); break;
    case action::kMaxMinimizeToggle: parts_.windows.toggleMainWindow(); break;
    case action::kPageLeftward: parts_.windows.pageTabs(/*leftward=*/true); break;
    case action::kPageRightward: parts_.windows.pageTabs(/*leftward=*/false); break;
    case action::kRedial:
        if (browsingIdle()) callNewest(action::kCallLastOutgoingCall);
        break;
    case action::kVolUpListUp:
    case action::kVolDownListDown: {
        const bool up = action == action::kVolUpListUp;
        // Up and down move the contact list when it lies under its centre point; otherwise they
        // step the volume.
        if (parts_.windows.contactListUnderItsCentre()) {
            sendButton(up ? "UP" : "DOWN");
        } else {
            volumeStep(up ? 1 : -1, /*showSteps=*/false);
        }
        break;
    }
    case action::kDialOut1:
        if (!current) callHandle("1");
        break;
    case action::kDialOut2:
        if (!current) callHandle("2");
        break;
    case action::kCallLastCall:
    case action::kCallLastIncomingCall:
    case action::kCallLastOutgoingCall:
    case action::kCallLastMissedCall: callNewest(action); break;
    default: break;
    }
}

// Leaves dial mode first. Extended controllers then reset the line, stop the tones and hang up
// with resumeHeld. Other controllers stop a running message menu and hang up.
void KeyHandler::onHook() {
    if (parts_.settings.handsetDialModeActive()) parts_.settings.leaveHandsetDialMode();
    if (parts_.settings.controller().extended()) {
        line().switchArmed = false;
        line().gatewayLine = gateway_line::kTaken;
        parts_.answeringMachine.stopIntercutTone();
        parts_.answeringMachine.stopWrongNumberTone();
        const int state = line().phoneState;
        // The range covers all five phone states. When a held call becomes current, the line item
        // shows "in call" after the resume pause; otherwise the state returns to idle.
        if (state >= phone_state::kIdle && state <= phone_state::kHeldByKey) {
            parts_.answeringMachine.stopMessageMenu();
            if (calls_.hangUp(/*resumeHeld=*/true)) {
                steps_.after(kResumeShownPause, [this] { parts_.display.sendMcuItem(item::kLine, kLineInCall); });
            } else {
                line().phoneState = phone_state::kIdle;
            }
        }
    } else {
        if (parts_.answeringMachine.messageMenuRunning()) parts_.answeringMachine.stopMessageMenu();
        calls_.hangUp(/*resumeHeld=*/false);
    }
    // After the pauses of the hang-up, so that Skype's window goes down last.
    steps_.runOrQueue([this] { parts_.windows.minimiseMainWindow(); });
}

void KeyHandler::handsetCode(int code, std::int64_t count) {
    const bool extended = parts_.settings.controller().extended();
    ExtendedLine& state = line();
    switch (code) {
    // Ignored in dial mode. Otherwise it arms the switch key, plays the responding tone only when
    // no call is current, and routes voicemail playback away.
    case kStartLine:
        if (parts_.settings.handsetDialModeActive()) break;
        parts_.commands.bringSkypeToFront();
        parts_.windows.clearAddressBar();
        parts_.windows.showCallTab();
        state.phoneState = phone_state::kLineInUse;
        state.switchArmed = true;
        if (!currentCall()) parts_.answeringMachine.playRespondingTone();
        parts_.voicemailPlayback.routePlayback(false);
        break;
    case kLineKey:
        // Non-extended controllers just answer. Extended ones act by state: idle with the gateway
        // offered takes the gateway without answering; idle otherwise answers; held-by-line
        // resumes; line-in-use answers. Conference and held-by-key do nothing.
        if (!extended) {
            calls_.answerCall();
        } else if (state.phoneState == phone_state::kIdle && state.gatewayLine == gateway_line::kOffered) {
            state.gatewayLine = gateway_line::kTaken;
            parts_.answeringMachine.stopIntercutTone();
        } else if (state.phoneState == phone_state::kIdle) {
            calls_.answerCall();
            state.phoneState = phone_state::kLineInUse;
        } else if (state.phoneState == phone_state::kHeldByLine) {
            calls_.holdOrResume(/*hold=*/false);
            state.phoneState = phone_state::kLineInUse;
        } else if (state.phoneState == phone_state::kLineInUse) {
            calls_.answerCall();
        }
        break;
    case kAnswerOnLine:
        state.phoneState = phone_state::kLineInUse;
        calls_.answerCall();
        if (extended) parts_.answeringMachine.startAnsweringThread();
        break;
    case kMessagesKey: {
        state.phoneState = phone_state::kIdle;
        const bool answering = parts_.answeringMachine.answeringEnabled();
        const bool voicemail = parts_.answeringMachine.voicemailEnabled();
        // Answering and voicemail both on gives mode 1, answering alone 2, voicemail alone 3, and
        // neither opens no menu.
        const int mode = answering ? (voicemail ? 1 : 2) : voicemail ? 3 : 0;
        if (mode == 0) break;
        if (extended) parts_.display.sendMcuItem(item::kLine, kLineMessages);
        parts_.answeringMachine.startMessageMenu(mode);
        break;
    }
    case kAnswerByMachine:
        state.phoneState = phone_state::kLineInUse;
        calls_.answerCall();
        parts_.answeringMachine.answerWithMachine();
        break;
    case kDialOrSwitch: dialOrLeave(); break;
    case kOnHook: onHook(); break;
    case kEndLine:
        state.switchArmed = false;
        state.phoneState = phone_state::kIdle;
        parts_.answeringMachine.stopMessageMenu();
        calls_.hangUp(/*resumeHeld=*/false);
        break;
    case kOfferLine:
        if (!extended) break;
        state.switchArmed = false;
        // Idle offers the gateway line. Line-in-use or held-by-line return to line-in-use with the
        // gateway free. The intercut tone starts in every extended state.
        if (state.phoneState == phone_state::kIdle) {
            state.gatewayLine = gateway_line::kOffered;
        } else if (state.phoneState == phone_state::kLineInUse || state.phoneState == phone_state::kHeldByLine) {
            state.phoneState = phone_state::kLineInUse;
            state.gatewayLine = gateway_line::kFree;
        }
        parts_.answeringMachine.startIntercutTone();
        break;
    case kRecordCall: {
        const CallRecord* current = currentCall();
        // Recording starts only when it is enabled, the current call is in progress and the
        // recorder is idle.
        if (parts_.answeringMachine.callRecordingEnabled() && current && current->status == call_status::kInProgress &&
            parts_.answeringMachine.recorderIdle()) {
            parts_.answeringMachine.startCallRecording();
        }
        break;
    }
    case kHoldKey:
        // The hold and resume keys set the phone state and disarm the switch key before the call
        // action, whether or not a call is found.
        state.switchArmed = false;
        state.phoneState = phone_state::kHeldByKey;
        calls_.setCurrentHold(/*hold=*/true);
        break;
    case kResumeKey:
        state.switchArmed = false;
        state.phoneState = phone_state::kHeldByLine;
        calls_.setCurrentHold(/*hold=*/false);
        break;
    case kTakeLine:
        if (!extended) break;
        state.switchArmed = false;
        // Line-in-use takes the gateway and stops the intercut tone; a conference returns to
        // line-in-use; other states are left alone.
        if (state.phoneState == phone_state::kLineInUse) {
            state.gatewayLine = gateway_line::kTaken;
            parts_.answeringMachine.stopIntercutTone();
        } else if (state.phoneState == phone_state::kConference) {
            state.phoneState = phone_state::kLineInUse;
        }
        break;
    case kMenuKey: {
        const ContactRecord* contact = nullptr;
        if (!currentCall()) {
            for (const auto& candidate : parts_.model.contacts()) {
                // The count is the speed code. Only a positive code matches, and the first contact
                // with it is called. A current call or no match shows the no-number item.
                if (candidate->speedCode == count && count > 0) {
                    contact = candidate.get();
                    break;
                }
            }
        }
        if (contact) {
            callHandle(contact->handle);
        } else {
            parts_.display.sendMcuItem(kNoNumberItem, 0);
        }
        break;
    }
    default: break;
    }
}

}  // namespace kolm::middleware
