#pragma once

#include <cstdint>

namespace kolm::middleware {

// The controller's display items that carry a one-byte value.
namespace item {
constexpr std::uint8_t kStartScreen = 1;
// The first digit of Skype's key echo: the display starts its typed-number line.
constexpr std::uint8_t kEchoStart = 2;
constexpr std::uint8_t kLineMenuDigitEcho = 7;
// The same item outside the line menu: the ringer stops.
constexpr std::uint8_t kStopRinger = 7;
constexpr std::uint8_t kBrightness = 8;
constexpr std::uint8_t kNoNumber = 9;
constexpr std::uint8_t kIndicator = 15;
constexpr std::uint8_t kConnectionState = 25;
// The entry shown for a contact or call partner: its speed code, status and speed-dial number.
constexpr std::uint8_t kEntrySpeedCode = 26;
constexpr std::uint8_t kEntryStatus = 27;
// A ringing caller may be forwarded out after this many rings, or not at all.
constexpr std::uint8_t kCallOutRings = 35;
constexpr std::uint8_t kNoCallOut = 36;
constexpr std::uint8_t kMcuMessageSeen = 30;
// The line display: 1 in a call, 2 conference, 3 held; 0 with messages waiting.
constexpr std::uint8_t kLine = 32;
constexpr std::uint8_t kLineDialMode = 41;
constexpr std::uint8_t kEntrySpeedDial = 42;
constexpr std::uint8_t kDisableGbPstn = 45;
constexpr std::uint8_t kNoCall = 67;
}  // namespace item

// The controller's display items that carry a text.
namespace text_item {
constexpr std::uint8_t kOutgoingCallPartner = 3;
constexpr std::uint8_t kOtherCallPartner = 4;
constexpr std::uint8_t kRingingCallPartner = 5;
constexpr std::uint8_t kContactCameOnline = 21;
constexpr std::uint8_t kContactWentOffline = 22;
constexpr std::uint8_t kLogoLine1 = 23;
constexpr std::uint8_t kLogoLine2 = 24;
constexpr std::uint8_t kEntryHandle = 28;
constexpr std::uint8_t kUserHandle = 43;
constexpr std::uint8_t kComputerName = 44;
constexpr std::uint8_t kChatBody = 63;
constexpr std::uint8_t kClock = 65;
constexpr std::uint8_t kBalance = 66;
}  // namespace text_item

// Values of item::kConnectionState.
constexpr std::uint8_t kConnectionDisconnected = 2;

}  // namespace kolm::middleware
