#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "platform/desktop_bus.h"
#include "platform/event_loop.h"

namespace kolm::sim::skype {

// Skype's answers to a client's discovery (lParam of "SkypeControlAPIAttach").
enum class AttachResult : std::int64_t {
    Success = 0,
    PendingAuthorization = 1,
    Refused = 2,
    NotAvailable = 3,
    ApiAvailable = 0x8001,  // broadcast when Skype starts or a user logs in
};

// Skype's end of the desktop API on our desktop bus.
//
// It publishes Skype's API window, answers each discovery broadcast by posting
// "SkypeControlAPIAttach" to the client window (wParam = the API window, lParam = the configured
// result) and remembers a client that was answered with success. Commands arrive as data copies
// (the text, usually with its terminating zero); only the attached client's are taken (its window
// handle is checked against the sender), answered with 1 and handed to the loop, never handled on
// the bus thread that delivered them. Replies and notifications go to the client window as data
// copies from the API window, with the terminating zero. A client that no longer exists or does
// not take a copy is forgotten.
//
// The transport owns the loop's window procedure; messages it has no use for (timers, private
// messages of the program) go to `otherMessage`.
class ApiTransport {
public:
    struct Handlers {
        std::function<void(const std::string& command)> command;  // on the loop thread
        std::function<void(platform::WindowHandle client)> attached;
        std::function<void(const std::string& note)> note;  // what happened on the bus
        std::function<void(const platform::Message& message)> otherMessage;
    };

    // At most this many commands wait for the loop; a client that floods it gets 0 answers.
    static constexpr std::size_t kMaxQueuedCommands = 1000;
    static constexpr platform::Milliseconds kSendTimeout{2000};
    // The loop's private message that says commands are waiting.
    static constexpr platform::MessageId kCommandsWaiting = 0x0401;

    ApiTransport(platform::EventLoop& loop, platform::DesktopBus& bus, Handlers handlers);
    ~ApiTransport();
    ApiTransport(const ApiTransport&) = delete;
    ApiTransport& operator=(const ApiTransport&) = delete;

    // Publishes the API window and registers the two messages; false when the bus refuses.
    bool start();
    // Broadcasts "API available" so that waiting clients discover again.
    void announceAvailable();
    // The answer to the next discoveries (0..3).
    void setAttachResult(AttachResult result) { attachResult_ = result; }
    AttachResult attachResult() const { return attachResult_; }
    // While unavailable (nobody logged in) every discovery gets NotAvailable.
    void setAvailable(bool available) { available_ = available; }

    // Sends one line to the attached client; false when there is none or it did not take it.
    bool send(const std::string& line);
    // Drops the attached client (Skype detaches clients when the user logs out).
    void detach();

    platform::WindowHandle apiWindow() const { return apiWindow_; }
    platform::WindowHandle client() const;

private:
    struct Received {
        std::string text;
    };

    std::int64_t onMessage(const platform::Message& message);
    std::int64_t onCopyData(const platform::CopyData& copy);
    void answerDiscovery(const platform::Message& message);
    void deliverQueued();
    void setClient(platform::WindowHandle client);

    platform::EventLoop& loop_;
    platform::DesktopBus& bus_;
    Handlers handlers_;
    platform::WindowHandle apiWindow_ = 0;
    platform::MessageId discoverId_ = 0;
    platform::MessageId attachId_ = 0;
    AttachResult attachResult_ = AttachResult::Success;
    bool available_ = true;

    // Shared with the bus thread that runs the copy-data handler.
    mutable std::mutex mutex_;
    platform::WindowHandle client_ = 0;
    std::deque<Received> queue_;
};

}  // namespace kolm::sim::skype
