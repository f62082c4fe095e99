/*
 * Builds the real services for CManagerApp from the command line and the process environment. The
 * constructor finds the installation folder once and opens the session-bus instance and the
 * settings for it. services() hands out references to these members, so this object must outlive
 * the CManagerApp that uses them. context() works out the trace switch, the locale and the cache
 * folder anew on each call.
 */
#include "manager_backends.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <cstdlib>
#include <string_view>

#include "linux/linux_system_services.h"
#include "platform/program_location.h"

namespace kolm::manager {

namespace {
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}
// $XDG_CACHE_HOME/kolm-manager, or ~/.cache/kolm-manager; none without either.
std::filesystem::path CacheFolder() {
    std::filesystem::path base = Environment("XDG_CACHE_HOME");
    // A relative or empty XDG_CACHE_HOME is ignored, as is a relative HOME, so the cache never
    // lands below the working folder.
    if (!base.is_absolute()) {
        const std::filesystem::path home = Environment("HOME");
        if (!home.is_absolute()) return {};
        base = home / ".cache";
    }
    return base / "kolm-manager";
}
}  // namespace

ManagerBackends::ManagerBackends(std::span<const std::string> arguments, std::ostream& traceOut)
    : arguments_(arguments.begin(), arguments.end()),
      installFolder_(platform::FindInstallationFolder(arguments)),
      traceOut_(traceOut),
      instance_(QDBusConnection::sessionBus()),
      settings_(installFolder_) {}

ManagerAppServices ManagerBackends::services() { return {instance_, sound_.devices(), settings_, ShowStartWarning}; }

ManagerStartContext ManagerBackends::context() const {
    const bool trace = ParseStartOptions(arguments_).trace || Environment("KOLM_TRACE") == "1";
    return {installFolder_, arguments_, platform::linux_backend::UserLocaleFromEnvironment(Environment),
            shared::Trace("KolmVMail", trace, traceOut_), CacheFolder()};
}

void ShowStartWarning(const QString& text) {
    QMessageBox::warning(nullptr, QCoreApplication::applicationName(), text);
}

}  // namespace kolm::manager
