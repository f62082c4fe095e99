/*
 * Converts between mixer volumes and slider positions and reads or sets the handset speaker's
 * volume. Each read or write first calls open(), which finds the handset among the output devices
 * and watches it on the loop.
 */
#include "handset_speaker_volume.h"

#include <algorithm>
#include <vector>

namespace kolm::manager {

using platform::AudioDirection;

int SliderPositionForVolume(int volume) {
    // The percentage to the nearest whole one, so that the volume of the full slider (49151, just
    // under 75 %) shows the slider full again.
    const int percent = (volume * 100 + platform::kMaxMixerVolume / 2) / platform::kMaxMixerVolume;
    return percent < 76 ? percent * 4 / 3 : 100;
}

int VolumeForSliderPosition(int position) { return position * 196605 / 400; }

bool IsHandsetDeviceName(std::string_view name) {
    const std::string_view handset = HandsetSpeakerVolume::kHandsetDevice;
    // A longer name that goes on without a blank is another device.
    return name.starts_with(handset) && (name.size() == handset.size() || name[handset.size()] == ' ');
}

HandsetSpeakerVolume::HandsetSpeakerVolume(platform::AudioMixer& mixer, platform::AudioDeviceList& devices,
                                           platform::EventLoop& loop)
    : mixer_(mixer), devices_(devices), loop_(loop) {}

HandsetSpeakerVolume::~HandsetSpeakerVolume() { close(); }

bool HandsetSpeakerVolume::open() {
    if (isOpen()) return true;
    const std::vector<std::string> names = devices_.outputDevices();
    const auto found = std::find_if(names.begin(), names.end(), [](const std::string& name) { return IsHandsetDeviceName(name); });
    if (found == names.end()) return false;
    // The device is kept only once its watch is in place, so isOpen() also means watched.
    const auto watch = mixer_.watch(AudioDirection::kPlayback, *found, loop_, kChangeNotice);
    if (!watch.ok()) return false;
    device_ = *found;
    watch_ = watch.value;
    return true;
}

void HandsetSpeakerVolume::close() {
    // watch_ 0 means no watch, so a second close unwatches nothing.
    if (watch_ != 0) mixer_.unwatch(watch_);
    watch_ = 0;
    device_.clear();
}

std::optional<int> HandsetSpeakerVolume::volume() {
    if (!open()) return std::nullopt;
    const auto volume = mixer_.volume(AudioDirection::kPlayback, device_);
    if (!volume.ok() || volume.value.empty()) return std::nullopt;
    // One value for all channels: the loudest, as the sound server shows a device's volume.
    return *std::max_element(volume.value.begin(), volume.value.end());
}

bool HandsetSpeakerVolume::setSliderPosition(int position) {
    if (!open()) return false;
    // The current volume is read to learn the channel count; every channel gets the same value.
    const auto volume = mixer_.volume(AudioDirection::kPlayback, device_);
    if (!volume.ok() || volume.value.empty()) return false;
    // The clamp keeps positions outside 0..100 within 16 bits.
    const auto value = static_cast<std::uint16_t>(std::clamp(VolumeForSliderPosition(position), 0, 65535));
    const std::vector<std::uint16_t> channels(volume.value.size(), value);
    return mixer_.setVolume(AudioDirection::kPlayback, device_, channels) == platform::AudioStatus::kOk;
}

}  // namespace kolm::manager
