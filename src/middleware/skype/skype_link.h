#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/desktop_bus.h"
#include "platform/event_loop.h"
#include "shared/trace.h"
#include "skype_ports.h"
#include "window_ids.h"

namespace kolm::middleware {

// Skype's answers to an attach request (lParam of "SkypeControlAPIAttach").
enum class SkypeAttachStatus : std::int64_t {
    Success = 0,
    PendingAuthorization = 1,
    Refused = 2,
    NotAvailable = 3,
    ApiAvailable = 0x8001,
};

struct SkypeLinkOptions {
    // The link switch of the device configuration; off, nothing is discovered or sent.
    bool linkEnabled = true;
    // Started with "NOSKYPE": not one command reaches Skype, even when it attaches.
    bool commandsSuppressed = false;
    // Never raise Skype's main window.
    bool dontPopUpSkype = false;
};

// The middleware's end of Skype's desktop API on the desktop bus: discovery, the attach answers,
// commands and the notifications Skype sends back.
//
// Everything runs on the window thread except onCopyData() and onAttachArrival(), which the bus
// calls on its own thread while the window thread may be blocked in a send to Skype (Skype answers
// a command and sends its notifications at once). onCopyData() only queues the text and posts
// kSkypeNotification; the window takes the texts in arrival order with takeNotification().
// Skype talks right after its attach answer, before the window has read it: the bus shows the
// link that answer as it arrives (onAttachArrival()), and from then on the texts of the window it
// names are queued behind it, so the window handles the attach first and then Skype's first lines.
class SkypeLink final : public SkypeCommands {
public:
    // A command is at most this many bytes; a longer one is refused whole, since a command cut
    // short can mean something else.
    static constexpr std::size_t kMaxCommandBytes = 255;
    // Notifications waiting for the window thread, by count and by bytes (a few of Skype's longest
    // answers); beyond either, Skype's texts are dropped whole, and traced, rather than let a
    // runaway peer fill the memory. What is queued keeps its order.
    static constexpr std::size_t kMaxQueuedNotifications = 65536;
    static constexpr std::size_t kMaxQueuedNotificationBytes = 4 * platform::kMaxCopyDataBytes;
    static constexpr platform::Milliseconds kDiscoverTimeout{60};
    static constexpr platform::Milliseconds kSendTimeout{5000};
    static constexpr platform::Milliseconds kFocusPause{500};

    SkypeLink(platform::EventLoop& loop, platform::DesktopBus& bus, SkypeWindowPort& windows,
              SkypeLinkOptions options);
    ~SkypeLink() override;
    SkypeLink(const SkypeLink&) = delete;
    SkypeLink& operator=(const SkypeLink&) = delete;

    // Registers Skype's two messages and starts taking Skype's data copies for `ownWindow`.
    void start(platform::WindowHandle ownWindow, platform::MessageId discoverId, platform::MessageId attachId);
    // Stops taking data copies (the window is going away).
    void stop();

    const SkypeLinkOptions& options() const { return options_; }
    // The device configuration is read at the window's creation, after the link exists.
    void configure(SkypeLinkOptions options);
    void setLinkEnabled(bool enabled) { options_.linkEnabled = enabled && !options_.commandsSuppressed; }
    // Where the window thread says what the link had to drop; `trace` outlives the link.
    void setTrace(const shared::Trace& trace) { trace_ = &trace; }

    // Asks every window of the session for Skype: Skype answers with its attach message. Nothing
    // when the link switch is off (also with "NOSKYPE").
    void discover();

    // What an attach message from `sender` said; nothing when it did not come from the program
    // that owns the window it names (a forged answer), carried an unknown status, or when the
    // program was started with "NOSKYPE" (Skype is not listened to at all). On success the window
    // is remembered; its program's other windows are looked for by the caller once the state of
    // the previous attach is cleared.
    std::optional<SkypeAttachStatus> onAttachMessage(const platform::Message& message);

    // A Skype window is attached and still exists.
    bool attached();
    platform::WindowHandle skypeWindow() const { return skypeWindow_.load(); }

    void sendSkypeCommand(std::string_view text, bool convert = true) override;
    bool bringSkypeToFront() override;

    // The bus's copy-data handler (any thread). A text from the attached Skype window, or from the
    // window whose attach answer has arrived, is queued; anything else is refused. Either way the
    // answer is 1: 0 would tell the sender that this program's end of the link is broken.
    std::int64_t onCopyData(const platform::CopyData& copy);
    // The bus's view of an attach answer as it arrives (any thread, before the window reads it).
    void onAttachArrival(const platform::Message& message);
    // The oldest queued notification, for each kSkypeNotification; traces what was dropped since
    // the last one.
    std::optional<std::string> takeNotification();

private:
    bool send(std::string_view bytes);
    void forgetSkype();

    platform::EventLoop& loop_;
    platform::DesktopBus& bus_;
    SkypeWindowPort& windows_;
    SkypeLinkOptions options_;
    platform::WindowHandle ownWindow_ = 0;
    platform::MessageId discoverId_ = 0;
    platform::MessageId attachId_ = 0;
    std::atomic<platform::WindowHandle> skypeWindow_{0};
    // Guards the queue and the window named by an attach answer that the window has not read yet;
    // the attached window is changed under it too, so that no text overtakes a change of Skype.
    std::mutex queueMutex_;
    platform::WindowHandle announcedSkype_ = 0;
    std::deque<std::string> notifications_;
    std::size_t queuedBytes_ = 0;
    std::size_t dropped_ = 0;  // texts dropped since the window last took one
    const shared::Trace* trace_ = nullptr;
};

// The command text as Skype takes it: UTF-8 (bytes that are not are replaced by '?').
std::string ToSkypeText(std::string_view text);

}  // namespace kolm::middleware
