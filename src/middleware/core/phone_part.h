#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/handset_stack.h"
#include "core/main_window.h"
#include "core/settings_file.h"
#include "core/status_refresh.h"
#include "parts/answering_machine.h"
#include "parts/audio.h"
#include "parts/manager_link.h"
#include "parts/phone.h"
#include "parts/plugins.h"
#include "phone/call_actions.h"
#include "phone/contact_requests.h"
#include "phone/deferred_steps.h"
#include "phone/key_handler.h"
#include "phone/phone_lists.h"
#include "phone/phone_ports.h"
#include "phone/skype_windows_for_phone.h"
#include "skype/skype_session.h"

namespace kolm::middleware {

// What the phone works with. The parts may still be under construction when the phone is made;
// they are only used from connect() on.
struct PhonePartEnvironment {
    platform::EventLoop& loop;
    HandsetStack& handset;
    SettingsFile& settings;
    const MainWindow& window;
    SkypeSession& skype;
    CallRecordingPort& answeringMachine;
    AudioPort& audio;
    VoicemailPlaybackPort& voicemailPlayback;
    MediaPlayerPort& mediaPlayer;
    ManagerLinkPort& manager;
    StatusRefresh& status;
};

// The phone: the handset's keys, the call actions, the lists the handset browses, the phonebook
// requests of the handset and the manager, and the status the tray and the handset show.
class PhonePart final : public PhoneKeysPort, public PhonePort, public PhoneStatePort, private PhoneSettingsPort {
public:
    explicit PhonePart(PhonePartEnvironment environment);
    PhonePart(const PhonePart&) = delete;
    PhonePart& operator=(const PhonePart&) = delete;
    ~PhonePart() override;

    // Once every part exists: the phone's own pieces are put together.
    void connect();

    // PhoneKeysPort.
    void HandleKey(int action, std::int64_t count, bool keyUp) override;

    // PhonePort.
    void setIdle() override;
    std::optional<ShownCall> currentCall() const override;
    void hangUp(bool resumeHeld) override;
    void refreshStatus() override { environment_.status.refreshStatus(); }
    bool numberAllowed(const std::string& number) const override;
    void sendPhonebookEntry(int index) override;
    void resetState() override;
    void onManagerRequest(shared::ChangeCode code, platform::LParam argument) override;
    void queryCallHistory() override;
    void clearPendingItems() override {}

    // PhoneStatePort.
    bool browseIdle() const override;
    void setBrowseIdle() override;
    void resetBrowsePositions() override;
    void leaveConferenceState() override;
    void resetDialState() override;
    void sendRingTones() override;

    // The phone's timers (the held symbol, the dial guard, the call actions' pauses); false for
    // the others.
    bool onTimer(std::uint32_t id);

private:
    // PhoneSettingsPort.
    const DeviceConfig& config() const override { return environment_.handset.config(); }
    McuDescriptor controller() const override { return environment_.handset.output().mcuDescriptor(); }
    PhoneKeySettings keySettings() const override;
    bool skypeLinkOn() const override;
    bool handsetDialModeActive() const override { return environment_.answeringMachine.lineDialModeActive(); }
    void leaveHandsetDialMode() override { environment_.answeringMachine.leaveLineDialMode(); }

    // The pieces, made by connect().
    struct Pieces;

    PhonePartEnvironment environment_;
    std::unique_ptr<Pieces> pieces_;
};

}  // namespace kolm::middleware
