/*
 * Turns one script line into a ScriptCommand or an error text, and checks a whole script line by
 * line. ParseScriptLine refuses overlong lines and zero bytes, returns an empty ScriptLine for
 * blank and '#' lines, and looks the first word up in kVerbs. A per-verb case then consumes the
 * remaining words through Tokens. A result either holds a command with an empty error, holds no
 * command and an error, or holds neither for lines that do nothing. Helpers parse the verbs with
 * richer syntax: friend options, an optional call id, an expect-command time-out and the voice
 * source.
 */
#include "sim/skype/script.h"

#include <algorithm>
#include <array>
#include <utility>

#include "sim/skype/api_text.h"

namespace kolm::sim::skype {

namespace {
using Verb = ScriptCommand::Verb;

// The array size must equal the entry count. Lookup is a linear, case-sensitive exact match on the
// first word.
constexpr std::array<std::pair<std::string_view, Verb>, 24> kVerbs{{
    {"login", Verb::Login},       {"logout", Verb::Logout},     {"friend", Verb::Friend},
    {"unfriend", Verb::Unfriend}, {"status", Verb::Status},     {"ring", Verb::Ring},
    {"call", Verb::Call},         {"answer", Verb::Answer},     {"hangup", Verb::Hangup},
    {"giveup", Verb::GiveUp},     {"busy", Verb::Busy},         {"fail", Verb::Fail},
    {"hold", Verb::Hold},         {"resume", Verb::Resume},     {"voicemail", Verb::Voicemail},
    {"balance", Verb::Balance},   {"chat", Verb::Chat},         {"attach-result", Verb::AttachResult},
    {"send", Verb::Send},         {"wait", Verb::Wait},         {"expect-command", Verb::ExpectCommand},
    {"echo", Verb::Echo},         {"quit", Verb::Quit},         {"voice", Verb::Voice},
}};

ScriptLine Refuse(std::string problem) { return {std::nullopt, std::move(problem)}; }

// Strips spaces and tabs at both ends, and a trailing '\r' so lines ending in CR LF parse.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// Words separated by any run of blanks.
class Tokens {
public:
    explicit Tokens(std::string_view text) : rest_(Trim(text)) {}
    std::string_view next() {
        // std::min of two finds works because npos is the largest value. For example, "ring  bob
        // pstn" yields "ring" and leaves "bob pstn". On an empty rest the word is empty, which
        // callers treat as missing.
        const std::size_t end = std::min(rest_.find(' '), rest_.find('\t'));
        const std::string_view word = rest_.substr(0, end);
        rest_ = end == std::string_view::npos ? std::string_view() : Trim(rest_.substr(end));
        return word;
    }
    std::string_view rest() const { return rest_; }
    bool atEnd() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

// Options of "friend": status=, speed=, phone=, blocked, pending; false when `word` is none.
bool TakeFriendOption(std::string_view word, Friend& buddy, std::string& problem) {
    // Matches a key only when something follows it, so a bare "status=" is no option and ends the
    // option list. A bad value still returns true with problem set, and the caller refuses the
    // line.
    const auto value = [&](std::string_view key) -> std::optional<std::string_view> {
        if (word.size() > key.size() && word.substr(0, key.size()) == key) return word.substr(key.size());
        return std::nullopt;
    };
    if (const auto status = value("status=")) {
        buddy.onlineStatus = Upper(*status);
        if (!IsOnlineStatusWord(buddy.onlineStatus)) problem = "not an online status: " + std::string(*status);
    } else if (const auto speed = value("speed=")) {
        buddy.speedDial = std::string(*speed);
        if (speed->size() > 2) problem = "a speed-dial code has one or two characters: " + std::string(*speed);
    } else if (const auto phone = value("phone=")) {
        buddy.phoneMobile = std::string(*phone);
    } else if (word == "blocked") {
        buddy.blocked = true;
    } else if (word == "pending") {
        buddy.buddyStatus = 2;
    } else {
        return false;
    }
    return true;
}

// "[id]": an optional call id and nothing else.
ScriptLine WithOptionalCallId(ScriptCommand command, Tokens& tokens) {
    // No word leaves callId at its default. A word must be an integer from 1 to 2,000,000,000 and
    // be the last on the line.
    if (tokens.atEnd()) return {std::move(command), {}};
    const std::string_view word = tokens.next();
    const auto id = ParseInteger(word, 1, 2'000'000'000);
    if (!id || !tokens.atEnd()) return Refuse("expected an optional call id, found \"" + std::string(word) + "\"");
    command.callId = static_cast<int>(*id);
    return {std::move(command), {}};
}

// "<pattern...> [<n>ms]": a trailing word like "3000ms" bounds the wait.
ScriptLine ExpectCommand(ScriptCommand command, std::string_view rest) {
    // Only the word after the last space can be a bound, and it counts only when it ends in "ms"
    // and has something before it. "PING* 3000ms" gives pattern "PING*" with 3000. "CALL xms" is
    // refused because "x" is not a number, and a pattern given as only a bound, like "3000ms", is
    // refused as empty.
    command.number = kDefaultExpectMilliseconds;
    const std::size_t lastBlank = rest.find_last_of(' ');
    if (lastBlank != std::string_view::npos) {
        const std::string_view last = rest.substr(lastBlank + 1);
        if (last.size() > 2 && last.substr(last.size() - 2) == "ms") {
            const auto bound = ParseInteger(last.substr(0, last.size() - 2), 0, kMaxScriptWaitMilliseconds);
            if (!bound) return Refuse("not a time-out: " + std::string(last));
            command.number = *bound;
            rest = Trim(rest.substr(0, lastBlank));
        }
    }
    if (rest.empty()) return Refuse("expect-command needs a pattern");
    command.text = std::string(rest);
    return {std::move(command), {}};
}

// "tone=HZ", "file=PATH" or "silence": what the far end says into calls from now on.
ScriptLine Voice(ScriptCommand command, std::string_view rest) {
    // "silence" leaves number and text at their defaults. A tone must be within kMinVoiceToneHz to
    // kMaxVoiceToneHz, and "file=" with no path is refused.
    constexpr std::string_view kTone = "tone=", kFile = "file=";
    if (rest == "silence") return {std::move(command), {}};
    if (rest.substr(0, kTone.size()) == kTone) {
        const auto hertz = ParseInteger(rest.substr(kTone.size()), kMinVoiceToneHz, kMaxVoiceToneHz);
        if (!hertz) {
            return Refuse("a voice tone is " + std::to_string(kMinVoiceToneHz) + " to " +
                          std::to_string(kMaxVoiceToneHz) + " Hz: " + std::string(rest));
        }
        command.number = *hertz;
        return {std::move(command), {}};
    }
    if (rest.substr(0, kFile.size()) == kFile && rest.size() > kFile.size()) {
        command.text = std::string(rest.substr(kFile.size()));
        return {std::move(command), {}};
    }
    return Refuse("voice takes tone=HZ, file=PATH or silence");
}
}  // namespace

// '#' makes a comment only as the first non-blank character, so "login bob # x" is refused for its
// extra words.
ScriptLine ParseScriptLine(std::string_view line) {
    if (line.size() > kMaxScriptLineLength) {
        return Refuse("the line is longer than " + std::to_string(kMaxScriptLineLength) + " characters");
    }
    if (line.find('\0') != std::string_view::npos) return Refuse("the line contains a zero byte");
    Tokens tokens(line);
    if (tokens.atEnd() || tokens.rest().front() == '#') return {};
    const std::string_view name = tokens.next();
    const auto known = std::find_if(kVerbs.begin(), kVerbs.end(), [&](const auto& entry) { return entry.first == name; });
    if (known == kVerbs.end()) return Refuse("unknown command \"" + std::string(name) + "\"");
    ScriptCommand command;
    command.verb = known->second;
    // The next word becomes the handle, and the result is the problem text, or nothing when fine.
    // With restAllowed false, any further word is refused.
    const auto handleThen = [&](bool restAllowed) -> std::optional<std::string> {
        command.handle = std::string(tokens.next());
        if (command.handle.empty()) return std::string(name) + " needs a handle";
        if (!restAllowed && !tokens.atEnd()) return "unexpected \"" + std::string(tokens.rest()) + "\"";
        return std::nullopt;
    };
    const auto noArguments = [&]() -> ScriptLine {
        if (!tokens.atEnd()) return Refuse(std::string(name) + " takes no arguments");
        return {std::move(command), {}};
    };

    switch (command.verb) {
        case Verb::Login:
        case Verb::Unfriend:
        case Verb::Call:
            if (auto problem = handleThen(false)) return Refuse(*problem);
            return {std::move(command), {}};
        case Verb::Logout:
        case Verb::Quit:
            return noArguments();
        case Verb::Friend: {
            if (auto problem = handleThen(true)) return Refuse(*problem);
            command.buddy.handle = command.handle;
            std::string problem;
            // Each word is peeked through a fresh Tokens so that the first non-option word is not
            // consumed. That word and everything after it become the display name verbatim, and
            // with nothing left the display name is the handle. For example, "friend bob blocked
            // Bob Smith" gives display name "Bob Smith".
            while (!tokens.atEnd()) {
                const std::string_view rest = tokens.rest();
                Tokens peek(rest);
                if (!TakeFriendOption(peek.next(), command.buddy, problem)) break;
                if (!problem.empty()) return Refuse(problem);
                tokens.next();
            }
            command.buddy.displayName = tokens.atEnd() ? command.handle : std::string(tokens.rest());
            return {std::move(command), {}};
        }
        case Verb::Status:
            if (auto problem = handleThen(true)) return Refuse(*problem);
            // Exactly two words: the handle and one status word.
            command.text = std::string(tokens.next());
            if (command.text.empty() || !tokens.atEnd()) return Refuse("status needs a handle and one status word");
            return {std::move(command), {}};
        case Verb::Ring:
            if (auto problem = handleThen(true)) return Refuse(*problem);
            if (!tokens.atEnd()) {
                // The only word allowed after the handle is "pstn".
                if (tokens.next() != "pstn" || !tokens.atEnd()) return Refuse("ring takes a handle and optionally \"pstn\"");
                command.pstn = true;
            }
            return {std::move(command), {}};
        case Verb::Answer:
        case Verb::Hangup:
        case Verb::GiveUp:
        case Verb::Busy:
        case Verb::Fail:
        case Verb::Hold:
        case Verb::Resume:
            return WithOptionalCallId(std::move(command), tokens);
        case Verb::Voicemail: {
            if (auto problem = handleThen(true)) return Refuse(*problem);
            // Seconds from 0 to 86400, one day.
            const auto seconds = ParseInteger(tokens.next(), 0, 24 * 3600);
            if (!seconds || !tokens.atEnd()) return Refuse("voicemail needs a sender and a length in seconds");
            command.number = *seconds;
            return {std::move(command), {}};
        }
        case Verb::Balance: {
            // The amount runs 0 to 10^12 hundredths, followed by exactly one currency word.
            const auto amount = ParseInteger(tokens.next(), 0, 1'000'000'000'000);
            command.text = std::string(tokens.next());
            if (!amount || command.text.empty() || !tokens.atEnd()) {
                return Refuse("balance needs an amount in hundredths and a currency");
            }
            command.number = *amount;
            return {std::move(command), {}};
        }
        case Verb::Chat:
            if (auto problem = handleThen(true)) return Refuse(*problem);
            if (tokens.atEnd()) return Refuse("chat needs a sender and a text");
            command.text = std::string(tokens.rest());
            return {std::move(command), {}};
        case Verb::AttachResult: {
            const auto result = ParseInteger(tokens.next(), 0, 3);
            if (!result || !tokens.atEnd()) return Refuse("attach-result takes 0, 1, 2 or 3");
            command.number = *result;
            return {std::move(command), {}};
        }
        // Both take the rest of the line verbatim, inner blanks included. Echo may be empty, send
        // may not.
        case Verb::Send:
        case Verb::Echo:
            command.text = std::string(tokens.rest());
            if (command.verb == Verb::Send && command.text.empty()) return Refuse("send needs a line");
            return {std::move(command), {}};
        case Verb::Wait: {
            const auto milliseconds = ParseInteger(tokens.next(), 0, kMaxScriptWaitMilliseconds);
            if (!milliseconds || !tokens.atEnd()) {
                return Refuse("wait takes milliseconds up to " + std::to_string(kMaxScriptWaitMilliseconds));
            }
            command.number = *milliseconds;
            return {std::move(command), {}};
        }
        case Verb::ExpectCommand:
            return ExpectCommand(std::move(command), tokens.rest());
        case Verb::Voice:
            return Voice(std::move(command), tokens.rest());
    }
    // Reached only for a verb value that no case above handles.
    return Refuse("unknown command");
}

// Lines are numbered from 1, and the first bad line stops the check. A final newline adds no extra
// line, since the loop ends once the text is empty. The result is empty when every line parses.
std::string CheckScript(std::string_view text) {
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        ++number;
        const ScriptLine parsed = ParseScriptLine(text.substr(0, end));
        if (!parsed.error.empty()) return "line " + std::to_string(number) + ": " + parsed.error;
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return {};
}

}  // namespace kolm::sim::skype
