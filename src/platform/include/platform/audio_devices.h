#pragma once

#include <string>
#include <vector>

namespace kolm::platform {

// The sound devices programs can play to and record from, by the names a user sees for them.
// A device's id is its position in the list: the order stays the same from one call to the next
// while the devices do not change. Each call asks the system afresh.
class AudioDeviceList {
public:
    virtual ~AudioDeviceList() = default;

    // Playback devices (sound-server sinks), by product name. Empty when there are none or the sound
    // system cannot be reached.
    virtual std::vector<std::string> outputDevices() = 0;
    // Recording devices (sound-server sources, without the monitors of playback devices).
    virtual std::vector<std::string> inputDevices() = 0;
};

}  // namespace kolm::platform
