#include "open_handset.h"

#include <algorithm>
#include <vector>

namespace kolm::middleware {

std::optional<platform::UsbAudioDevice> ChooseHandset(std::span<const platform::UsbAudioDevice> attached,
                                                      const AcceptedHandset& accepted) {
    const bool anyDevice = accepted.vendorId == 0 && accepted.productId == 0;
    const auto found = std::find_if(attached.begin(), attached.end(), [&](const platform::UsbAudioDevice& device) {
        return anyDevice || (device.vendorId == accepted.vendorId &&
                             (device.productId == accepted.productId || device.productId == accepted.secondProductId));
    });
    if (found == attached.end()) return std::nullopt;
    return *found;
}

namespace {

// An attached handset whose HID interface did not open: the backend's reason, and the cure where
// the user has one.
std::string InterfaceProblem(const platform::UsbAudioDevice& handset, const HandsetDevice& device) {
    std::string text = "handset " + handset.idText + " attached, but its HID interface did not open: ";
    const auto& failure = device.openFailure();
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
    detach();
    const std::vector<platform::UsbAudioDevice> attached = usb_.listUsbDevices();
    const std::optional<platform::UsbAudioDevice> handset = ChooseHandset(attached, accepted_);
    if (handset) attach(*handset, config);
    followHandsetPresence(handset.has_value(), config);
    problem_ = !handset ? "no handset attached" : device_.isOpen() ? "" : InterfaceProblem(*handset, device_);
    return handset.has_value() && device_.isOpen();
}

void HandsetOpener::detach() {
    parts_.tellPluginDeviceGone();
    device_.close();
    parts_.closeMixer();
    parts_.releaseSoundPlayer();
    parts_.stopDriverPlayer();
    parts_.releaseDriverInterface();
    parts_.resetPhoneState();
    parts_.clearMcuDescriptor();
    parts_.showDisconnectedIcon();
    parts_.setOnlineLed(false);
    parts_.setVolumeLeds(true);
}

void HandsetOpener::attach(const platform::UsbAudioDevice& handset, const DeviceConfig& config) {
    device_.configure(config);
    // The USB device listed here has an audio function: that is the handset kind.
    device_.open(handset.vendorId, handset.productId, HandsetDevice::kHandsetKind);
    window_.setTimer(device_timer::kScanModeCheck, kScanModeCheckDelay);

    const platform::AudioDeviceNames names =
        usb_.findAudioDeviceNames(handset.idText).value_or(platform::AudioDeviceNames{});
    parts_.useAudioDevices(names);
    parts_.createSoundObject(names);

    parts_.findDriverInterface();
    parts_.setVolumeLeds(true);

    if (parts_.skypeOnline()) {
        parts_.refreshStatus();
        parts_.setOnlineLed(true);
    }
}

void HandsetOpener::followHandsetPresence(bool present, const DeviceConfig& config) {
    if (!config.flashDevice) return;
    if (present) {
        parts_.writeAutostart();
        return;
    }
    parts_.deleteAutostart();
    if (config.invokeSkypeHere) parts_.closeSkype();
    window_.post(platform::msg::kClose);
}

}  // namespace kolm::middleware
