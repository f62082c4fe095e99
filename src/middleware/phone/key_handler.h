#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "call_actions.h"
#include "deferred_steps.h"
#include "parts/answering_machine.h"
#include "parts/audio.h"
#include "parts/handset.h"
#include "parts/manager_link.h"
#include "parts/phone.h"
#include "parts/plugins.h"
#include "parts/skype_link.h"
#include "phone_lists_port.h"
#include "phone_ports.h"
#include "platform/event_loop.h"
#include "shared/message_codes.h"
#include "skype/skype_model.h"
#include "skype/skype_ports.h"

namespace kolm::middleware {

// Everything the key handling talks to besides the call actions. References are kept.
struct KeyHandlerParts {
    SkypeModel& model;
    SkypeCommands& commands;
    SkypeLinkPort& link;
    PhoneWindowsPort& windows;
    HandsetDisplayPort& display;
    PhoneListsPort& lists;
    PhoneSettingsPort& settings;
    CallRecordingPort& answeringMachine;
    AudioPort& audio;
    MediaPlayerPort& mediaPlayer;
    VoicemailPlaybackPort& voicemailPlayback;
    ManagerLinkPort& manager;
};

// Gives every key action of the handset its meaning: the filters (hook held, Skype gone, any-key
// answer, Skype to the front), the dialling from Skype's address bar, the digit entry of every key
// mode, the extended controller's symbols and two-key sequences, the list keys and the handset's
// own codes 177..192. A key that arrives while a call action pauses runs after the pause.
class KeyHandler final : public PhoneKeysPort {
public:
    KeyHandler(platform::EventLoop& loop, DeferredSteps& steps, CallActions& calls, KeyHandlerParts parts);

    void HandleKey(int action, std::int64_t count, bool keyUp) override;
    // The manager's requests that are the key handling's: 1839 (hold or resume the current call)
    // and 1852 (a digit during a call). False for any other code.
    bool onManagerRequest(shared::ChangeCode code, platform::LParam argument);
    // The held-symbol timer, the dial guard and the call actions' pause; false for other timers.
    bool onTimer(std::uint32_t id);
    // The handset went away: the held symbol and the hook flag are forgotten.
    void reset();

    bool hookHeld() const { return hookHeld_; }

private:
    void handleNow(int action, std::int64_t count, bool keyUp);
    // The filters in front of the action table; true when the key is consumed.
    bool filtered(int action, bool keyUp);
    void runAction(int action, std::int64_t count, bool keyUp);
    void handsetCode(int code, std::int64_t count);

    void dial();
    void dialing(bool holdHandling, bool itemForMissingHandle);
    void callHandle(const std::string& handle);
    void digitEntry(int action, std::int64_t count);
    void letterKey(int action);
    void typeIntoSkype(char character);
    void handsetDigit(int code);
    void extendedDigit(char character);
    void heldSymbolExpired();
    void twoSymbols(const std::string& pair);
    void contactListKey(int filter);
    void historyKey(int filter);
    void voicemailKey();
    void listLoop();
    void leaveListKeys();
    void closeListShown();
    void volumeStep(int direction, bool showSteps);
    void callRecording(int action);
    void dialOrLeave();
    void onHook();
    void callNewest(int kind);
    void sendButton(const std::string& name);

    const CallRecord* currentCall() const { return parts_.model.currentCall(); }
    bool browsingIdle() const { return parts_.lists.browseState() == BrowseState::kIdle; }
    ExtendedLine& line() { return calls_.line(); }

    platform::EventLoop& loop_;
    DeferredSteps& steps_;
    CallActions& calls_;
    KeyHandlerParts parts_;
    bool hookHeld_ = false;
    std::optional<char> heldSymbol_;
};

}  // namespace kolm::middleware
