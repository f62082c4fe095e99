#pragma once

#include <array>
#include <cstdint>

#include "platform/types.h"
#include "shared/message_codes.h"

// The answering machine, call recording and the telephone-line menu.
namespace kolm::middleware {

// What the window's dispatch and the handset's open ask of the answering machine.
class AnsweringMachinePort {
public:
    virtual ~AnsweringMachinePort() = default;
    virtual void pushSettingsToHandset() = 0;
    // Message, missed call, voicemail and forwarding indicators.
    virtual std::array<bool, 4> indicatorStates() const = 0;
    virtual void playbackRequest(int selection) = 0;
    // Digits from the handset while a caller is in the line menu; false when none is.
    virtual bool takeLineMenuDigit(std::uint8_t code) = 0;
    // The handset goes away: whatever the driver plays into a call stops.
    virtual void stopDriverPlayer() = 0;
    // The manager wrote its settings: they are read again and pushed to the handset.
    virtual void reloadSettings() = 0;
    // The window's creation reads the settings and prepares the telephone-line menu with its
    // prompts; its destruction ends the menu.
    virtual void loadSettings() = 0;
    virtual void prepareLineMenu() = 0;
    virtual void endLineMenu() = 0;
    // The machine's timers (the ring timer, the driver's tick, the line menu, the call-out
    // dialling); false for the others.
    virtual bool onTimer(std::uint32_t) { return false; }
    // A manager's request that is the machine's (messages reviewed, the responding tone, the
    // line-dial mode); false for any other.
    virtual bool onManagerRequest(shared::ChangeCode, platform::LParam) { return false; }
};

// What Skype's notification handling asks of the answering machine and the call recorder.
class CallRecordingPort {
public:
    virtual ~CallRecordingPort() = default;
    // The handset driver can play into and record from calls.
    virtual bool usable() const = 0;
    virtual void stopAnsweringAndRecording() = 0;
    virtual bool recorderIdle() const = 0;
    virtual bool recordingCall() const = 0;
    virtual void startCallRecording() = 0;
    virtual void stopTones() = 0;
    virtual void playWrongNumberTone() = 0;
    // New messages wait (recorded ones, or unplayed Skype voicemails without the model flag).
    virtual bool newMessagesExist() const = 0;

    // What the handset's keys ask of the answering machine. Each does nothing by default, so that
    // every implementation so far stays whole until the answering machine takes them over.
    virtual bool wrongNumberTonePlaying() const { return false; }
    virtual void stopWrongNumberTone() {}
    // The tone a caller on the telephone line hears while the handset's user answers.
    virtual void playRespondingTone() {}
    virtual void stopRespondingTone() {}
    // The tone that tells the handset's user a second line waits.
    virtual void startIntercutTone() {}
    virtual void stopIntercutTone() {}
    // The answering-machine settings the keys read: ENABLEAM, VOICEMAIL and CALLRECORD.
    virtual bool answeringEnabled() const { return false; }
    virtual bool voicemailEnabled() const { return false; }
    virtual bool callRecordingEnabled() const { return false; }
    // Records the choice (VM/CALLRECORD) and starts or stops the recorder when it changed.
    virtual void setCallRecordingEnabled(bool) {}
    // The newest recording of the user's call-recording folder, and its stop.
    virtual void playLastCallRecording() {}
    virtual void stopCallRecordingPlayback() {}
    // The message menu of the handset (1 messages and voicemail, 2 messages, 3 voicemail).
    virtual void startMessageMenu(int) {}
    virtual void stopMessageMenu() {}
    virtual bool messageMenuRunning() const { return false; }
    // The machine takes the call the user just answered (greeting, then the caller's message).
    virtual void answerWithMachine() {}
    // The extended controller's line: the machine's worker serves the call just answered.
    virtual void startAnsweringThread() {}
    // The handset's line-dial mode (the manager plays a message through the handset) and its end.
    virtual bool lineDialModeActive() const { return false; }
    virtual void leaveLineDialMode() {}
};

// No answering machine: nothing recorded, nothing playing, no indicator lit.
class QuietAnsweringMachine : public AnsweringMachinePort, public CallRecordingPort {
public:
    void pushSettingsToHandset() override {}
    std::array<bool, 4> indicatorStates() const override { return {}; }
    void playbackRequest(int) override {}
    bool takeLineMenuDigit(std::uint8_t) override { return false; }
    void stopDriverPlayer() override {}
    void reloadSettings() override {}
    void loadSettings() override {}
    void prepareLineMenu() override {}
    void endLineMenu() override {}
    bool usable() const override { return false; }
    void stopAnsweringAndRecording() override {}
    bool recorderIdle() const override { return true; }
    bool recordingCall() const override { return false; }
    void startCallRecording() override {}
    void stopTones() override {}
    void playWrongNumberTone() override {}
    bool newMessagesExist() const override { return false; }
};

}  // namespace kolm::middleware
