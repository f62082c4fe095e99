#pragma once

#include <QDBusConnection>
#include <functional>
#include <optional>
#include <string>

#include "platform/system_services.h"

namespace kolm::platform::linux_backend {

// Processes by posix_spawn (argv, never a shell), documents by xdg-open, restarts by systemd-logind.
//
// A program that is not waited for is reaped by a small detached thread that waits for it, so it
// never lingers as a zombie of this process; the thread ends with the program.
class LinuxSystemServices final : public SystemServices {
public:
    // Restarts go to logind on the system bus, connected when first needed.
    LinuxSystemServices() = default;
    // Restarts go to the logind service on `logindBus` (tests run a stand-in on a private bus).
    explicit LinuxSystemServices(const QDBusConnection& logindBus) : logindBus_(logindBus) {}

    bool runProgram(std::string_view commandLine, bool wait) override;
    // Runs "xdg-open <target>" in `workingFolder` (the current folder when empty). Also false for a
    // target that starts with '-' and for a working folder that cannot be entered.
    bool openWithDesktop(std::string_view target, const std::filesystem::path& workingFolder) override;
    bool requestReboot() override;
    // At most 259 bytes, like the desktop's 260-byte name buffer.
    std::string computerName() override;
    std::string userLocale() override;
    // A "sleep:idle" inhibitor lock of logind, blocking, held until released or this object ends.
    bool holdKeepAwake(std::string_view why) override;
    void releaseKeepAwake() override;
    // XDG autostart entries in $XDG_CONFIG_HOME/autostart (see xdg_autostart.h).
    bool enableAutostart(std::string_view name, const std::filesystem::path& program,
                         const std::vector<std::string>& arguments) override;
    bool disableAutostart(std::string_view name) override;
    bool autostartEnabled(std::string_view name) override;

    ~LinuxSystemServices() override;
    LinuxSystemServices(const LinuxSystemServices&) = delete;
    LinuxSystemServices& operator=(const LinuxSystemServices&) = delete;

private:
    QDBusConnection logindBus() const;

    std::optional<QDBusConnection> logindBus_;
    // The inhibitor lock's descriptor while keep-awake is held, else -1.
    int keepAwakeLock_ = -1;
};

// Reads an environment variable: its value, or "" when it is not set.
using EnvironmentLookup = std::function<std::string(const char* name)>;

// The locale for messages as the C library picks it: the first of LC_ALL, LC_MESSAGES and LANG
// that is set and not empty, without ".encoding" and "@modifier". "C" when none is set, for
// "POSIX", and for a value that is not a locale name (the C library also accepts file paths there).
std::string UserLocaleFromEnvironment(const EnvironmentLookup& lookup);

}  // namespace kolm::platform::linux_backend
