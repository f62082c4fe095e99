#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/usb_devices.h"

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace kolm::platform::linux_backend {

// What a udev event means to the program: the arrival or removal of a HID interface (a hidraw
// node) or of a sound device (a sound card; its PCM and control nodes come and go with it and are
// not counted again). Nothing for other events. A sound card's USB ids come from the event's
// ID_VENDOR_ID and ID_MODEL_ID properties, which udev keeps for the card and repeats in its removal.
std::optional<DeviceInterfaceEvent> ClassifyUdevEvent(std::string_view subsystem, std::string_view sysname,
                                                      std::string_view action, std::string_view vendorId = {},
                                                      std::string_view modelId = {});

// Device arrival and removal from the kernel's udev events. start() must run on the loop thread,
// which must run Qt's event loop: the monitor's socket is watched there and the callback runs
// there.
class UdevDeviceMonitor final : public DeviceMonitor {
public:
    UdevDeviceMonitor();
    ~UdevDeviceMonitor() override;
    UdevDeviceMonitor(const UdevDeviceMonitor&) = delete;
    UdevDeviceMonitor& operator=(const UdevDeviceMonitor&) = delete;

    // False when udev cannot be reached or the monitor runs already.
    bool start(std::function<void(const DeviceInterfaceEvent&)> onEvent) override;
    void stop() override;

private:
    void onReadable();

    udev* context_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void(const DeviceInterfaceEvent&)> onEvent_;
};

}  // namespace kolm::platform::linux_backend
