#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "linux/sim/sim_handset_link.h"
#include "platform/usb_devices.h"

namespace kolm::platform::linux_backend {

// Plug and unplug of the virtual handset: each brings the arrival or removal of both its audio and
// its HID interface, as a real handset's composite device does. start() belongs to the loop
// thread, which must run Qt's event loop: the events are delivered there.
class SimDeviceMonitor final : public DeviceMonitor {
public:
    explicit SimDeviceMonitor(SimHandsetLink& link) : link_(link) {}
    ~SimDeviceMonitor() override;
    SimDeviceMonitor(const SimDeviceMonitor&) = delete;
    SimDeviceMonitor& operator=(const SimDeviceMonitor&) = delete;

    bool start(std::function<void(const DeviceInterfaceEvent&)> onEvent) override;
    void stop() override;

private:
    void deliver(bool plugged);

    SimHandsetLink& link_;
    std::function<void(const DeviceInterfaceEvent&)> onEvent_;
    // Lives on the loop thread; events queued to it are dropped with it.
    std::unique_ptr<QObject> loopContext_;
    SimHandsetLink::ListenerId listener_ = 0;
};

}  // namespace kolm::platform::linux_backend
