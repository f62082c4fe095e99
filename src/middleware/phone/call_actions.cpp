/*
 * Turns the handset's call keys into Skype call commands: answer, hold and resume, switching
 * between calls, hang-up, mute, DTMF, and the extended controller's two-key hold and conference.
 * Each action reads SkypeModel's call list and current call, picks a target call, and sends "SET
 * CALL <id> STATUS ..." through SkypeCommands. When two calls change status one after the other,
 * the second change runs through DeferredSteps after a pause, and the model's current call moves
 * there. On the extended controller, line_ holds the phone state and the gateway line, and the
 * handset's line display item follows them.
 */
#include "call_actions.h"

#include <chrono>

#include "device/display_items.h"

namespace kolm::middleware {

namespace {

using namespace std::chrono_literals;

// The values of the handset's line display.
constexpr std::uint8_t kLineConference = 2;
constexpr std::uint8_t kLineHeld = 3;

// Skype needs these pauses between two status changes of different calls: a call set in progress
// while the other is still being held keeps both audio paths open.
constexpr platform::Milliseconds kSwitchPause = 300ms;
// Used by hang-up and by the extended controller's hold key; the conference pause separates
// answering a ringing call from joining it.
constexpr platform::Milliseconds kTakeOverPause = 500ms;
constexpr platform::Milliseconds kConferencePause = 100ms;

}  // namespace

CallActions::CallActions(DeferredSteps& steps, SkypeModel& model, SkypeCommands& commands,
                         HandsetDisplayPort& display, CallRecordingPort& answeringMachine)
    : steps_(steps), model_(model), commands_(commands), display_(display), answeringMachine_(answeringMachine) {}

bool CallActions::ringing(const CallRecord& call) {
    return ClassifyCall(call.status, call.type) == CallClass::kIncomingRinging;
}

void CallActions::send(const std::string& command) { commands_.sendSkypeCommand(command); }

void CallActions::setStatus(const std::string& id, const char* status) {
    send("SET CALL " + id + " STATUS " + status);
}

void CallActions::showLineItem(std::uint8_t value) { display_.sendMcuItem(item::kLine, value); }

// The first call in model order that is not current, not ended, incoming and ringing; nullptr as
// current lets every call qualify.
const CallRecord* CallActions::otherRingingCall(const CallRecord* current) const {
    for (const auto& call : model_.calls()) {
        if (call.get() != current && !call->ended && call->incoming() && ringing(*call)) return call.get();
    }
    return nullptr;
}

// Unlike otherRingingCall, an ended flag is not checked here, only the status.
const CallRecord* CallActions::inProgressExcept(const CallRecord* except) const {
    for (const auto& call : model_.calls()) {
        if (call.get() != except && call->status == call_status::kInProgress) return call.get();
    }
    return nullptr;
}

// With before given, only calls started strictly earlier count: current started at 100 with held
// calls started at 50 and 150 gives the one at 50; with nullptr, whichever held call comes first
// in the list.
const CallRecord* CallActions::heldExcept(const CallRecord* except, const std::int64_t* before) const {
    for (const auto& call : model_.calls()) {
        if (call.get() == except || call->status != call_status::kOnHold) continue;
        if (before && call->startTime >= *before) continue;
        return call.get();
    }
    return nullptr;
}

// The id is captured by value rather than the record, so the step still has a target to name after
// the record is gone.
void CallActions::takeOverAfter(platform::Milliseconds delay, const std::string& id, bool resume) {
    steps_.after(delay, [this, id, resume] {
        // The call may have ended during the pause; its id still names it to Skype.
        if (const CallRecord* call = model_.findCall(id)) model_.setCurrentCall(call);
        if (resume) setStatus(id, "INPROGRESS");
    });
}

// False, with nothing sent, when there is no current call or it is not ringing.
bool CallActions::answerCall() {
    const CallRecord* current = model_.currentCall();
    if (!current || !ringing(*current)) return false;
    setStatus(current->id, "INPROGRESS");
    return true;
}

void CallActions::holdOrResume(bool hold) {
    const CallRecord* current = model_.currentCall();
    if (!current) return;
    const bool currentHeld = current->status == call_status::kOnHold;
    if (hold) {
        const CallRecord* target = current;
        // The current call is already held, so the hold key holds another call: a ringing one
        // first, otherwise one in progress.
        if (currentHeld) {
            target = otherRingingCall(current);
            if (!target) target = inProgressExcept(current);
        }
        if (target) setStatus(target->id, "ONHOLD");
        return;
    }
    // Resuming picks the current call when it is held, otherwise the model's first held call.
    const CallRecord* target = currentHeld ? current : model_.firstHeldCall();
    if (target) setStatus(target->id, "INPROGRESS");
}

void CallActions::setCurrentHold(bool hold) {
    if (const CallRecord* current = model_.currentCall()) setStatus(current->id, hold ? "ONHOLD" : "INPROGRESS");
}

bool CallActions::switchCalls(bool takeOldest) {
    const CallRecord* current = model_.currentCall();
    if (!current) return false;
    // A ringing call wins: the current one is held and the ringing one becomes current and goes in
    // progress after 300 ms.
    if (const CallRecord* ringingCall = otherRingingCall(current)) {
        setStatus(current->id, "ONHOLD");
        takeOverAfter(kSwitchPause, ringingCall->id, /*resume=*/true);
        return true;
    }
    if (current->status != call_status::kOnHold) {
        // Prefers a held call started before the current one; takeOldest falls back to any held
        // call. With none, the current call is held and nothing is resumed.
        const CallRecord* next = heldExcept(current, &current->startTime);
        if (!next && takeOldest) next = heldExcept(current, nullptr);
        setStatus(current->id, "ONHOLD");
        if (!next) return true;
        model_.setCurrentCall(next);
        current = next;
    }
    // Resumes the chosen call, or the current one when it was already held, with no pause after
    // the hold command.
    setStatus(current->id, "INPROGRESS");
    return true;
}

// True only when another call became current. When the current call is held and another is in
// progress, that other call is finished instead and the current call stays.
bool CallActions::hangUp(bool resumeHeld) {
    const CallRecord* current = model_.currentCall();
    if (!current) return false;
    if (current->status == call_status::kOnHold) {
        if (const CallRecord* talking = inProgressExcept(current)) {
            setStatus(talking->id, "FINISHED");
            return false;
        }
    }
    setStatus(current->id, "FINISHED");
    if (!resumeHeld) return false;
    // A held call becomes current at once but is resumed only after 500 ms; failing that, a call
    // in progress becomes current without any command.
    if (const CallRecord* held = heldExcept(current, nullptr)) {
        model_.setCurrentCall(held);
        const std::string id = held->id;
        steps_.after(kTakeOverPause, [this, id] { setStatus(id, "INPROGRESS"); });
        return true;
    }
    if (const CallRecord* talking = inProgressExcept(current)) {
        model_.setCurrentCall(talking);
        return true;
    }
    return false;
}

void CallActions::toggleMute() {
    if (!model_.currentCall()) return;
    send(model_.skypeMute ? "SET MUTE OFF" : "SET MUTE ON");
    // The flag is flipped after sending, so it follows what was asked of Skype, not Skype's reply.
    model_.skypeMute = !model_.skypeMute;
}

void CallActions::sendDtmf(char character) {
    const CallRecord* current = model_.currentCall();
    // Sent only while the current call is in progress, one character per command.
    if (!current || current->status != call_status::kInProgress) return;
    send("SET CALL " + current->id + " DTMF " + std::string(1, character));
}

bool CallActions::twoKeyHoldSwitch(const McuDescriptor& controller) {
    // Only this non-extended path can return false; the extended path always returns true.
    if (!controller.extended()) return switchCalls(/*takeOldest=*/true);
    const CallRecord* current = model_.currentCall();
    switch (line_.phoneState) {
    case phone_state::kIdle:
        // An offered gateway line is taken: the intercut tone stops and the phone state becomes
        // held by the line.
        if (line_.gatewayLine == gateway_line::kOffered) {
            line_.gatewayLine = gateway_line::kTaken;
            answeringMachine_.stopIntercutTone();
            line_.phoneState = phone_state::kHeldByLine;
            showLineItem(kLineHeld);
        }
        break;
    case phone_state::kLineInUse: {
        // A running conference (current call in one and at least two calls in progress) ignores
        // the key.
        const bool conferenceRuns = current && current->conferenceId != 0 && model_.callsInProgress() >= 2;
        if (conferenceRuns) break;
        if (line_.gatewayLine == gateway_line::kFree) {
            line_.gatewayLine = gateway_line::kTaken;
            answeringMachine_.stopIntercutTone();
            line_.phoneState = phone_state::kHeldByKey;
            showLineItem(kLineHeld);
        } else if (model_.callsInProgress() == 0) {
            if (const CallRecord* ringingCall = otherRingingCall(nullptr)) setStatus(ringingCall->id, "INPROGRESS");
        }
        break;
    }
    case phone_state::kConference: break;
    case phone_state::kHeldByLine: {
        if (current) {
            // A ringing call, or a held one started earlier, takes over and is resumed after 500
            // ms; otherwise any held call only becomes current.
            const CallRecord* other = otherRingingCall(current);
            if (!other) other = heldExcept(current, &current->startTime);
            if (other) {
                setStatus(current->id, "ONHOLD");
                takeOverAfter(kTakeOverPause, other->id, /*resume=*/true);
            } else if (const CallRecord* held = heldExcept(current, nullptr)) {
                setStatus(current->id, "ONHOLD");
                takeOverAfter(kTakeOverPause, held->id, /*resume=*/false);
            }
        }
        // After the pause, when there is one: the display follows the calls.
        steps_.runOrQueue([this] { showLineItem(kLineHeld); });
        break;
    }
    // Held by the key: only the display is sent again.
    case phone_state::kHeldByKey: showLineItem(kLineHeld); break;
    default: break;
    }
    return true;
}

bool CallActions::twoKeyConference(const McuDescriptor& controller) {
    if (!controller.extended()) return false;
    // On a type130 controller the line is marked taken but the phone state and display stay
    // unchanged.
    const bool answeringType = controller.type130;
    const CallRecord* current = model_.currentCall();
    const CallRecord* ringingCall = otherRingingCall(current);
    switch (line_.phoneState) {
    case phone_state::kIdle:
        if (line_.gatewayLine != gateway_line::kOffered) break;
        line_.gatewayLine = gateway_line::kTaken;
        answeringMachine_.stopIntercutTone();
        if (answeringType) break;
        showLineItem(kLineConference);
        line_.phoneState = phone_state::kConference;
        // The offered line joins a conference, and the first ringing call is answered into it.
        if (const CallRecord* incoming = otherRingingCall(nullptr)) setStatus(incoming->id, "INPROGRESS");
        break;
    case phone_state::kLineInUse:
        if (line_.gatewayLine == gateway_line::kFree) {
            line_.gatewayLine = gateway_line::kTaken;
            if (answeringType) break;
            answeringMachine_.stopIntercutTone();
            showLineItem(kLineConference);
            line_.phoneState = phone_state::kConference;
            break;
        }
        if (!current || !ringingCall) break;
        // Above protocol 5 the ringing call is answered first and joined 100 ms later; otherwise
        // only the join command is sent.
        if (model_.protocol > 5) {
            setStatus(ringingCall->id, "INPROGRESS");
            const std::string join = "SET CALL " + ringingCall->id + " JOIN_CONFERENCE " + current->id;
            steps_.after(kConferencePause, [this, join] { send(join); });
        } else {
            send("SET CALL " + ringingCall->id + " JOIN_CONFERENCE " + current->id);
        }
        break;
    case phone_state::kConference:
        if (!current || !ringingCall) break;
        // In a conference the join follows the answer with no pause.
        if (model_.protocol > 5) setStatus(ringingCall->id, "INPROGRESS");
        send("SET CALL " + ringingCall->id + " JOIN_CONFERENCE " + current->id);
        break;
    default: break;
    }
    return true;
}

}  // namespace kolm::middleware
