#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "linux/pulse_connection.h"
#include "linux/pulse_operations.h"
#include "platform/audio_mixer.h"

namespace kolm::platform::linux_backend {

// The mixer of the PulseAudio server: a device is a sink (playback) or a non-monitor source
// (capture), named by its server name or its description; the default devices are the server's.
// Volumes map 0..65535 onto the server's 0..100 %. PulseAudio has no card switches (microphone
// monitor, automatic gain): those answer kNotThere.
//
// Watches follow the server's change events for every sink and source of the watched device's card
// (the device itself when it has no card). When the server comes back, or is reached for the first
// time after a watch was made, every watch is told kServerBack.
class PulseAudioMixer final : public AudioMixer {
public:
    explicit PulseAudioMixer(PulseConnection& connection);
    PulseAudioMixer(const PulseAudioMixer&) = delete;
    PulseAudioMixer& operator=(const PulseAudioMixer&) = delete;
    ~PulseAudioMixer() override;

    AudioResult<std::vector<std::uint16_t>> volume(AudioDirection side, std::string_view device) override;
    AudioStatus setVolume(AudioDirection side, std::string_view device,
                          std::span<const std::uint16_t> channels) override;
    AudioResult<bool> mute(AudioDirection side, std::string_view device) override;
    AudioStatus setMute(AudioDirection side, std::string_view device, bool muted) override;
    AudioResult<bool> cardSwitch(AudioDirection side, std::string_view device, CardSwitch which) override;
    AudioStatus setCardSwitch(AudioDirection side, std::string_view device, CardSwitch which, bool on) override;
    AudioResult<std::uint64_t> watch(AudioDirection side, std::string_view device, EventLoop& loop,
                                     MessageId message) override;
    void unwatch(std::uint64_t watchId) override;
    AudioResult<std::string> defaultDevice(AudioDirection side) override;
    AudioStatus setDefaultDevice(AudioDirection side, std::string_view device) override;

private:
    struct Watch {
        AudioDirection side;
        std::string device;
        EventLoop* loop;
        MessageId message;
        // The watched device as last seen; nothing until the server has shown it.
        std::optional<PulseDeviceState> anchor;
    };
    using DeviceKey = std::pair<AudioDirection, std::uint32_t>;

    // A device that is there, or the status that says why not.
    AudioResult<PulseDeviceState> find(AudioDirection side, std::string_view device) const;
    // The connection's callbacks, on its thread.
    void serverReady();
    void serverEvent(pa_subscription_event_type_t type, std::uint32_t index);
    void deviceSeen(AudioDirection side, PulseDeviceState state, bool tell);
    // Rebuilds what the watches know from the whole lists of sinks and sources.
    void relearn(const std::vector<PulseDeviceState>& sinks, const std::vector<PulseDeviceState>& sources);
    void post(const Watch& watch, AudioDirection side, MixerChange what) const;

    PulseConnection& connection_;
    // Callbacks of operations still running check it: null once the mixer is gone.
    std::shared_ptr<PulseAudioMixer*> self_;
    // Under the connection's lock.
    std::map<std::uint64_t, Watch> watches_;
    std::map<DeviceKey, PulseDeviceState> known_;
    std::uint64_t nextWatch_ = 1;
};

}  // namespace kolm::platform::linux_backend
