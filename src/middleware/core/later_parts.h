#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kolm::middleware {

// The parts of the program that the main dispatch hands work to but that arrive later. Each has a
// stand-in whose name says it is not built yet and that does nothing.

// The phone's key handling: gives each key action its meaning.
class KeyHandler {
public:
    virtual ~KeyHandler() = default;
    virtual void HandleKey(int action, std::int64_t count, bool keyUp) = 0;
};

// The link to Skype: attachment, commands and the user status.
class SkypeLinkPart {
public:
    virtual ~SkypeLinkPart() = default;
    // A Skype window is attached and still exists.
    virtual bool attached() const = 0;
    virtual bool userOffline() const = 0;
    virtual void sendCommand(std::string_view command) = 0;
    virtual void broadcastDiscover() = 0;
    virtual void startSkype() = 0;
    // The connection state as the handset shows it (display item 25).
    virtual std::uint8_t connectionState() const = 0;
    virtual std::string userHandle() const = 0;
    // The status name for the handset's status index; empty for an index without a status.
    virtual std::string statusName(int index) const = 0;
};

// The call shown on the handset.
struct ShownCall {
    bool ringing = false;
    std::string partnerText;
};

// The phone's state machine, call actions and phonebook.
class PhonePart {
public:
    virtual ~PhonePart() = default;
    virtual void setIdle() = 0;
    virtual std::optional<ShownCall> currentCall() const = 0;
    virtual void hangUp(bool resumeHeld) = 0;
    virtual void refreshStatus() = 0;
    // A number typed on the handset may be dialled (the phonebook check).
    virtual bool numberAllowed(const std::string& number) const = 0;
    virtual void sendPhonebookEntry(int index) = 0;
};

// The answering machine and the telephone-line menu.
class AnsweringMachinePart {
public:
    virtual ~AnsweringMachinePart() = default;
    virtual void pushSettingsToHandset() = 0;
    // Message, missed call, voicemail and forwarding indicators.
    virtual std::array<bool, 4> indicatorStates() const = 0;
    virtual void playbackRequest(int selection) = 0;
    // Digits from the handset while a caller is in the line menu; false when none is.
    virtual bool takeLineMenuDigit(std::uint8_t code) = 0;
};

// The notification plug-in.
class PluginPart {
public:
    virtual ~PluginPart() = default;
    virtual void devicePresent(std::uint16_t mcuVersion) = 0;
};

// The tray icon, its menu and the notice dialog.
class TrayPart {
public:
    virtual ~TrayPart() = default;
    virtual void showMenu() = 0;
    virtual void showNoticeDialog() = 0;
};

// The messages to and from the manager program.
class ManagerLinkPart {
public:
    virtual ~ManagerLinkPart() = default;
    virtual void openManager(bool show) = 0;
    virtual void notifyManager(int code) = 0;
};

// The handset's audio devices as Skype and the mixer see them.
class AudioPart {
public:
    virtual ~AudioPart() = default;
    virtual void pushAudioDevicesToSkype() = 0;
    virtual void closeHandsetMixer() = 0;
    virtual void volumeKeys(int statusBits) = 0;
    // The mute of the handset's recording line as its mixer reports it; nothing without a mixer.
    virtual std::optional<bool> recordingLineMute() = 0;
};

class NotBuiltKeyHandler final : public KeyHandler {
public:
    void HandleKey(int, std::int64_t, bool) override {}
};

class NotBuiltSkypeLink final : public SkypeLinkPart {
public:
    bool attached() const override { return false; }
    bool userOffline() const override { return true; }
    void sendCommand(std::string_view) override {}
    void broadcastDiscover() override {}
    void startSkype() override {}
    std::uint8_t connectionState() const override { return 2; }
    std::string userHandle() const override { return {}; }
    std::string statusName(int) const override { return {}; }
};

class NotBuiltPhone final : public PhonePart {
public:
    void setIdle() override {}
    std::optional<ShownCall> currentCall() const override { return std::nullopt; }
    void hangUp(bool) override {}
    void refreshStatus() override {}
    bool numberAllowed(const std::string&) const override { return true; }
    void sendPhonebookEntry(int) override {}
};

class NotBuiltAnsweringMachine final : public AnsweringMachinePart {
public:
    void pushSettingsToHandset() override {}
    std::array<bool, 4> indicatorStates() const override { return {}; }
    void playbackRequest(int) override {}
    bool takeLineMenuDigit(std::uint8_t) override { return false; }
};

class NotBuiltPlugin final : public PluginPart {
public:
    void devicePresent(std::uint16_t) override {}
};

class NotBuiltTray final : public TrayPart {
public:
    void showMenu() override {}
    void showNoticeDialog() override {}
};

class NotBuiltManagerLink final : public ManagerLinkPart {
public:
    void openManager(bool) override {}
    void notifyManager(int) override {}
};

class NotBuiltAudio final : public AudioPart {
public:
    void pushAudioDevicesToSkype() override {}
    void closeHandsetMixer() override {}
    void volumeKeys(int) override {}
    std::optional<bool> recordingLineMute() override { return std::nullopt; }
};

}  // namespace kolm::middleware
