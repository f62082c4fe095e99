#pragma once

#include <string>

#include "deferred_steps.h"
#include "device/phone_output.h"
#include "parts/answering_machine.h"
#include "parts/handset.h"
#include "skype/skype_model.h"
#include "skype/skype_ports.h"

namespace kolm::middleware {

// The extended controller's phone state and the state of its telephone line (a gateway handset).
namespace phone_state {
inline constexpr int kIdle = 256;
inline constexpr int kLineInUse = 257;
inline constexpr int kConference = 258;
inline constexpr int kHeldByLine = 259;
inline constexpr int kHeldByKey = 260;
}  // namespace phone_state
namespace gateway_line {
inline constexpr int kFree = 256;
inline constexpr int kOffered = 257;
inline constexpr int kTaken = 258;
}  // namespace gateway_line

struct ExtendedLine {
    int phoneState = phone_state::kIdle;
    int gatewayLine = gateway_line::kFree;
    // The switch key dials (after the handset's start-line key).
    bool switchArmed = false;
};

// The user's intent on Skype's calls: answer, hold, resume, switch, hang up, conference, mute and
// DTMF. Called by the key handling, the answering machine and the manager's requests. The current
// call changes only where an action says so; Skype's STATUS notifications do the rest. Pauses
// between two commands run through DeferredSteps: the later command names the call chosen before
// the pause, so a notification that arrives meanwhile cannot redirect it.
class CallActions {
public:
    CallActions(DeferredSteps& steps, SkypeModel& model, SkypeCommands& commands, HandsetDisplayPort& display,
                CallRecordingPort& answeringMachine);

    // Answers the current call when it rings; false when there was nothing to answer.
    bool answerCall();
    // hold: the current call, or (the current call held already) the first ringing incoming call or
    // else the first call in progress, goes on hold. Resume: the current call when held, else the
    // newest held call.
    void holdOrResume(bool hold);
    void setCurrentHold(bool hold);
    // Hold the current call and take the ringing one, or the next older held call (with
    // `takeOldest`, the newest held one when none is older). False when it did nothing.
    bool switchCalls(bool takeOldest);
    // Finishes the current call (or, when it is held, the call in progress instead); with
    // `resumeHeld` the newest held call is resumed 500 ms later. True when a call became current.
    bool hangUp(bool resumeHeld);
    void toggleMute();
    // DTMF on the current call when it is in progress.
    void sendDtmf(char character);

    // The two-key sequences of the extended controller. False when the keys are to be taken as
    // digits instead.
    bool twoKeyHoldSwitch(const McuDescriptor& controller);
    bool twoKeyConference(const McuDescriptor& controller);

    ExtendedLine& line() { return line_; }
    const ExtendedLine& line() const { return line_; }

    static bool ringing(const CallRecord& call);

private:
    void send(const std::string& command);
    void setStatus(const std::string& id, const char* status);
    // After `delay`: `id` becomes the current call and, with `resume`, is taken off hold.
    void takeOverAfter(platform::Milliseconds delay, const std::string& id, bool resume);
    const CallRecord* otherRingingCall(const CallRecord* current) const;
    const CallRecord* inProgressExcept(const CallRecord* except) const;
    // The newest held call other than `except`; with `before`, only one that started earlier.
    const CallRecord* heldExcept(const CallRecord* except, const std::int64_t* before) const;
    void showLineItem(std::uint8_t value);

    DeferredSteps& steps_;
    SkypeModel& model_;
    SkypeCommands& commands_;
    HandsetDisplayPort& display_;
    CallRecordingPort& answeringMachine_;
    ExtendedLine line_;
};

}  // namespace kolm::middleware
