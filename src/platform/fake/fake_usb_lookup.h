#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/usb_devices.h"

namespace kolm::platform::fake {

// A USB tree the test describes: the attached audio devices and the sound devices of each.
class FakeUsbLookup final : public UsbLookup {
public:
    // An entry as the real lookup lists it, with its "VID_%04X&PID_%04X" text.
    static UsbAudioDevice AudioDevice(std::uint16_t vendorId, std::uint16_t productId);

    std::vector<UsbAudioDevice> listUsbDevices() override;
    // The names set for `idText`, compared without regard to ASCII case.
    std::optional<AudioDeviceNames> findAudioDeviceNames(std::string_view idText) override;

    void setDevices(std::vector<UsbAudioDevice> devices) { devices_ = std::move(devices); }
    void addDevice(std::uint16_t vendorId, std::uint16_t productId) {
        devices_.push_back(AudioDevice(vendorId, productId));
    }
    // Replaces the names of `idText`.
    void setAudioDeviceNames(std::string_view idText, AudioDeviceNames names);
    void clearAudioDeviceNames() { names_.clear(); }

    int listCalls() const { return listCalls_; }
    // Every id text asked for, in order.
    const std::vector<std::string>& nameQueries() const { return nameQueries_; }

private:
    std::vector<UsbAudioDevice> devices_;
    std::vector<std::pair<std::string, AudioDeviceNames>> names_;
    int listCalls_ = 0;
    std::vector<std::string> nameQueries_;
};

}  // namespace kolm::platform::fake
