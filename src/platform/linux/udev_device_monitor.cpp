/*
 * Watches udev's netlink monitor for hidraw and sound devices and turns each add or remove into a
 * DeviceInterfaceEvent for the callback given to start(). start() builds the context and a
 * subsystem-filtered monitor, then hooks its socket to a QSocketNotifier whose signal runs
 * onReadable. onReadable receives up to kEventsPerWakeUp devices, classifies each with
 * ClassifyUdevEvent and calls the callback. stop() undoes start() and may run inside the callback,
 * so the notifier is deleted later and onReadable rechecks monitor_ and onEvent_.
 */
#include "linux/udev_device_monitor.h"

#include <QSocketNotifier>
#include <libudev.h>

#include "linux/udev_usb_lookup.h"

namespace kolm::platform::linux_backend {

namespace {
constexpr const char* kHidSubsystem = "hidraw";
constexpr const char* kSoundSubsystem = "sound";
constexpr std::string_view kAdd = "add";
constexpr std::string_view kRemove = "remove";
// Events are drained in batches so that a burst (a hub with many devices) cannot hold the loop.
constexpr int kEventsPerWakeUp = 64;

// udev getters return null for absent values; the empty view then matches none of the constants.
std::string_view OrEmpty(const char* text) { return text == nullptr ? std::string_view() : std::string_view(text); }
}  // namespace

std::optional<DeviceInterfaceEvent> ClassifyUdevEvent(std::string_view subsystem, std::string_view sysname,
                                                      std::string_view action, std::string_view vendorId,
                                                      std::string_view modelId) {
    // Actions such as "change" give no event.
    if (action != kAdd && action != kRemove) return std::nullopt;
    DeviceInterfaceEvent event;
    event.arrived = action == kAdd;
    // Every hidraw add or remove counts, with no ids.
    if (subsystem == kHidSubsystem) {
        event.interfaceClass = DeviceInterfaceClass::Hid;
        return event;
    }
    // Only the card node itself counts: names such as "controlC0" fail SoundCardNumber.
    if (subsystem == kSoundSubsystem && SoundCardNumber(sysname)) {
        event.interfaceClass = DeviceInterfaceClass::Audio;
        const auto vendor = ParseSysfsHex(vendorId, 4);
        const auto product = ParseSysfsHex(modelId, 4);
        // Both properties must be exactly four hex digits; otherwise the event still goes out,
        // without usbIdText.
        if (vendor && product) {
            event.usbIdText =
                UsbIdText(UsbIds{static_cast<std::uint16_t>(*vendor), static_cast<std::uint16_t>(*product)});
        }
        return event;
    }
    return std::nullopt;
}

UdevDeviceMonitor::UdevDeviceMonitor() = default;

UdevDeviceMonitor::~UdevDeviceMonitor() { stop(); }

bool UdevDeviceMonitor::start(std::function<void(const DeviceInterfaceEvent&)> onEvent) {
    // A second start() on a running monitor is refused and leaves it untouched.
    if (monitor_ != nullptr) return false;
    context_ = udev_new();
    if (context_ == nullptr) return false;
    monitor_ = udev_monitor_new_from_netlink(context_, "udev");
    // Every failure after udev_new goes through stop(), which frees what was made so far and
    // leaves the object ready for another start().
    if (monitor_ == nullptr || udev_monitor_filter_add_match_subsystem_devtype(monitor_, kHidSubsystem, nullptr) < 0 ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, kSoundSubsystem, nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
        stop();
        return false;
    }
    // Stored only once the monitor is ready, so a failed start leaves onEvent_ empty.
    onEvent_ = std::move(onEvent);
    notifier_ = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(monitor_), QSocketNotifier::Read);
    // With the notifier as context object, the connection ends when the notifier is destroyed.
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { onReadable(); });
    return true;
}

void UdevDeviceMonitor::stop() {
    if (notifier_) {
        // stop() may come from the callback, inside the notifier's own signal.
        notifier_->setEnabled(false);
        notifier_.release()->deleteLater();
    }
    onEvent_ = nullptr;
    // Each handle drops the one reference taken in start(), then both are cleared so a repeated
    // stop() does nothing.
    if (monitor_ != nullptr) udev_monitor_unref(monitor_);
    if (context_ != nullptr) udev_unref(context_);
    monitor_ = nullptr;
    context_ = nullptr;
}

void UdevDeviceMonitor::onReadable() {
    // The monitor's socket does not block: receive_device() says nothing once the queue is empty.
    for (int i = 0; i < kEventsPerWakeUp && monitor_ != nullptr; ++i) {
        udev_device* const device = udev_monitor_receive_device(monitor_);
        if (device == nullptr) return;
        const auto event = ClassifyUdevEvent(OrEmpty(udev_device_get_subsystem(device)),
                                             OrEmpty(udev_device_get_sysname(device)),
                                             OrEmpty(udev_device_get_action(device)),
                                             OrEmpty(udev_device_get_property_value(device, "ID_VENDOR_ID")),
                                             OrEmpty(udev_device_get_property_value(device, "ID_MODEL_ID")));
        // Released before the callback, so the callback never waits on a held device reference.
        udev_device_unref(device);
        // The callback may stop this monitor; onEvent_ is then empty and the loop ends.
        if (event && onEvent_) onEvent_(*event);
    }
}

}  // namespace kolm::platform::linux_backend
