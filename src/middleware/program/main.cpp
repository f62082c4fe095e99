// The middleware program: real backends around the middleware's logic.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "program/middleware_app.h"
#include "linux/backend_choice.h"
#include "linux/dbus_desktop_bus.h"
#include "linux/dbus_skype_automation.h"
#include "linux/dl_library_loader.h"
#include "linux/linux_system_services.h"
#include "linux/pulse_handset_driver.h"
#include "linux/pulse_sound_server.h"
#include "linux/qt_event_loop.h"
#include "linux/termination_signals.h"
#include "platform/program_location.h"
#include "shared/settings_keys.h"
#include "skype/skype_ringer.h"
#include "tray/gui_application.h"
#include "tray/qt_tray.h"
#include "tray/qt_tray_dialogs.h"

namespace {
std::filesystem::path UserHomeFolder() {
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0' ? std::filesystem::path(home) : std::filesystem::path("/");
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// --handset, else KOLM_HANDSET, else the settings file; the USB handset when none says otherwise.
std::string HandsetBackendName(const kolm::middleware::CommandLine& commandLine,
                               kolm::middleware::SettingsFile& settings) {
    if (commandLine.handset) return *commandLine.handset;
    if (std::string name = Environment("KOLM_HANDSET"); !name.empty()) return name;
    namespace ini = kolm::shared::ini;
    return settings.readString(ini::section::kPlatform, ini::key::kHandset, "hidapi");
}
}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    kolm::middleware::CommandLine commandLine = kolm::middleware::ParseCommandLine(arguments);
    commandLine.trace = commandLine.trace || Environment("KOLM_TRACE") == "1";
    const std::filesystem::path installFolder = kolm::platform::FindInstallationFolder(arguments);

    // The tray and its dialogs need a GUI application; without a display it runs offscreen and the
    // program goes on without a tray.
    const auto application = kolm::middleware::CreateGuiApplication(argc, argv);
    namespace backend = kolm::platform::linux_backend;
    backend::QtEventLoop loop;
    backend::DBusDesktopBus bus;
    backend::LinuxSystemServices system;

    // The program's one settings object, for every part.
    kolm::middleware::SettingsFile settings(loop, installFolder);
    const std::string handsetName = HandsetBackendName(commandLine, settings);
    auto handsetBackends = backend::ChooseHandsetBackends(handsetName);
    if (!handsetBackends) {
        std::cerr << "middleware: unknown handset backend \"" << handsetName << "\" (use hidapi or sim)\n";
        return 2;
    }
    // The handset driver builds its call devices on the same sound server; without one it offers
    // no interface and the features through it are off.
    backend::PulseHandsetDriver driver({});
    kolm::middleware::RealTimeDeviceWaits deviceWaits;

    // The desktop's sound server (PulseAudio, or PipeWire's PulseAudio service); one that is not
    // running yet is reached when it starts.
    backend::PulseSoundServer sound;

    kolm::middleware::QtTray tray;
    kolm::middleware::QtTrayDialogs dialogs(settings, KOLM_VERSION);
    // Skype's windows are those its program publishes next to its API window on the bus.
    backend::DBusSkypeAutomation skypeWindows(bus.connection());

    // Optional libraries load only from the folder of this program's own file, never from the
    // data folder that --home or KOLM_HOME choose, nor by a search path.
    const std::filesystem::path programFolder = kolm::platform::RunningProgramFolder();
    backend::DlLibraryLoader libraries(programFolder);

    kolm::middleware::MiddlewareApp app(
        {loop, bus, system, settings,
         {{*handsetBackends->hid, *handsetBackends->usb, driver, deviceWaits, handsetBackends->monitor.get()},
         {sound.mixer(), sound.devices(), sound.streams()}, tray,
          dialogs, skypeWindows,
          kolm::middleware::SkypeProfileBase(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")),
          programFolder / "middleware", &libraries}},
        commandLine, UserHomeFolder(), std::cout, std::cerr);
    if (const auto exitCode = app.start()) return *exitCode;

    // A stop asked by the session closes the window like the tray's Exit does.
    backend::TerminationSignals termination(loop, kolm::platform::msg::kClose);
    return app.run();
}
