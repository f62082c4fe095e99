#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event_loop.h"
#include "platform/types.h"

namespace kolm::platform {

// The two sides of a sound card. The values are the mixer destinations of the classic API:
// 0 the recording side (a capture source), 1 the playback side (a playback sink).
enum class AudioDirection : std::uint8_t { kCapture = 0, kPlayback = 1 };

// How an audio call ended.
enum class AudioStatus : std::uint8_t {
    kOk,
    kNoDevice,  // no device of that name (on that side)
    kNotThere,  // the device has no such control
    kRefused,   // the request itself is malformed (a channel count that does not match, a bad format)
    kFailed,    // the sound system cannot be reached or refused the change
};

// A status and, when it is kOk, a value.
template <typename T>
struct AudioResult {
    AudioStatus status = AudioStatus::kFailed;
    T value{};

    bool ok() const { return status == AudioStatus::kOk; }
};

// The full scale of a mixer volume: 0 is silent, 65535 the device's nominal maximum.
inline constexpr std::uint16_t kMaxMixerVolume = 65535;

// On/off switches a card may have of its own besides volume and mute.
enum class CardSwitch : std::uint8_t {
    kMicrophoneMonitor,  // the microphone heard in the card's own playback (playback side)
    kAutomaticGain,      // automatic gain control / microphone boost (capture side)
};

// What a change notice reports in its lParam. kServerBack: the sound server came back after a
// restart (or the connection to it was made again); the levels set before may be gone.
enum class MixerChange : std::uint8_t { kVolume = 1, kMute = 2, kSwitch = 3, kServerBack = 4 };

// The mixer controls of sound devices, addressed by the device names of AudioDeviceList (an output
// device is a playback sink, an input device a capture source). Loop thread only.
class AudioMixer {
public:
    virtual ~AudioMixer() = default;

    // The volume of each channel (one entry per channel, in the device's channel order).
    virtual AudioResult<std::vector<std::uint16_t>> volume(AudioDirection side, std::string_view device) = 0;
    // Sets every channel; kRefused unless `channels` has one entry per channel of the device.
    virtual AudioStatus setVolume(AudioDirection side, std::string_view device,
                                  std::span<const std::uint16_t> channels) = 0;

    virtual AudioResult<bool> mute(AudioDirection side, std::string_view device) = 0;
    virtual AudioStatus setMute(AudioDirection side, std::string_view device, bool muted) = 0;

    // A switch of the card that `device` belongs to; kNotThere when the card has none.
    virtual AudioResult<bool> cardSwitch(AudioDirection side, std::string_view device, CardSwitch which) = 0;
    virtual AudioStatus setCardSwitch(AudioDirection side, std::string_view device, CardSwitch which, bool on) = 0;

    // From now on every change of a control of the card that `device` belongs to (made here or by
    // anyone else) posts `message` to `loop`: wParam the AudioDirection of the changed control, lParam
    // its MixerChange. A change that leaves a control as it was posts nothing. Watches until
    // unwatch(); returns a watch id (never 0).
    virtual AudioResult<std::uint64_t> watch(AudioDirection side, std::string_view device, EventLoop& loop,
                                             MessageId message) = 0;
    virtual void unwatch(std::uint64_t watchId) = 0;

    // The system's default device of a side (what an empty device name opens), by its name.
    virtual AudioResult<std::string> defaultDevice(AudioDirection side) = 0;
    // Makes `device` the system's default device of that side; kNoDevice for an unknown name.
    virtual AudioStatus setDefaultDevice(AudioDirection side, std::string_view device) = 0;
};

}  // namespace kolm::platform
