/*
 * Connects to the virtual handset over D-Bus through a private named connection. Describe,
 * AudioDevices and Write are blocking calls made on the caller's thread. The InputReport and
 * PlugChanged signals and the service's registration changes reach a SignalReceiver that is moved
 * onto the link's own QThread. Every reply must have exactly the expected argument types and stay
 * within the bounds before it becomes a value. Listeners are kept in a mutex-guarded map, and both
 * deliver methods call them while holding that mutex.
 */
#include "linux/sim/sim_handset_link.h"

#include <QByteArray>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <limits>

namespace kolm::platform::linux_backend {

namespace {

QDBusConnection OpenConnection(const QString& name, const std::optional<QString>& address) {
    // Without an address the session bus is used; the name keeps the connection separate and is
    // used again in the destructor to release it.
    return address ? QDBusConnection::connectToBus(*address, name)
                   : QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
}

QDBusMessage HandsetCall(const char* method) {
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(sim_handset::kService),
                                                       QLatin1String(sim_handset::kObjectPath),
                                                       QLatin1String(sim_handset::kInterface), QLatin1String(method));
    // A handset that is not running stays absent: never let the bus start a program for it.
    call.setAutoStartService(false);
    return call;
}

int TimeoutMs(Milliseconds timeout) {
    // A zero or negative time-out becomes 1 ms and a larger one is cut to the int range, so every
    // call has a positive bound.
    return static_cast<int>(std::clamp<Milliseconds::rep>(timeout.count(), 1, std::numeric_limits<int>::max()));
}

// The reply's arguments when it is a reply with exactly these types.
std::optional<QList<QVariant>> ReplyArguments(const QDBusMessage& reply, std::initializer_list<QMetaType> types) {
    // An error reply, or any other message type, yields nothing.
    if (reply.type() != QDBusMessage::ReplyMessage) return std::nullopt;
    const QList<QVariant> arguments = reply.arguments();
    if (arguments.size() != static_cast<qsizetype>(types.size())) return std::nullopt;
    auto type = types.begin();
    for (const QVariant& argument : arguments) {
        // The types must match exactly: an int where uint is expected refuses the whole reply.
        if (argument.metaType() != *type++) return std::nullopt;
    }
    return arguments;
}

// Empty reports are refused as well as reports longer than kMaxReportLength.
bool ReportLengthFits(uint length) { return length >= 1 && length <= SimHandsetLink::kMaxReportLength; }

std::optional<std::string> BoundedText(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // The bound counts UTF-8 bytes, not characters: 200 two-byte letters make 400 bytes, which is
    // beyond 256 and refused.
    if (static_cast<std::size_t>(utf8.size()) > SimHandsetLink::kMaxProductLength) return std::nullopt;
    return utf8.toStdString();
}

}  // namespace

// Receives the handset's signals on the link's thread.
class SimHandsetLink::SignalReceiver final : public QObject {
    Q_OBJECT

public:
    explicit SignalReceiver(SimHandsetLink& link) : link_(link) {}

public slots:
    void onInputReport(const QByteArray& report) {
        if (report.isEmpty() || static_cast<std::size_t>(report.size()) > kMaxReportLength) return;
        // The span points into the signal's byte array, so a listener can rely on it only until
        // its call returns.
        link_.deliverInput(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(report.constData()),
                                                         static_cast<std::size_t>(report.size())));
    }
    void onPlugChanged(bool plugged) { link_.deliverPlug(plugged); }

private:
    SimHandsetLink& link_;
};

SimHandsetLink::SimHandsetLink() : SimHandsetLink(std::optional<QString>{}) {}

SimHandsetLink::SimHandsetLink(const QString& address) : SimHandsetLink(std::optional<QString>{address}) {}

SimHandsetLink::SimHandsetLink(const std::optional<QString>& address)
    // A connection of our own, so that the handset's signals never mix with other users of the bus.
    : connectionName_(QStringLiteral("kolm-sim-handset-%1").arg(reinterpret_cast<quintptr>(this), 0, 16)),
      connection_(OpenConnection(connectionName_, address)) {
    // On failure no receiver or thread exists, connected() reports false, and calls on the
    // connection fail with error replies.
    if (!connection_.isConnected()) return;
    receiver_ = std::make_unique<SignalReceiver>(*this);
    const QString service = QLatin1String(sim_handset::kService);
    const QString path = QLatin1String(sim_handset::kObjectPath);
    const QString interface = QLatin1String(sim_handset::kInterface);
    // Bound to the service name: signals from any other sender are never delivered.
    connection_.connect(service, path, interface, QStringLiteral("InputReport"), receiver_.get(),
                        SLOT(onInputReport(QByteArray)));
    connection_.connect(service, path, interface, QStringLiteral("PlugChanged"), receiver_.get(),
                        SLOT(onPlugChanged(bool)));
    // Parented to the receiver, so it moves to the link's thread with it and is deleted with it.
    auto* watcher = new QDBusServiceWatcher(service, connection_,
                                            QDBusServiceWatcher::WatchForRegistration |
                                                QDBusServiceWatcher::WatchForUnregistration,
                                            receiver_.get());
    // A handset program that ends takes its handset with it; one that starts may bring one.
    QObject::connect(watcher, &QDBusServiceWatcher::serviceUnregistered, receiver_.get(),
                     [this] { deliverPlug(false); });
    QObject::connect(watcher, &QDBusServiceWatcher::serviceRegistered, receiver_.get(), [this] {
        // This is a blocking call on the link's thread; a plug is reported only when the new
        // handset says it is plugged.
        const auto description = describe();
        if (description && description->plugged) deliverPlug(true);
    });
    // The thread starts only after every connection exists, so no signal arrives before the
    // receiver is wired up.
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("sim handset link"));
    receiver_->moveToThread(thread_.get());
    thread_->start();
}

SimHandsetLink::~SimHandsetLink() {
    if (thread_) {
        const QString service = QLatin1String(sim_handset::kService);
        const QString path = QLatin1String(sim_handset::kObjectPath);
        const QString interface = QLatin1String(sim_handset::kInterface);
        // The slots are unhooked before the receiver is handed to deleteLater, so no new signal is
        // routed to it.
        connection_.disconnect(service, path, interface, QStringLiteral("InputReport"), receiver_.get(),
                               SLOT(onInputReport(QByteArray)));
        connection_.disconnect(service, path, interface, QStringLiteral("PlugChanged"), receiver_.get(),
                               SLOT(onPlugChanged(bool)));
        // Deleted on its own thread, together with the watcher, when that thread ends.
        receiver_.release()->deleteLater();
        thread_->quit();
        // Once wait() returns, no slot or watcher lambda can still be running and calling
        // deliverPlug or deliverInput on this object.
        thread_->wait();
    }
    // Releases the named connection opened in the constructor.
    QDBusConnection::disconnectFromBus(connectionName_);
}

std::optional<SimHandsetDescription> SimHandsetLink::describe() {
    const QDBusMessage reply = connection_.call(HandsetCall("Describe"), QDBus::Block, TimeoutMs(kCallTimeout));
    const auto arguments = ReplyArguments(
        reply, {QMetaType::fromType<ushort>(), QMetaType::fromType<ushort>(), QMetaType::fromType<QString>(),
                QMetaType::fromType<uint>(), QMetaType::fromType<uint>(), QMetaType::fromType<QByteArray>(),
                QMetaType::fromType<bool>()});
    if (!arguments) return std::nullopt;
    // The argument order is vendor id, product id, product name, input and output report lengths,
    // report descriptor, plugged.
    const uint inputLength = (*arguments)[3].toUInt();
    const uint outputLength = (*arguments)[4].toUInt();
    const QByteArray descriptor = (*arguments)[5].toByteArray();
    const auto product = BoundedText((*arguments)[2].toString());
    // One field out of bounds refuses the whole description.
    if (!ReportLengthFits(inputLength) || !ReportLengthFits(outputLength) || !product ||
        static_cast<std::size_t>(descriptor.size()) > kMaxDescriptorLength) {
        return std::nullopt;
    }
    SimHandsetDescription description;
    description.vendorId = static_cast<std::uint16_t>((*arguments)[0].value<ushort>());
    description.productId = static_cast<std::uint16_t>((*arguments)[1].value<ushort>());
    description.product = *product;
    description.inputReportLength = inputLength;
    description.outputReportLength = outputLength;
    description.reportDescriptor.assign(descriptor.begin(), descriptor.end());
    description.plugged = (*arguments)[6].toBool();
    return description;
}

std::optional<AudioDeviceNames> SimHandsetLink::audioDevices() {
    const QDBusMessage reply = connection_.call(HandsetCall("AudioDevices"), QDBus::Block, TimeoutMs(kCallTimeout));
    const auto arguments = ReplyArguments(reply, {QMetaType::fromType<QString>(), QMetaType::fromType<QString>()});
    if (!arguments) return std::nullopt;
    const auto playback = BoundedText((*arguments)[0].toString());
    const auto recording = BoundedText((*arguments)[1].toString());
    // One of the names may be empty, but not both.
    if (!playback || !recording || (playback->empty() && recording->empty())) return std::nullopt;
    return AudioDeviceNames{*playback, *recording};
}

HidWriteStatus SimHandsetLink::write(std::span<const std::uint8_t> report, Milliseconds timeout) {
    // Checked before anything is sent, with the same bounds the signal side applies.
    if (report.empty() || report.size() > kMaxReportLength) return HidWriteStatus::Error;
    QDBusMessage call = HandsetCall("Write");
    call << QByteArray(reinterpret_cast<const char*>(report.data()), static_cast<qsizetype>(report.size()));
    const QDBusMessage reply = connection_.call(call, QDBus::Block, TimeoutMs(timeout));
    if (const auto accepted = ReplyArguments(reply, {QMetaType::fromType<bool>()})) {
        // A well-formed reply of false means the handset refused the report.
        return (*accepted)[0].toBool() ? HidWriteStatus::Done : HidWriteStatus::Error;
    }
    // Without a well-formed reply, the D-Bus error decides. Because auto-start is off, a handset
    // program that is not running gives ServiceUnknown, which maps to Disconnected.
    switch (QDBusError(reply).type()) {
        case QDBusError::NoReply:
        case QDBusError::Timeout: return HidWriteStatus::Timeout;
        case QDBusError::ServiceUnknown:
        case QDBusError::UnknownObject:
        case QDBusError::Disconnected: return HidWriteStatus::Disconnected;
        default: return HidWriteStatus::Error;
    }
}

SimHandsetLink::ListenerId SimHandsetLink::addListener(Listener listener) {
    std::lock_guard lock(listenersMutex_);
    // Ids start at 1 and are never reused, so 0 is never handed out.
    const ListenerId id = nextId_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void SimHandsetLink::removeListener(ListenerId id) {
    std::lock_guard lock(listenersMutex_);
    // Because the deliver methods hold the same mutex, this waits for any listener call in
    // progress, which is what makes the header's promise hold.
    listeners_.erase(id);
}

void SimHandsetLink::deliverInput(std::span<const std::uint8_t> report) {
    std::lock_guard lock(listenersMutex_);
    // The lock is held through each call, which is why calls are one at a time; a listener calling
    // addListener or removeListener would block forever on this non-recursive mutex.
    for (auto& [id, listener] : listeners_) {
        if (listener.inputReport) listener.inputReport(report);
    }
}

void SimHandsetLink::deliverPlug(bool plugged) {
    // Called on the link's thread from the PlugChanged signal and from both service watcher
    // handlers.
    std::lock_guard lock(listenersMutex_);
    for (auto& [id, listener] : listeners_) {
        if (listener.plugChanged) listener.plugChanged(plugged);
    }
}

}  // namespace kolm::platform::linux_backend

#include "sim_handset_link.moc"
