/*
 * Answers USB lookups from the virtual handset: while the link says it is plugged in, one audio
 * device with its ids, and sound-device names only for matching id text.
 */
#include "linux/sim/sim_usb_lookup.h"

#include "linux/udev_usb_lookup.h"

namespace kolm::platform::linux_backend {

std::vector<UsbAudioDevice> SimUsbLookup::listUsbDevices() {
    const auto description = link_.describe();
    if (!description || !description->plugged) return {};
    const UsbIds ids{description->vendorId, description->productId};
    return {UsbAudioDevice{ids.vendorId, ids.productId, UsbIdText(ids)}};
}

std::optional<AudioDeviceNames> SimUsbLookup::findAudioDeviceNames(std::string_view idText) {
    const auto asked = ParseUsbIdText(idText);
    const auto description = link_.describe();
    // Unreadable text, no answer, an unplugged handset or other ids all give nothing.
    if (!asked || !description || !description->plugged ||
        *asked != UsbIds{description->vendorId, description->productId}) {
        return std::nullopt;
    }
    return link_.audioDevices();
}

}  // namespace kolm::platform::linux_backend
