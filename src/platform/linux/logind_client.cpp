/*
 * Calls systemd-logind's manager object on the bus the client was given, for a restart (Reboot)
 * and an inhibitor lock (Inhibit). Each call fails at once when the bus is not connected, then
 * blocks the calling thread until the reply or its time-out, and only a proper method reply counts
 * as success.
 */
#include "logind_client.h"

#include <fcntl.h>

#include <QDBusMessage>
#include <QDBusArgument>
#include <QDBusUnixFileDescriptor>

namespace kolm::platform::linux_backend {

namespace {
constexpr auto kService = "org.freedesktop.login1";
constexpr auto kPath = "/org/freedesktop/login1";
constexpr auto kManagerInterface = "org.freedesktop.login1.Manager";
}  // namespace

bool LogindClient::reboot(bool interactive) const {
    if (!bus_.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kManagerInterface),
                                                       QStringLiteral("Reboot"));
    // Reboot's single boolean lets logind prompt the user for authorisation.
    call << interactive;
    // Blocking without an event loop: no handler of the caller may run while the request is open.
    const QDBusMessage reply =
        bus_.call(call, QDBus::Block, static_cast<int>(kReplyTimeout.count()));
    // Error replies and time-outs both end as false.
    return reply.type() == QDBusMessage::ReplyMessage;
}

std::optional<int> LogindClient::inhibit(const QString& what, const QString& who, const QString& why,
                                         const QString& mode) const {
    if (!bus_.isConnected()) return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kManagerInterface),
                                                       QStringLiteral("Inhibit"));
    call << what << who << why << mode;
    const QDBusMessage reply = bus_.call(call, QDBus::Block, static_cast<int>(kInhibitTimeout.count()));
    // A granted lock arrives as exactly one argument, the descriptor; any other reply shape is
    // treated as a refusal.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return std::nullopt;
    const auto descriptor = qdbus_cast<QDBusUnixFileDescriptor>(reply.arguments().constFirst());
    if (!descriptor.isValid()) return std::nullopt;
    // The message's copy closes with it; ours keeps the lock.
    const int own = ::fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    if (own < 0) return std::nullopt;
    return own;
}

}  // namespace kolm::platform::linux_backend
