#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kolm::testing {

// A PulseAudio daemon of the test's own, in a folder of its own, never the machine's sound server:
// a unix socket in that folder and the modules the test names (null sinks, null sources, ...).
class PrivateSoundServer {
public:
    // `modules`: "module-null-sink sink_name=speaker", one entry per module loaded at start.
    explicit PrivateSoundServer(std::vector<std::string> modules);
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;
    ~PrivateSoundServer();

    // Starts the daemon and waits until it answers; false when it did not come up.
    bool start();
    // Ends the daemon (SIGTERM) and waits for it.
    void stop();
    bool running() const { return pid_ > 0; }

    // As libpulse and pactl take it: "unix:/tmp/.../native".
    std::string address() const { return "unix:" + (folder_ / "native").string(); }
    // Runs pactl against this server with `arguments` (no shell); its exit code.
    int pactl(const std::vector<std::string>& arguments) const;
    // pactl's standard output.
    std::string pactlOutput(const std::vector<std::string>& arguments) const;

private:
    std::filesystem::path folder_;
    std::vector<std::string> modules_;
    pid_t pid_ = -1;
};

}  // namespace kolm::testing
