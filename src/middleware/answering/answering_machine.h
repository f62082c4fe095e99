#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "answering/answering_engine.h"
#include "answering/answering_sound.h"
#include "answering/call_out_dialer.h"
#include "answering/line_menu.h"
#include "answering/voice_settings.h"
#include "core/settings_file.h"
#include "device/driver_properties.h"
#include "device/phone_output.h"
#include "parts/answering_machine.h"
#include "parts/handset.h"
#include "parts/manager_link.h"
#include "parts/phone.h"
#include "parts/skype_link.h"
#include "platform/event_loop.h"
#include "skype/skype_model.h"

namespace kolm::middleware {

// The parts the answering machine reaches once they all exist.
struct AnsweringMachineParts {
    const SkypeModel& model;
    SkypeLinkPort& skype;
    ManagerLinkPort& manager;
    // The tray and the handset's status display.
    PhonePort& phone;
    AnsweringSoundPort& sound;
    // The vendor's model: new messages are files, and a reload is answered.
    std::function<bool()> modelFlag;
    // Empties Skype's dial field: a digit the line menu takes for itself must not be dialled there.
    std::function<void()> clearDialField;
};

// The answering machine and the call recorder: a call that rings too long is answered, greeted
// and recorded by the handset driver; calls are recorded on request; the gateway controller's
// caller gets the spoken line menu and the tones; the handset's call-out number is dialled. Holds
// the VM settings in memory from the window's creation on.
class AnsweringMachine final : public AnsweringMachinePort, public CallRecordingPort {
public:
    // What exists before the machine: the loop, the settings, the handset and its driver.
    AnsweringMachine(platform::EventLoop& loop, SettingsFile& settings, HandsetDisplayPort& handset,
                     HandsetDriver& driver, std::function<McuDescriptor()> controller);
    AnsweringMachine(const AnsweringMachine&) = delete;
    AnsweringMachine& operator=(const AnsweringMachine&) = delete;

    // Once every part exists, before the window is created.
    void connect(AnsweringMachineParts parts);

    // AnsweringMachinePort.
    void pushSettingsToHandset() override;
    std::array<bool, 4> indicatorStates() const override;
    // The controller's message playback has no state of its own here: nothing plays back.
    void playbackRequest(int) override {}
    bool takeLineMenuDigit(std::uint8_t code) override;
    void stopDriverPlayer() override;
    void reloadSettings() override;
    void loadSettings() override;
    void prepareLineMenu() override;
    void endLineMenu() override;
    bool onTimer(std::uint32_t id) override;
    bool onManagerRequest(shared::ChangeCode code, platform::LParam argument) override;

    // CallRecordingPort.
    bool usable() const override { return engine_.available(); }
    void stopAnsweringAndRecording() override;
    bool recorderIdle() const override { return engine_.idle(); }
    bool recordingCall() const override { return engine_.callRecording(); }
    void startCallRecording() override { StartCallRecording(); }
    void stopTones() override;
    void playWrongNumberTone() override { playTone(LoopingTone::kWrongNumber); }
    bool newMessagesExist() const override { return NewMessagesExist(); }
    bool wrongNumberTonePlaying() const override;
    void stopWrongNumberTone() override { stopTone(LoopingTone::kWrongNumber); }
    void playRespondingTone() override { playTone(LoopingTone::kResponding); }
    void stopRespondingTone() override { stopTone(LoopingTone::kResponding); }
    void startIntercutTone() override { playTone(LoopingTone::kCallWaiting); }
    void stopIntercutTone() override { stopTone(LoopingTone::kCallWaiting); }
    bool answeringEnabled() const override { return voice_.enableAm; }
    bool voicemailEnabled() const override { return voice_.voicemail; }
    bool callRecordingEnabled() const override { return voice_.callRecord; }
    void setCallRecordingEnabled(bool on) override;
    void playLastCallRecording() override;
    void stopCallRecordingPlayback() override;
    void startMessageMenu(int mode) override;
    void stopMessageMenu() override;
    bool messageMenuRunning() const override { return lineMenu_ && lineMenu_->active(); }
    void answerWithMachine() override { StartAnsweringMachine(); }
    void startAnsweringThread() override { dialer_.start(voice_.callOutKeyCodes); }
    bool lineDialModeActive() const override { return lineDialMode_; }
    void leaveLineDialMode() override { SetLineDialMode(false); }

    void StartAnsweringMachine();
    void StopAnsweringMachine();
    void StartCallRecording();
    void StopCallRecording();
    bool NewMessagesExist() const;
    void SetLineDialMode(bool on);

    const VoiceSettings& voiceSettings() const { return voice_; }
    const AnsweringEngine& engine() const { return engine_; }
    const LineMenu* lineMenu() const { return lineMenu_ ? &*lineMenu_ : nullptr; }
    std::filesystem::path userMessageFolder() const;
    std::filesystem::path userRecordingFolder() const;

private:
    void onRingTimer();
    void refreshStatus();
    bool tonesAllowed() const;
    void playTone(LoopingTone tone);
    void stopTone(LoopingTone tone);
    // The switch symbol or the dial key while the menu runs: the number keyed after the password
    // is called, else the key goes back to the handset's handling.
    void dialFromLineMenu(platform::WParam code);

    platform::EventLoop& loop_;
    SettingsFile& settings_;
    HandsetDisplayPort& handset_;
    std::function<McuDescriptor()> controller_;
    VoiceSettings voice_;
    AnsweringEngine engine_;
    CallOutDialer dialer_;
    std::optional<AnsweringMachineParts> parts_;
    std::optional<LineMenu> lineMenu_;
    bool lineDialMode_ = false;
};

}  // namespace kolm::middleware
