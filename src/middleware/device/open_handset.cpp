/*
 * Picks which attached USB audio device is the handset and switches the program over to it.
 * openHandset first takes down everything from the previous handset. It then lists the USB
 * devices, chooses a handset, and brings up its HID interface, sound devices, driver devices and
 * driver interface, in that order. Finally it applies the flash-device autostart rule and records
 * why nothing opened. The accessors report what the most recent call found.
 */
#include "open_handset.h"

#include <algorithm>
#include <vector>

namespace kolm::middleware {

std::optional<platform::UsbAudioDevice> ChooseHandset(std::span<const platform::UsbAudioDevice> attached,
                                                      const AcceptedHandset& accepted) {
    // Any device is accepted only when both the vendor and product ids are 0. With {0x1234, 0, 0},
    // only devices of vendor 0x1234 whose product id is 0 match.
    const bool anyDevice = accepted.vendorId == 0 && accepted.productId == 0;
    const auto found = std::find_if(attached.begin(), attached.end(), [&](const platform::UsbAudioDevice& device) {
        return anyDevice || (device.vendorId == accepted.vendorId &&
                             (device.productId == accepted.productId || device.productId == accepted.secondProductId));
    });
    // An empty list, or one with no match, gives nothing.
    if (found == attached.end()) return std::nullopt;
    return *found;
}

namespace {

// An attached handset whose HID interface did not open: the backend's reason, and the cure where
// the user has one.
std::string InterfaceProblem(const platform::UsbAudioDevice& handset, const HandsetDevice& device) {
    std::string text = "handset " + handset.idText + " attached, but its HID interface did not open: ";
    const auto& failure = device.openFailure();
    // The device may not report a failure, and then only "unknown reason" is appended.
    if (!failure) return text + "unknown reason";
    text += std::string(platform::HidOpenErrorText(failure->error)) + " (" + failure->detail + ")";
    if (failure->error == platform::HidOpenError::PermissionDenied) {
        text += "; install the udev rule udev/70-kolm-handset.rules from the installation folder, then plug the "
                "handset in again";
    }
    return text;
}

}  // namespace

bool HandsetOpener::openHandset(const DeviceConfig& config) {
    // The old handset is taken down even when no new one will be found, so a failed open leaves no
    // state from the previous handset.
    detach();
    const std::vector<platform::UsbAudioDevice> attached = usb_.listUsbDevices();
    const std::optional<platform::UsbAudioDevice> handset = ChooseHandset(attached, accepted_);
    if (handset) attach(*handset, config);
    // Presence means a USB device was found, even if its HID interface then failed to open. In
    // flash-device mode such a handset keeps the program running.
    followHandsetPresence(handset.has_value(), config);
    // The problem text is empty only when a handset was found and its HID interface opened.
    problem_ = !handset ? "no handset attached" : device_.isOpen() ? "" : InterfaceProblem(*handset, device_);
    return handset.has_value() && device_.isOpen();
}

void HandsetOpener::detach() {
    parts_.plugins.deviceGone();
    device_.close();
    // These are cleared here so that audioDevices() and usbIdText() report empty values after an
    // open that finds nothing.
    audioDevices_ = {};
    usbIdText_.clear();
    parts_.audio.closeHandsetMixer();
    parts_.audio.releaseSoundPlayer();
    parts_.answeringMachine.stopDriverPlayer();
    parts_.handset.releaseDriverInterface();
    parts_.handset.detachDriverDevices();
    // Driver devices were just detached, so the call devices are reset to empty names.
    parts_.audio.useCallDevices({});
    parts_.phone.resetState();
    parts_.handset.clearMcuDescriptor();
    // The handset is closed by now, so the status shows the disconnected state.
    parts_.phone.refreshStatus();
    parts_.handset.setOnlineLed(false);
    parts_.handset.setVolumeLeds(true);
}

void HandsetOpener::attach(const platform::UsbAudioDevice& handset, const DeviceConfig& config) {
    // The configuration is applied before open.
    device_.configure(config);
    // The USB device listed here has an audio function: that is the handset kind.
    device_.open(handset.vendorId, handset.productId, HandsetDevice::kHandsetKind);
    // The scan-mode check timer (1000 ms) is set whether or not the open succeeded, because open's
    // outcome is not checked here.
    window_.setTimer(device_timer::kScanModeCheck, kScanModeCheckDelay);

    usbIdText_ = handset.idText;
    // A handset without sound devices passes empty names on.
    audioDevices_ = usb_.findAudioDeviceNames(handset.idText).value_or(platform::AudioDeviceNames{});
    parts_.audio.useAudioDevices(audioDevices_);
    // Before the driver interface is looked for: the driver answers once its call devices stand.
    parts_.audio.useCallDevices(parts_.handset.attachDriverDevices(audioDevices_).value_or(platform::AudioDeviceNames{}));

    parts_.handset.findDriverInterface();
    parts_.handset.setVolumeLeds(true);

    // The status is refreshed and the online LED lit only when Skype is online. Otherwise the
    // display keeps the disconnected status that detach showed.
    if (parts_.skype.online()) {
        parts_.phone.refreshStatus();
        parts_.handset.setOnlineLed(true);
    }
}

void HandsetOpener::followHandsetPresence(bool present, const DeviceConfig& config) {
    // Outside flash-device mode, the handset's presence changes neither autostart nor the
    // program's life.
    if (!config.flashDevice) return;
    if (present) {
        parts_.system.writeAutostart();
        return;
    }
    parts_.system.deleteAutostart();
    // Skype is closed only when this program is the one that started it. The posted close message
    // then ends the program.
    if (config.invokeSkypeHere) parts_.system.closeSkype();
    window_.post(platform::msg::kClose);
}

}  // namespace kolm::middleware
