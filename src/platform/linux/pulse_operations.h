#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linux/pulse_connection.h"
#include "platform/audio_mixer.h"

namespace kolm::platform::linux_backend {

// A sink or source as the server describes it at one moment.
struct PulseDeviceState {
    std::uint32_t index = PA_INVALID_INDEX;
    std::string name;         // the server's name of it
    std::string description;  // what the user is shown
    std::uint32_t card = PA_INVALID_INDEX;
    std::vector<pa_volume_t> volumes;  // one per channel
    bool muted = false;
    bool monitor = false;  // a source that records what a sink plays
    std::uint32_t monitorOf = PA_INVALID_INDEX;  // that sink's index

    // A device of the same card, or the same device when it belongs to none.
    bool sameCard(const PulseDeviceState& other) const {
        return card != PA_INVALID_INDEX ? card == other.card : name == other.name;
    }
};

// A list of the server refused beyond this many devices (no desktop has that many).
inline constexpr std::size_t kMaxPulseDevices = 512;
// Names and descriptions are cut off at this length.
inline constexpr std::size_t kMaxPulseText = 1024;

// Every call below is made under the connection's lock, off its thread, and waits for the server
// at most the connection's time-out.

// The sinks (playback) or sources (capture); nothing when the server is gone or did not answer.
std::optional<std::vector<PulseDeviceState>> ListPulseDevices(const PulseConnection& connection, AudioDirection side);
// The sink or (non-monitor) source whose server name, else whose description, is `device`;
// kNoDevice when there is none, kFailed when the server is gone or did not answer.
AudioResult<PulseDeviceState> FindPulseDevice(const PulseConnection& connection, AudioDirection side,
                                              std::string_view device);
// The monitor source of the sink whose server name, else whose description, is `sink`: what that
// sink plays. Apart from FindPulseDevice, so that the programs' own look-ups never offer a monitor.
AudioResult<PulseDeviceState> FindPulseMonitor(const PulseConnection& connection, std::string_view sink);
// Starts an operation on the context with a success callback and waits for its answer; false when
// the server refused it, did not answer or is gone.
bool RunPulseOperation(const PulseConnection& connection,
                       const std::function<pa_operation*(pa_context*, pa_context_success_cb_t, void*)>& start);
// The server's default sink (playback) or source (capture) by its name.
std::optional<std::string> PulseDefaultDevice(const PulseConnection& connection, AudioDirection side);

// Asks for the sinks (playback) or sources (capture) without waiting: `done` is called on the
// connection's thread with the list, or with nothing when the server failed to give it.
void ListPulseDevicesLater(pa_context* context, AudioDirection side,
                           std::function<void(std::optional<std::vector<PulseDeviceState>>)> done);

// Asks for one sink (playback) or source (capture) by index without waiting: `done` is called on
// the connection's thread with it, or with nothing when it is gone or the server failed.
void PulseDeviceLater(pa_context* context, AudioDirection side, std::uint32_t index,
                      std::function<void(std::optional<PulseDeviceState>)> done);

// Mixer volume (0..65535) and the server's volume (0..PA_VOLUME_NORM) of one channel.
std::uint16_t ToMixerVolume(pa_volume_t volume);
pa_volume_t ToPulseVolume(std::uint16_t volume);

}  // namespace kolm::platform::linux_backend
