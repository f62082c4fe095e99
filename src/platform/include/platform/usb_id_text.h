#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kolm::platform {

struct UsbIds {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    bool operator==(const UsbIds&) const = default;
};

// "VID_%04X&PID_%04X": how the desktop names a USB device by its ids.
std::string UsbIdText(UsbIds ids);
// The ids of a "VID_xxxx&PID_xxxx" text, hex digits and words in either case; nothing for any
// other text.
std::optional<UsbIds> ParseUsbIdText(std::string_view text);
// The value of a run of hex digits (either case); nothing when any other character is in it.
std::optional<unsigned> ParseHexDigits(std::string_view text);

}  // namespace kolm::platform
