#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/event_loop.h"
#include "platform/types.h"

namespace kolm::platform {

// How a window is found by other programs: its class name and its title.
struct WindowIdentity {
    std::string className;
    std::string title;

    friend bool operator==(const WindowIdentity&, const WindowIdentity&) = default;
};

// What every backend accepts from another program; anything larger is refused, not cut.
constexpr std::size_t kMaxMessageNameLength = 255;   // bytes of a registered message name
constexpr std::size_t kMaxIdentityTextLength = 255;  // bytes of a window class name or title
// A data copy carries Skype's longest answers whole (a friend list or call list of thousands).
constexpr std::size_t kMaxCopyDataBytes = 4 * 1024 * 1024;

constexpr bool isRegisteredMessage(MessageId id) {
    return id >= msg::kFirstRegistered && id <= msg::kLastRegistered;
}

// Ids that may be sent to a window over the bus. A program's quit request stays inside the
// program: no other program can end its loop. Ids above the registered range do not exist on the
// desktop.
constexpr bool mayTravelOnBus(MessageId id) {
    return id != 0 && id != msg::kQuit && id <= msg::kLastRegistered;
}

// Whether a window hears a post that came over the bus. Registered messages are open to every
// program (the receiver checks what they carry). Every other id is the receiving program's own:
// the window system's messages (creation, destruction, close, timers) and the program's private
// messages. Those come from the window's own program only, unless the window admitted that id
// from others (DesktopBus::admitFromOtherPrograms).
constexpr bool admitsPost(MessageId id, bool fromOwnProgram, bool admittedFromOthers) {
    if (!mayTravelOnBus(id)) return false;
    return isRegisteredMessage(id) || fromOwnProgram || admittedFromOthers;
}

// One program's registry of message names: a name gets the next free id of the registered range
// the first time it is seen and keeps it. Names compare without regard to ASCII case, as the
// desktop's registry does. Not synchronised: a backend guards it with its own lock.
class MessageNames {
public:
    // The id for `name`, registering it when new; 0 for an empty or too long name or a full range.
    MessageId registerName(std::string_view name) {
        if (const MessageId known = find(name); known != 0) return known;
        if (name.empty() || name.size() > kMaxMessageNameLength) return 0;
        if (names_.size() > msg::kLastRegistered - msg::kFirstRegistered) return 0;
        const auto id = static_cast<MessageId>(msg::kFirstRegistered + names_.size());
        names_.emplace_back(name);
        ids_.emplace(folded(name), id);
        return id;
    }
    // The id of a registered name, 0 when this program never registered it.
    MessageId find(std::string_view name) const {
        if (name.empty() || name.size() > kMaxMessageNameLength) return 0;
        const auto it = ids_.find(folded(name));
        return it == ids_.end() ? 0 : it->second;
    }
    // The name as first registered; nothing for an id this program did not hand out.
    std::optional<std::string> nameOf(MessageId id) const {
        if (!isRegisteredMessage(id) || id - msg::kFirstRegistered >= names_.size()) return std::nullopt;
        return names_[id - msg::kFirstRegistered];
    }

private:
    static std::string folded(std::string_view name) {
        std::string key(name);
        for (char& c : key) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return key;
    }

    std::vector<std::string> names_;  // index = id - msg::kFirstRegistered
    std::unordered_map<std::string, MessageId> ids_;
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
// sender. Once withdrawWindow() or setCopyDataHandler() returns, the previous handler is no longer
// running (unless the call came from inside it) and is not called again.
using CopyDataHandler = std::function<std::int64_t(const CopyData&)>;

// Sees a message from another program as it arrives, on the thread that received it, before the
// window's loop handles it and before anything that program sends later is received (a data copy
// that follows a post, say). Like a copy-data handler it must only look and take note; the message
// reaches the window's loop as usual.
using ArrivalWatcher = std::function<void(const Message&)>;

// Window messages between programs of the user's session.
class DesktopBus {
public:
    virtual ~DesktopBus() = default;

    // Maps a message name to this program's id for it (msg::kFirstRegistered..kLastRegistered);
    // the same name always gives the same id. An empty or too long name gives 0. A registered
    // message from another program reaches this one only when it registered the name too.
    virtual MessageId registerMessage(std::string_view name) = 0;

    // Makes the loop's window reachable on the bus and returns its handle (0 on failure, also for
    // an identity text longer than kMaxIdentityTextLength).
    // `exclusive`: fails with 0 when a window with the same identity is already published, so
    // that only one instance of a program can own it.
    virtual WindowHandle publishWindow(EventLoop& loop, const WindowIdentity& identity,
                                       bool exclusive) = 0;
    virtual void withdrawWindow(WindowHandle window) = 0;
    virtual void setCopyDataHandler(WindowHandle window, CopyDataHandler handler) = 0;
    // Lets other programs post the unregistered id `id` to `window`, a window of this program (a
    // second start asks the running instance to come forward with its private message). Without
    // this, such ids reach the window from its own program only (admitsPost()). Registered ids,
    // ids that may not travel and other programs' windows are ignored. Ends with the window.
    virtual void admitFromOtherPrograms(WindowHandle window, MessageId id) = 0;

    // Lets `watcher` see every post or broadcast of the registered id `id` that reaches `window`, a
    // window of this program, from another program (ArrivalWatcher). One watcher per window; an
    // empty one ends the watching, as does the window's end. Once this or withdrawWindow() returns,
    // the previous watcher no longer runs (unless the call came from inside it) and is not called
    // again.
    virtual void watchArrivals(WindowHandle window, MessageId id, ArrivalWatcher watcher) = 0;

    // The published window with exactly this identity, or 0.
    virtual WindowHandle findWindow(const WindowIdentity& identity) = 0;
    // True while the window's owner runs and the window is still published (over a real bus: as
    // far as the bus has told this program, which learns of an exit or a withdrawal a moment later).
    virtual bool isWindow(WindowHandle window) = 0;

    // Delivers a registered message to every published window of the session, this program's
    // included. Unregistered ids are refused (false). Does not wait longer than `timeout`.
    virtual bool broadcast(MessageId id, WParam wParam, LParam lParam, Milliseconds timeout) = 0;
    // Queues a message for a window; false when `to` is not a window or the id may not travel
    // (mayTravelOnBus(), and registered ids only when registered here). Registered ids travel by name.
    // The receiving window drops what it does not admit (admitsPost()): another program's window
    // hears an unregistered id only when it admitted it. The sender is not told.
    virtual bool post(WindowHandle to, MessageId id, WParam wParam, LParam lParam) = 0;
    // Hands bytes to the window's copy-data handler and waits for its answer; nothing on time-out,
    // when `to` is not a window or when there are more than kMaxCopyDataBytes. A window without a
    // handler answers 0, as the desktop does for an unhandled copy.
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
