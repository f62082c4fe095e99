#pragma once

#include <cstdint>

namespace kolm::platform {

// A window message as the programs exchange it: an id and two word-sized arguments.
using MessageId = std::uint32_t;
using WParam = std::uint64_t;
using LParam = std::int64_t;

// A window handle that stays meaningful across processes of the session; 0 means "no window".
using WindowHandle = std::uint64_t;

// Who put a message on the bus: one id per connected program (never 0). 0 marks a message that did
// not come over the bus: posted by this program to itself, or a timer.
using PeerId = std::uint64_t;

struct Message {
    MessageId id = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    PeerId sender = 0;
};

// Message ids that the window system itself defines.
namespace msg {
constexpr MessageId kCreate = 1;
constexpr MessageId kDestroy = 2;
constexpr MessageId kClose = 16;
constexpr MessageId kQuit = 18;
constexpr MessageId kCopyData = 74;
constexpr MessageId kTimer = 275;
constexpr MessageId kDeviceChange = 537;
// Registered (named) messages get ids in this range, like the desktop's own registry of names.
constexpr MessageId kFirstRegistered = 0xC000;
constexpr MessageId kLastRegistered = 0xFFFF;
}  // namespace msg

}  // namespace kolm::platform
