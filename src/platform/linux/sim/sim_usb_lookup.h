#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "linux/sim/sim_handset_link.h"
#include "platform/usb_devices.h"

namespace kolm::platform::linux_backend {

// The USB tree as the virtual handset makes it look: while it is plugged in, one USB device with
// an audio function and the handset's ids, whose sound devices are the ones the handset names.
class SimUsbLookup final : public UsbLookup {
public:
    explicit SimUsbLookup(SimHandsetLink& link) : link_(link) {}

    std::vector<UsbAudioDevice> listUsbDevices() override;
    std::optional<AudioDeviceNames> findAudioDeviceNames(std::string_view idText) override;

private:
    SimHandsetLink& link_;
};

}  // namespace kolm::platform::linux_backend
