/*
 * Serves a window-message control protocol. It registers the discovery and attach message ids and
 * publishes an API window. It answers each discovery with the configured attach result and, on
 * success, takes zero-terminated text commands by copy-data from that one client window. Copy-data
 * arrives on a bus thread, where the text is queued under mutex_ and the loop is woken with
 * kCommandsWaiting, so handlers_.command runs on the loop thread. Outgoing lines travel the other
 * way through send(). client_ and queue_ are shared between those threads and are only touched
 * under mutex_.
 */
#include "sim/skype/api_transport.h"

#include <vector>

namespace kolm::sim::skype {

using platform::CopyData;
using platform::Message;
using platform::WindowHandle;

namespace {
const platform::WindowIdentity kApiWindowIdentity{"SkypeControlAPIWindow", "Skype API"};
constexpr platform::Milliseconds kBroadcastTimeout{60};

// Writes lowercase hex with no leading zeros. For example, 255 gives "0xff", and the do-while
// guarantees at least one digit, so 0 gives "0x0".
std::string Hex(std::uint64_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    do {
        text.insert(text.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return "0x" + text;
}
}  // namespace

ApiTransport::ApiTransport(platform::EventLoop& loop, platform::DesktopBus& bus, Handlers handlers)
    : loop_(loop), bus_(bus), handlers_(std::move(handlers)) {}

ApiTransport::~ApiTransport() {
    // Once withdrawn, the copy-data handler no longer runs and cannot touch this object.
    if (apiWindow_ != 0) bus_.withdrawWindow(apiWindow_);
}

// Stops at the first failure. The window procedure is set before the window is published, and the
// copy-data handler is only set once a window handle exists. A failed publish leaves apiWindow_ at
// 0, so the destructor withdraws nothing.
bool ApiTransport::start() {
    discoverId_ = bus_.registerMessage("SkypeControlAPIDiscover");
    attachId_ = bus_.registerMessage("SkypeControlAPIAttach");
    if (discoverId_ == 0 || attachId_ == 0) return false;
    loop_.setWindowProc([this](const Message& message) { return onMessage(message); });
    apiWindow_ = bus_.publishWindow(loop_, kApiWindowIdentity, false);
    if (apiWindow_ == 0) return false;
    bus_.setCopyDataHandler(apiWindow_, [this](const CopyData& copy) { return onCopyData(copy); });
    return true;
}

void ApiTransport::announceAvailable() {
    bus_.broadcast(attachId_, apiWindow_, static_cast<platform::LParam>(AttachResult::ApiAvailable),
                   kBroadcastTimeout);
    if (handlers_.note) handlers_.note("broadcast SkypeControlAPIAttach 0x8001 (API available)");
}

WindowHandle ApiTransport::client() const {
    std::lock_guard lock(mutex_);
    return client_;
}

// Setting the client to 0 also drops any text still queued, so commands from a former client are
// not delivered afterwards.
void ApiTransport::setClient(WindowHandle client) {
    std::lock_guard lock(mutex_);
    client_ = client;
    if (client == 0) queue_.clear();
}

// Writes no note when no client was attached.
void ApiTransport::detach() {
    if (client() == 0) return;
    setClient(0);
    if (handlers_.note) handlers_.note("client detached");
}

// A discovery counts only with a sender, and kCommandsWaiting only without one. Attach messages
// are swallowed, and anything else goes to otherMessage. The result is always 0.
std::int64_t ApiTransport::onMessage(const Message& message) {
    if (message.id == discoverId_ && message.sender != 0) {
        answerDiscovery(message);
    } else if (message.id == kCommandsWaiting && message.sender == 0) {
        deliverQueued();
    } else if (message.id != attachId_ && handlers_.otherMessage) {
        handlers_.otherMessage(message);
    }
    return 0;
}

// wParam carries the client's window handle. The answer is attachResult_ while available_ is set,
// and NotAvailable otherwise. The client is remembered only when the post succeeds and the answer
// is Success, so pending or refused answers leave any current client in place.
void ApiTransport::answerDiscovery(const Message& message) {
    const auto client = static_cast<WindowHandle>(message.wParam);
    // A discovery names its window; only that window's own program is answered.
    if (!bus_.sentBy(message.sender, client)) {
        if (handlers_.note) handlers_.note("discovery naming window " + Hex(client) + " ignored: not the sender's");
        return;
    }
    const AttachResult result = available_ ? attachResult_ : AttachResult::NotAvailable;
    const auto answer = static_cast<platform::LParam>(result);
    if (handlers_.note) {
        handlers_.note("discovery from window " + Hex(client) + " answered " + std::to_string(answer));
    }
    if (!bus_.post(client, attachId_, apiWindow_, answer)) return;
    if (result != AttachResult::Success) return;
    setClient(client);
    if (handlers_.attached) handlers_.attached(client);
}

// The answer is 1 when the text is queued and 0 when it is refused. Refusals cover a foreign
// window, no client, a full queue (kMaxQueuedCommands) and a sender the bus does not confirm. The
// lock is not held across sentBy or the copy.
std::int64_t ApiTransport::onCopyData(const CopyData& copy) {
    // Runs on a bus thread: check, copy, queue, wake the loop.
    {
        std::lock_guard lock(mutex_);
        if (client_ == 0 || copy.from != client_ || queue_.size() >= kMaxQueuedCommands) return 0;
    }
    if (!bus_.sentBy(copy.sender, copy.from)) return 0;
    std::string text(copy.bytes.begin(), copy.bytes.end());
    // The terminating zero is part of the data (a probe may come without it); the text ends there.
    if (const auto zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({std::move(text)});
    }
    loop_.post(kCommandsWaiting);
    return 1;
}

// Pops one command at a time and releases the lock before calling the handler. The handler may
// then call send() or setClient(), which take the same non-recursive mutex, without deadlocking.
void ApiTransport::deliverQueued() {
    while (true) {
        Received received;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) return;
            received = std::move(queue_.front());
            queue_.pop_front();
        }
        if (handlers_.command) handlers_.command(received.text);
    }
}

// A client window that no longer exists is forgotten, which also clears its queue. A zero is
// appended as terminator, and success needs a nonzero answer from copyData.
bool ApiTransport::send(const std::string& line) {
    const WindowHandle client = this->client();
    if (client == 0) return false;
    if (!bus_.isWindow(client)) {
        setClient(0);
        if (handlers_.note) handlers_.note("client window " + Hex(client) + " is gone: forgotten");
        return false;
    }
    std::vector<std::uint8_t> bytes(line.begin(), line.end());
    bytes.push_back(0);
    const auto answer = bus_.copyData(apiWindow_, client, 0, bytes, kSendTimeout);
    if (answer && *answer != 0) return true;
    // The text is lost, but the client stays: it may not have read the attach answer yet.
    if (handlers_.note) handlers_.note("client window " + Hex(client) + " did not take a copy");
    return false;
}

}  // namespace kolm::sim::skype
