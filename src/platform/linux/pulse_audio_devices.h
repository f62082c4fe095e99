#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "linux/pulse_device_query.h"
#include "platform/audio_devices.h"

namespace kolm::platform::linux_backend {

// The sinks and sources of the PulseAudio server (PipeWire's too), named by their descriptions, in
// the server's order (by index, which only grows as devices come). Monitor sources are left out: no
// microphone a user would pick. Each call asks the server anew and blocks for at most the time-out;
// a server that is not running is never started and gives an empty list, as does one that answers
// too late or too much.
class PulseAudioDevices final : public AudioDeviceList {
public:
    // `server` as libpulse takes it ("unix:/run/user/1000/pulse/native"); empty: the user's default.
    explicit PulseAudioDevices(std::string server = {},
                               std::chrono::milliseconds timeout = PulseDeviceQuery::kDefaultTimeout)
        : query_(std::move(server), timeout) {}

    std::vector<std::string> outputDevices() override;
    std::vector<std::string> inputDevices() override;

private:
    PulseDeviceQuery query_;
};

}  // namespace kolm::platform::linux_backend
