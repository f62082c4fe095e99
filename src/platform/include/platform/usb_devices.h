#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kolm::platform {

// An attached USB device that has an audio-class interface.
struct UsbAudioDevice {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::string idText;  // "VID_%04X&PID_%04X"
};

// Sound devices of one USB device, as the audio backend names them (PulseAudio sink and source
// names), so that the mixer, the sound player and Skype can be pointed at them.
struct AudioDeviceNames {
    std::string playback;
    std::string recording;
};

// Which USB devices are attached and which sound devices belong to them.
class UsbLookup {
public:
    virtual ~UsbLookup() = default;
    // Every attached USB device with at least one audio-class interface, behind hubs included.
    virtual std::vector<UsbAudioDevice> listUsbDevices() = 0;
    // The sound devices of the USB device named by "VID_%04x&PID_%04x" (either case); nothing when
    // the device has none.
    virtual std::optional<AudioDeviceNames> findAudioDeviceNames(std::string_view idText) = 0;
};

// Arrival and removal of device interfaces, as the desktop announces them to a window.
enum class DeviceInterfaceClass { Audio, Hid };

struct DeviceInterfaceEvent {
    DeviceInterfaceClass interfaceClass = DeviceInterfaceClass::Hid;
    bool arrived = false;  // false: removed
    // "VID_%04X&PID_%04X" of the USB device the interface belongs to; empty when the backend cannot
    // tell (then the interface may be anyone's).
    std::string usbIdText = {};
};

// Watches devices come and go. The callback runs on the loop thread.
class DeviceMonitor {
public:
    virtual ~DeviceMonitor() = default;
    virtual bool start(std::function<void(const DeviceInterfaceEvent&)> onEvent) = 0;
    virtual void stop() = 0;
};

}  // namespace kolm::platform
