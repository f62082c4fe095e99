#pragma once

#include <cstddef>
#include <cstdint>

namespace kolm::middleware {

// Byte 1 of an output report: the command, with the buzzer bit while the buzzer sounds.
inline constexpr std::uint8_t kGpioWriteCommand = 0x00;
inline constexpr std::uint8_t kMcuCommand = 0x40;
inline constexpr std::uint8_t kBuzzerBit = 0x20;
// Byte 2 of an MCU command: the item number with bit 7 set, or one of the fixed codes.
inline constexpr std::uint8_t kMcuItemBit = 0x80;
inline constexpr std::uint8_t kMcuByteCode = 0x90;
inline constexpr std::uint8_t kMcuQueryCode = 0x9F;
// The longest display text (in bytes, as sent) that the controller accepts; a longer one is refused
// whole.
inline constexpr std::size_t kMaxMcuTextBytes = 256;

}  // namespace kolm::middleware
