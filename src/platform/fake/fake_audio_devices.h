#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/audio_devices.h"
#include "platform/audio_mixer.h"

namespace kolm::platform::fake {

// One in-memory sound device: its mixer controls, what was played to it and what it will capture.
struct FakeSoundDevice {
    std::string name;
    // Devices with the same card share the card's switches and change notices. Empty: its own card.
    std::string card;
    std::vector<std::uint16_t> volume{kMaxMixerVolume, kMaxMixerVolume};
    bool muted = false;
    // Playback devices: every sample played, in order, as the streams wrote it (volume and mute are
    // not applied).
    std::vector<std::int16_t> played;
    // Capture devices: the samples the next capture produces, in order; silence after them.
    std::deque<std::int16_t> toCapture;

    // A device of its own card with `channels` channels at full volume, unmuted.
    static FakeSoundDevice named(std::string name, std::size_t channels = 2) {
        FakeSoundDevice device;
        device.name = std::move(name);
        device.volume.assign(channels, kMaxMixerVolume);
        return device;
    }
};

// Sound devices the test describes, with mixer controls that record what was set and post change
// notices like a sound server. Counts how often the device lists were asked for.
class FakeAudioDevices final : public AudioDeviceList, public AudioMixer {
public:
    std::vector<std::string> outputDevices() override;
    std::vector<std::string> inputDevices() override;

    AudioResult<std::vector<std::uint16_t>> volume(AudioDirection side, std::string_view device) override;
    AudioStatus setVolume(AudioDirection side, std::string_view device, std::span<const std::uint16_t> channels) override;
    AudioResult<bool> mute(AudioDirection side, std::string_view device) override;
    AudioStatus setMute(AudioDirection side, std::string_view device, bool muted) override;
    AudioResult<bool> cardSwitch(AudioDirection side, std::string_view device, CardSwitch which) override;
    AudioStatus setCardSwitch(AudioDirection side, std::string_view device, CardSwitch which, bool on) override;
    AudioResult<std::uint64_t> watch(AudioDirection side, std::string_view device, EventLoop& loop,
                                     MessageId message) override;
    void unwatch(std::uint64_t watchId) override;
    // The default is the device set last, else the first of the side. A set is logged as
    // "playback Kolm Phone default".
    AudioResult<std::string> defaultDevice(AudioDirection side) override;
    AudioStatus setDefaultDevice(AudioDirection side, std::string_view device) override;

    // ---- set-up and outside events ----

    // Replaces the devices of a side by new ones with these names (two channels at full volume,
    // unmuted); a name that was there keeps its device.
    void setOutputDevices(std::vector<std::string> names);
    void setInputDevices(std::vector<std::string> names);
    void addDevice(AudioDirection side, FakeSoundDevice device);
    void removeDevice(AudioDirection side, std::string_view name);
    // Gives a card a switch (the card of a device is its `card`, or its name).
    void addCardSwitch(std::string_view card, CardSwitch which, bool on);
    // The sound server restarted: every watch of `device`'s card is told kServerBack.
    void restartServer(AudioDirection side, std::string_view device);
    // When false, every mixer call answers kFailed and the lists are empty (no sound server).
    void setReachable(bool reachable) { reachable_ = reachable; }

    // Changes a control as another program (or the user) would: change notices, no log entry.
    void changeVolumeOutside(AudioDirection side, std::string_view device, std::vector<std::uint16_t> channels);
    void changeMuteOutside(AudioDirection side, std::string_view device, bool muted);
    void changeSwitchOutside(std::string_view card, CardSwitch which, bool on);

    // ---- inspection ----

    FakeSoundDevice* device(AudioDirection side, std::string_view name);
    // The device an empty name means, or nullptr.
    FakeSoundDevice* deviceOrDefault(AudioDirection side, std::string_view name);
    bool reachable() const { return reachable_; }
    // Every successful set through the mixer interface, one line each, for example
    // "playback Kolm Phone volume 65535,0", "capture Kolm Phone mute 1",
    // "capture Kolm Phone switch automatic-gain 0".
    const std::vector<std::string>& mixerLog() const { return mixerLog_; }
    std::size_t watchCount() const { return watches_.size(); }

    int outputQueries() const { return outputQueries_; }
    int inputQueries() const { return inputQueries_; }

private:
    struct Watch {
        std::string card;
        EventLoop* loop = nullptr;
        MessageId message = 0;
    };

    static std::size_t Index(AudioDirection side) { return side == AudioDirection::kPlayback ? 0 : 1; }
    static std::string CardOf(const FakeSoundDevice& device) { return device.card.empty() ? device.name : device.card; }
    void replaceDevices(AudioDirection side, std::vector<std::string> names);
    void notify(std::string_view card, AudioDirection side, MixerChange what);
    bool applyVolume(AudioDirection side, FakeSoundDevice& device, std::span<const std::uint16_t> channels);
    bool applyMute(AudioDirection side, FakeSoundDevice& device, bool muted);
    bool applySwitch(std::string_view card, CardSwitch which, bool on);
    void log(AudioDirection side, std::string_view device, std::string_view what);

    // [0] playback, [1] capture, in list order.
    std::vector<FakeSoundDevice> devices_[2];
    std::string defaults_[2];
    std::map<std::string, std::map<CardSwitch, bool>, std::less<>> switches_;
    std::map<std::uint64_t, Watch> watches_;
    std::uint64_t nextWatch_ = 1;
    bool reachable_ = true;
    std::vector<std::string> mixerLog_;
    int outputQueries_ = 0;
    int inputQueries_ = 0;
};

}  // namespace kolm::platform::fake
