#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/usb_devices.h"
#include "platform/usb_id_text.h"
#include "pulse_device_query.h"

namespace kolm::platform::linux_backend {

using platform::ParseHexDigits;
using platform::ParseUsbIdText;
using platform::UsbIds;
using platform::UsbIdText;

// A sysfs attribute holding `digits` hex digits ("1209", "01"), with or without its line end;
// nothing for any other text.
std::optional<unsigned> ParseSysfsHex(std::string_view text, std::size_t digits);
// The number of an ALSA card device ("card3" → 3).
std::optional<int> SoundCardNumber(std::string_view sysname);

// A USB device as sysfs shows it: its id attributes and the bInterfaceClass of each interface.
struct UsbDeviceRecord {
    std::string idVendor;
    std::string idProduct;
    std::vector<std::string> interfaceClasses;
};
// The devices with an audio-class interface, in record order; a record whose ids cannot be read is
// left out.
std::vector<UsbAudioDevice> AudioDevicesFromRecords(std::span<const UsbDeviceRecord> records);

// A sound card and the id attributes of the USB device it belongs to.
struct SoundCardRecord {
    std::string sysname;  // "card<N>"
    std::string idVendor;
    std::string idProduct;
};
// The number of the first card that belongs to the USB device with `ids`.
std::optional<int> FindSoundCard(std::span<const SoundCardRecord> cards, UsbIds ids);

// The USB devices and their sound devices from udev (every device, behind hubs included, is listed
// by the kernel) and from the sound server, which names the sink and source of each ALSA card.
class UdevUsbLookup final : public UsbLookup {
public:
    // Bounds on what is taken from sysfs: a machine with more is not a desktop.
    static constexpr std::size_t kMaxUsbEntries = 4096;
    static constexpr std::size_t kMaxSoundCards = 256;

    // The sound server is asked on the window thread while the handset opens, and only when the
    // handset has a sound card. A running server answers in a few milliseconds and a missing one is
    // refused at once; this bound is for a server that hangs, which leaves the handset without
    // sound-device names (as a server that is not there does) instead of stopping the window longer.
    static constexpr std::chrono::milliseconds kSoundServerTimeout{500};

    explicit UdevUsbLookup(PulseDeviceQuery soundServer = PulseDeviceQuery({}, kSoundServerTimeout))
        : soundServer_(std::move(soundServer)) {}

    std::chrono::milliseconds soundServerTimeout() const { return soundServer_.timeout(); }

    std::vector<UsbAudioDevice> listUsbDevices() override;
    std::optional<AudioDeviceNames> findAudioDeviceNames(std::string_view idText) override;

private:
    PulseDeviceQuery soundServer_;
};

}  // namespace kolm::platform::linux_backend
