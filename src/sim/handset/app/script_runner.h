#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "handset_endpoint.h"
#include "handset_sound.h"
#include "sim/handset_script.h"
#include "sim/key_map.h"

class QSocketNotifier;

namespace kolm::sim {

// Runs a handset-sim script against the handset, one line after the other, while the host keeps
// talking to it over the bus. Waits (wait, expect-*) let the event loop run; an expectation is
// checked again whenever the handset changed, until its bound runs out.
//
// speak and listen wait for the sound server the same way; what was heard, or why the sound server
// could not be used, is a NOTE of the transcript.
//
// Writes "OK <line>" for every command done, "DUMP ..." lines for dump, and the problem with its
// line number to `errors` when a line is wrong (exit code 2) or an expectation is not met (1).
class ScriptRunner final : public QObject {
    Q_OBJECT

public:
    using Output = std::function<void(const std::string& line)>;

    static constexpr std::size_t kMaxScriptBytes = 1 << 20;

    ScriptRunner(HandsetEndpoint& endpoint, HandsetSound& sound, Output output, Output errors,
                 std::chrono::milliseconds expectWait);
    ~ScriptRunner() override;

    // Takes the whole file now; false, with `error` set, when it cannot be read or is too large.
    bool loadFile(const std::string& path, std::string& error);
    // Takes standard input as it arrives (a file redirected to it is read at once).
    bool followStandardInput(std::string& error);
    // Runs from the event loop, so that finished() always reaches a running loop.
    void start();
    // Keys may be named by the actions `keys` gives them.
    void setKeyMap(KeyMap keys) { keys_ = std::move(keys); }

signals:
    void finished(int exitCode);

private:
    KeyMap keys_;
    struct Expectation {
        std::function<bool()> met;
        std::string wanted;                  // for the failure message
        std::function<std::string()> shown;  // what there was instead
    };

    void addText(std::string_view text);
    void endInput();
    void readStandardInput();
    void pump();
    // False while the command waits; the pump resumes when it is done.
    bool execute(const ScriptCommand& command);
    bool executeKey(const ScriptCommand& command);
    // Waits for the sound server; a failure is noted in the transcript and the script goes on.
    bool executeSound(const ScriptCommand& command);
    // A waiting command is done: acknowledged, and the next line follows.
    void resume();
    bool expect(Expectation expectation);
    void checkExpectation();
    void failExpectation();
    void dump();
    void fail(int exitCode, const std::string& problem);
    void finish(int exitCode);

    HandsetEndpoint& endpoint_;
    HandsetSound& sound_;
    Output output_;
    Output errors_;
    std::chrono::milliseconds expectWait_;

    std::deque<std::string> lines_;
    std::string partialLine_;
    bool inputEnded_ = false;
    int lineNumber_ = 0;
    std::string currentLine_;
    bool waiting_ = false;
    bool done_ = false;
    std::optional<Expectation> expectation_;
    QTimer waitTimer_;
    QTimer expectationDeadline_;
    std::unique_ptr<QSocketNotifier> standardInput_;
};

}  // namespace kolm::sim
