#pragma once

#include <cstdint>

#include "platform/types.h"

namespace kolm::middleware {

// What the HID reader thread posts to the hidden window for each decoded input report.
namespace wm {
// A scanned key went down (wParam key index, lParam 0) or is still held (lParam repeat count).
constexpr platform::MessageId kKeyDown = 1556;
// A scanned key was released (wParam key index, lParam how many scans it was held).
constexpr platform::MessageId kKeyUp = 1557;
// SCAN_2X2 keypads signal their speaker key through status bit 2.
constexpr platform::MessageId kScan2x2Special = 1558;
// A key reported by the handset's controller (wParam key index 0..63, lParam repeat count).
constexpr platform::MessageId kMcuKey = 1559;
// Status bits 0..3 of a report (1 volume up, 2 volume down, 4 speaker mute, 8 mute button).
constexpr platform::MessageId kStatusBits = 1560;
// The controller announced itself (wParam type 0x80..0x9F, lParam version word).
constexpr platform::MessageId kMcuInformation = 1561;
// Every controller message, before its own message (wParam code + A * 256 + B * 65536).
constexpr platform::MessageId kMcuMessage = 1568;
// A request of the controller (wParam code 0xC0..0xCF, lParam B * 256 + A).
constexpr platform::MessageId kMcuRequest = 1569;
// A dial digit or dial key typed on the handset (wParam code 0xA0..0xBF).
constexpr platform::MessageId kMcuDigit = 2824;
}  // namespace wm

// Timers of the hidden window that belong to the device layer.
namespace device_timer {
// Blinks the mute LED while the shown mute is on.
constexpr std::uint32_t kMuteBlink = 1575;
// Paces the reports of the handset's output queue (one-shot, restarted for each wait).
constexpr std::uint32_t kOutputPacing = 1577;
// Switches the volume LEDs back on after a volume key turned them off.
constexpr std::uint32_t kVolumeLeds = 2070;
}  // namespace device_timer

}  // namespace kolm::middleware
