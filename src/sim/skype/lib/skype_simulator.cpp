/*
 * Wires the Skype engine to a desktop-bus transport, a script runner, call audio and a transcript.
 * Commands from the client are recorded, handled by the engine, checked for window requests and
 * then shown to the script. Every line the engine emits is sent through the transport, recorded
 * with whether it was delivered, and scanned for call status so audio can follow. A client
 * attaching starts a one-shot greeting timer. Script commands and interactive lines both end in
 * `perform`, which maps each verb onto the engine, transport or audio.
 */
#include "sim/skype/skype_simulator.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "sim/skype/api_text.h"

namespace kolm::sim::skype {

namespace {
using Kind = TranscriptEntry::Kind;
using Verb = ScriptCommand::Verb;

// The command without its "#id " prefix, as scripts match it.
std::string WithoutTag(const std::string& text) {
    // Untagged text is returned as is; "#7 PING" becomes "PING", and a bare "#7" becomes an empty
    // string.
    if (text.empty() || text.front() != '#') return text;
    const std::size_t blank = text.find(' ');
    return blank == std::string::npos ? std::string() : text.substr(blank + 1);
}
// Skype takes its command words in any case.
bool SameText(const std::string& text, std::string_view word) {
    // Only `text` is upper-cased, so `word` must be given in capitals: "focus" matches "FOCUS".
    return text.size() == word.size() && std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) == b;
           });
}
}  // namespace

// The engine's output lambda routes every reply and notification through sendLine. The attach
// callback arms the greeting timer, reading greetingDelay_ only when a client attaches.
SkypeSimulator::SkypeSimulator(platform::EventLoop& loop, platform::DesktopBus& bus, Settings settings, Io io)
    : loop_(loop),
      transcript_(loop, std::move(io.transcript)),
      engine_([&loop] { return loop.unixTime(); },
              [this](OutputKind kind, const std::string& line) { sendLine(kind, line); }, settings.handle),
      transport_(loop, bus,
                 {[this](const std::string& text) { onCommand(text); },
                  [this](platform::WindowHandle) { loop_.setTimer(kGreetingTimer, greetingDelay_); },
                  [this](const std::string& note) { transcript_.record(Kind::Note, note); },
                  [this](const platform::Message& message) { onOtherMessage(message); }}),
      script_(loop, {[this](const ScriptCommand& command) { return perform(command); },
                     [this, output = std::move(io.scriptOutput)](const std::string& line) {
                         // Script output is always recorded and forwarded only when a callback was
                         // supplied; errors and sound notes work the same way.
                         transcript_.record(Kind::Script, line);
                         if (output) output(line);
                     },
                     [this, errors = std::move(io.scriptErrors)](const std::string& problem) {
                         transcript_.record(Kind::Script, problem);
                         if (errors) errors(problem);
                     },
                     std::move(io.scriptFinished)}),
      callAudio_(loop, settings.audio, settings.heardFolder,
                 [this, notes = std::move(io.soundNotes)](const std::string& note) {
                     transcript_.record(Kind::Note, note);
                     if (notes) notes(note);
                 }),
      closeRequested_(std::move(io.closeRequested)),
      mainWindowRequest_(std::move(io.mainWindowRequest)),
      greetingDelay_(settings.greetingDelay) {
    // The configured attach answer is applied before start, so the first client sees it.
    transport_.setAttachResult(settings.attachResult);
}

bool SkypeSimulator::start() {
    // Availability is announced only after the transport has started.
    if (!transport_.start()) return false;
    transport_.announceAvailable();
    return true;
}

void SkypeSimulator::sendLine(OutputKind kind, const std::string& line) {
    const bool delivered = transport_.send(line);
    // Lines are recorded whether or not delivery succeeded, with the flag kept.
    transcript_.record(kind == OutputKind::Reply ? Kind::Reply : Kind::Notification, line, delivered);
    // Runs for both replies and notifications, after sending.
    followCallStatus(line);
}

// "CALL <id> STATUS <status>", as a notification or a reply: the call's sound follows it.
void SkypeSimulator::followCallStatus(const std::string& line) {
    std::istringstream words(line);
    std::string object, property, status;
    int id = 0;
    // Any line that does not parse as CALL, a number, STATUS and a word is ignored; "CALL 12
    // STATUS INPROGRESS" passes id 12 and INPROGRESS to the audio.
    if (!(words >> object >> id >> property >> status) || object != "CALL" || property != "STATUS") return;
    const Account& account = engine_.world().account;
    callAudio_.callStatus(id, status, account.audioOut, account.audioIn);
}

void SkypeSimulator::onCommand(const std::string& text) {
    transcript_.record(Kind::Received, text);
    // The engine handles the command first, so its replies precede the window requests and the
    // script's matching.
    engine_.handleCommand(text);
    const std::string command = WithoutTag(text);
    if (mainWindowRequest_) {
        if (SameText(command, "FOCUS")) mainWindowRequest_(true);
        if (SameText(command, "MINIMIZE")) mainWindowRequest_(false);
    }
    // The script sees the command without its tag, so its expectations match however the client
    // tagged it.
    script_.commandReceived(command);
}

void SkypeSimulator::onOtherMessage(const platform::Message& message) {
    // Only messages with sender 0 are handled here.
    if (message.sender != 0) return;
    if (message.id == platform::msg::kTimer && message.wParam == kGreetingTimer) {
        // The timer is killed before greeting so the greeting is sent once per attach.
        loop_.killTimer(kGreetingTimer);
        engine_.greetClient();
        return;
    }
    if (message.id == CallAudio::kStreamNotice) {
        callAudio_.onStreamNotice(message);
        return;
    }
    // All other timers belong to the script.
    if (message.id == platform::msg::kTimer) script_.onTimer(static_cast<std::uint32_t>(message.wParam));
    if (message.id == platform::msg::kClose && closeRequested_) closeRequested_();
}

Outcome SkypeSimulator::placeCall(const std::string& target) {
    transcript_.record(Kind::Note, "call button: " + target);
    return engine_.placeCall(target);
}

// Runs one line outside a script. Wait, expect and quit are refused because they need a running
// script, and echo is recorded directly.
std::string SkypeSimulator::runLine(std::string_view line) {
    const ScriptLine parsed = ParseScriptLine(line);
    if (!parsed.error.empty()) return parsed.error;
    if (!parsed.command) return {};
    const Verb verb = parsed.command->verb;
    if (verb == Verb::Wait || verb == Verb::ExpectCommand || verb == Verb::Quit) {
        return "only a script can wait, expect or quit";
    }
    if (verb == Verb::Echo) {
        transcript_.record(Kind::Script, parsed.command->text);
        return {};
    }
    const std::string problem = perform(*parsed.command);
    // Logged as "OK <line>" or "REFUSED <line>: <problem>".
    transcript_.record(Kind::Script, (problem.empty() ? "OK " : "REFUSED ") + std::string(line) +
                                         (problem.empty() ? "" : ": " + problem));
    return problem;
}

std::string SkypeSimulator::perform(const ScriptCommand& command) {
    std::string problem;
    switch (command.verb) {
        case Verb::Login:
            problem = engine_.login(command.handle);
            if (problem.empty()) {
                // A successful login makes the transport available again and announces it to
                // clients.
                transport_.setAvailable(true);
                transport_.announceAvailable();
            }
            break;
        case Verb::Logout:
            problem = engine_.logout();
            // The transport is made unavailable and detached even when the engine refused because
            // nobody was logged in.
            transport_.setAvailable(false);
            transport_.detach();
            break;
        case Verb::Friend:
            problem = engine_.addFriend(command.buddy);
            break;
        case Verb::Unfriend:
            problem = engine_.removeFriend(command.handle);
            break;
        case Verb::Status:
            problem = engine_.setOnlineStatus(command.handle, command.text);
            break;
        case Verb::Ring:
            problem = engine_.ringIncoming(command.handle, command.pstn).error;
            break;
        case Verb::Call:
            problem = placeCall(command.handle).error;
            break;
        case Verb::Answer:
            problem = engine_.farEnd(FarEndAction::Answer, command.callId);
            break;
        case Verb::Hangup:
            problem = engine_.farEnd(FarEndAction::Hangup, command.callId);
            break;
        case Verb::GiveUp:
            problem = engine_.farEnd(FarEndAction::GiveUp, command.callId);
            break;
        case Verb::Busy:
            problem = engine_.farEnd(FarEndAction::Busy, command.callId);
            break;
        case Verb::Fail:
            problem = engine_.farEnd(FarEndAction::Fail, command.callId);
            break;
        case Verb::Hold:
            problem = engine_.farEnd(FarEndAction::Hold, command.callId);
            break;
        case Verb::Resume:
            problem = engine_.farEnd(FarEndAction::Resume, command.callId);
            break;
        case Verb::Voicemail:
            problem = engine_.receiveVoicemail(command.handle, static_cast<int>(command.number)).error;
            break;
        case Verb::Balance:
            problem = engine_.setBalance(command.number, command.text);
            break;
        case Verb::Chat:
            problem = engine_.receiveChatMessage(command.handle, command.text).error;
            break;
        case Verb::AttachResult:
            // The number is cast to the attach result unchecked and takes effect on the next
            // attach.
            transport_.setAttachResult(static_cast<AttachResult>(command.number));
            break;
        case Verb::Send:
            engine_.sendRaw(command.text);
            break;
        case Verb::Voice:
            problem = callAudio_.setVoice(static_cast<int>(command.number), command.text);
            break;
        case Verb::Echo:
        case Verb::Wait:
        case Verb::ExpectCommand:
        case Verb::Quit:
            // These verbs are handled by the script runner or by runLine before they reach this
            // point.
            return "only a script can do this";
    }
    return problem;
}

}  // namespace kolm::sim::skype
