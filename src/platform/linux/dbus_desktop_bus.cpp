/*
 * Carries window messages between programs over D-Bus. Each published window owns a bus name made
 * from its handle, and usually one made from its identity, so other programs find a window by
 * asking the daemon who owns such a name. Incoming calls and signals are handled on a dedicated
 * bus thread by the receive methods, which post to each window's event loop. One mutex guards the
 * window list, name registry, peer ids and owner cache. Handlers and watchers run outside it, but
 * their threads are counted so that withdrawing a window or replacing its handlers waits for them.
 * Owner answers are cached and corrected by the daemon's owner-change notices.
 */
#include "linux/dbus_desktop_bus.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QThread>
#include <algorithm>
#include <cassert>
#include <limits>
#include <unistd.h>

#include "linux/dbus_names.h"

namespace kolm::platform::linux_backend {

namespace {
// findWindow() asks another program's bus thread, which answers at once unless it hangs.
constexpr int kLookupTimeoutMs = 2000;
// A handle is the process id shifted left by 24 bits with 24 random bits below; pid 5 gives
// handles 0x5000001 to 0x5FFFFFF, so handles of different processes differ in their upper part.
constexpr int kHandleRandomBits = 24;
constexpr WindowHandle kHandleRandomMask = (WindowHandle{1} << kHandleRandomBits) - 1;
// Window owners remembered at most; beyond, the cache starts afresh (a session has a few windows).
constexpr std::size_t kMaxCachedOwners = 4096;
// Every name of the desktop bus lies in this namespace; the daemon tells about changes inside it.
constexpr auto kNameNamespace = "net.kolm.Desktop*";

// Identities with a longer class name or title are refused both when publishing and when looking
// up, so such text never goes onto the bus.
bool identityFits(const WindowIdentity& identity) {
    return identity.className.size() <= kMaxIdentityTextLength &&
           identity.title.size() <= kMaxIdentityTextLength;
}

// Turns a timeout into the int milliseconds QtDBus takes, clamped to 1..INT_MAX; 0 ms becomes 1,
// and a timeout of ten billion ms becomes 2147483647.
int timeoutMs(Milliseconds timeout) {
    return static_cast<int>(
        std::clamp<Milliseconds::rep>(timeout.count(), 1, std::numeric_limits<int>::max()));
}

QDBusMessage endpointCall(const QString& service, const char* method) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, dbus::kObjectPath,
                                                       DBusEndpoint::interfaceName(), QLatin1String(method));
    // A window that is gone stays gone: never let the daemon start a program for it.
    call.setAutoStartService(false);
    return call;
}

// The value only when the reply is a normal reply with exactly one argument of type T; error
// replies, timeouts and other shapes give nothing.
template <typename T>
std::optional<T> singleReply(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1 ||
        reply.arguments().front().metaType() != QMetaType::fromType<T>()) {
        return std::nullopt;
    }
    return reply.arguments().front().value<T>();
}

// The connection is registered under `name`, which the destructor uses to drop it again; without
// an address the session bus is used.
QDBusConnection openConnection(const QString& name, const std::optional<QString>& address) {
    return address ? QDBusConnection::connectToBus(*address, name)
                   : QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
}
}  // namespace

DBusDesktopBus::DBusDesktopBus() : DBusDesktopBus(std::optional<QString>{}) {}

DBusDesktopBus::DBusDesktopBus(const QString& address) : DBusDesktopBus(std::optional<QString>{address}) {}

// The connection name carries this object's address in hex, so two buses in one program never
// share a connection.
DBusDesktopBus::DBusDesktopBus(const std::optional<QString>& address)
    // A connection of our own, so that this object's exports and names never mix with other users
    // of the session bus in the program.
    : connectionName_(QStringLiteral("kolm-desktop-bus-%1").arg(reinterpret_cast<quintptr>(this), 0, 16)),
      connection_(openConnection(connectionName_, address)),
      daemon_(connection_),
      random_(std::random_device{}()) {
    // A Qt application object must exist before the bus is built.
    assert(QCoreApplication::instance() != nullptr);
    // On a failed connection there is no endpoint and no thread, and connected() answers false;
    // operations then reach local windows only, or refuse.
    if (!connection_.isConnected()) return;
    // This connection's unique name identifies this program's own echoes and posts, and yields its
    // peer id.
    ownUniqueName_ = connection_.baseService();
    {
        std::lock_guard lock(mutex_);
        // peerIdOf touches the peer table, so it needs the mutex even here.
        ownPeer_ = peerIdOf(ownUniqueName_);
    }
    endpoint_ = std::make_unique<DBusEndpoint>(static_cast<DBusIncoming&>(*this));
    // Exported while still on this thread, so that the helpers QtDBus attaches to it move along.
    connection_.registerObject(
        dbus::kObjectPath, endpoint_.get(),
        QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals);
    // Broadcast signals from any sender on the object path are received; this program's own echo
    // is dropped later in receiveBroadcast.
    connection_.connect(QString(), dbus::kObjectPath, DBusEndpoint::interfaceName(),
                        QStringLiteral("Broadcast"), endpoint_.get(),
                        SLOT(receiveBroadcastSignal(QDBusMessage)));
    // Watched before the first name is looked up, so that no change after a look-up goes unseen.
    nameWatcher_ = new QDBusServiceWatcher(QLatin1String(kNameNamespace), connection_,
                                           QDBusServiceWatcher::WatchForOwnerChange, endpoint_.get());
    // The lambda's context is the endpoint, so after the move below owner changes are handled on
    // the bus thread.
    QObject::connect(nameWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, endpoint_.get(),
                     [this](const QString& name, const QString& oldOwner, const QString& newOwner) {
                         onNameOwnerChanged(name, oldOwner, newOwner);
                     });
    busThread_ = std::make_unique<QThread>();
    busThread_->setObjectName(QStringLiteral("desktop bus"));
    // From here the endpoint and its children, the name watcher included, live on the bus thread,
    // where incoming calls are handled.
    endpoint_->moveToThread(busThread_.get());
    busThread_->start();
}

DBusDesktopBus::~DBusDesktopBus() {
    if (busThread_) {
        // Signal delivery and the export stop first, so no new call reaches the endpoint while the
        // windows are withdrawn.
        connection_.disconnect(QString(), dbus::kObjectPath, DBusEndpoint::interfaceName(),
                               QStringLiteral("Broadcast"), endpoint_.get(),
                               SLOT(receiveBroadcastSignal(QDBusMessage)));
        connection_.unregisterObject(dbus::kObjectPath);
        // Handles are copied under the lock because withdrawWindow takes the lock itself and calls
        // the daemon.
        std::vector<WindowHandle> published;
        {
            std::lock_guard lock(mutex_);
            for (const LocalWindow& window : windows_) published.push_back(window.handle);
        }
        for (const WindowHandle handle : published) withdrawWindow(handle);
        // Deleted on its own thread, where QtDBus expects its signals. The call being answered
        // finishes first; calls still queued are dropped and time out at their senders.
        endpoint_.release()->deleteLater();
        busThread_->quit();
        busThread_->wait();
    }
    // The named connection is dropped even when it never connected.
    QDBusConnection::disconnectFromBus(connectionName_);
}

// True only when the connection came up, since the bus thread is started only then.
bool DBusDesktopBus::connected() const { return busThread_ != nullptr; }

MessageId DBusDesktopBus::registerMessage(std::string_view name) {
    std::lock_guard lock(mutex_);
    // The bus thread reads the registry too, so registration happens under the lock.
    return names_.registerName(name);
}

// Lists the window under a fresh handle, then claims its handle name without queueing. Unless
// another window of this program already holds the identity, it claims the identity name too,
// queueing allowed for non-exclusive windows. Of two programs publishing one identity
// non-exclusively, the first gets Owned, the second Queued, and both are published. A second
// exclusive one gets Taken and ends up with 0.
WindowHandle DBusDesktopBus::publishWindow(EventLoop& loop, const WindowIdentity& identity, bool exclusive) {
    if (!connected() || !identityFits(identity)) return 0;
    WindowHandle handle = 0;
    bool claimIdentity = true;
    {
        std::lock_guard lock(mutex_);
        if (identityHeldLocally(identity)) {
            // Names belong to the connection, so a second local window with the same identity
            // cannot claim it again; an exclusive one is refused before anything is listed.
            if (exclusive) return 0;
            claimIdentity = false;
        }
        handle = newHandle();
        // Listed before its names exist, so that a call arriving right after the claim finds it.
        windows_.push_back(LocalWindow{handle, &loop, identity, {}, {}, 0, {}});
    }
    bool published =
        daemon_.requestName(dbus::windowServiceName(handle), false) == DBusDaemonClient::Claim::Owned;
    if (published && claimIdentity) {
        const auto claim = daemon_.requestName(dbus::identityServiceName(identity), !exclusive);
        published = claim == DBusDaemonClient::Claim::Owned ||
                    (!exclusive && claim == DBusDaemonClient::Claim::Queued);
    }
    // Any failed claim undoes the listing and releases whatever names were obtained.
    if (!published) {
        withdrawWindow(handle);
        return 0;
    }
    return handle;
}

void DBusDesktopBus::withdrawWindow(WindowHandle window) {
    WindowIdentity identity;
    bool identityStillHeld = false;
    {
        std::lock_guard lock(mutex_);
        const auto it = std::find_if(windows_.begin(), windows_.end(),
                                     [window](const LocalWindow& entry) { return entry.handle == window; });
        if (it == windows_.end()) return;
        identity = std::move(it->identity);
        windows_.erase(it);
        // Only when no other local window keeps the same identity is its name released, since the
        // daemon ties the name to the connection, not to one window.
        identityStillHeld = identityHeldLocally(identity);
    }
    daemon_.releaseName(dbus::windowServiceName(window));
    // Releasing a name that was never obtained, or only queued for, is harmless.
    if (!identityStillHeld) daemon_.releaseName(dbus::identityServiceName(identity));
    // On return no counted handler or watcher runs on another thread; one running on this very
    // thread is not waited for, which keeps a handler that withdraws its own window from
    // deadlocking.
    awaitHandlersElsewhere();
}

void DBusDesktopBus::setCopyDataHandler(WindowHandle window, CopyDataHandler handler) {
    {
        std::lock_guard lock(mutex_);
        LocalWindow* entry = findLocal(window);
        if (entry == nullptr) return;
        entry->handler = std::move(handler);
    }
    // The replaced handler may still be running on another thread; this returns only after it
    // finished.
    awaitHandlersElsewhere();
}

void DBusDesktopBus::admitFromOtherPrograms(WindowHandle window, MessageId id) {
    // Only ids that may travel and are not registered are added; a missing window is ignored.
    if (!mayTravelOnBus(id) || isRegisteredMessage(id)) return;
    std::lock_guard lock(mutex_);
    if (LocalWindow* entry = findLocal(window)) entry->admittedFromOthers.insert(id);
}

void DBusDesktopBus::watchArrivals(WindowHandle window, MessageId id, ArrivalWatcher watcher) {
    {
        std::lock_guard lock(mutex_);
        LocalWindow* entry = findLocal(window);
        if (entry == nullptr) return;
        // A watcher is kept only with a registered id; an empty watcher or any other id clears the
        // watch, leaving watchedId 0.
        entry->watchedId = watcher && isRegisteredMessage(id) ? id : 0;
        entry->watcher = entry->watchedId != 0 ? std::move(watcher) : ArrivalWatcher{};
    }
    awaitHandlersElsewhere();
}

WindowHandle DBusDesktopBus::findWindow(const WindowIdentity& identity) {
    if (!identityFits(identity)) return 0;
    // A local window is found without touching the bus; otherwise the owner of the identity's name
    // is asked, bounded by two seconds.
    if (const WindowHandle local = windowFor(identity); local != 0) return local;
    if (!connected()) return 0;
    QDBusMessage call = endpointCall(dbus::identityServiceName(identity), "WindowFor");
    call << QString::fromStdString(identity.className) << QString::fromStdString(identity.title);
    const QDBusMessage reply = connection_.call(call, QDBus::Block, kLookupTimeoutMs);
    const auto handle = singleReply<qulonglong>(reply);
    if (!handle || *handle == 0) return 0;
    // The identity's owner speaks only for its own windows.
    const QString owner = windowOwner(*handle);
    return !owner.isEmpty() && owner == reply.service() ? *handle : 0;
}

bool DBusDesktopBus::isWindow(WindowHandle window) {
    if (window == 0) return false;
    if (isLocalWindow(window)) return true;
    // A remote window exists when someone owns its handle name, as found through the owner cache.
    return connected() && !windowOwner(window).isEmpty();
}

PeerId DBusDesktopBus::ownerOf(WindowHandle window) {
    if (window == 0) return 0;
    if (isLocalWindow(window)) return ownPeer_;
    if (!connected()) return 0;
    const QString owner = windowOwner(window);
    if (owner.isEmpty()) return 0;
    std::lock_guard lock(mutex_);
    return peerIdOf(owner);
}

// Only registered ids can be broadcast, because the name travels and each receiver maps it back to
// its own id. The timeout is not used.
bool DBusDesktopBus::broadcast(MessageId id, WParam wParam, LParam lParam, Milliseconds /*timeout*/) {
    if (!connected()) return false;
    std::optional<std::string> name;
    {
        std::lock_guard lock(mutex_);
        name = names_.nameOf(id);
        if (!name) return false;
        // This program's own windows hear it first, straight away; the signal's echo is ignored.
        for (const LocalWindow& window : windows_) window.loop->post(Message{id, wParam, lParam, ownPeer_});
    }
    QDBusMessage signal = QDBusMessage::createSignal(dbus::kObjectPath, DBusEndpoint::interfaceName(),
                                                     QStringLiteral("Broadcast"));
    signal << QString::fromStdString(*name) << qulonglong{wParam} << qlonglong{lParam};
    // True when the signal was queued for sending, not when anyone received it.
    return connection_.send(signal);
}

bool DBusDesktopBus::post(WindowHandle to, MessageId id, WParam wParam, LParam lParam) {
    if (!mayTravelOnBus(id) || to == 0) return false;
    std::string name;
    {
        std::lock_guard lock(mutex_);
        // Registered ids travel by name, since each program numbers names its own way; other ids
        // travel as their number with an empty name.
        if (isRegisteredMessage(id)) {
            auto registered = names_.nameOf(id);
            if (!registered) return false;
            name = std::move(*registered);
        }
        // A local window gets the message straight on its loop, without the bus.
        if (const LocalWindow* local = findLocal(to)) return local->loop->post(Message{id, wParam, lParam, ownPeer_});
    }
    if (!connected()) return false;
    // Addressed to the owner found now, so the check and the delivery concern the same program.
    const QString owner = windowOwner(to);
    if (owner.isEmpty()) return false;
    QDBusMessage call = endpointCall(owner, "Post");
    // Exactly one of name and number is meaningful: the number is sent as 0 whenever a name is.
    call << qulonglong{to} << QString::fromStdString(name) << uint{name.empty() ? id : 0}
         << qulonglong{wParam} << qlonglong{lParam};
    return connection_.send(call);  // sent without waiting for a reply
}

std::optional<std::int64_t> DBusDesktopBus::copyData(WindowHandle from, WindowHandle to, std::uint64_t tag,
                                                     std::span<const std::uint8_t> bytes,
                                                     Milliseconds timeout) {
    // Too many bytes or window 0 gives nothing.
    if (bytes.size() > kMaxCopyDataBytes || to == 0) return std::nullopt;
    if (isLocalWindow(to)) {
        // A local window's handler runs on this thread, with this program as sender.
        return answerLocally(
            to, CopyData{from, ownPeer_, tag, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    }
    if (!connected()) return std::nullopt;
    // A remote window is called by its handle name and blocks up to `timeout`; no reply, or one of
    // the wrong shape, gives nothing.
    QDBusMessage call = endpointCall(dbus::windowServiceName(to), "CopyData");
    call << qulonglong{to} << qulonglong{from} << qulonglong{tag}
         << QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    const auto answer = singleReply<qlonglong>(connection_.call(call, QDBus::Block, timeoutMs(timeout)));
    if (!answer) return std::nullopt;
    return *answer;
}

// Runs `work` and then, whether it returns or throws, removes one entry for this thread from
// handlerThreads_ and wakes awaitHandlersElsewhere. The caller must have inserted that entry under
// the lock beforehand.
template <typename Work>
auto DBusDesktopBus::runCounted(Work&& work) {
    struct LeaveHandler {
        DBusDesktopBus& bus;
        ~LeaveHandler() {
            {
                std::lock_guard lock(bus.mutex_);
                bus.handlerThreads_.erase(bus.handlerThreads_.find(std::this_thread::get_id()));
            }
            bus.handlersDone_.notify_all();
        }
    } leave{*this};
    return work();
}

void DBusDesktopBus::receivePost(const QString& sender, WindowHandle to, const std::string& name,
                                 MessageId id, WParam wParam, LParam lParam) {
    ArrivalWatcher watcher;
    Message message;
    {
        std::lock_guard lock(mutex_);
        MessageId local = id;
        if (!name.empty()) {
            // A name maps to this program's own id for it.
            local = names_.find(name);
            if (local == 0) return;  // a name this program never registered means nothing to it
        } else if (!mayTravelOnBus(id) || isRegisteredMessage(id)) {
            return;
        }
        const LocalWindow* window = findLocal(to);
        if (window == nullptr) return;
        // The daemon stamps the sender, so no other program can pass for this one.
        if (!admitsPost(local, sender == ownUniqueName_, window->admittedFromOthers.contains(local))) return;
        message = Message{local, wParam, lParam, peerIdOf(sender)};
        // When the loop refuses the message, no watcher runs.
        if (!window->loop->post(message)) return;
        // countedWatcher records this thread under the lock, so a withdrawal that starts now waits
        // for the watcher.
        watcher = countedWatcher(*window, message, sender);
    }
    // On this thread, so that it has seen the message before the sender's next call is taken.
    if (watcher) runCounted([&] { watcher(message); });
}

void DBusDesktopBus::receiveBroadcast(const QString& sender, const std::string& name, WParam wParam,
                                      LParam lParam) {
    // broadcast already posted to this program's own windows, so its echo is dropped.
    if (sender == ownUniqueName_) return;
    std::vector<ArrivalWatcher> watchers;
    Message message;
    {
        std::lock_guard lock(mutex_);
        const MessageId local = names_.find(name);
        if (local == 0) return;
        message = Message{local, wParam, lParam, peerIdOf(sender)};
        // Every local window gets the message; watchers are collected and run after the lock is
        // released.
        for (const LocalWindow& window : windows_) {
            window.loop->post(message);
            if (auto watcher = countedWatcher(window, message, sender)) watchers.push_back(std::move(watcher));
        }
    }
    for (const ArrivalWatcher& watcher : watchers) runCounted([&] { watcher(message); });
}

// Called with the mutex held. A non-empty result means one entry for this thread was added, which
// runCounted removes; messages from this program itself never trigger a watcher.
ArrivalWatcher DBusDesktopBus::countedWatcher(const LocalWindow& window, const Message& message,
                                              const QString& sender) {
    if (sender == ownUniqueName_ || window.watchedId != message.id || !window.watcher) return {};
    handlerThreads_.insert(std::this_thread::get_id());
    return window.watcher;
}

std::optional<std::int64_t> DBusDesktopBus::receiveCopyData(const QString& sender, WindowHandle to,
                                                            CopyData copy) {
    {
        std::lock_guard lock(mutex_);
        // The sender comes from the daemon-supplied name, overwriting whatever the call carried.
        copy.sender = peerIdOf(sender);
    }
    return answerLocally(to, copy);
}

WindowHandle DBusDesktopBus::windowFor(const WindowIdentity& identity) {
    std::lock_guard lock(mutex_);
    const auto it = std::find_if(windows_.begin(), windows_.end(),
                                 [&](const LocalWindow& window) { return window.identity == identity; });
    return it == windows_.end() ? 0 : it->handle;
}

// Called with the mutex held; a linear search over the listed windows.
DBusDesktopBus::LocalWindow* DBusDesktopBus::findLocal(WindowHandle handle) {
    const auto it = std::find_if(windows_.begin(), windows_.end(),
                                 [handle](const LocalWindow& window) { return window.handle == handle; });
    return it == windows_.end() ? nullptr : &*it;
}

bool DBusDesktopBus::identityHeldLocally(const WindowIdentity& identity) const {
    return std::any_of(windows_.begin(), windows_.end(),
                       [&](const LocalWindow& window) { return window.identity == identity; });
}

// Called with the mutex held. Ids are handed out one up from the last. When the table is full,
// programs that own no cached window are forgotten first, and then, if still full, all but this
// one. A forgotten program gets a new id the next time it is seen.
PeerId DBusDesktopBus::peerIdOf(const QString& uniqueName) {
    if (const auto known = peers_.find(uniqueName); known != peers_.end()) return known->second;
    if (peers_.size() >= kMaxPeers) {
        std::set<QString> windowOwners{ownUniqueName_};
        for (const auto& [window, owner] : owners_) windowOwners.insert(owner);
        std::erase_if(peers_, [&](const auto& peer) { return !windowOwners.contains(peer.first); });
        if (peers_.size() >= kMaxPeers) {
            std::erase_if(peers_, [&](const auto& peer) { return peer.first != ownUniqueName_; });
        }
    }
    const PeerId id = nextPeer_++;
    peers_.emplace(uniqueName, id);
    return id;
}

std::size_t DBusDesktopBus::knownPeers() const {
    std::lock_guard lock(mutex_);
    return peers_.size();
}

// Called with the mutex held. Loops until the random part is non-zero and the handle was never
// issued; withdrawn handles stay in issuedHandles_, so no handle is ever given out twice by this
// object.
WindowHandle DBusDesktopBus::newHandle() {
    const auto pid = static_cast<WindowHandle>(::getpid());
    for (;;) {
        const WindowHandle handle = (pid << kHandleRandomBits) | (random_() & kHandleRandomMask);
        if ((handle & kHandleRandomMask) != 0 && issuedHandles_.insert(handle).second) return handle;
    }
}

bool DBusDesktopBus::isLocalWindow(WindowHandle handle) {
    std::lock_guard lock(mutex_);
    return findLocal(handle) != nullptr;
}

std::optional<std::int64_t> DBusDesktopBus::answerLocally(WindowHandle to, const CopyData& copy) {
    CopyDataHandler handler;
    {
        std::lock_guard lock(mutex_);
        const LocalWindow* window = findLocal(to);
        if (window == nullptr) return std::nullopt;
        // A window without a handler answers 0; a missing window answers nothing.
        if (!window->handler) return 0;
        handler = window->handler;
        handlerThreads_.insert(std::this_thread::get_id());
    }
    // The handler runs outside the lock, counted so that a withdrawal waits for it.
    return std::optional<std::int64_t>(runCounted([&] { return handler(copy); }));
}

QString DBusDesktopBus::windowOwner(WindowHandle window) {
    std::uint64_t changesBefore = 0;
    {
        std::lock_guard lock(mutex_);
        if (const auto it = owners_.find(window); it != owners_.end()) return it->second;
        changesBefore = ownerChanges_;
    }
    // The daemon is asked without the lock; an empty string stands for no owner and is cached like
    // any other answer.
    const QString owner = daemon_.nameOwner(dbus::windowServiceName(window)).value_or(QString());
    std::lock_guard lock(mutex_);
    // A notice handled meanwhile may be newer than this answer; the next question asks again.
    if (ownerChanges_ == changesBefore) {
        // The cache is bounded by clearing it wholesale when full.
        if (owners_.size() >= kMaxCachedOwners) owners_.clear();
        owners_.emplace(window, owner);
    }
    return owner;
}

void DBusDesktopBus::onNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner) {
    // Unique names, beginning with ':', are watched only to learn that a program left the bus.
    if (name.startsWith(QLatin1Char(':'))) {
        // A program watched since it gave up a window name has left the bus.
        if (!newOwner.isEmpty()) return;
        nameWatcher_->removeWatchedService(name);
        std::lock_guard lock(mutex_);
        peers_.erase(name);
        return;
    }
    const auto window = dbus::windowOfServiceName(name);
    // Names in the namespace that are not window names, such as identity names, are ignored.
    if (!window) return;
    bool mayLeave = false;
    {
        std::lock_guard lock(mutex_);
        // The counter tells windowOwner calls in flight that their answer may be stale, so they do
        // not cache it.
        ++ownerChanges_;
        if (owners_.size() >= kMaxCachedOwners && !owners_.contains(*window)) owners_.clear();
        owners_[*window] = newOwner;
        mayLeave = !oldOwner.isEmpty() && oldOwner != newOwner && oldOwner != ownUniqueName_ &&
                   peers_.contains(oldOwner);
    }
    if (!mayLeave) return;
    // A program gives up its window names when it withdraws a window, just before it leaves the bus,
    // or after it left: its own name tells which. Watched first, so that a leave after the question
    // is not missed; unique names are never reused, so one without an owner is gone for good.
    nameWatcher_->addWatchedService(oldOwner);
    // Only a definite "no owner" drops the peer; no answer keeps both the watch and the peer.
    if (daemon_.nameHasOwner(oldOwner) != false) return;
    nameWatcher_->removeWatchedService(oldOwner);
    std::lock_guard lock(mutex_);
    peers_.erase(oldOwner);
}

// Blocks until every counted handler thread is this one; runCounted wakes it as each handler ends.
void DBusDesktopBus::awaitHandlersElsewhere() {
    const auto self = std::this_thread::get_id();
    std::unique_lock lock(mutex_);
    handlersDone_.wait(lock, [&] {
        return std::all_of(handlerThreads_.begin(), handlerThreads_.end(),
                           [self](std::thread::id thread) { return thread == self; });
    });
}

}  // namespace kolm::platform::linux_backend
