#pragma once

#include <QDBusConnection>
#include <chrono>

namespace kolm::platform::linux_backend {

// systemd-logind's manager object, the session's authority for power actions.
class LogindClient {
public:
    // Long enough for the user to answer the authentication prompt of an interactive request.
    static constexpr std::chrono::milliseconds kReplyTimeout{std::chrono::minutes(2)};

    explicit LogindClient(QDBusConnection bus) : bus_(std::move(bus)) {}

    // Asks for a restart. `interactive` lets logind ask the user for authorisation first. True when
    // logind accepted the request.
    bool reboot(bool interactive) const;

private:
    QDBusConnection bus_;
};

}  // namespace kolm::platform::linux_backend
