#pragma once

#include "linux/pulse_connection.h"
#include "platform/audio_streams.h"

namespace kolm::platform::linux_backend {

// Playback and capture streams on the PulseAudio server (PipeWire's too), in signed 16-bit samples.
// A stream stays on the device it was opened on: when that device goes away the stream fails
// (kFailed) rather than moving to another device, as does every stream when the server goes away.
// Progress is told at most once until the caller writes or reads again.
class PulseAudioStreams final : public AudioStreams {
public:
    explicit PulseAudioStreams(PulseConnection& connection) : connection_(connection) {}

    AudioResult<std::unique_ptr<PlaybackStream>> openPlayback(const StreamRequest& request) override;
    AudioResult<std::unique_ptr<CaptureStream>> openCapture(const StreamRequest& request) override;
    // Records what the sink named by `request.device` plays, from its monitor source: for the tools
    // that listen to a speaker (the virtual handset, tests). Not part of AudioStreams, whose device
    // names never include a monitor; kNoDevice when there is no such sink.
    AudioResult<std::unique_ptr<CaptureStream>> openMonitorCapture(const StreamRequest& request);

private:
    PulseConnection& connection_;
};

}  // namespace kolm::platform::linux_backend
