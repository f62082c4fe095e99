#pragma once

#include <utility>

#include "linux/pulse_audio_devices.h"
#include "linux/pulse_audio_mixer.h"
#include "linux/pulse_audio_streams.h"
#include "linux/pulse_connection.h"

namespace kolm::platform::linux_backend {

// The sound server as the programs use it: its devices, its mixer and its streams over one
// connection that comes back by itself when the server restarts or starts late.
class PulseSoundServer {
public:
    explicit PulseSoundServer(PulseConnection::Options options = {})
        : devices_(options.server), connection_(std::move(options)), mixer_(connection_), streams_(connection_) {}

    AudioDeviceList& devices() { return devices_; }
    AudioMixer& mixer() { return mixer_; }
    // The Pulse streams themselves, for the monitor recording beyond AudioStreams.
    PulseAudioStreams& streams() { return streams_; }

private:
    PulseAudioDevices devices_;
    PulseConnection connection_;
    PulseAudioMixer mixer_;
    PulseAudioStreams streams_;
};

}  // namespace kolm::platform::linux_backend
