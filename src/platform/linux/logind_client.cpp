#include "logind_client.h"

#include <QDBusMessage>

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
    call << interactive;
    // Blocking without an event loop: no handler of the caller may run while the request is open.
    const QDBusMessage reply =
        bus_.call(call, QDBus::Block, static_cast<int>(kReplyTimeout.count()));
    return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace kolm::platform::linux_backend
