#pragma once

#include <QDBusConnection>
#include <QString>
#include <chrono>
#include <optional>

namespace kolm::platform::linux_backend {

// systemd-logind's manager object, the session's authority for power actions.
class LogindClient {
public:
    // Long enough for the user to answer the authentication prompt of an interactive request.
    static constexpr std::chrono::milliseconds kReplyTimeout{std::chrono::minutes(2)};
    // An inhibitor is granted or refused without asking the user.
    static constexpr std::chrono::milliseconds kInhibitTimeout{std::chrono::seconds(10)};

    explicit LogindClient(QDBusConnection bus) : bus_(std::move(bus)) {}

    // Asks for a restart. `interactive` lets logind ask the user for authorisation first. True when
    // logind accepted the request.
    bool reboot(bool interactive) const;

    // Takes an inhibitor lock ("Inhibit"): `what` for example "sleep:idle", `mode` "block" or
    // "delay". The lock lasts while the returned descriptor (owned by the caller) stays open; nothing
    // when logind refused or cannot be reached.
    std::optional<int> inhibit(const QString& what, const QString& who, const QString& why,
                               const QString& mode) const;

private:
    QDBusConnection bus_;
};

}  // namespace kolm::platform::linux_backend
