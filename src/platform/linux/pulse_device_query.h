#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/usb_devices.h"

namespace kolm::platform::linux_backend {

// A sink or source of the sound server.
struct PulseDevice {
    std::string name;      // what the server is asked for by name
    std::string alsaCard;  // the "alsa.card" property: the card number as text; empty when not an ALSA device
    bool monitor = false;  // a source that records what a sink plays
    std::string description;  // what the user is shown (empty when longer than kMaxNameLength)
    bool operator==(const PulseDevice&) const = default;
};

struct PulseDeviceList {
    std::vector<PulseDevice> sinks;
    std::vector<PulseDevice> sources;
};

// Lists the sinks and sources of the PulseAudio server (PipeWire's too) over a connection that lives
// only for the one question. The call blocks its thread for at most the time-out.
class PulseDeviceQuery {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{2000};
    // A server list is refused beyond these (an answer this long is not a desktop's).
    static constexpr std::size_t kMaxDevices = 512;
    static constexpr std::size_t kMaxNameLength = 1024;

    // `server` as libpulse takes it ("unix:/run/user/1000/pulse/native"); empty: the user's default
    // server. A server that is not running is never started.
    explicit PulseDeviceQuery(std::string server = {}, std::chrono::milliseconds timeout = kDefaultTimeout)
        : server_(std::move(server)), timeout_(timeout) {}

    // Nothing when no server answered both lists in time.
    std::optional<PulseDeviceList> list() const;
    std::chrono::milliseconds timeout() const { return timeout_; }

private:
    std::string server_;
    std::chrono::milliseconds timeout_;
};

// The sink and the (non-monitor) source of ALSA card `card`, the first of each in list order;
// nothing unless both are there.
std::optional<AudioDeviceNames> CardDeviceNames(const PulseDeviceList& devices, int card);

}  // namespace kolm::platform::linux_backend
