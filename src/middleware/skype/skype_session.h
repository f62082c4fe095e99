#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/desktop_bus.h"
#include "platform/event_loop.h"
#include "platform/skype_automation.h"
#include "parts/answering_machine.h"
#include "parts/audio.h"
#include "parts/handset.h"
#include "parts/phone.h"
#include "parts/plugins.h"
#include "parts/skype_link.h"
#include "parts/system_actions.h"
#include "shared/message_codes.h"
#include "skype/skype_link.h"
#include "skype/skype_model.h"
#include "skype/skype_notification.h"
#include "skype/skype_ringer.h"
#include "core/settings_mirror.h"
#include "skype/skype_windows.h"

namespace kolm::middleware {

// What the Skype side of the program needs of the rest of it.
struct SkypeSessionParts {
    HandsetDisplayPort& handset;
    PhoneStatePort& phone;
    CallRecordingPort& answeringMachine;
    VoicemailPlaybackPort& voicemailPlayback;
    MediaPlayerPort& mediaPlayer;
    SoundPort& sound;
    AudioPort& audio;
    SystemActionsPort& system;
};

// What the device configuration says about Skype; known once the window's creation loaded it.
struct SkypeSessionOptions {
    SkypeLinkOptions link;
    SkypeNotificationOptions notifications;
    // The handset's right channel rings (a ring sound is played); otherwise its buzzer rings.
    bool softwareRinger = false;
};

// Skype as the program sees it: the link on the desktop bus, Skype's windows, the model with its
// notification handling and the settings it mirrors. It answers the rest of the program's questions
// about Skype (SkypeLinkPort) and takes the window's Skype messages and timers. It exists from the
// program's start; nothing reaches Skype before start().
class SkypeSession final : public SkypeLinkPort, public SkypeRequestsPort {
public:
    // `skypeProfileBase`: where Skype keeps its per-user profile folders (the ring sound's
    // configuration file).
    SkypeSession(platform::EventLoop& loop, platform::DesktopBus& bus, platform::SkypeAutomation& automation,
                 SettingsMirror& settings, SkypeSessionParts parts,
                 std::filesystem::path skypeProfileBase);

    // The window's creation: Skype's messages are known, data copies are taken from now on.
    void start(platform::WindowHandle ownWindow, platform::MessageId discoverId, platform::MessageId attachId,
               SkypeSessionOptions options);
    void stop();

    // Skype's attach message. Nothing when it was not a valid answer; on success the previous
    // state is cleared, Skype's windows are looked for and the initial queries are posted.
    std::optional<SkypeAttachStatus> onAttachMessage(const platform::Message& message);
    // The window's own messages: a queued notification or the initial query sequence. False for
    // any other message.
    bool handle(const platform::Message& message);
    // The window's timers that belong to the Skype side.
    bool onTimer(std::uint32_t id);

    // The queries that follow an attach, in their order.
    void runInitialQueries();

    // A manager's request that Skype carries out; false for one that belongs to the phone
    // (dialling, contact actions, ring tones, DTMF).
    bool onManagerRequest(shared::ChangeCode code, platform::LParam argument) override;

    // SkypeLinkPort.
    bool attached() const override;
    bool userOffline() const override;
    void sendCommand(std::string_view command) override { link_.sendSkypeCommand(command); }
    void broadcastDiscover() override { link_.discover(); }
    void startSkype() override;
    std::uint8_t connectionState() const override;
    std::string userHandle() const override { return model_.userHandle; }
    std::string statusName(int index) const override { return std::string(UserStatusWord(index)); }

    SkypeLink& link() { return link_; }
    SkypeWindows& windows() { return windows_; }
    const SkypeModel& model() const { return model_; }
    SkypeModel& model() { return model_; }
    SettingsMirror& settings() { return mirror_; }
    SkypeNotificationHandler& notifications() { return handler_; }

private:
    void openSkypeWindow(std::string_view command);
    void applyCallForwarding();

    platform::EventLoop& loop_;
    SkypeSessionParts parts_;
    SkypeSessionOptions options_;
    SkypeModel model_;
    SkypeWindows windows_;
    // Declared after the windows it drives and before the handler that sends through it.
    mutable SkypeLink link_;
    // The program's settings road: Skype's writes are batched on it.
    SettingsMirror& mirror_;
    SkypeRingSoundReader ringSounds_;
    SkypeRinger ringer_;
    SkypeNotificationHandler handler_;
};

}  // namespace kolm::middleware
