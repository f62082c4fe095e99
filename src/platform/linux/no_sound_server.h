#pragma once

#include "platform/audio_devices.h"
#include "platform/audio_mixer.h"
#include "platform/audio_streams.h"

namespace kolm::platform::linux_backend {

// The sound server as the middleware sees it until the PulseAudio mixer and streams are wired in:
// no devices, every mixer call kFailed, no stream opens. The handset's sound part runs on it and
// does nothing audible, honestly so.
class NoSoundServer final : public AudioDeviceList, public AudioMixer, public AudioStreams {
public:
    std::vector<std::string> outputDevices() override { return {}; }
    std::vector<std::string> inputDevices() override { return {}; }

    AudioResult<std::vector<std::uint16_t>> volume(AudioDirection, std::string_view) override { return {}; }
    AudioStatus setVolume(AudioDirection, std::string_view, std::span<const std::uint16_t>) override {
        return AudioStatus::kFailed;
    }
    AudioResult<bool> mute(AudioDirection, std::string_view) override { return {}; }
    AudioStatus setMute(AudioDirection, std::string_view, bool) override { return AudioStatus::kFailed; }
    AudioResult<bool> cardSwitch(AudioDirection, std::string_view, CardSwitch) override { return {}; }
    AudioStatus setCardSwitch(AudioDirection, std::string_view, CardSwitch, bool) override {
        return AudioStatus::kFailed;
    }
    AudioResult<std::uint64_t> watch(AudioDirection, std::string_view, EventLoop&, MessageId) override { return {}; }
    void unwatch(std::uint64_t) override {}
    AudioResult<std::string> defaultDevice(AudioDirection) override { return {}; }
    AudioStatus setDefaultDevice(AudioDirection, std::string_view) override { return AudioStatus::kFailed; }

    AudioResult<std::unique_ptr<PlaybackStream>> openPlayback(const StreamRequest&) override {
        return {AudioStatus::kNoDevice, nullptr};
    }
    AudioResult<std::unique_ptr<CaptureStream>> openCapture(const StreamRequest&) override {
        return {AudioStatus::kNoDevice, nullptr};
    }
};

}  // namespace kolm::platform::linux_backend
