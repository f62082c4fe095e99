#pragma once

#include <QDBusConnection>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/hid.h"
#include "platform/usb_devices.h"

class QThread;

namespace kolm::platform::linux_backend {

namespace sim_handset {
inline constexpr const char* kService = "net.kolm.HandsetSim";
inline constexpr const char* kObjectPath = "/net/kolm/HandsetSim";
inline constexpr const char* kInterface = "net.kolm.VirtualHid1";
}  // namespace sim_handset

// The virtual handset as its Describe call presents it.
struct SimHandsetDescription {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::string product;
    std::size_t inputReportLength = 0;
    std::size_t outputReportLength = 0;
    std::vector<std::uint8_t> reportDescriptor;
    bool plugged = false;
};

// The middleware's connection to the virtual handset (handset-sim): net.kolm.VirtualHid1 of the
// service net.kolm.HandsetSim at /net/kolm/HandsetSim (declared in net.kolm.VirtualHid1.xml).
//
// Calls block the calling thread for at most their time-out. The handset's signals arrive on a
// thread of the link's own and are handed to the listeners there, so a reader waiting for input
// is served while the program's loop thread is blocked. The service going away counts as an
// unplug. Everything from the bus is checked: replies of the wrong shape or beyond the bounds
// below are refused, signals of the wrong shape never reach a listener.
class SimHandsetLink {
public:
    static constexpr std::size_t kMaxReportLength = 64;
    static constexpr std::size_t kMaxProductLength = 256;
    static constexpr std::size_t kMaxDescriptorLength = 4096;
    static constexpr Milliseconds kCallTimeout{1000};

    // Called on the link's thread, one at a time. A listener must not add or remove listeners.
    struct Listener {
        std::function<void(std::span<const std::uint8_t> report)> inputReport;
        std::function<void(bool plugged)> plugChanged;
    };
    using ListenerId = std::uint64_t;

    // On the session bus.
    SimHandsetLink();
    // On the bus at a D-Bus address (tests).
    explicit SimHandsetLink(const QString& address);
    ~SimHandsetLink();
    SimHandsetLink(const SimHandsetLink&) = delete;
    SimHandsetLink& operator=(const SimHandsetLink&) = delete;

    bool connected() const { return thread_ != nullptr; }

    // Nothing when the handset does not answer or answers out of bounds.
    std::optional<SimHandsetDescription> describe();
    // Nothing when the handset has no sound devices or does not answer.
    std::optional<AudioDeviceNames> audioDevices();
    HidWriteStatus write(std::span<const std::uint8_t> report, Milliseconds timeout);

    ListenerId addListener(Listener listener);
    // Once it returns, the listener is not running and is never called again.
    void removeListener(ListenerId id);

private:
    class SignalReceiver;
    friend class SignalReceiver;

    explicit SimHandsetLink(const std::optional<QString>& address);
    void deliverInput(std::span<const std::uint8_t> report);
    void deliverPlug(bool plugged);

    QString connectionName_;
    QDBusConnection connection_;

    std::mutex listenersMutex_;
    std::map<ListenerId, Listener> listeners_;
    ListenerId nextId_ = 1;

    std::unique_ptr<QThread> thread_;
    std::unique_ptr<SignalReceiver> receiver_;  // lives on thread_, which also deletes it
};

}  // namespace kolm::platform::linux_backend
