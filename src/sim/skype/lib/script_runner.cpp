/*
 * Runs a script fed in pieces. addText splits incoming text into bounded lines, endInput marks the
 * end, and pump executes lines until a wait or expect-command blocks, the script finishes, or the
 * lines run out. Those two verbs arm loop timers, and onTimer or commandReceived resume pumping.
 * Each completed line is echoed as "OK <line>" through hooks_.output. A bad line or refused action
 * ends the run with code 2, an unmet expectation with code 1, and finish reports the code once
 * through hooks_.finished. Verbs other than wait, expect-command, echo and quit go to
 * hooks_.perform.
 */
#include "sim/skype/script_runner.h"

#include "sim/skype/api_text.h"

namespace kolm::sim::skype {

namespace {
using Verb = ScriptCommand::Verb;

// Also strips a leading '\r', and an all-blank line gives an empty string.
std::string Trimmed(std::string_view line) {
    const auto first = line.find_first_not_of(" \t\r");
    const auto last = line.find_last_not_of(" \t\r");
    return first == std::string_view::npos ? std::string() : std::string(line.substr(first, last - first + 1));
}
}  // namespace

ScriptRunner::ScriptRunner(platform::EventLoop& loop, Hooks hooks) : loop_(loop), hooks_(std::move(hooks)) {}

// A line split across calls is carried in partialLine_. Complete lines beyond kMaxPendingLines are
// dropped.
void ScriptRunner::addText(std::string_view text) {
    for (char c : text) {
        if (c != '\n') {
            // An overlong line is kept one character too long, so that the parser refuses it.
            if (partialLine_.size() <= kMaxScriptLineLength) partialLine_ += c;
            continue;
        }
        if (lines_.size() < kMaxPendingLines) lines_.push_back(std::move(partialLine_));
        partialLine_.clear();
    }
}

void ScriptRunner::endInput() {
    // A last line with no newline is still run.
    if (!partialLine_.empty()) lines_.push_back(std::move(partialLine_));
    partialLine_.clear();
    inputEnded_ = true;
}

void ScriptRunner::pump() {
    // A line may lead to a command from the client and from there back here: run one loop only.
    if (pumping_) return;
    pumping_ = true;
    while (!done() && !waiting_ && !lines_.empty()) {
        const std::string line = std::move(lines_.front());
        lines_.pop_front();
        ++lineNumber_;
        const ScriptLine parsed = ParseScriptLine(line);
        if (!parsed.error.empty()) {
            fail(2, parsed.error);
            break;
        }
        // Blank and comment lines print no OK and leave currentLine_ unchanged.
        if (!parsed.command) continue;
        currentLine_ = Trimmed(line);
        // execute returns true only when the line finished now. Waits, expectations, quit and
        // failures print their own OK later, or none.
        if (execute(*parsed.command) && !done() && hooks_.output) hooks_.output("OK " + currentLine_);
    }
    pumping_ = false;
    if (!done() && !waiting_ && lines_.empty() && inputEnded_) finish(0);
}

bool ScriptRunner::execute(const ScriptCommand& command) {
    switch (command.verb) {
        case Verb::Wait:
            waiting_ = true;
            loop_.setTimer(kWaitTimer, platform::Milliseconds(command.number));
            return false;
        case Verb::ExpectCommand:
            expectedPattern_ = command.text;
            // A command that arrived before this line ran can already satisfy the expectation.
            if (matchExpectation()) {
                expectedPattern_.reset();
                return true;
            }
            waiting_ = true;
            loop_.setTimer(kExpectTimer, platform::Milliseconds(command.number));
            return false;
        case Verb::Echo:
            if (hooks_.output) hooks_.output(command.text);
            return true;
        case Verb::Quit:
            // Prints OK itself, since after finish done() is true and pump prints nothing more.
            if (hooks_.output) hooks_.output("OK " + currentLine_);
            finish(0);
            return false;
        default:
            break;
    }
    // perform returns an empty string on success, and with no perform hook the line fails.
    if (const std::string problem = hooks_.perform ? hooks_.perform(command) : "cannot be done here"; !problem.empty()) {
        fail(2, problem);
        return false;
    }
    return true;
}

// Foreign timers return false and are left to the caller. Ours is killed on its first firing. A
// wait that expires continues the script, and an expect that expires ends it with code 1.
bool ScriptRunner::onTimer(std::uint32_t timerId) {
    if (timerId != kWaitTimer && timerId != kExpectTimer) return false;
    loop_.killTimer(timerId);
    if (done() || !waiting_) return true;
    if (timerId == kWaitTimer) {
        waiting_ = false;
        if (hooks_.output) hooks_.output("OK " + currentLine_);
        pump();
    } else if (expectedPattern_) {
        const std::string pattern = *expectedPattern_;
        expectedPattern_.reset();
        fail(1, "no command matching \"" + pattern + "\" arrived in time");
    }
    return true;
}

void ScriptRunner::commandReceived(const std::string& command) {
    receivedCommands_.push_back(command);
    // Only the newest kMaxRememberedCommands commands are kept, even with no expectation pending,
    // so a later expect-command can match them.
    if (receivedCommands_.size() > kMaxRememberedCommands) receivedCommands_.pop_front();
    if (!expectedPattern_ || done() || !matchExpectation()) return;
    expectedPattern_.reset();
    loop_.killTimer(kExpectTimer);
    waiting_ = false;
    if (hooks_.output) hooks_.output("OK " + currentLine_);
    pump();
}

// Takes the first match in arrival order and removes it along with everything older. With [A, B,
// C] and a pattern matching B, only [C] remains for later expectations.
bool ScriptRunner::matchExpectation() {
    for (auto it = receivedCommands_.begin(); it != receivedCommands_.end(); ++it) {
        if (!WildcardMatch(*expectedPattern_, *it)) continue;
        receivedCommands_.erase(receivedCommands_.begin(), it + 1);
        return true;
    }
    return false;
}

void ScriptRunner::fail(int exitCode, const std::string& problem) {
    if (hooks_.errors) hooks_.errors("script line " + std::to_string(lineNumber_) + ": " + problem);
    finish(exitCode);
}

// Only the first call counts. Both timers are killed so no stale timeout fires afterwards.
void ScriptRunner::finish(int exitCode) {
    if (done()) return;
    exitCode_ = exitCode;
    waiting_ = false;
    loop_.killTimer(kWaitTimer);
    loop_.killTimer(kExpectTimer);
    if (hooks_.finished) hooks_.finished(exitCode);
}

}  // namespace kolm::sim::skype
