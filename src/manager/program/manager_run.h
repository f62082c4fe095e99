#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kolm::manager {

class CManagerDlg;

// The manager program on the real backends: the application object's start-up, then the main window
// (or the settings sheet alone) until it closes. `arguments` without the program name; `started` is
// told of the main window once everything is built, just before it runs. Needs a QApplication. The exit code.
int RunManager(const std::vector<std::string>& arguments, const std::function<void(CManagerDlg&)>& started = {});

}  // namespace kolm::manager
