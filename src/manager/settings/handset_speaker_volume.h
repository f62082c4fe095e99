#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/audio_devices.h"
#include "platform/audio_mixer.h"
#include "platform/event_loop.h"

namespace kolm::manager {

// The volume slider's position (0..100) for a mixer volume (0..65535): three quarters of the
// mixer's range fill the slider (its whole percentages times 4/3), anything above shows it full.
int SliderPositionForVolume(int volume);
// The mixer volume for a slider position: position × 3 × 65535 ÷ 400, so that 100 is 49151.
int VolumeForSliderPosition(int position);

// The handset's speaker volume as the main settings page shows it. The handset's playback device
// is found by its name among the playback devices the first time it is needed and watched from
// then on: every change of its controls posts kChangeNotice to the loop. Without the handset
// nothing is read or set.
class HandsetSpeakerVolume {
public:
    // The handset's playback device as its card names itself; the sound server may add the name
    // of the card's profile after a blank.
    static constexpr std::string_view kHandsetDevice = "Orvane USB VOIP Device";
    // What a change of the handset's mixer posts to the window.
    static constexpr platform::MessageId kChangeNotice = 0x3D1;

    HandsetSpeakerVolume(platform::AudioMixer& mixer, platform::AudioDeviceList& devices, platform::EventLoop& loop);
    ~HandsetSpeakerVolume();
    HandsetSpeakerVolume(const HandsetSpeakerVolume&) = delete;
    HandsetSpeakerVolume& operator=(const HandsetSpeakerVolume&) = delete;

    // Finds and watches the handset's playback device unless that is done; false without it.
    bool open();
    // Forgets the device (devices came or went: the next use looks again).
    void close();
    bool isOpen() const { return !device_.empty(); }
    const std::string& device() const { return device_; }

    // The handset speaker's volume (0..65535); nothing without the handset.
    std::optional<int> volume();
    // Sets every channel of the handset's speaker to the volume of a slider position.
    bool setSliderPosition(int position);

    static bool isChangeNotice(const platform::Message& message) { return message.id == kChangeNotice; }

private:
    platform::AudioMixer& mixer_;
    platform::AudioDeviceList& devices_;
    platform::EventLoop& loop_;
    std::string device_;
    std::uint64_t watch_ = 0;
};

// Whether a playback device's name is the handset's: the name itself, or it followed by a blank
// and more (the profile the sound server names).
bool IsHandsetDeviceName(std::string_view name);

}  // namespace kolm::manager
