/*
 * Routes the handset's keys, the manager's requests and the loop's timers to three helpers: the
 * AnsweringEngine, which takes messages and records calls through the handset driver, the
 * CallOutDialer, and the LineMenu built in connect. The VM settings live in voice_ from
 * construction on, but the Skype model, links and sound only exist once connect has run, so most
 * methods do nothing or return defaults before it. A ring timer answers a call still ringing with
 * a Skype command and hands it to the engine. Message and recording files are named from the
 * partner and the loop's clock inside per-user folders.
 */
#include "answering/answering_machine.h"

#include "answering/message_files.h"
#include "device/display_items.h"
#include "phone/contact_requests.h"
#include "shared/settings_keys.h"
#include "shared/setting_values.h"
#include "window_ids.h"

namespace kolm::middleware {

namespace ini = shared::ini;
using shared::ChangeCode;

namespace {

// Item 15 with the message indicator: no new message, new messages.
constexpr std::uint8_t kNoNewMessage = 5;
constexpr std::uint8_t kNewMessages = 6;
// Item 46 brackets a change of the line-dial mode.
constexpr std::uint8_t kLineDialChangeItem = 46;

// Digit codes of the handset while a caller is in the line menu.
constexpr std::uint8_t kFirstDigitCode = 0xA1;  // '1'
constexpr std::uint8_t kLastDigitCode = 0xA9;   // '9'
constexpr std::uint8_t kStarCode = 0xAA;
constexpr std::uint8_t kZeroCode = 0xAB;
constexpr std::uint8_t kHashCode = 0xAC;
constexpr std::uint8_t kDialCode = 0xB6;

}  // namespace

// voice_ starts from defaults of the install folder until loadSettings reads the file; the
// engine's full-message callback only posts wm::kMessageFull, so the reaction runs later on the
// loop rather than inside the engine's tick.
AnsweringMachine::AnsweringMachine(platform::EventLoop& loop, SettingsFile& settings, HandsetDisplayPort& handset,
                                   HandsetDriver& driver, std::function<McuDescriptor()> controller)
    : loop_(loop),
      settings_(settings),
      handset_(handset),
      controller_(std::move(controller)),
      voice_(DefaultVoiceSettings(settings.installFolder())),
      engine_(loop, driver, answering_timer::kDriverTick, [this] { loop_.post(wm::kMessageFull); }),
      dialer_(loop, handset, answering_timer::kCallOutDial) {}

// A second call replaces both the parts and the line menu. The menu gets the message folder as a
// callback, so it follows later changes of the user handle and of voice_.
void AnsweringMachine::connect(AnsweringMachineParts parts) {
    parts_.emplace(parts);
    lineMenu_.emplace(LineMenu::Environment{loop_, parts.sound, settings_.installFolder(), voice_,
                                            [this] { return userMessageFolder(); }, answering_timer::kLineMenu});
}

// Before connect the user handle passed to UserFolder is an empty string.
std::filesystem::path AnsweringMachine::userMessageFolder() const {
    return UserFolder(voice_.messageFolder, parts_ ? parts_->model.userHandle : std::string());
}

std::filesystem::path AnsweringMachine::userRecordingFolder() const {
    return UserFolder(voice_.recordingFolder, parts_ ? parts_->model.userHandle : std::string());
}

// Settings.

void AnsweringMachine::loadSettings() { ReadVoiceSettings(settings_, voice_, /*reset=*/true); }

// The controller is asked anew on each push, so the extended flag always matches the controller
// present now.
void AnsweringMachine::pushSettingsToHandset() {
    SendVoiceSettingsToHandset(voice_, handset_, controller_().extended());
}

// The old flags are taken before the re-read so that only changes act: voicemail turned off stops
// a message being taken (turned on starts nothing), and call recording switched either way starts
// or stops a recording of the current call.
void AnsweringMachine::reloadSettings() {
    const bool wasVoicemail = voice_.voicemail;
    const bool wasRecording = voice_.callRecord;
    ReadVoiceSettings(settings_, voice_, /*reset=*/false);
    pushSettingsToHandset();
    if (wasVoicemail && !voice_.voicemail) StopAnsweringMachine();
    if (wasRecording != voice_.callRecord) {
        if (voice_.callRecord) {
            StartCallRecording();
        } else {
            StopCallRecording();
        }
    }
    // The manager link answers the manager with 1824 once this returns.
    if (!parts_ || !parts_->modelFlag()) return;
    // The ring tone is spliced into a Skype command, so it is sent only when non-empty and passing
    // the command-tail check within kSkypeFieldBytes.
    if (!voice_.ringTone.empty() && IsSkypeCommandTail(voice_.ringTone, kSkypeFieldBytes)) {
        parts_->skype.sendCommand("SET RINGTONE 1 " + voice_.ringTone);
    }
}

// Unlike endLineMenu, a call-out dialling that runs is left going.
void AnsweringMachine::prepareLineMenu() {
    if (lineMenu_) lineMenu_->end();
}

void AnsweringMachine::endLineMenu() {
    if (lineMenu_) lineMenu_->end();
    dialer_.stop();
}

// Indicators and the status.

bool AnsweringMachine::NewMessagesExist() const {
    // The vendor's model counts new messages as files in the user's message folder; otherwise the
    // Skype model's unplayed voicemail decides.
    if (!parts_) return false;
    if (!parts_->modelFlag()) return parts_->model.unplayedVoicemailExists();
    return NewMessageExists(userMessageFolder());
}

// Order: unseen missed call, new messages, held call, conference; all false before connect.
std::array<bool, 4> AnsweringMachine::indicatorStates() const {
    if (!parts_) return {};
    const SkypeModel& model = parts_->model;
    return {model.unseenMissedCallExists(), NewMessagesExist(), model.heldCallExists(), model.conferenceExists()};
}

void AnsweringMachine::refreshStatus() {
    if (parts_) parts_->phone.refreshStatus();
}

// Timers and the manager's requests.

bool AnsweringMachine::onTimer(std::uint32_t id) {
    // The ring timer fires once: it is killed before it is handled. Any other id is offered to the
    // engine, the dialer and the line menu in turn, and the first that owns it ends the search.
    if (id == skype_timer::kAnsweringMachineRing) {
        loop_.killTimer(id);
        onRingTimer();
        return true;
    }
    return engine_.onTimer(id) || dialer_.onTimer(id) || (lineMenu_ && lineMenu_->onTimer(id));
}

void AnsweringMachine::onRingTimer() {
    if (!parts_) return;
    const CallRecord* call = parts_->model.currentCall();
    // The call may have been answered or dropped while the timer ran; only one still ringing
    // inbound is taken.
    if (call == nullptr || ClassifyCall(call->status, call->type) != CallClass::kIncomingRinging) return;
    // The call id goes into a command text, so one that fails the command-word check is not
    // answered.
    if (!IsSkypeCommandWord(call->id)) return;
    parts_->skype.sendCommand("SET CALL " + call->id + " STATUS INPROGRESS");
    StartAnsweringMachine();
}

bool AnsweringMachine::onManagerRequest(ChangeCode code, platform::LParam argument) {
    switch (code) {
    case ChangeCode::kRecordedMessagesReviewed:
        // The indicator item gets kNewMessages or kNoNewMessage from the current count of new
        // messages, then the status display follows.
        handset_.sendMcuItem(item::kIndicator, NewMessagesExist() ? kNewMessages : kNoNewMessage);
        refreshStatus();
        return true;
    case ChangeCode::kStopRespondingTone: stopRespondingTone(); return true;
    case ChangeCode::kLineDialMode:
        // The line-dial mode is changed only while no call is current; the request counts as
        // handled either way.
        if (parts_ && parts_->model.currentCall() == nullptr) SetLineDialMode(argument != 0);
        return true;
    default: return false;
    }
}

// The Skype answering machine.

void AnsweringMachine::StartAnsweringMachine() {
    if (!parts_) return;
    const CallRecord* call = parts_->model.currentCall();
    if (call == nullptr) return;
    const std::filesystem::path folder = userMessageFolder();
    const std::filesystem::path file = MessageFile(folder, MessageKind::kMessage, call->partnerHandle, loop_.unixTime());
    // state() kIdle only means no message is being taken: a call recording may still run, which is
    // why it is stopped first. Nothing starts when the folder cannot be made or the driver is not
    // held, but the status is refreshed in every case.
    if (MakeFolder(folder) && engine_.available() && engine_.state() == AnsweringEngine::State::kIdle) {
        // The driver records one thing at a time: the message takes over from a call recording.
        StopCallRecording();
        engine_.start(file, voice_.greeting, voice_.vmDuration);
    }
    refreshStatus();
}

void AnsweringMachine::StopAnsweringMachine() {
    engine_.stop();
    refreshStatus();
}

// Like stopDriverPlayer, but the status display is refreshed after the message stops.
void AnsweringMachine::stopAnsweringAndRecording() {
    StopAnsweringMachine();
    StopCallRecording();
}

void AnsweringMachine::stopDriverPlayer() {
    engine_.stop();
    StopCallRecording();
}

// Call recording.

void AnsweringMachine::StartCallRecording() {
    // idle() asks for more than state(): no message, no recording and no tick, so a recording
    // never starts over a message or another recording, and only for a call in progress.
    if (!parts_ || !engine_.idle()) return;
    const CallRecord* call = parts_->model.currentCall();
    if (call == nullptr || call->status != call_status::kInProgress) return;
    const std::filesystem::path folder = userRecordingFolder();
    if (!MakeFolder(folder)) return;
    engine_.startCallRecording(MessageFile(folder, MessageKind::kCallRecording, call->partnerHandle, loop_.unixTime()));
}

void AnsweringMachine::StopCallRecording() {
    // The manager hears of a saved recording only when one really ran and was stopped.
    if (engine_.stopCallRecording() && parts_) parts_->manager.notifyManager(ChangeCode::kCallRecordingSaved);
}

void AnsweringMachine::setCallRecordingEnabled(bool on) {
    // Starting or stopping acts only on a change, but the setting is written to the file on every
    // call; turning it on outside a call in progress records nothing until a later start.
    const bool changed = on != voice_.callRecord;
    voice_.callRecord = on;
    if (changed) {
        if (on) {
            StartCallRecording();
        } else {
            StopCallRecording();
        }
    }
    settings_.writeString(ini::section::kVm, ini::key::kCallRecord, shared::FlagText(on));
}

void AnsweringMachine::playLastCallRecording() {
    if (!parts_) return;
    // With no recording in the folder nothing plays.
    if (const auto newest = NewestRecording(userRecordingFolder())) parts_->sound.playFile(*newest);
}

void AnsweringMachine::stopCallRecordingPlayback() {
    if (parts_) parts_->sound.stopPlayer();
}

// Tones.

bool AnsweringMachine::tonesAllowed() const {
    const McuDescriptor controller = controller_();
    // Only tone playing is gated by the controller type; stopTone is not, so a tone can always be
    // stopped.
    return controller.type129 || controller.type130;
}

void AnsweringMachine::playTone(LoopingTone tone) {
    if (parts_ && tonesAllowed()) parts_->sound.playTone(tone);
}

void AnsweringMachine::stopTone(LoopingTone tone) {
    if (parts_) parts_->sound.stopTone(tone);
}

void AnsweringMachine::stopTones() {
    // Each stop reaches the player only when that tone is the one playing.
    for (const LoopingTone tone : {LoopingTone::kResponding, LoopingTone::kCallWaiting, LoopingTone::kWrongNumber}) {
        stopTone(tone);
    }
}

bool AnsweringMachine::wrongNumberTonePlaying() const {
    return parts_ && parts_->sound.tonePlaying(LoopingTone::kWrongNumber);
}

// The telephone-line menu.

void AnsweringMachine::startMessageMenu(int mode) {
    if (lineMenu_) lineMenu_->start(mode);
}

void AnsweringMachine::stopMessageMenu() {
    if (lineMenu_) lineMenu_->end();
}

bool AnsweringMachine::takeLineMenuDigit(std::uint8_t code) {
    if (!lineMenu_ || !lineMenu_->active()) return false;
    // The handset's digit codes run contiguously from '1' to '9', with '0' apart: 0xA4 gives '1' +
    // 3 = '4', 0xAB gives '0'.
    if ((code >= kFirstDigitCode && code <= kLastDigitCode) || code == kZeroCode) {
        const char digit = code == kZeroCode ? '0' : static_cast<char>('1' + (code - kFirstDigitCode));
        // The menu returns true only for a digit kept as part of the number to call; a digit it
        // spent on a choice or a password, or dropped, is cleared from Skype's dial field.
        if (!lineMenu_->digit(digit) && parts_ && parts_->clearDialField) parts_->clearDialField();
        return true;
    }
    // Star or hash count only when they match the configured switch symbol; otherwise false leaves
    // the key to the handset's handling.
    const bool symbol = (code == kStarCode && voice_.switchSymbol == '*') ||
                        (code == kHashCode && voice_.switchSymbol == '#');
    if (symbol || code == kDialCode) {
        dialFromLineMenu(code);
        return true;
    }
    return false;
}

void AnsweringMachine::dialFromLineMenu(platform::WParam code) {
    // The number is read before end(), since number() is empty once the menu is idle.
    const std::string number = lineMenu_->number();
    std::optional<std::string> target;
    if (parts_ && !number.empty()) target = NumberToCall(parts_->model, number, voice_.allowCallCellIfOffline);
    // The menu ends either way, so that the key handed back is not taken by it again.
    lineMenu_->end();
    // A target exists only when parts_ did, so the Skype link is reachable here; a target failing
    // the command-word check is handed back like an unknown number.
    if (target && IsSkypeCommandWord(*target)) {
        parts_->skype.sendCommand("CALL " + *target);
    } else {
        loop_.post(wm::kLineMenuDigit, code);
    }
}

// The line-dial mode.

void AnsweringMachine::SetLineDialMode(bool on) {
    lineDialMode_ = on;
    handset_.sendMcuItem(kLineDialChangeItem, 1);
    // Turning the mode on always sends 1; turning it off sends 0 only when defaultPstn is set,
    // else 1 again.
    handset_.sendMcuItem(item::kLineDialMode, on ? 1 : (voice_.defaultPstn ? 0 : 1));
    handset_.sendMcuItem(kLineDialChangeItem, 0);
}

}  // namespace kolm::middleware
