/*
 * Simulates the desktop bus inside one process. Every Connection shares one Hub, guarded by its
 * mutex, which holds the published windows and each peer's table of registered message names. A
 * connection changes only the windows it owns. broadcast and post translate registered ids by name
 * and queue messages on the target window's EventLoop, while copyData calls the target's handler
 * directly. Watchers and handlers run after the lock is released, so they may call back into the
 * bus.
 */
#include "fake/in_process_bus.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace kolm::platform::fake {

namespace {
// Handles start far above the PeerIds (1, 2, ...) and step like the desktop's, so that a test that
// mixes the two up fails.
constexpr WindowHandle kFirstHandle = 0x10000;
constexpr WindowHandle kHandleStep = 0x10;

// publishWindow refuses a class name or title longer than kMaxIdentityTextLength, answering handle
// 0.
bool identityFits(const WindowIdentity& identity) {
    return identity.className.size() <= kMaxIdentityTextLength &&
           identity.title.size() <= kMaxIdentityTextLength;
}
}  // namespace

// Shared through shared_ptr by the bus and every connection, so it lives as long as the last of
// them.
struct InProcessBus::Hub {
    struct Window {
        WindowHandle handle = 0;
        PeerId owner = 0;
        EventLoop* loop = nullptr;
        WindowIdentity identity;
        CopyDataHandler handler;
        std::set<MessageId> admittedFromOthers;  // unregistered ids other programs may post
        MessageId watchedId = 0;
        ArrivalWatcher watcher;
    };

    // The watcher `window` has for a message `id` from `sender`; empty when none. Callers hold `mutex`.
    static ArrivalWatcher watcherFor(const Window& window, MessageId id, PeerId sender) {
        // A program's own messages never reach its watcher, and only the one watched id does; an
        // empty watcher tests false at the call sites.
        if (window.owner == sender || window.watchedId != id) return {};
        return window.watcher;
    }

    // Callers hold `mutex`.
    Window* find(WindowHandle handle) {
        // Linear search. The returned pointer stays valid only while the lock is held and windows
        // is unchanged.
        const auto it = std::find_if(windows.begin(), windows.end(),
                                     [handle](const Window& window) { return window.handle == handle; });
        return it == windows.end() ? nullptr : &*it;
    }

    std::mutex mutex;
    std::vector<Window> windows;  // in publication order, which is the order broadcasts reach them
    // Ids are per connection: the entry is made on connect and erased when the connection is
    // destroyed.
    std::map<PeerId, MessageNames> namesOf;
    // Starts at 1, so ownerOf() can use 0 for an unknown window.
    PeerId nextPeer = 1;
    WindowHandle nextHandle = kFirstHandle;
};

class InProcessBus::Connection final : public DesktopBus {
public:
    explicit Connection(std::shared_ptr<Hub> hub) : hub_(std::move(hub)) {
        std::lock_guard lock(hub_->mutex);
        self_ = hub_->nextPeer++;
        // Creates the peer's empty name table up front.
        hub_->namesOf[self_];
    }

    // The program exits: its windows vanish with it.
    ~Connection() override {
        std::lock_guard lock(hub_->mutex);
        // Erased in place; the handles are not handed out again, since nextHandle only grows.
        std::erase_if(hub_->windows, [this](const Hub::Window& window) { return window.owner == self_; });
        hub_->namesOf.erase(self_);
    }

    MessageId registerMessage(std::string_view name) override {
        std::lock_guard lock(hub_->mutex);
        // Each connection numbers its own names, so broadcast and post translate ids through the
        // name.
        return hub_->namesOf[self_].registerName(name);
    }

    WindowHandle publishWindow(EventLoop& loop, const WindowIdentity& identity, bool exclusive) override {
        // Checked before taking the lock; too-long text yields 0, which never names a window.
        if (!identityFits(identity)) return 0;
        std::lock_guard lock(hub_->mutex);
        const bool taken =
            std::any_of(hub_->windows.begin(), hub_->windows.end(),
                        [&](const Hub::Window& window) { return window.identity == identity; });
        // A non-exclusive publish may repeat an identity; findWindow then returns the earliest one
        // published.
        if (exclusive && taken) return 0;
        const WindowHandle handle = hub_->nextHandle;
        // Handles only grow, for example 0x10000, then 0x10010, then 0x10020, so a withdrawn
        // handle never comes back.
        hub_->nextHandle += kHandleStep;
        hub_->windows.push_back(Hub::Window{handle, self_, &loop, identity, {}, {}, 0, {}});
        return handle;
    }

    void withdrawWindow(WindowHandle window) override {
        std::lock_guard lock(hub_->mutex);
        // A window with this handle owned by another program is left alone; an unknown handle does
        // nothing.
        std::erase_if(hub_->windows, [&](const Hub::Window& entry) {
            return entry.handle == window && entry.owner == self_;
        });
    }

    void setCopyDataHandler(WindowHandle window, CopyDataHandler handler) override {
        std::lock_guard lock(hub_->mutex);
        Hub::Window* entry = hub_->find(window);
        if (entry != nullptr && entry->owner == self_) entry->handler = std::move(handler);
    }

    void admitFromOtherPrograms(WindowHandle window, MessageId id) override {
        // Only unregistered ids that may travel are admitted; registered ids are gated by name
        // translation instead.
        if (!mayTravelOnBus(id) || isRegisteredMessage(id)) return;
        std::lock_guard lock(hub_->mutex);
        Hub::Window* entry = hub_->find(window);
        if (entry != nullptr && entry->owner == self_) entry->admittedFromOthers.insert(id);
    }

    void watchArrivals(WindowHandle window, MessageId id, ArrivalWatcher watcher) override {
        std::lock_guard lock(hub_->mutex);
        Hub::Window* entry = hub_->find(window);
        if (entry == nullptr || entry->owner != self_) return;
        // An empty watcher or an unregistered id clears the watch; a window watches at most one id
        // at a time.
        entry->watchedId = watcher && isRegisteredMessage(id) ? id : 0;
        entry->watcher = entry->watchedId != 0 ? std::move(watcher) : ArrivalWatcher{};
    }

    WindowHandle findWindow(const WindowIdentity& identity) override {
        std::lock_guard lock(hub_->mutex);
        const auto it = std::find_if(hub_->windows.begin(), hub_->windows.end(),
                                     [&](const Hub::Window& window) { return window.identity == identity; });
        return it == hub_->windows.end() ? 0 : it->handle;
    }

    bool isWindow(WindowHandle window) override {
        std::lock_guard lock(hub_->mutex);
        return hub_->find(window) != nullptr;
    }

    bool broadcast(MessageId id, WParam wParam, LParam lParam, Milliseconds /*timeout*/) override {
        std::vector<std::pair<ArrivalWatcher, Message>> watched;
        {
            std::lock_guard lock(hub_->mutex);
            const auto name = hub_->namesOf[self_].nameOf(id);
            // An id the sender never registered has no name, so the broadcast fails.
            if (!name) return false;
            for (const Hub::Window& window : hub_->windows) {
                // Windows whose owner never registered the name are skipped; the sender's own
                // windows receive it too, through its own table.
                if (const MessageId theirs = hub_->namesOf[window.owner].find(*name); theirs != 0) {
                    const Message message{theirs, wParam, lParam, self_};
                    // The loop's answer is ignored, so broadcast reports true even when a loop
                    // refused the message.
                    window.loop->post(message);
                    if (auto watcher = Hub::watcherFor(window, theirs, self_)) watched.emplace_back(watcher, message);
                }
            }
        }
        // Called without the lock: a watcher may use the bus itself.
        for (const auto& [watcher, message] : watched) watcher(message);
        return true;
    }

    bool post(WindowHandle to, MessageId id, WParam wParam, LParam lParam) override {
        if (!mayTravelOnBus(id)) return false;
        ArrivalWatcher watcher;
        Message message;
        {
            std::lock_guard lock(hub_->mutex);
            const Hub::Window* target = hub_->find(to);
            if (target == nullptr) return false;
            // Unregistered ids travel unchanged; registered ones are mapped from the sender's name
            // to the receiver's id.
            MessageId theirs = id;
            if (isRegisteredMessage(id)) {
                const auto name = hub_->namesOf[self_].nameOf(id);
                if (!name) return false;
                // A program that never registered the name could not recognise the message anyway.
                theirs = hub_->namesOf[target->owner].find(*name);
                if (theirs == 0) return true;
            }
            // Dropped on arrival, as the desktop bus does: the sender cannot tell.
            if (!admitsPost(id, target->owner == self_, target->admittedFromOthers.contains(id))) return true;
            message = Message{theirs, wParam, lParam, self_};
            // Only a loop that refuses the message is reported as failure, and its watcher is then
            // not called.
            if (!target->loop->post(message)) return false;
            watcher = Hub::watcherFor(*target, theirs, self_);
        }
        // Called without the lock: the watcher may use the bus itself.
        if (watcher) watcher(message);
        return true;
    }

    std::optional<std::int64_t> copyData(WindowHandle from, WindowHandle to, std::uint64_t tag,
                                         std::span<const std::uint8_t> bytes,
                                         Milliseconds /*timeout*/) override {
        // Oversized payloads fail before any lookup, as does a target that is not a window.
        if (bytes.size() > kMaxCopyDataBytes) return std::nullopt;
        CopyDataHandler handler;
        {
            std::lock_guard lock(hub_->mutex);
            const Hub::Window* target = hub_->find(to);
            if (target == nullptr) return std::nullopt;
            handler = target->handler;
        }
        // Called without the lock: the handler may use the bus itself.
        if (!handler) return 0;
        // The bytes are copied into the CopyData, so the handler may keep them after the caller's
        // span is gone; self_ tells it which program sent them.
        return handler(CopyData{from, self_, tag, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    }

    PeerId ownerOf(WindowHandle window) override {
        std::lock_guard lock(hub_->mutex);
        const Hub::Window* entry = hub_->find(window);
        return entry == nullptr ? 0 : entry->owner;
    }

private:
    std::shared_ptr<Hub> hub_;
    PeerId self_ = 0;
};

// Connections copy this shared_ptr, so destroying the InProcessBus leaves the hub alive for them.
InProcessBus::InProcessBus() : hub_(std::make_shared<Hub>()) {}

InProcessBus::~InProcessBus() = default;

std::unique_ptr<DesktopBus> InProcessBus::connect() { return std::make_unique<Connection>(hub_); }

}  // namespace kolm::platform::fake
