#pragma once

#include <chrono>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "device_config.h"
#include "handset_device.h"
#include "parts/answering_machine.h"
#include "parts/audio.h"
#include "parts/phone.h"
#include "parts/plugins.h"
#include "parts/skype_link.h"
#include "parts/system_actions.h"
#include "platform/event_loop.h"
#include "platform/usb_devices.h"
#include "window_ids.h"

namespace kolm::middleware {

// The USB ids a handset may have: the vendor with either product id. All 0: any device.
struct AcceptedHandset {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t secondProductId = 0;
};

// The first attached USB audio device that is an accepted handset.
std::optional<platform::UsbAudioDevice> ChooseHandset(std::span<const platform::UsbAudioDevice> attached,
                                                      const AcceptedHandset& accepted);

// The handset's own steps around an open: its driver interface, the controller it reported and
// its LEDs.
class HandsetSteps {
public:
    virtual ~HandsetSteps() = default;
    virtual void releaseDriverInterface() = 0;
    // Looks for the handset driver's property interface, once more 2000 ms later when absent.
    virtual void findDriverInterface() = 0;
    // The handset driver puts call devices of its own between Skype and the handset's sound devices:
    // the ones Skype is to use, or nothing when Skype uses the handset's. Undone at the detach.
    virtual std::optional<platform::AudioDeviceNames> attachDriverDevices(const platform::AudioDeviceNames&) {
        return std::nullopt;
    }
    virtual void detachDriverDevices() {}
    virtual void clearMcuDescriptor() = 0;
    // LEDUSBON.
    virtual void setOnlineLed(bool on) = 0;
    // LED_VOLUPDOWN and LED_VOLMUTING.
    virtual void setVolumeLeds(bool on) = 0;
};

// The other parts of the program that an open takes down and brings up.
struct HandsetOpenerParts {
    HandsetSteps& handset;
    PhonePort& phone;
    AudioPort& audio;
    AnsweringMachinePort& answeringMachine;
    PluginsPort& plugins;
    SystemActionsPort& system;
    SkypeLinkPort& skype;
};

// Takes the old handset down and brings up the one that is attached now, if any: its HID
// interface, its sound devices, its driver, the status display and LEDs; in the flash-device
// mode the program's autostart follows the handset and the program ends without one. Runs on the
// window thread, at start-up, after plug events and after a scan-mode fallback.
class HandsetOpener {
public:
    static constexpr platform::Milliseconds kScanModeCheckDelay{1000};

    HandsetOpener(HandsetDevice& device, platform::UsbLookup& usb, platform::EventLoop& window,
                  HandsetOpenerParts parts, AcceptedHandset accepted)
        : device_(device), usb_(usb), window_(window), parts_(parts), accepted_(accepted) {}

    // True when a handset was found and its HID interface opened.
    bool openHandset(const DeviceConfig& config);
    // The sound devices of the handset opened last; empty names without them.
    const platform::AudioDeviceNames& audioDevices() const { return audioDevices_; }
    // "VID_%04X&PID_%04X" of the handset opened last; empty without one.
    const std::string& usbIdText() const { return usbIdText_; }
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
    HandsetOpenerParts parts_;
    AcceptedHandset accepted_;
    platform::AudioDeviceNames audioDevices_;
    std::string usbIdText_;
    std::string problem_;
};

}  // namespace kolm::middleware
