#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event_loop.h"
#include "platform/types.h"

namespace kolm::platform {

// How a window is found by other programs: its class name and its title.
struct WindowIdentity {
    std::string className;
    std::string title;
};

// A data copy (the desktop's copy-data message) as the receiver gets it.
struct CopyData {
    WindowHandle from = 0;  // the window handle the sender names; check it with sentBy()
    PeerId sender = 0;      // the bus identity the message really came from
    std::uint64_t tag = 0;
    std::vector<std::uint8_t> bytes;
};

// Answers a data copy. It runs on a bus thread while the window's own thread may be blocked in a
// send of its own, so it must only take a copy and post to the window; its result goes back to the
// sender.
using CopyDataHandler = std::function<std::int64_t(const CopyData&)>;

// Window messages between programs of the user's session.
class DesktopBus {
public:
    virtual ~DesktopBus() = default;

    // Maps a message name to this program's id for it (msg::kFirstRegistered..kLastRegistered);
    // the same name always gives the same id. An empty name gives 0.
    virtual MessageId registerMessage(std::string_view name) = 0;

    // Makes the loop's window reachable on the bus and returns its handle (0 on failure).
    // `exclusive`: fails with 0 when a window with the same identity is already published, so
    // that only one instance of a program can own it.
    virtual WindowHandle publishWindow(EventLoop& loop, const WindowIdentity& identity,
                                       bool exclusive) = 0;
    virtual void withdrawWindow(WindowHandle window) = 0;
    virtual void setCopyDataHandler(WindowHandle window, CopyDataHandler handler) = 0;

    // The published window with exactly this identity, or 0.
    virtual WindowHandle findWindow(const WindowIdentity& identity) = 0;
    // True while the window's owner runs and the window is still published.
    virtual bool isWindow(WindowHandle window) = 0;

    // Delivers a registered message to every published window of the session, this program's
    // included. Unregistered ids are refused (false). Does not wait longer than `timeout`.
    virtual bool broadcast(MessageId id, WParam wParam, LParam lParam, Milliseconds timeout) = 0;
    // Queues a message for a window; false when `to` is not a window. Registered ids travel by name.
    virtual bool post(WindowHandle to, MessageId id, WParam wParam, LParam lParam) = 0;
    // Hands bytes to the window's copy-data handler and waits for its answer; nothing on time-out or
    // when `to` is not a window.
    virtual std::optional<std::int64_t> copyData(WindowHandle from, WindowHandle to, std::uint64_t tag,
                                                 std::span<const std::uint8_t> bytes,
                                                 Milliseconds timeout) = 0;

    // The bus identity that owns `window` (0 when it is not a window).
    virtual PeerId ownerOf(WindowHandle window) = 0;
    // True when `window` is a window of the program that sent a message from `sender`: a handle
    // carried in a message is trusted only after this check.
    bool sentBy(PeerId sender, WindowHandle window) {
        const PeerId owner = ownerOf(window);
        return owner != 0 && owner == sender;
    }
};

}  // namespace kolm::platform
