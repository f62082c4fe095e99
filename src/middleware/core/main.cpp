// The middleware program: real backends around the middleware's logic.
#include <QCoreApplication>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "core/middleware_app.h"
#include "linux/dbus_desktop_bus.h"
#include "linux/linux_system_services.h"
#include "linux/qt_event_loop.h"
#include "linux/termination_signals.h"
#include "platform/program_location.h"

namespace {
// When HOME is unset or empty, the filesystem root is used as the home folder.
std::filesystem::path UserHomeFolder() {
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0' ? std::filesystem::path(home) : std::filesystem::path("/");
}

// Only the exact value "1" asks for tracing; any other value, such as "true", leaves the choice to
// --trace.
bool TraceRequested() {
    const char* value = std::getenv("KOLM_TRACE");
    return value != nullptr && std::string(value) == "1";
}
}  // namespace

int main(int argc, char** argv) {
    // argv[0] is skipped because ParseCommandLine and FindInstallationFolder both take the
    // arguments without the program name.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    kolm::middleware::CommandLine commandLine = kolm::middleware::ParseCommandLine(arguments);
    // The environment can only add tracing; a --trace given on the command line stays set.
    commandLine.trace = commandLine.trace || TraceRequested();

    QCoreApplication application(argc, argv);
    namespace backend = kolm::platform::linux_backend;
    backend::QtEventLoop loop;
    backend::DBusDesktopBus bus;
    backend::LinuxSystemServices system;

    kolm::middleware::MiddlewareApp app({loop, bus, system}, commandLine,
                                        kolm::platform::FindInstallationFolder(arguments), UserHomeFolder(),
                                        std::cout, std::cerr);
    // When start yields an exit code, the program ends with it before the signal handling is set
    // up or the loop runs.
    if (const auto exitCode = app.start()) return *exitCode;

    // A stop asked by the session closes the window like the tray's Exit does.
    backend::TerminationSignals termination(loop, kolm::platform::msg::kClose);
    // termination stays in scope until run returns, so session stop signals are turned into close
    // messages for the whole loop.
    return app.run();
}
