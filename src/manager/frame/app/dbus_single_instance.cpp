#include "dbus_single_instance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVirtualObject>
#include <QMetaObject>

namespace kolm::manager {

// Answers Activate() at once and hands the raise to the UI thread: incoming calls may be served on
// a thread of the bus's own.
class DBusSingleInstance::Endpoint final : public QDBusVirtualObject {
public:
    void setRaise(std::function<void()> raise) { raise_ = std::move(raise); }

    QString introspect(const QString& /*path*/) const override {
        return QStringLiteral("<interface name=\"%1\"><method name=\"Activate\"/></interface>").arg(kInterface);
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage) return false;
        if (message.interface() != kInterface || message.member() != QLatin1String("Activate") ||
            !message.arguments().isEmpty()) {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("no such method")));
            return true;
        }
        QMetaObject::invokeMethod(
            this, [this] { if (raise_) raise_(); }, Qt::QueuedConnection);
        connection.send(message.createReply());
        return true;
    }

private:
    std::function<void()> raise_;  // used on the UI thread only
};

DBusSingleInstance::DBusSingleInstance(QDBusConnection connection, QString serviceName)
    : connection_(std::move(connection)), serviceName_(std::move(serviceName)), endpoint_(std::make_unique<Endpoint>()) {}

DBusSingleInstance::~DBusSingleInstance() { release(); }

void DBusSingleInstance::release() {
    if (!owner_) return;
    connection_.unregisterObject(kObjectPath);
    if (QDBusConnectionInterface* bus = connection_.interface()) bus->unregisterService(serviceName_);
    owner_ = false;
}

SingleInstance::Claim DBusSingleInstance::claim() {
    if (owner_) return Claim::Owner;
    if (!connection_.isConnected() || connection_.interface() == nullptr) return Claim::Unavailable;
    // The object goes up first, so that a later start that sees the name can already be answered.
    if (!connection_.registerVirtualObject(kObjectPath, endpoint_.get(), QDBusConnection::SingleNode)) {
        return Claim::Unavailable;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = connection_.interface()->registerService(
        serviceName_, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        owner_ = true;
        return Claim::Owner;
    }
    connection_.unregisterObject(kObjectPath);
    return reply.isValid() ? Claim::HeldByAnother : Claim::Unavailable;
}

bool DBusSingleInstance::activateOwner() {
    if (!connection_.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName_, kObjectPath, kInterface, QStringLiteral("Activate"));
    call.setAutoStartService(false);
    // Events go on while it waits, so an owner in this very process can answer too.
    const QDBusMessage reply =
        connection_.call(call, QDBus::BlockWithGui, static_cast<int>(kActivateTimeout.count()));
    return reply.type() == QDBusMessage::ReplyMessage;
}

void DBusSingleInstance::setRaiseHandler(std::function<void()> raise) { endpoint_->setRaise(std::move(raise)); }

}  // namespace kolm::manager
