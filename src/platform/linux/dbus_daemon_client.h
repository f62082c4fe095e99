#pragma once

#include <QDBusConnection>
#include <QString>
#include <optional>

namespace kolm::platform::linux_backend {

// The few questions the desktop bus asks the bus daemon itself: owning, releasing and looking up
// well-known names. Each is one blocking call with a short bound; any thread may ask.
class DBusDaemonClient {
public:
    enum class Claim {
        Owned,   // this connection is the name's primary owner
        Queued,  // another connection owns it; this one takes over when it lets go
        Taken,   // another connection owns it and queueing was not asked for
        Failed,  // no answer or an error
    };

    explicit DBusDaemonClient(QDBusConnection connection) : connection_(std::move(connection)) {}

    Claim requestName(const QString& name, bool queue) const;
    void releaseName(const QString& name) const;
    // The unique connection name (":1.42") that owns `name`, nothing when the name has no owner.
    std::optional<QString> nameOwner(const QString& name) const;
    // Whether `name` has an owner; nothing when the daemon did not say.
    std::optional<bool> nameHasOwner(const QString& name) const;

private:
    QDBusConnection connection_;
};

}  // namespace kolm::platform::linux_backend
