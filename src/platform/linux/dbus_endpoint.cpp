/*
 * Checks the sender, shape and size of each D-Bus call and Broadcast signal that reaches the
 * exported object, and hands those that pass to the DBusIncoming given at construction. Post drops
 * bad input without a word, CopyData answers a failure with a named error reply, WindowFor answers
 * 0, and a broadcast with the wrong arguments is ignored. Text is converted to UTF-8 only after
 * its length is checked.
 */
#include "linux/dbus_endpoint.h"

#include <QMetaClassInfo>
#include <vector>

#include "linux/dbus_names.h"

namespace kolm::platform::linux_backend {

namespace {
// Text longer than `limit` bytes is refused before it is converted, as UTF-8 needs at least one
// byte per UTF-16 unit.
std::optional<std::string> boundedText(const QString& text, std::size_t limit) {
    // With limit 4, a 5-unit string is refused here; a 3-unit string with non-ASCII characters
    // passes here but may still come to more than 4 bytes and fail the next check.
    if (static_cast<std::size_t>(text.size()) > limit) return std::nullopt;
    std::string utf8 = text.toStdString();
    if (utf8.size() > limit) return std::nullopt;
    return utf8;
}

template <typename T>
bool argumentIs(const QVariant& argument) {
    // The type must match exactly, so a value that could only be converted, such as an int where a
    // qulonglong is expected, is refused.
    return argument.metaType() == QMetaType::fromType<T>();
}
}  // namespace

QString DBusEndpoint::interfaceName() {
    const QMetaObject& meta = staticMetaObject;
    return QString::fromLatin1(meta.classInfo(meta.indexOfClassInfo("D-Bus Interface")).value());
}

// Empty when the slot is invoked directly rather than by a D-Bus message, so such calls are
// dropped or refused.
QString DBusEndpoint::callSender() const { return calledFromDBus() ? message().service() : QString(); }

void DBusEndpoint::Post(qulonglong to, const QString& name, uint id, qulonglong wParam, qlonglong lParam) {
    const QString sender = callSender();
    const auto boundedName = boundedText(name, kMaxMessageNameLength);
    // Post is declared Q_NOREPLY, so a call that fails here is dropped and the caller hears
    // nothing.
    if (sender.isEmpty() || !boundedName) return;
    incoming_.receivePost(sender, to, *boundedName, id, wParam, lParam);
}

qlonglong DBusEndpoint::CopyData(qulonglong to, qulonglong from, qulonglong tag, const QByteArray& bytes) {
    const QString sender = callSender();
    if (sender.isEmpty()) {
        // After sendErrorReply the bus sends this error in place of the returned value.
        sendErrorReply(dbus::kErrorInvalid, QStringLiteral("The sender is unknown."));
        return 0;
    }
    if (static_cast<std::size_t>(bytes.size()) > kMaxCopyDataBytes) {
        sendErrorReply(dbus::kErrorTooLarge,
                       QStringLiteral("At most %1 bytes are accepted.").arg(kMaxCopyDataBytes));
        return 0;
    }
    // `from` is whatever the caller passed, while `sender` is the name the daemon stamped on the
    // call.
    platform::CopyData copy{from, 0, tag, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
    const auto answer = incoming_.receiveCopyData(sender, to, std::move(copy));
    if (!answer) {
        sendErrorReply(dbus::kErrorNoWindow, QStringLiteral("No such window in this program."));
        return 0;
    }
    return *answer;
}

qulonglong DBusEndpoint::WindowFor(const QString& className, const QString& title) {
    auto boundedClass = boundedText(className, kMaxIdentityTextLength);
    auto boundedTitle = boundedText(title, kMaxIdentityTextLength);
    // Handles are never 0, so 0 doubles as the answer for "not found".
    if (!boundedClass || !boundedTitle) return 0;
    return incoming_.windowFor(WindowIdentity{std::move(*boundedClass), std::move(*boundedTitle)});
}

void DBusEndpoint::receiveBroadcastSignal(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    // A signal has no reply, so anything of the wrong shape is dropped without a word.
    if (message.service().isEmpty() || arguments.size() != 3 || !argumentIs<QString>(arguments[0]) ||
        !argumentIs<qulonglong>(arguments[1]) || !argumentIs<qlonglong>(arguments[2])) {
        return;
    }
    const auto name = boundedText(arguments[0].toString(), kMaxMessageNameLength);
    if (!name) return;
    incoming_.receiveBroadcast(message.service(), *name, arguments[1].toULongLong(),
                               arguments[2].toLongLong());
}

}  // namespace kolm::platform::linux_backend
