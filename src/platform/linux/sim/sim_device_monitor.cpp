#include "linux/sim/sim_device_monitor.h"

#include <QMetaObject>

namespace kolm::platform::linux_backend {

SimDeviceMonitor::~SimDeviceMonitor() { stop(); }

bool SimDeviceMonitor::start(std::function<void(const DeviceInterfaceEvent&)> onEvent) {
    if (loopContext_) return false;
    onEvent_ = std::move(onEvent);
    loopContext_ = std::make_unique<QObject>();
    QObject* const context = loopContext_.get();
    listener_ = link_.addListener(SimHandsetLink::Listener{
        nullptr,
        // On the link's thread: hand over to the loop thread.
        [this, context](bool plugged) {
            QMetaObject::invokeMethod(context, [this, plugged] { deliver(plugged); }, Qt::QueuedConnection);
        },
    });
    return true;
}

void SimDeviceMonitor::stop() {
    if (!loopContext_) return;
    // No listener call runs once this returns, so none can queue to the context deleted next.
    link_.removeListener(listener_);
    loopContext_.reset();
    onEvent_ = nullptr;
}

void SimDeviceMonitor::deliver(bool plugged) {
    for (const DeviceInterfaceClass interfaceClass : {DeviceInterfaceClass::Audio, DeviceInterfaceClass::Hid}) {
        // The callback may stop the monitor.
        if (!onEvent_) return;
        onEvent_(DeviceInterfaceEvent{interfaceClass, plugged});
    }
}

}  // namespace kolm::platform::linux_backend
