#pragma once

#include <chrono>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "device_config.h"
#include "handset_device.h"
#include "handset_parts.h"
#include "platform/event_loop.h"
#include "platform/usb_devices.h"

namespace kolm::middleware {

namespace device_timer {
// One second after each open: too many key events by then mean a wrong scan mode.
constexpr std::uint32_t kScanModeCheck = 1043;
// The driver's property interface, absent at the open, is looked for once more after this timer.
constexpr std::uint32_t kDriverInterfaceRetry = 2097;
inline constexpr std::chrono::milliseconds kDriverInterfaceRetryDelay{2000};
}  // namespace device_timer

// The USB ids a handset may have: the vendor with either product id. All 0: any device.
struct AcceptedHandset {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t secondProductId = 0;
};

// The first attached USB audio device that is an accepted handset.
std::optional<platform::UsbAudioDevice> ChooseHandset(std::span<const platform::UsbAudioDevice> attached,
                                                      const AcceptedHandset& accepted);

// Takes the old handset down and brings up the one that is attached now, if any: its HID
// interface, its sound devices, its driver, the status display and LEDs; in the flash-device
// mode the program's autostart follows the handset and the program ends without one. Runs on the
// window thread, at start-up, after plug events and after a scan-mode fallback.
class HandsetOpener {
public:
    static constexpr platform::Milliseconds kScanModeCheckDelay{1000};

    HandsetOpener(HandsetDevice& device, platform::UsbLookup& usb, platform::EventLoop& window, HandsetParts& parts,
                  AcceptedHandset accepted)
        : device_(device), usb_(usb), window_(window), parts_(parts), accepted_(accepted) {}

    // True when a handset was found and its HID interface opened.
    bool openHandset(const DeviceConfig& config);
    // Why the last openHandset() opened nothing, for the trace: no handset attached, or an
    // attached handset whose HID interface failed (which call, why, and what helps); empty after
    // one that opened.
    const std::string& problem() const { return problem_; }

private:
    void detach();
    void attach(const platform::UsbAudioDevice& handset, const DeviceConfig& config);
    void followHandsetPresence(bool present, const DeviceConfig& config);

    HandsetDevice& device_;
    platform::UsbLookup& usb_;
    platform::EventLoop& window_;
    HandsetParts& parts_;
    AcceptedHandset accepted_;
    std::string problem_;
};

}  // namespace kolm::middleware
