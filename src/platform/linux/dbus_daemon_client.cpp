/*
 * Wraps four methods of the bus daemon's own interface as blocking calls on one connection, each
 * bounded by five seconds. A reply is read only after it is checked to hold exactly one argument
 * of the expected type. An error reply, a timeout or an odd answer therefore becomes Failed or
 * nothing, never a default value.
 */
#include "linux/dbus_daemon_client.h"

#include <QDBusMessage>

namespace kolm::platform::linux_backend {

namespace {
// The daemon answers at once; a longer silence means it is gone.
constexpr int kDaemonTimeoutMs = 5000;

// Flags and answers of RequestName as the D-Bus specification numbers them.
constexpr uint kDoNotQueue = 4;
constexpr uint kPrimaryOwner = 1;
constexpr uint kInQueue = 2;
constexpr uint kExists = 3;
constexpr uint kAlreadyOwner = 4;

QDBusMessage daemonCall(const char* method) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                          QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), QLatin1String(method));
}

bool isReplyOfType(const QDBusMessage& reply, QMetaType type) {
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1 &&
           reply.arguments().front().metaType() == type;
}
}  // namespace

DBusDaemonClient::Claim DBusDaemonClient::requestName(const QString& name, bool queue) const {
    QDBusMessage call = daemonCall("RequestName");
    // With `queue` false the do-not-queue flag is sent, so a name held elsewhere answers Taken;
    // with `queue` true no flag is sent and the caller waits in the daemon's queue.
    call << name << uint{queue ? 0 : kDoNotQueue};
    const QDBusMessage reply = connection_.call(call, QDBus::Block, kDaemonTimeoutMs);
    if (!isReplyOfType(reply, QMetaType::fromType<uint>())) return Claim::Failed;
    switch (reply.arguments().front().toUInt()) {
        case kPrimaryOwner:
        // Asking again for a name this connection already holds counts as owning it, so a repeated
        // claim is not reported as a failure.
        case kAlreadyOwner:
            return Claim::Owned;
        case kInQueue:
            return Claim::Queued;
        case kExists:
            return Claim::Taken;
        // Any other number is treated as failure.
        default:
            return Claim::Failed;
    }
}

void DBusDaemonClient::releaseName(const QString& name) const {
    QDBusMessage call = daemonCall("ReleaseName");
    call << name;
    // The answer is discarded, including an error for a name that was never held.
    connection_.call(call, QDBus::Block, kDaemonTimeoutMs);
}

std::optional<QString> DBusDaemonClient::nameOwner(const QString& name) const {
    QDBusMessage call = daemonCall("GetNameOwner");
    call << name;
    const QDBusMessage reply = connection_.call(call, QDBus::Block, kDaemonTimeoutMs);
    // GetNameOwner answers a name without an owner with an error reply, which fails the type check
    // and becomes nothing.
    if (!isReplyOfType(reply, QMetaType::fromType<QString>())) return std::nullopt;
    return reply.arguments().front().toString();
}

std::optional<bool> DBusDaemonClient::nameHasOwner(const QString& name) const {
    QDBusMessage call = daemonCall("NameHasOwner");
    call << name;
    const QDBusMessage reply = connection_.call(call, QDBus::Block, kDaemonTimeoutMs);
    if (!isReplyOfType(reply, QMetaType::fromType<bool>())) return std::nullopt;
    return reply.arguments().front().toBool();
}

}  // namespace kolm::platform::linux_backend
