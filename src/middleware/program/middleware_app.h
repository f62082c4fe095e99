#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

#include "core/command_line.h"
#include "core/handset_stack.h"
#include "program/switchboard.h"
#include "core/main_window.h"
#include "core/settings_file.h"

namespace kolm::middleware {

// The platform pieces the middleware runs on: real backends in the program, fakes in tests.
struct MiddlewarePlatform {
    platform::EventLoop& loop;
    platform::DesktopBus& bus;
    platform::SystemServices& system;
    // The program's one settings object; its folder is the installation folder.
    SettingsFile& settings;
    SwitchboardPlatform parts;
};

// The middleware's application object: it owns the program's single objects and takes the run from
// its command line to a running hidden window.
class MiddlewareApp {
public:
    MiddlewareApp(MiddlewarePlatform platform, CommandLine commandLine, std::filesystem::path openerFolder,
                  std::ostream& out, std::ostream& err);
    ~MiddlewareApp();

    // Runs the start-up. An exit code when the run ends here (a one-shot action, a second instance,
    // a failure); nothing when the window exists and run() is next.
    std::optional<int> start();
    // The message loop, until the window is destroyed.
    int run();

    MainWindow* window() { return window_.get(); }
    SettingsFile& settings() { return platform_.settings; }
    Switchboard* switchboard() { return switchboard_.get(); }

private:
    std::optional<int> runOneShotAction();
    int activateRunningInstance();

    MiddlewarePlatform platform_;
    CommandLine commandLine_;
    std::filesystem::path openerFolder_;
    std::ostream& out_;
    std::ostream& err_;
    MiddlewareContext context_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<Switchboard> switchboard_;
};

}  // namespace kolm::middleware
