#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/types.h"
#include "shared/message_codes.h"

// The phone: key handling, call actions, the phonebook on the handset and the status it shows.
namespace kolm::middleware {

// Gives each key action its meaning.
class PhoneKeysPort {
public:
    virtual ~PhoneKeysPort() = default;
    virtual void HandleKey(int action, std::int64_t count, bool keyUp) = 0;
};

// The call shown on the handset.
struct ShownCall {
    bool ringing = false;
    std::string partnerText;
};

// What the window's dispatch and the handset's open ask of the phone.
class PhonePort {
public:
    virtual ~PhonePort() = default;
    virtual void setIdle() = 0;
    virtual std::optional<ShownCall> currentCall() const = 0;
    virtual void hangUp(bool resumeHeld) = 0;
    // The tray icon and the handset's status display follow the handset and Skype's user status.
    virtual void refreshStatus() = 0;
    // A number typed on the handset may be dialled (the phonebook check).
    virtual bool numberAllowed(const std::string& number) const = 0;
    virtual void sendPhonebookEntry(int index) = 0;
    // The handset went away: browsing, dialling and the typed text start again.
    virtual void resetState() = 0;
    // A manager's request that is the phone's to carry out (dialling, contact actions, ring tones,
    // DTMF, hold, the line-dial mode, the ringer test, the power scheme, reviewed messages).
    virtual void onManagerRequest(shared::ChangeCode code, platform::LParam argument) = 0;
    // Asks Skype for its calls, so that the call history the manager shows is current.
    virtual void queryCallHistory() = 0;
    // The window's creation: the bookkeeping's list of pending items starts empty.
    virtual void clearPendingItems() = 0;
};

// What Skype's notification handling asks of the phone's key-handling state.
class PhoneStatePort {
public:
    virtual ~PhoneStatePort() = default;
    // Nothing is being browsed on the handset (browse state 1).
    virtual bool browseIdle() const = 0;
    virtual void setBrowseIdle() = 0;
    // The contact-list and history browse positions start again.
    virtual void resetBrowsePositions() = 0;
    // On the extended controller a conference state (258) returns to idle (256).
    virtual void leaveConferenceState() = 0;
    virtual void refreshStatus() = 0;
    // A failed dial: the typed number and the dial state are forgotten.
    virtual void resetDialState() = 0;
    // Skype attached: it is given the ring tones of the settings.
    virtual void sendRingTones() {}
};

// The phone while it does nothing: keys mean nothing, no call is shown, every number may be
// dialled, nothing is browsed.
class QuietPhone : public PhoneKeysPort, public PhonePort, public PhoneStatePort {
public:
    void HandleKey(int, std::int64_t, bool) override {}
    void setIdle() override {}
    std::optional<ShownCall> currentCall() const override { return std::nullopt; }
    void hangUp(bool) override {}
    void refreshStatus() override {}
    bool numberAllowed(const std::string&) const override { return true; }
    void sendPhonebookEntry(int) override {}
    void resetState() override {}
    void onManagerRequest(shared::ChangeCode, platform::LParam) override {}
    void queryCallHistory() override {}
    void clearPendingItems() override {}
    bool browseIdle() const override { return true; }
    void setBrowseIdle() override {}
    void resetBrowsePositions() override {}
    void leaveConferenceState() override {}
    void resetDialState() override {}
};

}  // namespace kolm::middleware
