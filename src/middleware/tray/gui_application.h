#pragma once

#include <QApplication>
#include <memory>
#include <string>

namespace kolm::middleware {

// The Qt platform to run on: "offscreen" when the session has no display (the program then runs
// without a tray), otherwise empty (Qt's own choice).
std::string ChooseGuiPlatform(const char* display, const char* waylandDisplay);

// Creates the program's QApplication on the platform ChooseGuiPlatform picks for this session,
// unless QT_QPA_PLATFORM already names one. argc and argv must outlive the application.
std::unique_ptr<QApplication> CreateGuiApplication(int& argc, char** argv);

// Whether a notification area is there to show the tray icon in.
bool TrayAvailable();

}  // namespace kolm::middleware
