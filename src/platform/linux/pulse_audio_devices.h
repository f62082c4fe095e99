#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/audio_devices.h"

namespace kolm::platform::linux_backend {

// The sinks and sources of the PulseAudio server (PipeWire's too), named by their descriptions, in
// the server's order (by index, which only grows as devices come). Each call opens a connection for
// the one question and blocks for at most the time-out; a server that is not running is never
// started and gives an empty list, as does one that answers too late or too much.
class PulseAudioDevices final : public AudioDeviceList {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{2000};
    // An answer beyond these is not a desktop's: it is refused as a whole.
    static constexpr std::size_t kMaxDevices = 512;
    static constexpr std::size_t kMaxDescriptionLength = 1024;

    // `server` as libpulse takes it ("unix:/run/user/1000/pulse/native"); empty: the user's default.
    explicit PulseAudioDevices(std::string server = {}, std::chrono::milliseconds timeout = kDefaultTimeout)
        : server_(std::move(server)), timeout_(timeout) {}

    std::vector<std::string> outputDevices() override;
    std::vector<std::string> inputDevices() override;

private:
    enum class Direction { Output, Input };
    std::vector<std::string> query(Direction direction) const;

    std::string server_;
    std::chrono::milliseconds timeout_;
};

}  // namespace kolm::platform::linux_backend
