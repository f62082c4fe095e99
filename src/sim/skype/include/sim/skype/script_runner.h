#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/event_loop.h"
#include "sim/skype/script.h"

namespace kolm::sim::skype {

// Runs a skype-sim script one line after the other on the simulator's loop, while the client keeps
// talking to it. "wait" and "expect-command" hold the script on loop timers; the loop goes on
// meanwhile.
//
// "expect-command" looks at the commands received since the command the previous expectation
// matched (from the start at first), oldest first, so a command that arrived before the line was
// reached still counts once.
//
// Exit codes: 0 done (end of input or "quit"), 1 an expected command did not come in time, 2 a bad
// line or a line that could not be done. Problems go to `errors` as "script line N: ...".
class ScriptRunner {
public:
    struct Hooks {
        // Does everything but wait, expect-command, echo and quit; returns a problem, empty when done.
        std::function<std::string(const ScriptCommand&)> perform;
        std::function<void(const std::string& line)> output;  // "echo" texts and "OK <line>"
        std::function<void(const std::string& problem)> errors;
        std::function<void(int exitCode)> finished;
    };

    static constexpr std::uint32_t kWaitTimer = 0x5A01;
    static constexpr std::uint32_t kExpectTimer = 0x5A02;
    static constexpr std::size_t kMaxRememberedCommands = 10000;
    static constexpr std::size_t kMaxPendingLines = 100000;

    ScriptRunner(platform::EventLoop& loop, Hooks hooks);

    // Adds script text; lines end at '\n'. A partial last line waits for more text or endInput().
    void addText(std::string_view text);
    void endInput();
    // Runs the lines that can run now.
    void pump();
    // A timer of this runner fired; false for other timers.
    bool onTimer(std::uint32_t timerId);
    // A command the client sent (without a "#id" prefix).
    void commandReceived(const std::string& command);

    bool done() const { return exitCode_.has_value(); }
    std::optional<int> exitCode() const { return exitCode_; }
    int lineNumber() const { return lineNumber_; }
    // Lines taken but not yet run (a bounded reader stops feeding text while this is high).
    std::size_t pendingLines() const { return lines_.size(); }

private:
    // False while the command holds the script.
    bool execute(const ScriptCommand& command);
    bool matchExpectation();
    void fail(int exitCode, const std::string& problem);
    void finish(int exitCode);

    platform::EventLoop& loop_;
    Hooks hooks_;
    std::deque<std::string> lines_;
    std::string partialLine_;
    bool inputEnded_ = false;
    bool pumping_ = false;
    int lineNumber_ = 0;
    std::string currentLine_;
    bool waiting_ = false;
    std::optional<std::string> expectedPattern_;
    std::deque<std::string> receivedCommands_;
    std::optional<int> exitCode_;
};

}  // namespace kolm::sim::skype
