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
}  // namespace

ManagerBackends::ManagerBackends(std::span<const std::string> arguments, std::ostream& traceOut)
    : arguments_(arguments.begin(), arguments.end()),
      installFolder_(platform::FindInstallationFolder(arguments)),
      traceOut_(traceOut),
      instance_(QDBusConnection::sessionBus()),
      settings_(installFolder_) {}

ManagerAppServices ManagerBackends::services() { return {instance_, audio_, settings_, ShowStartWarning}; }

ManagerStartContext ManagerBackends::context() const {
    const bool trace = ParseStartOptions(arguments_).trace || Environment("KOLM_TRACE") == "1";
    return {installFolder_, arguments_, platform::linux_backend::UserLocaleFromEnvironment(Environment),
            shared::Trace("KolmVMail", trace, traceOut_)};
}

void ShowStartWarning(const QString& text) {
    QMessageBox::warning(nullptr, QCoreApplication::applicationName(), text);
}

}  // namespace kolm::manager
