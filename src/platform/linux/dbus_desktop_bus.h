#pragma once

#include <QDBusConnection>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

#include "linux/dbus_daemon_client.h"
#include "linux/dbus_endpoint.h"
#include "platform/desktop_bus.h"

class QThread;
class QDBusServiceWatcher;

namespace kolm::platform::linux_backend {

// The desktop bus on the user's D-Bus session bus.
//
// Each program exports one object (DBusEndpoint, interface net.kolm.Desktop1, declared in
// net.kolm.Desktop1.xml) and makes the names of the bus daemon stand for its windows:
// - A window handle is (process id << 24) | 24 random bits: unique in the session, never 0, below
//   2^62. While the window is published its program owns "net.kolm.Desktop.W<16 hex digits>". The
//   daemon drops the names of a program that exits, so isWindow() (does the name have an owner?)
//   tells the truth about dead programs, and ownerOf() is the owner's unique connection name.
// - The owners of window names are kept in a cache that follows the daemon's NameOwnerChanged
//   signal (matched on the namespace net.kolm.Desktop), so that a post, a check of a sender or an
//   isWindow() costs no round trip to the daemon once a window is known. The signal reaches the
//   bus thread in order with the calls of other programs, so a message from a window's program is
//   never checked against an owner older than that message; a window whose program has exited is
//   reported gone as soon as the daemon's notice has arrived.
// - PeerIds number the unique connection names this program has met (1, 2, ...; this program's
//   own among them). The daemon stamps the sender on every call and signal, so Message::sender
//   and CopyData::sender cannot be forged; sentBy() compares them with the window's owner.
// - Registered messages travel by name (the receiver looks the name up in its own table and drops
//   names it never registered); other messages by number. msg::kQuit and ids above the registered
//   range never travel. A post by number from another program reaches a window only when the
//   window admitted that id (admitsPost()): the daemon's sender stamp tells this program's own
//   posts from others'.
// - Posts are one-way method calls (Post) to the owner of the window; a broadcast is the signal
//   Broadcast, which every program receives; a data copy is the method call CopyData, which waits
//   for the receiver's handler. Messages for this program's own windows never leave the process.
// - A window's identity (class name and title) is the name "net.kolm.Desktop.I<hash>": exclusive
//   publishing claims it without queueing and fails when it is taken; findWindow() asks its owner
//   (method WindowFor) which window has exactly that class and title.
//
// Incoming calls are served on a thread of the bus's own, so a data copy is answered while the
// program's loop thread is blocked in wait() or in a data copy of its own (two programs copying to
// each other at the same time both complete). The copy-data handler runs on that thread; posts go
// to the window's EventLoop::post().
//
// broadcast() sends a signal and returns at once: its time-out bounds nothing. Incoming input is
// bounded (names, identities, kMaxCopyDataBytes) and malformed calls are refused with an error
// reply or dropped. The table of PeerIds forgets a program that gave up a window name once the
// daemon tells that its connection is gone, and holds at most kMaxPeers: when full, the programs
// that own no known window are forgotten first (a program that sends again later gets a new
// PeerId; PeerIds are never reused).
//
// Needs a QCoreApplication. publishWindow() and withdrawWindow() belong to the loop thread; the
// other members may also be called from a copy-data handler.
class DBusDesktopBus final : public DesktopBus, private DBusIncoming {
public:
    // The user's session bus.
    DBusDesktopBus();
    // The bus at a D-Bus address such as "unix:path=/tmp/bus" (tests).
    explicit DBusDesktopBus(const QString& address);
    ~DBusDesktopBus() override;
    DBusDesktopBus(const DBusDesktopBus&) = delete;
    DBusDesktopBus& operator=(const DBusDesktopBus&) = delete;

    // False when the bus could not be reached; then nothing can be published or sent.
    bool connected() const;
    // The connection this bus talks on: other interfaces of the program that must answer under its
    // window names (Skype's window automation) are exported on it.
    QDBusConnection connection() const { return connection_; }

    MessageId registerMessage(std::string_view name) override;
    WindowHandle publishWindow(EventLoop& loop, const WindowIdentity& identity, bool exclusive) override;
    void withdrawWindow(WindowHandle window) override;
    void setCopyDataHandler(WindowHandle window, CopyDataHandler handler) override;
    void admitFromOtherPrograms(WindowHandle window, MessageId id) override;
    void watchArrivals(WindowHandle window, MessageId id, ArrivalWatcher watcher) override;
    WindowHandle findWindow(const WindowIdentity& identity) override;
    bool isWindow(WindowHandle window) override;
    bool broadcast(MessageId id, WParam wParam, LParam lParam, Milliseconds timeout) override;
    bool post(WindowHandle to, MessageId id, WParam wParam, LParam lParam) override;
    std::optional<std::int64_t> copyData(WindowHandle from, WindowHandle to, std::uint64_t tag,
                                         std::span<const std::uint8_t> bytes, Milliseconds timeout) override;
    PeerId ownerOf(WindowHandle window) override;

    // Programs in the table of PeerIds (this one included), for tests.
    std::size_t knownPeers() const;
    static constexpr std::size_t kMaxPeers = 4096;

private:
    struct LocalWindow {
        WindowHandle handle = 0;
        EventLoop* loop = nullptr;
        WindowIdentity identity;
        CopyDataHandler handler;
        std::set<MessageId> admittedFromOthers;  // unregistered ids other programs may post
        MessageId watchedId = 0;
        ArrivalWatcher watcher;
    };

    // The session bus without an address.
    explicit DBusDesktopBus(const std::optional<QString>& address);

    void receivePost(const QString& sender, WindowHandle to, const std::string& name, MessageId id,
                     WParam wParam, LParam lParam) override;
    void receiveBroadcast(const QString& sender, const std::string& name, WParam wParam,
                          LParam lParam) override;
    std::optional<std::int64_t> receiveCopyData(const QString& sender, WindowHandle to,
                                                CopyData copy) override;
    WindowHandle windowFor(const WindowIdentity& identity) override;

    // Callers hold mutex_.
    LocalWindow* findLocal(WindowHandle handle);
    bool identityHeldLocally(const WindowIdentity& identity) const;
    PeerId peerIdOf(const QString& uniqueName);
    WindowHandle newHandle();

    bool isLocalWindow(WindowHandle handle);
    // Runs the handler of one of this program's windows; nothing when there is no such window.
    std::optional<std::int64_t> answerLocally(WindowHandle to, const CopyData& copy);
    // The unique connection name that owns the window's name, empty when it has none: from the
    // cache, or asked of the daemon once and then kept.
    QString windowOwner(WindowHandle window);
    // The daemon's notice that `name` changed hands (bus thread).
    void onNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    // Returns once no copy-data handler or arrival watcher runs on another thread.
    void awaitHandlersElsewhere();
    // Runs `work` (a handler or watcher) on this thread, which the caller entered in
    // handlerThreads_ while it held mutex_, and takes the thread out again.
    template <typename Work>
    auto runCounted(Work&& work);
    // The watcher of `window` for `message` from another program, entered in handlerThreads_ when
    // there is one; empty otherwise. Callers hold mutex_.
    ArrivalWatcher countedWatcher(const LocalWindow& window, const Message& message, const QString& sender);

    QString connectionName_;
    QDBusConnection connection_;
    DBusDaemonClient daemon_;
    QString ownUniqueName_;
    PeerId ownPeer_ = 0;

    mutable std::mutex mutex_;
    MessageNames names_;
    std::vector<LocalWindow> windows_;
    std::unordered_map<QString, PeerId> peers_;
    PeerId nextPeer_ = 1;
    std::set<WindowHandle> issuedHandles_;
    std::mt19937_64 random_;
    std::multiset<std::thread::id> handlerThreads_;  // threads now inside a copy-data handler
    // Owners of window names (empty: no owner), bounded by kMaxCachedOwners. ownerChanges_ counts
    // the notices, so that an answer of the daemon overtaken by a notice is not cached.
    std::unordered_map<WindowHandle, QString> owners_;
    std::uint64_t ownerChanges_ = 0;
    std::condition_variable handlersDone_;

    std::unique_ptr<QThread> busThread_;
    std::unique_ptr<DBusEndpoint> endpoint_;  // lives on busThread_, which also deletes it
    // The daemon's notices about window names, and about the programs that gave one up; a child of
    // endpoint_, used on busThread_ only.
    QDBusServiceWatcher* nameWatcher_ = nullptr;
};

}  // namespace kolm::platform::linux_backend
