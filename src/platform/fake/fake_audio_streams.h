#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fake_audio_devices.h"
#include "fake_event_loop.h"
#include "platform/audio_streams.h"

namespace kolm::platform::fake {

// Streams on the devices of a FakeAudioDevices, running on virtual time: a playback stream consumes
// `rate` frames per second of virtual time into its device's `played` samples, a capture stream
// produces them from its device's `toCapture` samples (then silence). Both work in steps of the
// request's period, posting a progress notice for each step that moved samples; a playback stream
// that was finished posts kEnded in the step that plays its last frame; a stream whose device was
// removed posts kFailed at its next step and stays dead. Frames per step are counted from the
// stream's start, so no rounding drifts (44100 Hz in 30 ms steps plays exactly 44100 frames a second).
//
// Streams must not outlive this object nor the devices.
class FakeAudioStreams final : public AudioStreams {
public:
    struct Opened {
        AudioDirection side;
        std::string device;  // the device's name (the default's name for an empty request)
        PcmFormat format;
        bool operator==(const Opened&) const = default;
    };

    FakeAudioStreams(VirtualTime& time, FakeAudioDevices& devices) : time_(time), devices_(devices) {}

    AudioResult<std::unique_ptr<PlaybackStream>> openPlayback(const StreamRequest& request) override;
    AudioResult<std::unique_ptr<CaptureStream>> openCapture(const StreamRequest& request) override;

    // Every stream opened, in order.
    const std::vector<Opened>& opened() const { return opened_; }
    // Streams alive now.
    int liveStreams() const { return live_; }

private:
    class Stream;
    class FakePlayback;
    class FakeCapture;

    AudioStatus check(AudioDirection side, const StreamRequest& request, std::string& deviceName);

    VirtualTime& time_;
    FakeAudioDevices& devices_;
    std::vector<Opened> opened_;
    int live_ = 0;
};

}  // namespace kolm::platform::fake
