/*
 * Builds the handset backends named by a configuration string: the machine's real HID, USB lookup
 * and device monitor, or three simulator backends that all share one link object. Any other name
 * gives nothing, so the caller can refuse it.
 */
#include "linux/backend_choice.h"

#include "linux/hidapi_backend.h"
#include "linux/sim/sim_device_monitor.h"
#include "linux/sim/sim_hid_backend.h"
#include "linux/sim/sim_usb_lookup.h"
#include "linux/udev_device_monitor.h"
#include "linux/udev_usb_lookup.h"

namespace kolm::platform::linux_backend {

std::optional<HandsetBackends> ChooseHandsetBackends(std::string_view name) {
    HandsetBackends backends;
    if (name.empty() || name == kRealHandsetBackend) {
        backends.hid = std::make_unique<HidapiBackend>();
        backends.usb = std::make_unique<UdevUsbLookup>();
        backends.monitor = std::make_unique<UdevDeviceMonitor>();
        return backends;
    }
    if (name == kSimulatedHandsetBackend) {
        // The link is created before the three simulator backends that take it by reference; the
        // struct's member order then destroys it after them.
        backends.simLink = std::make_unique<SimHandsetLink>();
        backends.hid = std::make_unique<SimHidBackend>(*backends.simLink);
        backends.usb = std::make_unique<SimUsbLookup>(*backends.simLink);
        backends.monitor = std::make_unique<SimDeviceMonitor>(*backends.simLink);
        return backends;
    }
    return std::nullopt;
}

}  // namespace kolm::platform::linux_backend
