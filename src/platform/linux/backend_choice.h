#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "linux/sim/sim_handset_link.h"
#include "platform/hid.h"
#include "platform/usb_devices.h"

namespace kolm::platform::linux_backend {

// The backends the handset is reached through. The simulator's link, when there is one, is
// declared first so that it outlives the backends that use it.
struct HandsetBackends {
    std::unique_ptr<SimHandsetLink> simLink;
    std::unique_ptr<HidBackend> hid;
    std::unique_ptr<UsbLookup> usb;
    std::unique_ptr<DeviceMonitor> monitor;
};

inline constexpr std::string_view kRealHandsetBackend = "hidapi";
inline constexpr std::string_view kSimulatedHandsetBackend = "sim";

// "hidapi" (also the empty name): the machine's HID interfaces, USB tree and udev events.
// "sim": the virtual handset on the session bus. Nothing for any other name.
std::optional<HandsetBackends> ChooseHandsetBackends(std::string_view name);

}  // namespace kolm::platform::linux_backend
