// The handset's keys, one table of key sequences and what Skype, the handset's display and the
// other parts see, on virtual time.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "device/key_actions.h"
#include "phone_world.h"

namespace kolm::middleware::phone_test {
namespace {

using shared::ChangeCode;
using Strings = std::vector<std::string>;

// `count` is passed through to `world.key`. Depending on the action, it marks a held or repeated
// press (`HeldZeroBecomesPlus`, `KeyUpMode` cases) or carries a value, such as the speed code for
// action 192. `keyUp` marks a release.
struct Key {
    int action;
    std::int64_t count = 0;
    bool keyUp = false;
};

// `setup` may be null and is then skipped. `expected` is the whole journal after the keys are fed
// and the pending pauses have run. Entries prefixed with a time were sent that many virtual
// milliseconds after the start.
struct KeyCase {
    const char* name;
    std::function<void(PhoneWorld&)> setup;
    std::vector<Key> keys;
    Strings expected;
};

// Turns a digit into its number-key action, so the table can write `N(5)` for the 5 key.
constexpr int N(int digit) { return NumberAction(digit); }
// The handset's digit codes: "123456789*0#" from 161.
constexpr int kCodeStar = 170;
// From the comment's order starting at 161: `'*'` is the tenth code (161 + 9 = 170), `'#'` the
// twelfth (161 + 11 = 172), and `'5'` the fifth (161 + 4 = 165).
constexpr int kCodeHash = 172;
constexpr int kCode5 = 165;

// Talking call 1 is current, and incoming call 2, marked as newer, rings beside it. Several cases
// and tests start from this state.
void RingingBesideTalking(PhoneWorld& w) {
    w.call("1", call_status::kInProgress, call_type::kOutgoingP2p, 100);
    w.call("2", call_status::kRinging, call_type::kIncomingP2p, 200);
    w.current("1");
}

// A function-local static, so `ValuesIn` gets one vector that is built on first use and lives for
// the whole run.
const std::vector<KeyCase>& Cases() {
    static const std::vector<KeyCase> cases{
        {"LedActionsDoNothing", nullptr, {{action::kLedCalling}, {action::kLedMuting}}, {}},
        {"HookHeldDropsOtherKeys",
         nullptr,
         {{action::kHookButton}, {N(5)}, {action::kHookButton, 0, true}, {N(5)}},
         {"FOCUS", "WIN minimise", "FOCUS", "FOCUS", "FOCUS", "BTN_PRESSED 5", "BTN_RELEASED 5"}},
        {"SkypeGoneRediscoversAndDropsTheKey",
         [](PhoneWorld& w) { w.link.isAttached = false; },
         {{N(5)}, {action::kMpPlay}},
         {"DISCOVER", "AM stop responding tone", "MEDIAPLAYER PLAY"}},
        {"AnyKeyAnswerSendsHookOffAndNoDtmf",
         [](PhoneWorld& w) {
             // With any-key answer on and a ringing current call, a digit answers by going
             // off-hook and sends no DTMF.
             w.settings.config().anyKeyAnswer = true;
             w.call("3", call_status::kRinging);
             w.current("3");
         },
         {{N(5)}},
         {"HOOK OFF", "FOCUS"}},
        {"AnyKeyAnswerLeavesHashAlone",
         [](PhoneWorld& w) {
             // The same setup with `#` only focuses. `#` is exempt from any-key answer.
             w.settings.config().anyKeyAnswer = true;
             w.call("3", call_status::kRinging);
             w.current("3");
         },
         {{action::kNumberHash}},
         {"FOCUS"}},
        {"FirstDigitOnlyRaisesSkypeWithoutFocusAndContinue",
         [](PhoneWorld& w) { w.commands.background = true; },
         {{N(5)}, {N(6)}},
         {"FOCUS", "FOCUS", "BTN_PRESSED 6", "BTN_RELEASED 6"}},
        {"FocusAndContinueTypesTheFirstDigit",
         [](PhoneWorld& w) {
             // In the background, a first digit normally just focuses (previous case). With
             // focus-and-continue set, the digit is also typed.
             w.commands.background = true;
             w.settings.config().focusAndContinue = true;
         },
         {{N(5)}},
         {"FOCUS", "BTN_PRESSED 5", "BTN_RELEASED 5"}},
        {"HeldZeroBecomesPlus",
         nullptr,
         {{N(0)}, {N(0), 1}},
         {"FOCUS", "BTN_PRESSED 0", "BTN_RELEASED 0", "FOCUS", "WIN key 8", "ITEM 12 0", "BTN_PRESSED +",
          "BTN_RELEASED +"}},
        {"HashAndStarAreNotTypedOnSkypesKeypad", nullptr, {{action::kNumberHash}, {action::kNumberStar}},
         {"FOCUS", "FOCUS"}},
        {"DigitsDuringACallAreDtmf",
         [](PhoneWorld& w) {
             // During a call, both digits and `#` become DTMF to the current call, each after a
             // focus.
             w.call("7", call_status::kInProgress);
             w.current("7");
         },
         {{N(5)}, {action::kNumberHash}},
         {"FOCUS", "SET CALL 7 DTMF 5", "FOCUS", "SET CALL 7 DTMF #"}},
        {"KeyUpModeSendsDtmfOnlyForTheFirstPress",
         [](PhoneWorld& w) {
             // In key-up mode, a second report of the same key with count 2 only focuses, so the
             // digit is sent once.
             w.settings.config().keyUpMode = true;
             w.call("7", call_status::kInProgress);
             w.current("7");
         },
         {{N(5)}, {N(5), 2}},
         {"FOCUS", "SET CALL 7 DTMF 5", "FOCUS"}},
        {"KeyUpModeTypesIntoTheBarThenPostsOnceItHoldsANumber",
         [](PhoneWorld& w) { w.settings.config().keyUpMode = true; },
         {{N(1)}, {N(2)}, {N(0), 3}},
         {"FOCUS", "WIN type 1", "FOCUS", "WIN post 2", "FOCUS", "WIN key 8", "ITEM 12 0", "WIN post +"}},
        {"TclModelHeldHashSwitchesCalls",
         [](PhoneWorld& w) {
             // On the TCL key model, a held `#` switches calls. With a single call that means
             // holding it.
             w.settings.config().tclKeyModel = true;
             w.call("7", call_status::kInProgress);
             w.current("7");
         },
         {{action::kNumberHash, 1}},
         {"FOCUS", "SET CALL 7 STATUS ONHOLD"}},
        {"TclModelHeldStarMutes",
         [](PhoneWorld& w) {
             // On the TCL key model, a held `*` toggles mute on.
             w.settings.config().tclKeyModel = true;
             w.call("7", call_status::kInProgress);
             w.current("7");
         },
         {{action::kNumberStar, 1}},
         {"FOCUS", "SET MUTE ON"}},
        {"BasicControllerRefusesDigitsBeyondTheDisplay",
         [](PhoneWorld& w) {
             // A basic display with string length 4 already echoes three digits, so the next digit
             // is refused and only the focus is logged.
             w.display.basic = true;
             w.settings.config().mcuStringLen = 4;
             w.model.digitEcho = "123";
         },
         {{N(4)}},
         {"FOCUS"}},
        {"DialEmptyAddressBarIsAWrongNumber",
         nullptr,
         {{action::kDialing}},
         {"FOCUS", "ITEM 9 0", "ITEM 7 0", "AM wrong number tone", "WIN clear address bar"}},
        {"DialShortNumberWithCall",
         [](PhoneWorld& w) {
             // On protocol 6, `"123"` is dialled with a CALL command. The next case shows that
             // `"echo123"` on the same protocol takes the call-button path instead.
             w.windows.address = "123";
             w.model.protocol = 6;
         },
         {{action::kDialing}},
         {"FOCUS", "CALL 123"}},
        {"DialLongNumberOnProtocol6PressesSkypesCallButton",
         [](PhoneWorld& w) {
             w.windows.address = "echo123";
             w.model.protocol = 6;
         },
         {{action::kDialing}},
         {"FOCUS", "WIN call tab", "BTN_PRESSED YES", "BTN_RELEASED YES"}},
        {"DialLongNumberOnOtherProtocolsWithCall",
         [](PhoneWorld& w) {
             // On protocol 7, even `"echo123"` is dialled with a CALL command.
             w.windows.address = "echo123";
             w.model.protocol = 7;
         },
         {{action::kDialing}},
         {"FOCUS", "CALL echo123"}},
        {"DialWithoutAddressBarPressesTheCallButton",
         [](PhoneWorld& w) { w.windows.addressBar = false; },
         {{action::kDialing}},
         {"FOCUS", "WIN call tab", "BTN_PRESSED YES", "BTN_RELEASED YES"}},
        {"DialingAnswersTheRingingCurrentCall",
         [](PhoneWorld& w) {
             // Dialing with a ringing current call answers it instead of placing a call.
             w.call("3", call_status::kRinging);
             w.current("3");
         },
         {{action::kDialing}},
         {"FOCUS", "SET CALL 3 STATUS INPROGRESS"}},
        {"DialingHoldsTheCallAndAnswersTheRingingOneHalfASecondLater",
         RingingBesideTalking,
         {{action::kDialing}},
         {"FOCUS", "SET CALL 1 STATUS ONHOLD", "500ms SET CALL 2 STATUS INPROGRESS"}},
        {"DialingFromTheContactListCallsTheContact",
         [](PhoneWorld& w) {
             // Dialing from the contact list calls the selected contact and closes the list, with
             // no focus first.
             w.lists.state = BrowseState::kContacts;
             w.lists.selected = "alice";
         },
         {{action::kDialing}},
         {"CALL alice", "LIST close"}},
        {"DialingAHistoryCallWithoutPartnerShowsNoNumber",
         [](PhoneWorld& w) {
             // A history entry without a partner handle cannot be called. The case shows the
             // no-number item instead and closes the list.
             w.lists.state = BrowseState::kHistory;
             w.lists.selected = std::string(kNoPartnerHandle);
         },
         {{action::kDialing}},
         {"ITEM 9 0", "LIST close"}},
        {"HookSwitchOnAContactWithoutHandleShowsNoNumber",
         [](PhoneWorld& w) { w.lists.state = BrowseState::kContacts; },
         {{action::kHookSwitch}},
         {"ITEM 9 0", "LIST close"}},
        {"HookSwitchHangsUpACallInProgress",
         [](PhoneWorld& w) {
             // Hook switch during a call in progress finishes the current call.
             w.call("7", call_status::kInProgress);
             w.current("7");
         },
         {{action::kHookSwitch}},
         {"FOCUS", "SET CALL 7 STATUS FINISHED"}},
        {"HandOffLeavesTheListAndHangsUp",
         [](PhoneWorld& w) {
             // Hand-off leaves the list first, then presses the NO button and finishes the current
             // call.
             w.lists.state = BrowseState::kHistory;
             w.call("7", call_status::kInProgress);
             w.current("7");
         },
         {{action::kHandOff}},
         {"LIST close", "BTN_PRESSED NO", "BTN_RELEASED NO", "SET CALL 7 STATUS FINISHED"}},
        {"PhoneListTwiceClosesTheList",
         nullptr,
         {{action::kPhoneList}, {action::kPhoneList}},
         {"LIST show 2", "LIST close", "ITEM 1 0"}},
        {"PhoneListOnlineAfterPhoneListShowsTheListAgain",
         nullptr,
         {{action::kPhoneList}, {action::kPhoneListOnline}},
         {"LIST show 2", "LIST show 2"}},
        {"ListKeysDoNothingDuringACall",
         [](PhoneWorld& w) {
             // During a call, the list, missed-history and voicemail keys produce no journal entry
             // at all, not even a focus.
             w.call("7", call_status::kInProgress);
             w.current("7");
         },
         {{action::kPhoneList}, {action::kHistoryCallMissed}, {action::kQueryVoicemail}},
         {}},
        {"HistoryKeysAndTheVoicemailToggle",
         nullptr,
         {{action::kHistoryCallMissed}, {action::kHistoryCall}, {action::kHistoryCall}, {action::kQueryVoicemail},
          {action::kQueryVoicemail}},
         {"LIST show 3", "LIST show 3", "LIST close", "ITEM 1 0", "LIST show 4", "LIST close", "ITEM 1 0"}},
        {"ListLoopGoesContactsHistoryIdle",
         nullptr,
         {{action::kListLoopQuery}, {action::kListLoopQuery}, {action::kListLoopQuery}},
         {"LIST show 2", "LIST show 3", "LIST close", "ITEM 1 0"}},
        {"UpAndDownStepTheListOrPressSkypesButtons",
         nullptr,
         {{action::kUp}, {action::kPhoneList}, {action::kDown}},
         {"FOCUS", "BTN_PRESSED UP", "BTN_RELEASED UP", "LIST show 2", "LIST step 1"}},
        {"UpDuringACallWithUpDownVolumeRaisesTheVolume",
         [](PhoneWorld& w) {
             // With up/down volume set, Up during a call raises the volume and sends one ITEM
             // message, instead of pressing the UP button.
             w.settings.config().upDownXVol = 1;
             w.call("7", call_status::kInProgress);
             w.current("7");
         },
         {{action::kUp}},
         {"FOCUS", "VOLUME 1", "ITEM 62 11"}},
        {"LetterKeysPickAndCycleTheLetterFilter",
         [](PhoneWorld& w) {
             // With the letter filter on, the first press of 2 picks A and a second press cycles
             // to B. Key 3 then picks D. Each pick re-shows the list.
             w.settings.config().byYar = true;
             w.lists.state = BrowseState::kContacts;
         },
         {{N(2)}, {N(2)}, {N(3)}},
         {"LIST letter A", "LIST show 2", "LIST letter B", "LIST show 2", "LIST letter D", "LIST show 2"}},
        {"HashInAListPlaysTheVoicemail",
         [](PhoneWorld& w) {
             // In the voicemail list with the letter filter on, `#` plays the selected voicemail.
             w.settings.config().byYar = true;
             w.lists.state = BrowseState::kVoicemail;
         },
         {{action::kNumberHash}},
         {"LIST play voicemail"}},
        {"HoldUnholdSwitcherWithARingingCall",
         RingingBesideTalking,
         {{action::kHoldUnholdSwitcher}},
         {"SET CALL 1 STATUS ONHOLD", "300ms SET CALL 2 STATUS INPROGRESS"}},
        {"BackspaceAndArrowsReachTheAddressBarAndTheEcho",
         [](PhoneWorld& w) { w.model.digitEchoShown = true; },
         {{action::kBackspace}, {action::kLongNumber4}, {action::kLongNumber6}},
         {"FOCUS", "WIN key 8", "ITEM 12 0", "FOCUS", "WIN key 37", "ITEM 13 0", "FOCUS", "WIN key 39",
          "ITEM 14 0"}},
        {"WindowKeys",
         nullptr,
         {{action::kSkype}, {action::kMinimize}, {action::kEnter}, {action::kCloseSkypeDialog},
          {action::kMaxMinimizeToggle}, {action::kPageLeftward}, {action::kPageRightward}, {action::kContactList}},
         {"FOCUS", "WIN skype button", "WIN minimise", "WIN press 13", "WIN close", "WIN toggle", "WIN page left",
          "WIN page right", "FOCUS", "WIN call tab"}},
        {"HookOffInIdle", nullptr, {{action::kHookOff}}, {"FOCUS", "HOOK OFF"}},
        {"HookButtonEndsTheCallGoingDownAndAnswersARingingOneGoingUp",
         [](PhoneWorld& w) {
             // Going down ends the ringing call via NO and minimises. Going up, the model still
             // shows call 3 as ringing, so it is answered.
             w.call("3", call_status::kRinging);
             w.current("3");
         },
         {{action::kHookButton}, {action::kHookButton, 0, true}},
         {"FOCUS", "BTN_PRESSED NO", "BTN_RELEASED NO", "WIN minimise", "FOCUS", "SET CALL 3 STATUS INPROGRESS",
          "FOCUS"}},
        {"CallRecordingKeys",
         [](PhoneWorld& w) { w.answeringMachine.recording = true; },
         {{action::kCrSwitcher}, {action::kEnableCr}},
         {"AM call recording off", "MGR 1828", "AM call recording on", "MGR 1828"}},
        {"VoiceEffectsTellTheManager",
         nullptr,
         {{action::kMagicVoiceCartoon}, {action::kMagicVoiceNone}},
         {"VOICE 2", "MGR 1845", "VOICE 4", "MGR 1845"}},
        {"MediaKeys",
         nullptr,
         {{action::kMpPause}, {action::kMpNext}, {action::kMpOpenPlayer}, {action::kMpPlayPause}},
         {"MEDIAPLAYER PAUSE", "MEDIAPLAYER NEXT", "MEDIAPLAYER OPENPLAYER", "MEDIAPLAYER PLAYPAUSE"}},
        {"VolumeSwitchGoesToTheMaximumFromBelow",
         nullptr,
         {{action::kVolSwitch2DefMax}},
         {"VOLUME set 65535"}},
        {"VolumeSwitchGoesBackToTheDefaultFromTheMaximum",
         [](PhoneWorld& w) { w.audio.volume = 65000; },
         {{action::kVolSwitch2DefMax}},
         {"VOLUME set 32768"}},
        {"VolumeListKeysFollowSkypesContactList",
         [](PhoneWorld& w) { w.windows.contactListShown = true; },
         {{action::kVolUpListUp}},
         {"BTN_PRESSED UP", "BTN_RELEASED UP"}},
        {"RedialCallsTheNewestOutgoingPartner",
         [](PhoneWorld& w) {
             // All three calls are finished, with ages 100, 200 and 150. Redial picks the newest
             // outgoing call, 3 (150 beats 100). Last incoming picks 2. Last missed finds no
             // missed call and sends nothing.
             w.call("1", call_status::kFinished, call_type::kOutgoingP2p, 100);
             w.call("2", call_status::kFinished, call_type::kIncomingP2p, 200);
             w.call("3", call_status::kFinished, call_type::kOutgoingPstn, 150);
         },
         {{action::kRedial}, {action::kCallLastIncomingCall}, {action::kCallLastMissedCall}},
         {"CALL partner3", "CALL partner2"}},
        {"DialOutKeys", nullptr, {{action::kDialOut1}, {action::kDialOut2}}, {"CALL 1", "CALL 2"}},
        {"MenuKeyCallsTheSpeedCode",
         [](PhoneWorld& w) { w.model.addContact("bob", "Bob")->speedCode = 5; },
         {{192, 5}, {192, 6}},
         {"CALL bob", "ITEM 9 0"}},
        {"ActionsAbove192DoNothing", nullptr, {{193}, {255}}, {}},
        {"HandsetDigitsOfABasicControllerGoStraightToDigitEntry", nullptr, {{kCode5}},
         {"BTN_PRESSED 5", "BTN_RELEASED 5"}},
        {"ExtendedSymbolIsHeldBackASecondThenTyped",
         [](PhoneWorld& w) {
             // Extended controller, key-up mode, line in use: `#` is not typed at once but 1000 ms
             // later.
             w.settings.extendedController();
             w.settings.config().keyUpMode = true;
             w.calls.line().phoneState = phone_state::kLineInUse;
         },
         {{kCodeHash}},
         {"FOCUS", "AM stop responding tone", "1000ms WIN type #"}},
        {"ExtendedDigitsAreDroppedWhileIdle",
         [](PhoneWorld& w) { w.settings.extendedController(); },
         {{kCode5}},
         {"FOCUS"}},
        {"StartLineArmsTheSwitchAndTheSwitchSymbolDials",
         [](PhoneWorld& w) {
             // Action 177 arms the switch, and the star that follows dials. The journal ends with
             // the same wrong-number steps that `DialEmptyAddressBarIsAWrongNumber` shows, after
             // the address bar was cleared earlier in the sequence.
             w.settings.extendedController();
             w.windows.address = "123";
         },
         {{177}, {kCodeStar}},
         {"FOCUS", "FOCUS", "WIN clear address bar", "WIN call tab", "AM responding tone", "VM routing off", "FOCUS",
          "AM stop responding tone", "ITEM 9 0", "ITEM 7 0", "AM wrong number tone", "WIN clear address bar"}},
        {"HoldSwitchPairOnTheExtendedControllerTakesTheOlderHeldCall",
         [](PhoneWorld& w) {
             // The star/hash pair in held-by-line state holds current call 2. 500 ms later it
             // resumes the older held call 1 and sends the ITEM message at the same moment.
             w.settings.extendedController();
             w.call("1", call_status::kOnHold, call_type::kOutgoingP2p, 100);
             w.call("2", call_status::kInProgress, call_type::kOutgoingP2p, 200);
             w.current("2");
             w.calls.line().phoneState = phone_state::kHeldByLine;
         },
         {{kCodeStar}, {kCodeHash}},
         {"FOCUS", "FOCUS", "SET CALL 2 STATUS ONHOLD", "500ms SET CALL 1 STATUS INPROGRESS", "500ms ITEM 32 3"}},
        {"ConferencePairJoinsTheRingingCall",
         [](PhoneWorld& w) {
             // On protocol 7 with the line in use and taken, the star pair answers ringing call 2
             // and joins it to the conference with call 1 100 ms later.
             w.settings.extendedController();
             w.model.protocol = 7;
             RingingBesideTalking(w);
             w.calls.line().phoneState = phone_state::kLineInUse;
             w.calls.line().gatewayLine = gateway_line::kTaken;
         },
         {{kCodeStar}, {kCodeStar}},
         {"FOCUS", "AM stop responding tone", "FOCUS", "AM stop responding tone", "SET CALL 2 STATUS INPROGRESS",
          "100ms SET CALL 2 JOIN_CONFERENCE 1"}},
        {"ConferencePairInConferenceStateJoinsWithoutPause",
         [](PhoneWorld& w) {
             // In conference state on protocol 5, the pair joins ringing call 2 at once, without
             // answering it first or pausing.
             w.settings.extendedController();
             w.model.protocol = 5;
             RingingBesideTalking(w);
             w.calls.line().phoneState = phone_state::kConference;
         },
         {{kCodeStar}, {kCodeStar}},
         {"FOCUS", "FOCUS", "SET CALL 2 JOIN_CONFERENCE 1"}},
        {"UnmatchedPairOnTheExtendedControllerGoesToDigitEntry",
         [](PhoneWorld& w) {
             // Both pair strings are set to `"**"`, so `#` then `*` matches neither. The keys fall
             // through to digit entry: the first is typed and the second posted.
             w.settings.extendedController();
             w.settings.config().keyUpMode = true;
             w.settings.keys.holdSwitcher = "**";
             w.settings.keys.conference = "**";
             w.calls.line().phoneState = phone_state::kLineInUse;
         },
         {{kCodeHash}, {kCodeStar}},
         {"FOCUS", "AM stop responding tone", "FOCUS", "AM stop responding tone", "WIN type #", "WIN post *"}},
        {"OnHookOnTheExtendedControllerResumesTheHeldCall",
         [](PhoneWorld& w) {
             // Action 183 on the extended controller with the line in use finishes call 2 and
             // resumes held call 1 after 500 ms. One ITEM message and the minimise follow at 1000
             // ms.
             w.settings.extendedController();
             w.call("1", call_status::kOnHold, call_type::kOutgoingP2p, 100);
             w.call("2", call_status::kInProgress, call_type::kOutgoingP2p, 200);
             w.current("2");
             w.calls.line().phoneState = phone_state::kLineInUse;
         },
         {{183}},
         {"AM stop intercut tone", "SET CALL 2 STATUS FINISHED", "500ms SET CALL 1 STATUS INPROGRESS",
          "1000ms ITEM 32 1", "1000ms WIN minimise"}},
        {"OnHookOnOtherControllersHangsUp",
         [](PhoneWorld& w) {
             // On other controllers, the same key only hangs up and minimises, with no pauses.
             w.call("2", call_status::kInProgress);
             w.current("2");
         },
         {{183}},
         {"SET CALL 2 STATUS FINISHED", "WIN minimise"}},
        {"MessagesKeyStartsTheMenuInItsMode",
         [](PhoneWorld& w) {
             // Action 180 with answering on sends one ITEM message and starts the message menu in
             // mode 2.
             w.settings.extendedController();
             w.answeringMachine.answering = true;
         },
         {{180}},
         {"ITEM 32 0", "AM message menu 2"}},
        {"OfferAndTakeTheTelephoneLine",
         [](PhoneWorld& w) { w.settings.extendedController(); },
         {{185}, {178}},
         {"AM intercut tone", "AM stop intercut tone"}},
        {"DialModeKeysLeaveTheHandsetsDialMode",
         [](PhoneWorld& w) { w.settings.dialMode = true; },
         {{182}},
         {"leave handset dial mode"}},
    };
    return cases;
}

// gtest prints a failing parameter with this overload, so a failure names its case instead of
// dumping the struct's bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

// Each case gets a fresh world. The keys are fed in order, and `settle` lets every deferred pause
// run before the journal is compared.
TEST_P(KeyTable, SendsWhatTheKeysMean) {
    const KeyCase& c = GetParam();
    PhoneWorld world;
    if (c.setup) c.setup(world);
    for (const Key& key : c.keys) world.key(key.action, key.count, key.keyUp);
    world.settle();
    EXPECT_EQ(world.journal.entries, c.expected);
}

// Each test is named after its case, so case names must stay unique and made only of letters,
// digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Keys, KeyTable, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Dialing a short number starts the dial-guard timer. `runPending` runs the queued work without
// moving virtual time, and after 1000 ms the timer is no longer active.
TEST(KeyHandler, ShortDialStartsTheDialGuardForASecond) {
    PhoneWorld world;
    world.windows.address = "123";
    world.key(action::kDialing);
    world.time.runPending();
    EXPECT_TRUE(world.loop.timerActive(skype_timer::kDialGuard));
    world.time.advance(Milliseconds(1000));
    EXPECT_FALSE(world.loop.timerActive(skype_timer::kDialGuard));
}

// Trace: dialing at 0 holds call 1 and schedules the answer for 500. The hand-off at 100 waits in
// the queue and runs at 500 right after the answer, so it presses NO and finishes call 2, which by
// then is current.
TEST(KeyHandler, KeysDuringAPauseRunAfterIt) {
    PhoneWorld world;
    RingingBesideTalking(world);
    world.key(action::kDialing);
    world.time.advance(Milliseconds(100));
    world.key(action::kHandOff);
    world.settle();
    EXPECT_EQ(world.journal.entries,
              (Strings{"FOCUS", "SET CALL 1 STATUS ONHOLD", "500ms SET CALL 2 STATUS INPROGRESS",
                       "500ms BTN_PRESSED NO", "500ms BTN_RELEASED NO", "500ms SET CALL 2 STATUS FINISHED"}));
}

// The answer target is fixed when the key is handled. Making call 1 current again at 200 does not
// change it, and the journal still ends with call 2 answered at 500.
TEST(KeyHandler, ANotificationDuringThePauseCannotRedirectTheAnswer) {
    PhoneWorld world;
    RingingBesideTalking(world);
    world.key(action::kDialing);
    // Skype reports the held call as current again before the pause is over.
    world.notificationAfter(Milliseconds(200), [&world] { world.current("1"); });
    world.settle();
    EXPECT_EQ(world.journal.entries, (Strings{"FOCUS", "SET CALL 1 STATUS ONHOLD", "500ms SET CALL 2 STATUS INPROGRESS"}));
}

// DTMF requests from the manager report `true` even when nothing is sent. Without a call nothing
// goes out. With a call, of `'#'`, `'x'`, -1 and `0x1035`, only `'#'` becomes DTMF. A change code
// this handler does not take reports `false`.
TEST(KeyHandler, ManagerDtmfNeedsACallAndADialKey) {
    PhoneWorld world;
    EXPECT_TRUE(world.keys.onManagerRequest(ChangeCode::kSendDtmf, '5'));
    world.call("7", call_status::kInProgress);
    world.current("7");
    for (const platform::LParam argument : {platform::LParam{'#'}, platform::LParam{'x'}, platform::LParam{-1},
                                            platform::LParam{0x1035}}) {
        EXPECT_TRUE(world.keys.onManagerRequest(ChangeCode::kSendDtmf, argument));
    }
    EXPECT_FALSE(world.keys.onManagerRequest(ChangeCode::kClearCallHistory, 0));
    EXPECT_EQ(world.journal.entries, (Strings{"SET CALL 7 DTMF #"}));
}

// The manager's hold toggle holds a call in progress. After the status is set to held by hand, it
// resumes the call.
TEST(KeyHandler, ManagerHoldTogglesTheCurrentCall) {
    PhoneWorld world;
    CallRecord& call = world.call("7", call_status::kInProgress);
    world.current("7");
    world.keys.onManagerRequest(ChangeCode::kToggleHold, 0);
    call.status = call_status::kOnHold;
    world.keys.onManagerRequest(ChangeCode::kToggleHold, 0);
    EXPECT_EQ(world.journal.entries, (Strings{"SET CALL 7 STATUS ONHOLD", "SET CALL 7 STATUS INPROGRESS"}));
}

}  // namespace
}  // namespace kolm::middleware::phone_test
