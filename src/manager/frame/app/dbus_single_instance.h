#pragma once

#include <QDBusConnection>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "single_instance.h"

namespace kolm::manager {

// The single instance on the D-Bus session bus: the first manager owns the well-known name
// "net.kolm.Manager" (without queueing for it) and exports /net/kolm/Manager with the interface
// net.kolm.Manager1, whose one method Activate() raises the main window. The bus daemon releases
// the name when the owner exits, however it ends, so a crashed manager never blocks the next one.
// Needs a QCoreApplication; the raise handler runs on the thread that created this object.
class DBusSingleInstance final : public SingleInstance {
public:
    static inline const QString kServiceName = QStringLiteral("net.kolm.Manager");
    static inline const QString kObjectPath = QStringLiteral("/net/kolm/Manager");
    static inline const QString kInterface = QStringLiteral("net.kolm.Manager1");
    static constexpr std::chrono::milliseconds kActivateTimeout{2000};

    explicit DBusSingleInstance(QDBusConnection connection, QString serviceName = kServiceName);
    ~DBusSingleInstance() override;
    DBusSingleInstance(const DBusSingleInstance&) = delete;
    DBusSingleInstance& operator=(const DBusSingleInstance&) = delete;

    Claim claim() override;
    bool activateOwner() override;
    void setRaiseHandler(std::function<void()> raise) override;

private:
    class Endpoint;
    void release();

    QDBusConnection connection_;
    QString serviceName_;
    std::unique_ptr<Endpoint> endpoint_;
    bool owner_ = false;
};

}  // namespace kolm::manager
