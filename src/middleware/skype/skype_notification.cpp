/*
 * Turns each text notification from Skype into model changes, handset display items, settings
 * writes and follow-up Skype commands. handleSkypeNotification trims the raw text, splits it into
 * blank-separated words and dispatches on the first word to an on* handler. Many handlers reply
 * with GET commands whose answers come back through the same entry point, so a call, contact or
 * voicemail record is filled in over several notifications. onCallStatus picks the single current
 * call and drives ringing, LEDs, the answering-machine timer, recording and the media player from
 * its class until the call ends. indicators_ remembers what each indicator last showed, and
 * resetSkypeState returns everything to the logged-out state.
 */
#include "skype/skype_notification.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "device/display_items.h"
#include "device/key_actions.h"
#include "shared/message_codes.h"
#include "shared/setting_values.h"
#include "shared/settings_keys.h"
#include "skype/call_history_writer.h"
#include "parts/answering_machine.h"
#include "parts/audio.h"
#include "parts/handset.h"
#include "parts/phone.h"
#include "parts/plugins.h"
#include "skype/skype_ports.h"
#include "skype/skype_ringer.h"
#include "core/settings_mirror.h"

namespace kolm::middleware {

namespace ini = shared::ini;
using shared::ChangeCode;

namespace {

// Item-15 values of the four indicators: (none, exists).
constexpr std::uint8_t kMissedNone = 3, kMissedExists = 4;
constexpr std::uint8_t kVoicemailNone = 5, kVoicemailExists = 6;
constexpr std::uint8_t kHeldNone = 7, kHeldExists = 8;
constexpr std::uint8_t kConferenceNone = 9, kConferenceExists = 10;

// Skype's commands travel in a 256-byte buffer.
constexpr std::size_t kMaxCommandBytes = 255;
// Fallbacks for the Vm ring counts when the settings hold no value: rings before the answering
// machine takes over, and rings shown for call-out.
constexpr int kDefaultRing2Vm = 12;
constexpr int kDefaultRing2CallOut = 6;
// Upper bound on that ring count; at 2000 ms per ring, 3600 caps the timer at 7 200 000 ms.
constexpr int kMaxRing2Vm = 3600;
// onError ignores this error number, so it never cancels a pending dial.
constexpr int kErrorCannotSetDevice = 50;

// Only the space character separates words; a tab stays inside a word.
bool IsBlank(char c) { return c == ' '; }

// Saturates instead of wrapping: -5 gives 0 and 300 gives 255.
std::uint8_t ItemByte(std::int64_t value) {
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 255));
}

// Saturates to the int range, so an out-of-range leading number becomes INT_MAX or INT_MIN instead
// of wrapping.
int ToInt(std::int64_t value) {
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The text as the handlers see it: up to the first NUL, without a trailing line end.
std::string_view Trimmed(std::string_view text) {
    // Anything after an embedded NUL is dropped: "USERSTATUS ONLINE\0xyz" becomes "USERSTATUS
    // ONLINE".
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    return text;
}

}  // namespace

// Parsing helpers.

NotificationWords::NotificationWords(std::string_view text) : text_(text) {
    // Runs of blanks collapse, so "CALL  12 STATUS" gives exactly three words and never an empty
    // one. The words are views into text, which must outlive this object.
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsBlank(text[at])) ++at;
        const std::size_t begin = at;
        while (at < text.size() && !IsBlank(text[at])) ++at;
        if (at > begin) words_.push_back(text.substr(begin, at - begin));
    }
}

// An index past the end gives an empty view, so handlers may compare word(3) without checking
// size().
std::string_view NotificationWords::word(std::size_t index) const {
    return index < words_.size() ? words_[index] : std::string_view();
}

// Gives the raw text from the word at index on, keeping inner blanks, for values such as display
// names. For "USER bob DISPLAYNAME Bob  Smith", rest(3) gives "Bob  Smith". An index equal to
// size() gives whatever follows the last word, usually empty.
std::string_view NotificationWords::rest(std::size_t index) const {
    if (index == 0) return text_;
    if (index > words_.size()) return {};
    const std::string_view previous = words_[index - 1];
    // The previous word's offset comes from pointer arithmetic, which holds because every word is
    // a view into text_.
    std::size_t at = static_cast<std::size_t>(previous.data() - text_.data()) + previous.size();
    if (at < text_.size()) ++at;  // the one blank after the property word
    return text_.substr(at);
}

// Words from first on, each with one trailing comma removed: "CALLS 12, 15, 20" gives 12, 15 and
// 20; a lone "," word adds nothing.
std::vector<std::string_view> ListItems(const NotificationWords& words, std::size_t first) {
    std::vector<std::string_view> items;
    for (std::size_t i = first; i < words.size(); ++i) {
        std::string_view item = words.word(i);
        if (!item.empty() && item.back() == ',') item.remove_suffix(1);
        if (!item.empty()) items.push_back(item);
    }
    return items;
}

std::int64_t LeadingInteger(std::string_view text) { return shared::LeadingInt64(text); }

// Only the first rule, up to the first space, counts; the target is its third comma-separated
// field. "0,60,alice 0,90,bob" gives "alice"; a rule with fewer than two commas gives an empty
// target.
std::string ForwardTarget(std::string_view rules) {
    const std::string_view firstRule = rules.substr(0, rules.find(' '));
    std::size_t at = 0;
    for (int field = 0; field < 2; ++field) {
        at = firstRule.find(',', at);
        if (at == std::string_view::npos) return {};
        ++at;
    }
    const std::string_view target = firstRule.substr(at);
    return CutSkypeField(target.substr(0, target.find(',')));
}

// Formats hundredths as a two-decimal amount padded on the left to ten characters, after the
// currency and one blank: "EUR" and 1234 give "EUR " followed by a padded "12.34".
std::string BalanceText(std::string_view currency, std::int64_t hundredths) {
    char amount[64];
    std::snprintf(amount, sizeof amount, "%10.2f", static_cast<double>(hundredths) / 100.0);
    std::string text(currency);
    text.append(" ").append(amount);
    return text;
}

// The handler.

SkypeNotificationHandler::SkypeNotificationHandler(SkypeModel& model, platform::EventLoop& loop,
                                                   SettingsMirror& settings, SkypeNotificationParts parts,
                                                   SkypeNotificationOptions options)
    : model_(model), loop_(loop), settings_(settings), parts_(parts), options_(options) {}

// Every command the handler issues passes here, so the size limit also covers GET commands built
// from long ids.
void SkypeNotificationHandler::send(std::string command) {
    // A command that would not fit Skype's buffer is not sent at all rather than cut.
    if (command.size() <= kMaxCommandBytes) parts_.commands.sendSkypeCommand(command);
}

// ("GET CALL ", "12", " STATUS") builds "GET CALL 12 STATUS".
void SkypeNotificationHandler::sendFor(std::string_view prefix, std::string_view id, std::string_view suffix) {
    std::string command(prefix);
    command.append(id).append(suffix);
    send(std::move(command));
}

void SkypeNotificationHandler::item(std::uint8_t number, std::uint8_t value) {
    parts_.handset.sendMcuItem(number, value);
}

void SkypeNotificationHandler::text(std::string_view value, std::uint8_t number) {
    parts_.handset.sendMcuText(value, number);
}

void SkypeNotificationHandler::notify(shared::ChangeCode code) { settings_.notifyManager(code); }

// The item is sent only when the value differs from what was last sent for that indicator;
// resetSkypeState restores all remembered values, so later updates compare against them again.
void SkypeNotificationHandler::updateIndicator(std::uint8_t& remembered, std::uint8_t value) {
    if (remembered == value) return;
    remembered = value;
    item(item::kIndicator, value);
}

// Missed, held and conference follow the call records; the voicemail indicator is updated
// elsewhere because it depends on the answering machine.
void SkypeNotificationHandler::updateCallIndicators() {
    updateIndicator(indicators_.missed, model_.unseenMissedCallExists() ? kMissedExists : kMissedNone);
    updateIndicator(indicators_.held, model_.heldCallExists() ? kHeldExists : kHeldNone);
    updateIndicator(indicators_.conference, model_.conferenceExists() ? kConferenceExists : kConferenceNone);
}

void SkypeNotificationHandler::writeMute() {
    if (options_.modelFlag) settings_.write(ini::section::kSkypeInfo, ini::key::kMute, shared::FlagText(model_.skypeMute));
}

std::string SkypeNotificationHandler::userKey(std::string_view handle) const {
    return ini::UserKey(model_.userHandle, handle);
}

// For a known contact the speed code and status go out, and the speed dial only when one is
// stored, as its leading number ("12abc" gives 12); the handle is shown even for an unknown
// contact.
void SkypeNotificationHandler::showContactItems(const ContactRecord* contact, std::string_view handle) {
    if (contact != nullptr) {
        item(item::kEntrySpeedCode, ItemByte(contact->speedCode));
        if (!contact->speedDial.empty()) item(item::kEntrySpeedDial, ItemByte(LeadingInteger(contact->speedDial)));
        item(item::kEntryStatus, ItemByte(contact->statusCode));
    }
    text(handle, text_item::kEntryHandle);
}

void SkypeNotificationHandler::handleSkypeNotification(std::string_view raw) {
    // An oversized notification is dropped whole before any parsing; a head that matches no branch
    // below is ignored.
    if (raw.size() > kMaxNotificationBytes) return;
    const NotificationWords words(Trimmed(raw));
    const std::string_view head = words.word(0);
    if (head == "CALL") {
        onCall(words);
    } else if (head == "CURRENTUSERHANDLE") {
        onCurrentUserHandle(words);
    } else if (head == "USERSTATUS") {
        onUserStatus(words.word(1));
    } else if (head == "CONNSTATUS") {
        onConnStatus(words.word(1));
    } else if (head == "PROTOCOL") {
        // Only the leading number counts, saturated to int.
        model_.protocol = ToInt(LeadingInteger(words.word(1)));
    } else if (head == "PRIVILEGE") {
        onPrivilege(words);
    } else if (head == "PROFILE") {
        onProfile(words);
    } else if (head == "CALLS") {
        onCalls(words);
    } else if (head == "CALLHISTORYCHANGED") {
        onCallHistoryChanged();
    } else if (head == "CLEAR") {
        // Only CLEAR CALLHISTORY has an effect.
        if (words.word(1) == "CALLHISTORY") model_.clearHistoryIds();
    } else if (head == "USERS") {
        onUsers(words);
    } else if (head == "USER") {
        onUser(words);
    } else if (head == "VOICEMAILS") {
        onVoicemails(words);
    } else if (head == "VOICEMAIL") {
        onVoicemail(words);
    } else if (head == "MUTE") {
        onMute(words.word(1));
    } else if (head == "BTN_RELEASED") {
        onButtonReleased(words.word(1));
    } else if (head == "AUDIO_OUT") {
        // Everything after the head is compared with the handset's device name; any other device,
        // including any device while no handset gives a name, marks Skype's audio as elsewhere.
        parts_.handset.setSkypeAudioElsewhere(words.rest(1) != parts_.sound.handsetPlaybackDevice());
    } else if (head == "ERROR") {
        onError(words.word(1));
    } else if (head == "CHATMESSAGE" || head == "MESSAGE") {
        onChatMessage(words);
    }
}

// Calls.

void SkypeNotificationHandler::onCall(const NotificationWords& words) {
    // An id and a property are both needed; the id is cut with CutSkypeField so lookups and GET
    // commands use the same form.
    if (words.size() < 3) return;
    const std::string id = CutSkypeField(words.word(1));
    const std::string_view property = words.word(2);
    const std::string_view value = words.word(3);

    // TIMESTAMP is handled before the lookup because its answer is what creates a record for an
    // unknown call.
    if (property == "TIMESTAMP") {
        onCallTimestamp(id, LeadingInteger(value));
        return;
    }
    CallRecord* call = model_.findCall(id);
    if (property == "STATUS") {
        if (call == nullptr) {
            // The time stamp's answer creates the record, which then asks for the status again.
            sendFor("GET CALL ", id, " TIMESTAMP");
        } else {
            onCallStatus(*call, value);
        }
        return;
    }
    // Other properties of an unknown call are dropped; they are asked for again once the time
    // stamp creates the record.
    if (call == nullptr) return;
    if (property == "TYPE") {
        // A type word that CallTypeFromWord does not know leaves the type as it was.
        if (const auto type = CallTypeFromWord(value)) call->type = *type;
    } else if (property == "PARTNER_HANDLE") {
        // An empty handle becomes kUnknownPartner, so the call still has a non-empty partner,
        // which onCallStatus needs before making it current.
        call->partnerHandle = value.empty() ? std::string(kUnknownPartner) : CutSkypeField(value);
    } else if (property == "PARTNER_DISPNAME") {
        // rest(3) keeps blanks inside the display name.
        call->partnerDisplayName = CutSkypeField(words.rest(3));
    } else if (property == "CONF_ID") {
        model_.changeCall(*call, [value](CallRecord& c) { c.conferenceId = LeadingInteger(value); });
    } else if (property == "CONF_PARTICIPANTS_COUNT") {
        model_.changeCall(*call, [value](CallRecord& c) { c.conferenceParticipants = LeadingInteger(value); });
    } else if (property == "SEEN") {
        // Only the exact word TRUE marks the call seen; only the missed indicator can change from
        // this.
        model_.changeCall(*call, [value](CallRecord& c) { c.seen = value == "TRUE"; });
        updateIndicator(indicators_.missed, model_.unseenMissedCallExists() ? kMissedExists : kMissedNone);
    }
}

// A known call only gets its start time; an unknown one is added and all its details are asked
// for.
void SkypeNotificationHandler::onCallTimestamp(std::string_view id, std::int64_t time) {
    if (CallRecord* call = model_.findCall(id)) {
        model_.setCallStartTime(*call, time);
        return;
    }
    // When addCall gives no record, no details are requested.
    if (model_.addCall(id, time) == nullptr) return;
    // STATUS comes last, after the fields that onCallStatus reads: the type for classifying and
    // the partner handle for becoming current.
    static constexpr std::string_view kDetails[] = {" TYPE", " PARTNER_DISPNAME", " PARTNER_HANDLE", " CONF_ID",
                                                    " CONF_PARTICIPANTS_COUNT", " SEEN", " STATUS"};
    for (const std::string_view detail : kDetails) sendFor("GET CALL ", id, detail);
}

void SkypeNotificationHandler::onCallStatus(CallRecord& call, std::string_view word) {
    const CallStatusEntry status = CallStatusFromWord(word);
    const CallClass k = ClassifyCall(status.code, call.type);
    // Missed and ended calls are the classes that can never become current and that count as
    // history.
    const bool endedClass = k == CallClass::kMissed || k == CallClass::kEnded;

    if (!endedClass && model_.isHistoryId(call.id)) {
        // A call of the history that Skype still reports as live never becomes current.
        model_.changeCall(call, [](CallRecord& c) {
            c.status = call_status::kFinished;
            c.ended = true;
        });
        // The forced call counts toward the history statuses instead of the hold calls.
        countHistoryCall(true);
        return;
    }
    // An incoming ringing call brings Skype to the front before the record changes.
    if (k == CallClass::kIncomingRinging) parts_.commands.bringSkypeToFront();
    model_.changeCall(call, [status](CallRecord& c) {
        c.status = status.code;
        c.ended = status.ended;
    });

    // At most one call is current: a call takes the slot only when it is free, has a partner and
    // is not over. makeCurrent runs first so a newly current call is followed within the same
    // notification.
    if (model_.currentCall() == nullptr && !call.partnerHandle.empty() && !endedClass) makeCurrent(call, k);
    if (model_.currentCall() == &call) followCurrentCall(call, k);
    // Indicators and the history count are updated on every status, current call or not.
    updateCallIndicators();
    countHistoryCall(endedClass);
}

// Starting a call resets mute, stops tones and routes voicemail output back to the handset, then
// shows the partner on the screen that fits the class and marks a call active in the settings.
void SkypeNotificationHandler::makeCurrent(CallRecord& call, CallClass k) {
    model_.setCurrentCall(&call);
    model_.skypeMute = false;
    writeMute();
    parts_.answeringMachine.stopTones();
    parts_.voicemailPlayback.routePlayback(false);
    if (k == CallClass::kIncomingRinging) {
        const ContactRecord* contact = model_.findContact(call.partnerHandle);
        // Call-out items appear only for a contact in the model and only while the Vm call-out
        // setting is non-zero.
        if (contact != nullptr && settings_.readInt(ini::section::kVm, ini::key::kCallOut, 0) != 0) {
            if (contact->allowCallOut != 0) {
                // The ring count is clamped to a byte, so a stored 300 shows as 255.
                item(item::kCallOutRings,
                     ItemByte(settings_.readInt(ini::section::kVm, ini::key::kRing2CallOut, kDefaultRing2CallOut)));
            } else {
                item(item::kNoCallOut, 0);
            }
        }
        text(call.partnerDisplayName, text_item::kRingingCallPartner);
        if (options_.incomingCallStopMediaPlayer && parts_.mediaPlayer.playing()) {
            parts_.mediaPlayer.pause();
            // Remembered so that only a pause made here is undone when the call ends.
            mediaPlayerPausedForCall_ = true;
        }
    } else if (k == CallClass::kOutgoingSetUp) {
        text(call.partnerDisplayName, text_item::kOutgoingCallPartner);
    }
    settings_.write(ini::section::kSkypeInfo, ini::key::kCallActive, ini::value::kEnable);
    notify(ChangeCode::kCallActiveChanged);
}

// Runs for every status of the current call: screens and phone state first, then the answering
// machine timer, recording and ringing, then clearing the call once it ended, and finally the
// browse positions and LEDs.
void SkypeNotificationHandler::followCurrentCall(CallRecord& call, CallClass k) {
    // Any class other than ringing or in-call stops answering and recording.
    if (k != CallClass::kIncomingRinging && k != CallClass::kInCall) {
        parts_.answeringMachine.stopAnsweringAndRecording();
        notify(ChangeCode::kRecordedMessagesChanged);
    }
    // A failed call clears the failed-call windows and shows the no-number item.
    if (call.status == call_status::kFailed) {
        parts_.windows.clearFailedCall();
        item(item::kNoNumber, 0);
    }
    if (k == CallClass::kInCall) {
        text(call.partnerDisplayName, text_item::kOtherCallPartner);
        parts_.phone.leaveConferenceState();
    } else if (k == CallClass::kMissed || k == CallClass::kEnded) {
        // When another live call exists, it is asked for its status; the answer makes it current
        // once the current call is cleared below.
        if (const CallRecord* other = model_.firstLiveCall(); other != nullptr && other != &call) {
            // The other call becomes current when its status answer arrives.
            sendFor("GET CALL ", other->id, " STATUS");
        } else {
            // The CallClass value itself serves as the text item number here.
            text(call.partnerDisplayName, static_cast<std::uint8_t>(k));
            parts_.phone.leaveConferenceState();
        }
    }
    showContactItems(model_.findContact(call.partnerHandle), call.partnerHandle);

    const bool ringing = k == CallClass::kIncomingRinging;
    updateAnsweringMachineTimer(ringing);
    // Recording starts only in a call, with the CallRecord setting on and the recorder idle, and
    // not on a gateway controller while call-out is enabled.
    if (k == CallClass::kInCall && settings_.readInt(ini::section::kVm, ini::key::kCallRecord, 0) != 0 &&
        (!parts_.handset.gatewayController() || settings_.readInt(ini::section::kVm, ini::key::kCallOut, 0) == 0) &&
        parts_.answeringMachine.recorderIdle()) {
        parts_.answeringMachine.startCallRecording();
    }
    updateRinging(ringing);

    // The media player resumes only if it was paused for this call and is not playing by now; the
    // pause flag is cleared either way.
    if (call.ended) {
        model_.setCurrentCall(nullptr);
        model_.skypeMute = false;
        writeMute();
        if (mediaPlayerPausedForCall_ && !parts_.mediaPlayer.playing()) parts_.mediaPlayer.play();
        mediaPlayerPausedForCall_ = false;
        settings_.write(ini::section::kSkypeInfo, ini::key::kCallActive, ini::value::kDisable);
        notify(ChangeCode::kCallActiveChanged);
    }
    // Browse positions restart and LEDs follow on every status of the current call.
    parts_.phone.resetBrowsePositions();
    updateCallLeds(k);
}

void SkypeNotificationHandler::updateAnsweringMachineTimer(bool ringing) {
    // The gateway controller and a driver that cannot play into calls never use this timer.
    if (parts_.handset.gatewayController() || !parts_.answeringMachine.usable()) return;
    const bool running = loop_.timerActive(skype_timer::kAnsweringMachineRing);
    // The timer starts only when not already running, so repeated ringing statuses do not restart
    // it; any non-ringing status kills it.
    if (ringing && !running && settings_.readInt(ini::section::kVm, ini::key::kVoicemail, 0) != 0) {
        // 2000 ms per ring: 12 rings give 24 000 ms, a stored 0 is raised to 1 ring (2000 ms) and
        // 5000 is cut to 3600.
        const int rings = std::clamp(settings_.readInt(ini::section::kVm, ini::key::kRing2Vm, kDefaultRing2Vm), 1, kMaxRing2Vm);
        loop_.setTimer(skype_timer::kAnsweringMachineRing, platform::Milliseconds(2000LL * rings));
    } else if (!ringing && running) {
        loop_.killTimer(skype_timer::kAnsweringMachineRing);
    }
}

// Any non-ringing class stops the ringer; while ringing, nothing new starts under Do Not Disturb
// or when the ringer already rings.
void SkypeNotificationHandler::updateRinging(bool ringing) {
    if (!ringing) {
        parts_.ringer.stop();
        return;
    }
    if (model_.userStatus == UserStatusCode::kDnd || parts_.ringer.ringing()) return;
    // The ring sound is read again for the current user on each start.
    model_.ringSound = parts_.ringSounds.read(model_.userHandle);
    parts_.ringer.start(model_.ringSound, parts_.answeringMachine.recordingCall());
}

// For each LED the handset has, a setting-up call blinks it through a timer that onTimer toggles;
// any other class kills the timer and leaves the LED lit only during a call.
void SkypeNotificationHandler::updateCallLeds(CallClass k) {
    const bool settingUp = k == CallClass::kOutgoingSetUp || k == CallClass::kIncomingRinging;
    if (parts_.handset.hasLed(action::kLedCalling)) {
        if (settingUp) {
            // The calling LED timer is set only when not running, so its blinking is not restarted
            // by repeated statuses.
            if (!loop_.timerActive(skype_timer::kCallingLed)) loop_.setTimer(skype_timer::kCallingLed, kCallingLedPeriod);
        } else {
            loop_.killTimer(skype_timer::kCallingLed);
            parts_.handset.setLed(action::kLedCalling, k == CallClass::kInCall);
        }
    }
    if (parts_.handset.hasLed(action::kLedCallState)) {
        if (settingUp) {
            // The call-state timer is set on every setting-up status so its period follows the
            // class: set-up or ringing.
            loop_.setTimer(skype_timer::kCallStateLed,
                           k == CallClass::kOutgoingSetUp ? kCallStateSetUpPeriod : kCallStateRingingPeriod);
        } else {
            loop_.killTimer(skype_timer::kCallStateLed);
            parts_.handset.setLed(action::kLedCallState, k == CallClass::kInCall);
        }
    }
}

// Only with the model flag. A live call rewrites the hold calls; a history call is counted, and
// the history is written when the count reaches the number of history ids: with 3 ids, the third
// status writes it. Later statuses pass that number and do not write again unless the count is
// reset.
void SkypeNotificationHandler::countHistoryCall(bool historyCall) {
    if (!options_.modelFlag) return;
    if (!historyCall) {
        WriteHoldCalls(model_, settings_);
        return;
    }
    ++model_.historyStatusCount;
    if (model_.historyStatusCount == model_.historyIds().size()) WriteCallHistory(model_, settings_);
}

// Returns whether the timer id was handled; any id other than the two LED timers goes to
// settings_.onTimer, whose answer is returned.
bool SkypeNotificationHandler::onTimer(std::uint32_t id) {
    switch (id) {
    case skype_timer::kCallingLed: parts_.handset.toggleLed(action::kLedCalling); return true;
    case skype_timer::kCallStateLed: parts_.handset.toggleLed(action::kLedCallState); return true;
    default: return settings_.onTimer(id);
    }
}

// The user.

void SkypeNotificationHandler::onCurrentUserHandle(const NotificationWords& words) {
    // From here on this handle selects the ring sound and forms every per-user settings key built
    // by userKey.
    model_.userHandle = CutSkypeField(words.word(1));
    text(model_.userHandle, text_item::kUserHandle);
    settings_.write(ini::section::kCurrentUser, ini::key::kLoginName, model_.userHandle);
    model_.ringSound = parts_.ringSounds.read(model_.userHandle);
    // Recorded messages are kept per user: only now is it known whether new ones wait for this one.
    updateIndicator(indicators_.voicemail,
                    parts_.answeringMachine.newMessagesExist() ? kVoicemailExists : kVoicemailNone);
}

// An empty word is ignored. LOGGEDOUT also clears the handle and resets all Skype state; a word
// UserStatusFromWord does not know keeps the old status but still refreshes the display.
void SkypeNotificationHandler::onUserStatus(std::string_view word) {
    if (word.empty()) return;
    if (word == "LOGGEDOUT") {
        model_.userStatus = UserStatusCode::kOffline;
        model_.userHandle.clear();
        settings_.write(ini::section::kCurrentUser, ini::key::kLoginName, "");
        resetSkypeState();
    } else if (const auto status = UserStatusFromWord(word)) {
        model_.userStatus = *status;
    }
    parts_.phone.refreshStatus();
    refreshOnlineState();
    // The status code itself is sent as the connection-state item.
    item(item::kConnectionState, static_cast<std::uint8_t>(model_.userStatus));
    if (options_.modelFlag) {
        settings_.write(ini::section::kSkypeInfo, ini::key::kConnectStatus, CutSkypeField(word));
        notify(ChangeCode::kConnectStatusChanged);
    }
}

// Only LOGGEDOUT changes state; unlike USERSTATUS LOGGEDOUT it keeps the user handle. Other words
// only refresh the online state.
void SkypeNotificationHandler::onConnStatus(std::string_view word) {
    if (word == "LOGGEDOUT") {
        model_.userStatus = UserStatusCode::kOffline;
        resetSkypeState();
        item(item::kConnectionState, kConnectionDisconnected);
    }
    refreshOnlineState();
}

void SkypeNotificationHandler::refreshOnlineState() {
    parts_.phone.refreshStatus();
    // The USB LED is on only with an open handset and a user who is not offline.
    parts_.handset.setLed(action::kLedUsbOn,
                          parts_.handset.isOpen() && model_.userStatus != UserStatusCode::kOffline);
}

void SkypeNotificationHandler::onPrivilege(const NotificationWords& words) {
    const std::string_view privilege = words.word(1);
    // Only the exact true value grants; privileges other than the two below are ignored.
    const bool granted = words.word(2) == ini::value::kTrue;
    if (privilege == "SKYPEOUT") {
        model_.hasSkypeOut = granted;
        if (options_.modelFlag) settings_.write(ini::section::kSkypeInfo, ini::key::kHasSkypeOut, shared::FlagText(granted));
    } else if (privilege == "VOICEMAIL") {
        model_.hasSkypeVoicemail = granted;
        if (options_.modelFlag) settings_.write(ini::section::kSkypeInfo, ini::key::kHasVoicemail, shared::FlagText(granted));
    }
}

void SkypeNotificationHandler::onProfile(const NotificationWords& words) {
    const std::string_view property = words.word(1);
    const std::string_view value = words.word(2);
    const bool on = value == ini::value::kTrue;
    if (property == "PSTN_BALANCE") {
        // Without SkypeOut the balance counts as 0, so a PRIVILEGE SKYPEOUT TRUE must arrive first
        // for a real balance to show.
        const std::int64_t balance = model_.hasSkypeOut ? LeadingInteger(value) : 0;
        if (options_.modelFlag) {
            // Stored under the user handle as key, and the change is notified only with the model
            // flag; the display text is sent in every case.
            settings_.write(ini::section::kBalance, model_.userHandle, std::to_string(balance));
            if (balance != model_.balance) notify(ChangeCode::kBalanceChanged);
        }
        model_.balance = balance;
        text(BalanceText(model_.currency, balance), text_item::kBalance);
    } else if (property == "PSTN_BALANCE_CURRENCY") {
        // The currency is the rest of the line, so a value with blanks stays whole.
        model_.currency = CutSkypeField(words.rest(2));
        settings_.write(ini::section::kSkypeInfo, userKey(ini::word::kCurrency), model_.currency);
    } else if (property == "CALL_APPLY_CF") {
        // The change is measured before the model is overwritten, so the notification fires only
        // on a real change.
        const bool changed = on != model_.callForwardEnabled;
        model_.callForwardEnabled = on;
        settings_.write(ini::section::kSkypeInfo, userKey(ini::word::kCallForwardEnable), shared::FlagText(on));
        if (changed) notify(ChangeCode::kCallForwardChanged);
    } else if (property == "CALL_FORWARD_RULES") {
        std::string target = ForwardTarget(words.rest(2));
        const bool changed = target != model_.callForwardTarget;
        model_.callForwardTarget = std::move(target);
        settings_.write(ini::section::kSkypeInfo, userKey(ini::word::kCallForwardName), model_.callForwardTarget);
        if (changed) notify(ChangeCode::kVoicemailEnableChanged);
    } else if (property == "CALL_SEND_TO_VM") {
        if (options_.modelFlag) settings_.write(ini::section::kSkypeInfo, ini::key::kVoicemailEnable, shared::FlagText(on));
        const bool changed = on != model_.sendToVoicemail;
        model_.sendToVoicemail = on;
        if (changed) notify(ChangeCode::kBalanceChanged);
    }
}

// Call history search.

void SkypeNotificationHandler::onCalls(const NotificationWords& words) {
    // Ids are capped at kMaxEntries. In the search phase they become the history ids and the
    // active calls are asked for next; in the recheck phase calls outside the list are dropped;
    // any other phase treats the list as the active calls.
    const std::vector<std::string_view> items = ListItems(words, 1);
    std::vector<std::string> ids;
    ids.reserve(std::min(items.size(), SkypeModel::kMaxEntries));
    for (const std::string_view id : items) {
        if (ids.size() >= SkypeModel::kMaxEntries) break;
        ids.push_back(CutSkypeField(id));
    }
    switch (model_.historyPhase) {
    case HistoryPhase::kSearchCallsSent:
        model_.setHistoryIds(std::move(ids));
        model_.historyStatusCount = 0;
        if (options_.modelFlag) WriteCallHistory(model_, settings_);
        model_.historyPhase = HistoryPhase::kActiveCallsSent;
        send("SEARCH ACTIVECALLS");
        break;
    case HistoryPhase::kRecheckSent:
        model_.historyPhase = HistoryPhase::kDone;
        model_.dropCallsExcept(ids);
        if (options_.modelFlag) WriteCallHistory(model_, settings_);
        break;
    default:
        // The answer to SEARCH ACTIVECALLS: active calls are no history; every call is asked for.
        model_.historyPhase = HistoryPhase::kDone;
        // Active calls are asked for first, then removed from the history ids, and the remaining
        // history calls are asked for after them.
        for (const std::string& id : ids) sendFor("GET CALL ", id, " TIMESTAMP");
        model_.removeHistoryIds(ids);
        for (const std::string& id : model_.historyIds()) sendFor("GET CALL ", id, " TIMESTAMP");
        break;
    }
}

// Any history change restarts the whole search from SEARCH CALLS.
void SkypeNotificationHandler::onCallHistoryChanged() {
    model_.clearHistoryIds();
    model_.historyPhase = HistoryPhase::kSearchCallsSent;
    send("SEARCH CALLS");
    updateCallIndicators();
}

// Friends and contacts.

void SkypeNotificationHandler::onUsers(const NotificationWords& words) {
    // The friend list and speed slots are rebuilt from scratch on each USERS answer.
    model_.clearFriends();
    model_.clearSpeedSlots();
    for (const std::string_view item : ListItems(words, 1)) {
        const std::string handle = CutSkypeField(item);
        // A handle that addFriend refuses gets no request, key or slot.
        if (!model_.addFriend(handle)) continue;
        sendFor("GET USER ", handle, " FULLNAME");
        settings_.write(ini::section::kFriendHandles,
                        ini::UserIndexedKey(model_.userHandle, ini::key::kKeyPrefix,
                                            static_cast<int>(model_.friends().size() - 1)),
                        handle);
        const std::string code = settings_.readText(ini::section::kSpeedCode, userKey(handle), "");
        if (!code.empty()) {
            const std::int64_t slot = LeadingInteger(code);
            // A stored code restores its slot: "3" gives slot 3, anything above kSpeedSlots gives
            // the last slot, and 0 or a code without a leading number restores nothing.
            if (slot >= 1) model_.setSpeedSlot(static_cast<int>(std::min<std::int64_t>(slot, SkypeModel::kSpeedSlots)), handle);
        }
    }
    settings_.write(ini::section::kFriendHandles, userKey(ini::key::kCount), std::to_string(model_.friends().size()));
    for (const std::string& handle : model_.friends()) sendFor("GET USER ", handle, " DISPLAYNAME");
    // The contact list is followed by a fresh call history search.
    model_.historyPhase = HistoryPhase::kSearchCallsSent;
    send("SEARCH CALLS");
}

// Rewrites every indexed friend key from 0 and the count; keys beyond the new count are left as
// they were, and the count says how many are current.
void SkypeNotificationHandler::writeFriendHandles() {
    const auto& friends = model_.friends();
    for (std::size_t i = 0; i < friends.size(); ++i) {
        settings_.write(ini::section::kFriendHandles,
                        ini::UserIndexedKey(model_.userHandle, ini::key::kKeyPrefix, static_cast<int>(i)), friends[i]);
    }
    settings_.write(ini::section::kFriendHandles, userKey(ini::key::kCount), std::to_string(friends.size()));
    notify(ChangeCode::kContactsChanged);
}

void SkypeNotificationHandler::onUser(const NotificationWords& words) {
    if (words.size() < 3) return;
    const std::string handle = CutSkypeField(words.word(1));
    const std::string_view property = words.word(2);
    // BUDDYSTATUS is taken for any handle, since it is what adds or removes friends; other
    // properties need a friend.
    if (property == "BUDDYSTATUS") {
        onBuddyStatus(handle, words.word(3));
        return;
    }
    if (!model_.isFriend(handle)) return;
    // DISPLAYNAME may create the contact record; the later properties need one to exist.
    if (property == "DISPLAYNAME") {
        onDisplayName(handle, words.rest(3));
        return;
    }
    ContactRecord* contact = model_.findContact(handle);
    if (contact == nullptr) return;
    if (property == "FULLNAME") {
        onFullName(*contact, words.rest(3));
    } else if (property == "ONLINESTATUS") {
        onOnlineStatus(*contact, words.word(3));
    } else if (property == "SPEEDDIAL") {
        onSpeedDial(*contact, words.rest(3));
    } else if (property == "ISBLOCKED") {
        onIsBlocked(*contact, words.word(3));
    }
}

void SkypeNotificationHandler::onBuddyStatus(std::string_view handle, std::string_view value) {
    // "1" removes the friend and contact, "2" or "3" adds the friend and asks for its names; any
    // other value changes nothing and writes nothing.
    if (value == "1") {
        model_.removeFriend(handle);
        model_.removeContact(handle);
    } else if (value == "2" || value == "3") {
        model_.addFriend(handle);
        sendFor("GET USER ", handle, " FULLNAME");
        sendFor("GET USER ", handle, " DISPLAYNAME");
    } else {
        return;
    }
    writeFriendHandles();
}

// An unchanged name returns early with no settings write and no further requests; a new contact or
// a changed name writes the name, handle if empty, and asks for status, speed dial and blocking.
void SkypeNotificationHandler::onDisplayName(std::string_view handle, std::string_view value) {
    const std::string name = CutSkypeField(value);
    ContactRecord* contact = model_.findContact(handle);
    if (contact == nullptr) {
        contact = model_.addContact(handle, name);
        if (contact == nullptr) return;
    } else if (contact->displayName != name) {
        model_.setDisplayName(*contact, name);
    } else {
        return;
    }
    const std::string key = userKey(handle);
    settings_.write(ini::section::kDisplayName, key, name.empty() ? std::string_view(handle) : std::string_view(name));

    // Slot 0 means none: a contact without a slot gets the first free one and has it stored; when
    // firstFreeSlot also gives 0, the speed code stays 0.
    int slot = model_.slotOf(handle);
    if (slot == 0) {
        slot = model_.firstFreeSlot();
        if (slot != 0) {
            model_.setSpeedSlot(slot, handle);
            settings_.write(ini::section::kSpeedCode, key, std::to_string(slot));
        }
    }
    contact->speedCode = slot;
    // Stored speed dial, cell phone and call-out values replace the contact's, which serve as
    // defaults when the settings hold none.
    contact->speedDial = settings_.readText(ini::section::kSpeedDial, key, contact->speedDial);
    contact->cellPhone = settings_.readText(ini::section::kCellPhone, key, contact->cellPhone);
    contact->allowCallOut = settings_.readInt(ini::section::kAllowCallOut, key, contact->allowCallOut);
    notify(ChangeCode::kContactsChanged);

    sendFor("GET USER ", handle, " ONLINESTATUS");
    sendFor("GET USER ", handle, " SPEEDDIAL");
    sendFor("GET USER ", handle, " ISBLOCKED");
}

void SkypeNotificationHandler::onFullName(ContactRecord& contact, std::string_view value) {
    const std::string name = CutSkypeField(value);
    if (name == contact.fullName) return;
    model_.setFullName(contact, name);
    // The display-name entry is rewritten, falling back to the handle.
    settings_.write(ini::section::kDisplayName, userKey(contact.handle),
                    contact.displayName.empty() ? contact.handle : contact.displayName);
    notify(ChangeCode::kContactsChanged);
}

void SkypeNotificationHandler::onOnlineStatus(ContactRecord& contact, std::string_view word) {
    const ContactStatusEntry status = ContactStatusFromWord(word);
    const int previous = contact.statusCode;
    contact.online = status.online;
    contact.statusCode = status.code;
    // A previous code of 0 marks the first report, which shows nothing; a later change is shown
    // only while nothing is being browsed.
    if (previous != 0 && previous != status.code && parts_.phone.browseIdle()) {
        text(contact.displayName, status.online ? text_item::kContactCameOnline : text_item::kContactWentOffline);
        showContactItems(&contact, contact.handle);
    }
    // The status is stored and notified on every report, changed or not.
    settings_.write(ini::section::kOnlineStatus, userKey(contact.handle), CutSkypeField(word));
    notify(ChangeCode::kContactsChanged);
}

void SkypeNotificationHandler::onSpeedDial(ContactRecord& contact, std::string_view value) {
    std::string speedDial = CutSkypeField(value);
    // An unchanged speed dial writes and notifies nothing.
    if (speedDial == contact.speedDial) return;
    settings_.write(ini::section::kSpeedDial, userKey(contact.handle), speedDial);
    contact.speedDial = std::move(speedDial);
    notify(ChangeCode::kContactsChanged);
}

void SkypeNotificationHandler::onIsBlocked(ContactRecord& contact, std::string_view value) {
    const bool blocked = value == ini::value::kTrue;
    // The flag is stored on every report, but a notification follows only a change.
    settings_.write(ini::section::kIsBlocked, userKey(contact.handle), shared::FlagText(blocked));
    if (blocked == contact.blocked) return;
    contact.blocked = blocked;
    notify(ChangeCode::kContactsChanged);
}

// Voicemails.

void SkypeNotificationHandler::onVoicemails(const NotificationWords& words) {
    // Playback stops first because the list is rebuilt and the playing id is forgotten.
    parts_.voicemailPlayback.stopPlayback();
    model_.clearVoicemails();
    model_.playingVoicemailId.clear();
    std::vector<std::string_view> ids = ListItems(words, 1);
    if (ids.size() > SkypeModel::kMaxEntries) ids.resize(SkypeModel::kMaxEntries);
    for (const std::string_view id : ids) model_.addVoicemail(id, SkypeModel::VoicemailPlace::kBack);
    static constexpr std::string_view kDetails[] = {" TYPE",   " PARTNER_HANDLE", " PARTNER_DISPNAME",
                                                    " STATUS", " TIMESTAMP",      " DURATION"};
    // Details are asked for from the last voicemail to the first: ids A, B, C give requests for C,
    // then B, then A.
    for (auto voicemail = model_.voicemails().rbegin(); voicemail != model_.voicemails().rend(); ++voicemail) {
        for (const std::string_view detail : kDetails) sendFor("GET VOICEMAIL ", voicemail->id, detail);
    }
}

void SkypeNotificationHandler::onVoicemail(const NotificationWords& words) {
    if (words.size() < 3) return;
    const std::string id = CutSkypeField(words.word(1));
    const std::string_view property = words.word(2);
    static constexpr std::string_view kKnown[] = {"TYPE", "PARTNER_HANDLE", "PARTNER_DISPNAME", "TIMESTAMP", "DURATION",
                                                  "STATUS"};
    // Unknown properties are dropped before any record is created for an unknown id.
    if (std::find(std::begin(kKnown), std::end(kKnown), property) == std::end(kKnown)) return;

    VoicemailRecord* voicemail = model_.findVoicemail(id);
    // An unknown id is added at the front, unlike the list answer that adds at the back.
    if (voicemail == nullptr) voicemail = model_.addVoicemail(id, SkypeModel::VoicemailPlace::kFront);
    if (voicemail == nullptr) return;
    const std::string_view value = words.word(3);
    if (property == "TYPE") {
        voicemail->type = CutSkypeField(value);
    } else if (property == "PARTNER_HANDLE") {
        voicemail->partnerHandle = CutSkypeField(value);
    } else if (property == "PARTNER_DISPNAME") {
        voicemail->partnerDisplayName = CutSkypeField(words.rest(3));
    } else if (property == "TIMESTAMP") {
        voicemail->startTime = LeadingInteger(value);
    } else if (property == "DURATION") {
        voicemail->duration = LeadingInteger(value);
    } else {
        // Only STATUS reaches this branch, since the property list is checked above.
        voicemail->status = CutSkypeField(value);
        updateIndicator(indicators_.voicemail,
                        parts_.answeringMachine.newMessagesExist() ? kVoicemailExists : kVoicemailNone);
        parts_.phone.refreshStatus();
        if (value == "PLAYING") {
            parts_.answeringMachine.stopTones();
            // Output is routed to the playback device only when nothing was playing, so moving
            // from one voicemail to the next keeps the route.
            if (model_.playingVoicemailId.empty()) parts_.voicemailPlayback.routePlayback(true);
            model_.playingVoicemailId = id;
        } else if (id == model_.playingVoicemailId) {
            model_.playingVoicemailId.clear();
            parts_.voicemailPlayback.routePlayback(false);
        }
    }
}

// Keys, errors, chats.

void SkypeNotificationHandler::onMute(std::string_view value) {
    // Any non-empty value other than OFF counts as muted; without the model flag only the model
    // changes.
    if (value.empty()) return;
    const bool mute = value != "OFF";
    if (mute == model_.skypeMute) return;
    model_.skypeMute = mute;
    if (options_.modelFlag) {
        writeMute();
        notify(ChangeCode::kMuteChanged);
    }
}

void SkypeNotificationHandler::onButtonReleased(std::string_view key) {
    // NO clears the digit echo and returns to the start screen only when no call is live.
    if (key == "NO") {
        const CallRecord* current = model_.currentCall();
        if (current == nullptr || current->ended) {
            model_.digitEcho.clear();
            model_.digitEchoShown = false;
            item(item::kStartScreen, 0);
        }
        return;
    }
    if (key.size() != 1) return;
    // The first key after a clear opens the echo screen and replays the stored digits before the
    // new one is added.
    if (!model_.digitEchoShown) {
        model_.digitEchoShown = true;
        item(item::kEchoStart, 0);
        for (const char digit : model_.digitEcho) parts_.handset.sendEchoDigit(digit);
    }
    // Digits are kept only on the basic controller and only while fewer than mcuStringLen - 1 are
    // stored: with 16, at most 15 digits.
    if (parts_.handset.basicController() &&
        static_cast<int>(model_.digitEcho.size()) < options_.mcuStringLen - 1) {
        model_.digitEcho.push_back(key.front());
        parts_.handset.sendEchoDigit(key.front());
    }
}

void SkypeNotificationHandler::onError(std::string_view number) {
    // An error counts only while the dial guard timer runs and is not error 50; it then ends the
    // dial attempt with the no-number item, a stopped ringer and the wrong-number tone.
    if (LeadingInteger(number) == kErrorCannotSetDevice || !loop_.timerActive(skype_timer::kDialGuard)) return;
    loop_.killTimer(skype_timer::kDialGuard);
    item(item::kNoNumber, 0);
    item(item::kStopRinger, 0);
    parts_.answeringMachine.playWrongNumberTone();
    parts_.phone.resetDialState();
}

void SkypeNotificationHandler::onChatMessage(const NotificationWords& words) {
    const std::string_view property = words.word(2);
    // A message read on Skype's side asks for its body with the same head word, CHATMESSAGE or
    // MESSAGE, and id.
    if (property == "STATUS" && words.word(3) == "READ") {
        std::string command("GET ");
        command.append(words.word(0)).append(" ").append(words.word(1)).append(" BODY");
        send(std::move(command));
    } else if (property == "BODY") {
        // The body is the rest of the line, blanks kept.
        text(CutSkypeField(words.rest(3)), text_item::kChatBody);
    }
}

// Reset.

void SkypeNotificationHandler::resetSkypeState() {
    // Windows and the answering machine stop before the model is cleared; the history search
    // returns to idle and the handset to its start screen.
    parts_.windows.forgetWindows();
    parts_.answeringMachine.stopAnsweringAndRecording();
    model_.clearSkypeState();
    model_.historyPhase = HistoryPhase::kIdle;
    parts_.phone.setBrowseIdle();
    item(item::kStartScreen, 0);
    // Without a current call nothing may ring or blink on.
    parts_.ringer.stop();
    loop_.killTimer(skype_timer::kCallingLed);
    loop_.killTimer(skype_timer::kCallStateLed);
    mediaPlayerPausedForCall_ = false;
    notify(ChangeCode::kClientClosing);
    settings_.write(ini::section::kSkypeInfo, ini::key::kCallActive, ini::value::kDisable);
    // Remembered indicator values return to their initial state, so the next updates compare
    // against those.
    indicators_ = Indicators{};
}

}  // namespace kolm::middleware
