#include "tray/gui_application.h"

#include <QSystemTrayIcon>
#include <cstdlib>

namespace kolm::middleware {

namespace {
bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }
}  // namespace

std::string ChooseGuiPlatform(const char* display, const char* waylandDisplay) {
    return IsSet(display) || IsSet(waylandDisplay) ? std::string() : std::string("offscreen");
}

std::unique_ptr<QApplication> CreateGuiApplication(int& argc, char** argv) {
    if (!IsSet(std::getenv("QT_QPA_PLATFORM"))) {
        const std::string platform = ChooseGuiPlatform(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
        // Qt reads the platform from the environment while the application is constructed.
        if (!platform.empty()) ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    }
    auto application = std::make_unique<QApplication>(argc, argv);
    // The program lives in the tray: closing a dialog must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    return application;
}

bool TrayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

}  // namespace kolm::middleware
