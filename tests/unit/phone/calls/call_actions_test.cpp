// The call actions on the calls of the model: which call each command names, and when.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phone_world.h"

namespace kolm::middleware::phone_test {
namespace {

using Strings = std::vector<std::string>;

// The current call is the held one, so hanging up finishes only the call in progress. No held call
// is resumed, so it returns `false` even with resume asked for, and the current call stays 1.
TEST(CallActions, HangUpWithAHeldAndATalkingCallFinishesOnlyTheTalkingOne) {
    PhoneWorld world;
    world.call("1", call_status::kOnHold, call_type::kOutgoingP2p, 100);
    world.call("2", call_status::kInProgress, call_type::kOutgoingP2p, 200);
    world.current("1");
    EXPECT_FALSE(world.calls.hangUp(/*resumeHeld=*/true));
    world.settle();
    EXPECT_EQ(world.journal.entries, (Strings{"SET CALL 2 STATUS FINISHED"}));
    EXPECT_EQ(world.currentId(), "1");
}

// Hanging up the current talking call makes held call 1 current at once. The resume command only
// goes out 500 ms later, which is why `settle` must run before the journal is checked.
TEST(CallActions, HangUpWithResumeTakesTheHeldCallHalfASecondLater) {
    PhoneWorld world;
    world.call("1", call_status::kOnHold, call_type::kOutgoingP2p, 100);
    world.call("2", call_status::kInProgress, call_type::kOutgoingP2p, 200);
    world.current("2");
    EXPECT_TRUE(world.calls.hangUp(/*resumeHeld=*/true));
    EXPECT_EQ(world.currentId(), "1");
    world.settle();
    EXPECT_EQ(world.journal.entries,
              (Strings{"SET CALL 2 STATUS FINISHED", "500ms SET CALL 1 STATUS INPROGRESS"}));
}

// No held call exists, so resume falls back to the other call in progress. It becomes current
// without a resume command being sent. Hanging that call up then leaves nothing to take, so the
// result is `false`.
TEST(CallActions, HangUpWithResumeFallsBackToAnotherTalkingCall) {
    PhoneWorld world;
    world.call("1", call_status::kInProgress, call_type::kOutgoingP2p, 100);
    world.call("2", call_status::kInProgress, call_type::kOutgoingP2p, 200);
    world.current("2");
    EXPECT_TRUE(world.calls.hangUp(/*resumeHeld=*/true));
    EXPECT_EQ(world.currentId(), "1");
    EXPECT_FALSE(world.calls.hangUp(/*resumeHeld=*/false));
    EXPECT_EQ(world.journal.entries, (Strings{"SET CALL 2 STATUS FINISHED", "SET CALL 1 STATUS FINISHED"}));
}

// A held call exists but none is current, so every action sends nothing and the boolean actions
// report `false`.
TEST(CallActions, WithoutACurrentCallNothingIsSent) {
    PhoneWorld world;
    world.call("1", call_status::kOnHold);
    EXPECT_FALSE(world.calls.hangUp(true));
    EXPECT_FALSE(world.calls.switchCalls(true));
    EXPECT_FALSE(world.calls.answerCall());
    world.calls.holdOrResume(false);
    world.calls.toggleMute();
    world.calls.sendDtmf('1');
    world.settle();
    EXPECT_TRUE(world.journal.entries.empty());
}

// A single call is held on the first press and resumed on the second, and stays current
// throughout.
TEST(CallActions, SwitchWithASingleCallHoldsItAndResumesItOnTheNextPress) {
    PhoneWorld world;
    CallRecord& call = world.call("7", call_status::kInProgress);
    world.current("7");
    EXPECT_TRUE(world.calls.switchCalls(true));
    EXPECT_EQ(world.currentId(), "7");
    // Sent commands do not change the model here, so the test sets the held status by hand before
    // the second press.
    call.status = call_status::kOnHold;
    EXPECT_TRUE(world.calls.switchCalls(true));
    EXPECT_EQ(world.journal.entries, (Strings{"SET CALL 7 STATUS ONHOLD", "SET CALL 7 STATUS INPROGRESS"}));
}

// First round: current 2 is held and the next older held call, 1, is resumed. After the statuses
// are set by hand, `switchCalls(false)` holds 1, finds no held call older than it, and keeps 1
// current. `switchCalls(true)` holds 1 again, since its model status is still in progress, and
// takes the newest held call, 3. That is why the journal shows "SET CALL 1 STATUS ONHOLD" twice.
TEST(CallActions, SwitchTakesTheNextOlderHeldCallElseTheNewestWithTakeOldest) {
    PhoneWorld world;
    world.call("1", call_status::kOnHold, call_type::kOutgoingP2p, 100);
    world.call("2", call_status::kInProgress, call_type::kOutgoingP2p, 200);
    world.call("3", call_status::kOnHold, call_type::kOutgoingP2p, 300);
    world.current("2");
    world.calls.switchCalls(false);
    EXPECT_EQ(world.currentId(), "1");
    world.model.findCall("1")->status = call_status::kInProgress;
    world.model.findCall("2")->status = call_status::kOnHold;
    world.calls.switchCalls(false);
    EXPECT_EQ(world.currentId(), "1") << "no older held call, and take oldest is off";
    world.calls.switchCalls(true);
    EXPECT_EQ(world.currentId(), "3");
    EXPECT_EQ(world.journal.entries,
              (Strings{"SET CALL 2 STATUS ONHOLD", "SET CALL 1 STATUS INPROGRESS", "SET CALL 1 STATUS ONHOLD",
                       "SET CALL 1 STATUS ONHOLD", "SET CALL 3 STATUS INPROGRESS"}));
}

// With a ringing call present, the switch holds the talking call and answers the ringing one after
// 300 ms. The current call changes only when that answer goes out.
TEST(CallActions, SwitchWithARingingCallHoldsThenAnswers300msLater) {
    PhoneWorld world;
    world.call("1", call_status::kInProgress, call_type::kOutgoingP2p, 100);
    world.call("2", call_status::kRinging, call_type::kIncomingPstn, 200);
    world.current("1");
    world.calls.switchCalls(true);
    EXPECT_EQ(world.currentId(), "1") << "the ringing call becomes current after the pause";
    world.settle();
    EXPECT_EQ(world.currentId(), "2");
    EXPECT_EQ(world.journal.entries, (Strings{"SET CALL 1 STATUS ONHOLD", "300ms SET CALL 2 STATUS INPROGRESS"}));
}

// The argument picks the target. `true` acts on the current call, or on the call in progress when
// the current one is held. `false` resumes a held call. The model is not updated by the sends, so
// call 2 still counts as in progress at the third action and is held again.
TEST(CallActions, HoldOrResume) {
    PhoneWorld world;
    world.call("1", call_status::kOnHold, call_type::kOutgoingP2p, 100);
    world.call("2", call_status::kInProgress, call_type::kOutgoingP2p, 200);
    world.call("3", call_status::kOnHold, call_type::kOutgoingP2p, 300);
    world.current("2");
    world.calls.holdOrResume(true);   // the current call
    world.calls.holdOrResume(false);  // the newest held call
    world.current("1");
    world.calls.holdOrResume(true);   // the current call is held: the call in progress
    world.calls.holdOrResume(false);  // the current call, held
    EXPECT_EQ(world.journal.entries, (Strings{"SET CALL 2 STATUS ONHOLD", "SET CALL 3 STATUS INPROGRESS",
                                              "SET CALL 2 STATUS ONHOLD", "SET CALL 1 STATUS INPROGRESS"}));
}

// Each toggle flips `model.skypeMute` and sends the matching ON or OFF command.
TEST(CallActions, MuteToggles) {
    PhoneWorld world;
    world.call("1", call_status::kInProgress);
    world.current("1");
    world.calls.toggleMute();
    EXPECT_TRUE(world.model.skypeMute);
    world.calls.toggleMute();
    EXPECT_FALSE(world.model.skypeMute);
    EXPECT_EQ(world.journal.entries, (Strings{"SET MUTE ON", "SET MUTE OFF"}));
}

// The first `'4'` is dropped because the call is only ringing. The second is sent once the status
// is in progress, so the journal has exactly one DTMF entry.
TEST(CallActions, DtmfOnlyDuringACallInProgress) {
    PhoneWorld world;
    CallRecord& call = world.call("1", call_status::kRinging);
    world.current("1");
    world.calls.sendDtmf('4');
    call.status = call_status::kInProgress;
    world.calls.sendDtmf('4');
    EXPECT_EQ(world.journal.entries, (Strings{"SET CALL 1 DTMF 4"}));
}

// A default descriptor is the non-extended controller. With no current call both two-key actions
// report `false`. With a call in progress, hold-switch falls back to holding that call.
TEST(CallActions, TwoKeysOnOtherControllersSwitchOrFallBackToDigits) {
    PhoneWorld world;
    const McuDescriptor basic{};
    EXPECT_FALSE(world.calls.twoKeyHoldSwitch(basic));
    EXPECT_FALSE(world.calls.twoKeyConference(basic));
    world.call("1", call_status::kInProgress);
    world.current("1");
    EXPECT_TRUE(world.calls.twoKeyHoldSwitch(basic));
    EXPECT_EQ(world.journal.entries, (Strings{"SET CALL 1 STATUS ONHOLD"}));
}

// On the extended controller with the line offered, hold-switch takes the line. The phone becomes
// held-by-line, the gateway line is taken, the intercut tone stops and one ITEM message goes out.
TEST(CallActions, ExtendedHoldSwitchTakesTheOfferedLine) {
    PhoneWorld world;
    McuDescriptor extended;
    extended.type130 = true;
    extended.version = 0x8000;
    world.calls.line().gatewayLine = gateway_line::kOffered;
    EXPECT_TRUE(world.calls.twoKeyHoldSwitch(extended));
    EXPECT_EQ(world.calls.line().phoneState, phone_state::kHeldByLine);
    EXPECT_EQ(world.calls.line().gatewayLine, gateway_line::kTaken);
    EXPECT_EQ(world.journal.entries, (Strings{"AM stop intercut tone", "ITEM 32 3"}));
}

// The same offered line with a conference press stops the intercut tone only. The phone state
// stays idle and no ITEM message is sent.
TEST(CallActions, ExtendedConferenceOnTheAnsweringControllerOnlyTakesTheLine) {
    PhoneWorld world;
    McuDescriptor answering;
    answering.type130 = true;
    answering.version = 0x8000;
    world.calls.line().gatewayLine = gateway_line::kOffered;
    EXPECT_TRUE(world.calls.twoKeyConference(answering));
    EXPECT_EQ(world.calls.line().phoneState, phone_state::kIdle);
    EXPECT_EQ(world.journal.entries, (Strings{"AM stop intercut tone"}));
}

}  // namespace
}  // namespace kolm::middleware::phone_test
