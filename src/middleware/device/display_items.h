#pragma once

#include <cstdint>

namespace kolm::middleware {

// The controller's display items that carry a one-byte value.
namespace item {
constexpr std::uint8_t kStartScreen = 1;
constexpr std::uint8_t kLineMenuDigitEcho = 7;
constexpr std::uint8_t kBrightness = 8;
constexpr std::uint8_t kNoNumber = 9;
constexpr std::uint8_t kIndicator = 15;
constexpr std::uint8_t kConnectionState = 25;
constexpr std::uint8_t kMcuMessageSeen = 30;
constexpr std::uint8_t kLineDialMode = 41;
constexpr std::uint8_t kDisableGbPstn = 45;
constexpr std::uint8_t kNoCall = 67;
}  // namespace item

// The controller's display items that carry a text.
namespace text_item {
constexpr std::uint8_t kOtherCallPartner = 4;
constexpr std::uint8_t kRingingCallPartner = 5;
constexpr std::uint8_t kLogoLine1 = 23;
constexpr std::uint8_t kLogoLine2 = 24;
constexpr std::uint8_t kUserHandle = 43;
constexpr std::uint8_t kComputerName = 44;
constexpr std::uint8_t kClock = 65;
}  // namespace text_item

// Values of item::kConnectionState.
constexpr std::uint8_t kConnectionDisconnected = 2;

}  // namespace kolm::middleware
