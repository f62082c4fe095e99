#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop_bus.h"
#include "platform/event_loop.h"
#include "shared/message_codes.h"
#include "skype/skype_model.h"
#include "window_ids.h"

namespace kolm::middleware {

class SkypeCommands;
class SkypeWindowPort;
class HandsetDisplayPort;
class PhoneStatePort;
class CallRecordingPort;
class VoicemailPlaybackPort;
class MediaPlayerPort;
class SoundPort;
class SkypeRinger;
class SkypeRingSoundReader;
class SettingsMirror;

inline constexpr platform::Milliseconds kCallingLedPeriod{200};
inline constexpr platform::Milliseconds kCallStateSetUpPeriod{400};
inline constexpr platform::Milliseconds kCallStateRingingPeriod{100};

// A notification longer than this is not Skype's and is ignored (a friend list of the largest
// size the model keeps fits comfortably). It is the most one data copy carries.
inline constexpr std::size_t kMaxNotificationBytes = platform::kMaxCopyDataBytes;

// Splits a notification at blanks, the way every handler reads it. Words are views into the text.
class NotificationWords {
public:
    explicit NotificationWords(std::string_view text);

    std::size_t size() const { return words_.size(); }
    // The word at `index`; empty past the end.
    std::string_view word(std::size_t index) const;
    // Everything after word `index - 1` and the one blank behind it: values that may hold blanks.
    std::string_view rest(std::size_t index) const;

private:
    std::string_view text_;
    std::vector<std::string_view> words_;
};

// The items of a list answer ("CALLS 15, 16, 39"): the words from `first` on, each without a
// trailing comma; empty items are skipped.
std::vector<std::string_view> ListItems(const NotificationWords& words, std::size_t first);
// The leading decimal integer of a value ("12abc" → 12, "abc" → 0), clamped to the 64-bit range.
std::int64_t LeadingInteger(std::string_view text);
// The forwarding target of a CALL_FORWARD_RULES value: the third field of the first rule.
std::string ForwardTarget(std::string_view rules);
// The balance as the handset shows it: currency, a blank, the amount right-aligned in ten
// characters with two decimals ("EUR      12.34").
std::string BalanceText(std::string_view currency, std::int64_t hundredths);

// Everything the notification handling drives; each must outlive the handler.
struct SkypeNotificationParts {
    SkypeCommands& commands;
    SkypeWindowPort& windows;
    HandsetDisplayPort& handset;
    PhoneStatePort& phone;
    CallRecordingPort& answeringMachine;
    VoicemailPlaybackPort& voicemailPlayback;
    MediaPlayerPort& mediaPlayer;
    SoundPort& sound;
    SkypeRinger& ringer;
    const SkypeRingSoundReader& ringSounds;
};

struct SkypeNotificationOptions {
    // CUSTOMER/ORVANEMODEL: the account keys, the balance and the call lists are mirrored.
    bool modelFlag = true;
    // CUSTOMER/INCOMINGCALLSTOPMEDIAPLAYER.
    bool incomingCallStopMediaPlayer = false;
    // CUSTOMER/MCUStringLen: the longest text of the display.
    int mcuStringLen = 28;
};

// Turns Skype's notifications into the model, the handset's display, LEDs and ringer, the mirrored
// settings and the manager's notices. Runs on the window thread; every notification is handled to
// the end before the next. Malformed text is ignored, never trusted: unknown words, missing
// values, calls and contacts that are not listed.
class SkypeNotificationHandler {
public:
    SkypeNotificationHandler(SkypeModel& model, platform::EventLoop& loop, SettingsMirror& settings,
                             SkypeNotificationParts parts, SkypeNotificationOptions options);

    // The device configuration is read at the window's creation, after the handler exists.
    void configure(SkypeNotificationOptions options) { options_ = options; }

    void handleSkypeNotification(std::string_view text);
    // Empties the model after an attach or a log-out.
    void resetSkypeState();
    // The window's timer tick; true when the timer was one of the handler's (LEDs, settings).
    bool onTimer(std::uint32_t id);

    const SkypeModel& model() const { return model_; }

    // Asks Skype for its calls again (the manager wants the history current).
    void requestCallHistory() { onCallHistoryChanged(); }

private:
    // The item-15 states last sent; each pair's "none" value until something exists.
    struct Indicators {
        std::uint8_t missed = 3;
        std::uint8_t voicemail = 5;
        std::uint8_t held = 7;
        std::uint8_t conference = 9;
    };

    void send(std::string command);
    void sendFor(std::string_view prefix, std::string_view id, std::string_view suffix);
    void item(std::uint8_t number, std::uint8_t value);
    void text(std::string_view value, std::uint8_t number);
    void notify(shared::ChangeCode code);
    void updateIndicator(std::uint8_t& remembered, std::uint8_t value);
    void updateCallIndicators();
    void writeMute();
    void showContactItems(const ContactRecord* contact, std::string_view handle);

    void onCall(const NotificationWords& words);
    void onCallTimestamp(std::string_view id, std::int64_t time);
    void onCallStatus(CallRecord& call, std::string_view word);
    void makeCurrent(CallRecord& call, CallClass k);
    void followCurrentCall(CallRecord& call, CallClass k);
    void updateAnsweringMachineTimer(bool ringing);
    void updateRinging(bool ringing);
    void updateCallLeds(CallClass k);
    void countHistoryCall(bool historyCall);

    void onCurrentUserHandle(const NotificationWords& words);
    void onUserStatus(std::string_view word);
    void onConnStatus(std::string_view word);
    void refreshOnlineState();
    void onPrivilege(const NotificationWords& words);
    void onProfile(const NotificationWords& words);
    void onCalls(const NotificationWords& words);
    void onCallHistoryChanged();
    void onUsers(const NotificationWords& words);
    void writeFriendHandles();
    void onUser(const NotificationWords& words);
    void onBuddyStatus(std::string_view handle, std::string_view value);
    void onDisplayName(std::string_view handle, std::string_view name);
    void onFullName(ContactRecord& contact, std::string_view name);
    void onOnlineStatus(ContactRecord& contact, std::string_view word);
    void onSpeedDial(ContactRecord& contact, std::string_view value);
    void onIsBlocked(ContactRecord& contact, std::string_view value);
    void onVoicemails(const NotificationWords& words);
    void onVoicemail(const NotificationWords& words);
    void onMute(std::string_view value);
    void onButtonReleased(std::string_view key);
    void onError(std::string_view number);
    void onChatMessage(const NotificationWords& words);

    std::string userKey(std::string_view handle) const;

    SkypeModel& model_;
    platform::EventLoop& loop_;
    SettingsMirror& settings_;
    SkypeNotificationParts parts_;
    SkypeNotificationOptions options_;
    Indicators indicators_;
    bool mediaPlayerPausedForCall_ = false;
};

}  // namespace kolm::middleware
