#pragma once

#include <sys/types.h>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kolm::systemtest {

// A started program talked to through its stdin and stdout, one line at a time. Every wait is
// bounded, so a peer that hangs fails the test instead of stopping it.
class PeerProcess {
public:
    static constexpr std::chrono::milliseconds kDefaultWait{5000};

    // Starts `program` with `arguments` (no shell). Check running() afterwards.
    PeerProcess(const std::string& program, const std::vector<std::string>& arguments);
    // Closes its input and gives it a moment to end, then kills it.
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    bool running() const { return pid_ > 0; }

    void send(const std::string& line);
    // Ends its input, as a closed terminal would.
    void closeInput();
    // Asks it to stop, as the session does at log-out (SIGTERM).
    void terminate();
    // The first line starting with `prefix` that arrives (or has arrived and was not yet taken);
    // lines that do not match stay for later waits.
    std::optional<std::string> waitFor(const std::string& prefix,
                                       std::chrono::milliseconds bound = kDefaultWait);
    // Sends `line` and returns the rest of the first line whose first word is `replyWord`.
    std::optional<std::string> ask(const std::string& line, const std::string& replyWord);

    // The exit status once it has ended, nothing if it is still running after `bound`.
    std::optional<int> waitForExit(std::chrono::milliseconds bound = kDefaultWait);

private:
    std::optional<std::string> waitForLine(const std::function<bool(const std::string&)>& wanted,
                                           std::chrono::milliseconds bound);
    // Reads what arrives within `bound`; false on end of output or time-out.
    bool readSome(std::chrono::milliseconds bound);

    pid_t pid_ = -1;
    int channel_ = -1;  // the child's stdin and stdout
    bool ended_ = false;
    std::string partial_;
    std::deque<std::string> lines_;
    std::optional<int> exitStatus_;
};

}  // namespace kolm::systemtest
