#pragma once

#include <QByteArray>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <optional>
#include <string>

#include "platform/desktop_bus.h"

namespace kolm::platform::linux_backend {

// Where the endpoint hands what arrived, after checking its shape and size. Runs on the bus
// thread. `sender` is the unique connection name the bus daemon stamped on the message, never
// empty.
class DBusIncoming {
public:
    virtual void receivePost(const QString& sender, WindowHandle to, const std::string& name, MessageId id,
                             WParam wParam, LParam lParam) = 0;
    virtual void receiveBroadcast(const QString& sender, const std::string& name, WParam wParam,
                                  LParam lParam) = 0;
    // The handler's answer; nothing when `to` is not a window of this program.
    virtual std::optional<std::int64_t> receiveCopyData(const QString& sender, WindowHandle to,
                                                        CopyData copy) = 0;
    virtual WindowHandle windowFor(const WindowIdentity& identity) = 0;

protected:
    ~DBusIncoming() = default;
};

// The object each program exports at dbus::kObjectPath. Its interface is declared, with the
// meaning of every member, in net.kolm.Desktop1.xml next to this file; the system tests compare
// that file with what this object announces.
//
// It lives on the desktop bus's own thread, so calls are answered while the program's loop thread
// is blocked.
class DBusEndpoint final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.kolm.Desktop1")

public:
    explicit DBusEndpoint(DBusIncoming& incoming) : incoming_(incoming) {}

    // The interface name, from the class info above, so that it is written only once.
    static QString interfaceName();

public slots:
    Q_SCRIPTABLE Q_NOREPLY void Post(qulonglong to, const QString& name, uint id, qulonglong wParam,
                                     qlonglong lParam);
    Q_SCRIPTABLE qlonglong CopyData(qulonglong to, qulonglong from, qulonglong tag, const QByteArray& bytes);
    Q_SCRIPTABLE qulonglong WindowFor(const QString& className, const QString& title);

    // Every program's Broadcast signal arrives here; not exported.
    void receiveBroadcastSignal(const QDBusMessage& message);

signals:
    // Declared so that introspection shows it; DBusDesktopBus::broadcast() sends it as a message.
    Q_SCRIPTABLE void Broadcast(const QString& name, qulonglong wParam, qlonglong lParam);

private:
    // The sender of the call being handled, or empty when the bus did not name one.
    QString callSender() const;

    DBusIncoming& incoming_;
};

}  // namespace kolm::platform::linux_backend
