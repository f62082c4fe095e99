#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What the Skype notification handling asks of the program's other parts. Each has a stand-in
// whose name says that the part is not built yet; the stand-ins do nothing and report the quiet
// answer (no handset, nothing playing, nothing recording).
namespace kolm::middleware {

// The handset's display, LEDs and buzzer.
class SkypeHandsetPort {
public:
    virtual ~SkypeHandsetPort() = default;
    virtual bool isOpen() const = 0;
    virtual void sendMcuItem(std::uint8_t item, std::uint8_t value) = 0;
    virtual void sendMcuText(std::string_view utf8, std::uint8_t item) = 0;
    // One key of the on-phone digit echo, shown as the handset shows typed digits.
    virtual void sendEchoDigit(char key) = 0;
    // LEDs by their key-map action (action::kLedCalling ...).
    virtual bool hasLed(int ledAction) const = 0;
    virtual void setLed(int ledAction, bool on) = 0;
    virtual void toggleLed(int ledAction) = 0;
    virtual void setBuzzer(bool on) = 0;
    // Skype's audio output left the handset: the display may pause meanwhile.
    virtual void setSkypeAudioElsewhere(bool elsewhere) = 0;
    // The controller's kind: the basic one (type 128) and the telephone-line gateway.
    virtual bool basicController() const = 0;
    virtual bool gatewayController() const = 0;
};

// The phone's key-handling state.
class SkypePhoneStatePort {
public:
    virtual ~SkypePhoneStatePort() = default;
    // Nothing is being browsed on the handset (browse state 1).
    virtual bool browseIdle() const = 0;
    virtual void setBrowseIdle() = 0;
    // The contact-list and history browse positions start again.
    virtual void resetBrowsePositions() = 0;
    // On the extended controller a conference state (258) returns to idle (256).
    virtual void leaveConferenceState() = 0;
    // The status display and the tray icon follow the user status.
    virtual void refreshStatus() = 0;
    // A failed dial: the typed number and the dial state are forgotten.
    virtual void resetDialState() = 0;
};

// The answering machine, call recording and their tones.
class SkypeAnsweringMachinePort {
public:
    virtual ~SkypeAnsweringMachinePort() = default;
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
};

// Skype's voicemail playback routing.
class SkypeVoicemailPlaybackPort {
public:
    virtual ~SkypeVoicemailPlaybackPort() = default;
    // On: Skype's output goes to the playback device of the settings; off: back to the handset.
    virtual void routePlayback(bool on) = 0;
    // Stops a voicemail that plays and routes the output back.
    virtual void stopPlayback() = 0;
};

// The desktop media player.
class SkypeMediaPlayerPort {
public:
    virtual ~SkypeMediaPlayerPort() = default;
    virtual bool playing() const = 0;
    virtual void pause() = 0;
    virtual void play() = 0;
};

// The sound player, the handset's ringer volume and its sound devices.
class SkypeSoundPort {
public:
    virtual ~SkypeSoundPort() = default;
    virtual void setRingerVolume() = 0;
    // The handset has a second audio device that rings.
    virtual bool hasRingerDevice() const = 0;
    // Plays a sound file in a loop; an empty path plays the default ring sound.
    virtual void playRingSound(const std::string& file) = 0;
    virtual void stopRingSound() = 0;
    // The handset's playback device name as Skype knows it; empty without a handset.
    virtual std::string handsetPlaybackDevice() const = 0;
};

// The tray icon.
class SkypeTrayPort {
public:
    virtual ~SkypeTrayPort() = default;
    virtual void refreshTray() = 0;
};

class NotBuiltSkypeHandset final : public SkypeHandsetPort {
public:
    bool isOpen() const override { return false; }
    void sendMcuItem(std::uint8_t, std::uint8_t) override {}
    void sendMcuText(std::string_view, std::uint8_t) override {}
    void sendEchoDigit(char) override {}
    bool hasLed(int) const override { return false; }
    void setLed(int, bool) override {}
    void toggleLed(int) override {}
    void setBuzzer(bool) override {}
    void setSkypeAudioElsewhere(bool) override {}
    bool basicController() const override { return false; }
    bool gatewayController() const override { return false; }
};

class NotBuiltSkypePhoneState final : public SkypePhoneStatePort {
public:
    bool browseIdle() const override { return true; }
    void setBrowseIdle() override {}
    void resetBrowsePositions() override {}
    void leaveConferenceState() override {}
    void refreshStatus() override {}
    void resetDialState() override {}
};

class NotBuiltSkypeAnsweringMachine final : public SkypeAnsweringMachinePort {
public:
    bool usable() const override { return false; }
    void stopAnsweringAndRecording() override {}
    bool recorderIdle() const override { return true; }
    bool recordingCall() const override { return false; }
    void startCallRecording() override {}
    void stopTones() override {}
    void playWrongNumberTone() override {}
    bool newMessagesExist() const override { return false; }
};

class NotBuiltSkypeVoicemailPlayback final : public SkypeVoicemailPlaybackPort {
public:
    void routePlayback(bool) override {}
    void stopPlayback() override {}
};

class NotBuiltSkypeMediaPlayer final : public SkypeMediaPlayerPort {
public:
    bool playing() const override { return false; }
    void pause() override {}
    void play() override {}
};

class NotBuiltSkypeSound final : public SkypeSoundPort {
public:
    void setRingerVolume() override {}
    bool hasRingerDevice() const override { return false; }
    void playRingSound(const std::string&) override {}
    void stopRingSound() override {}
    std::string handsetPlaybackDevice() const override { return {}; }
};

class NotBuiltSkypeTray final : public SkypeTrayPort {
public:
    void refreshTray() override {}
};

}  // namespace kolm::middleware
