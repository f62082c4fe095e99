/*
 * Takes the middleware from its parsed command line to a running hidden window. start() first
 * serves the one-shot actions and returns their exit code. Otherwise it builds a MainWindow and a
 * Switchboard, has the switchboard fill the window's creation steps, and creates the window. A
 * failed creation means another instance owns the window, which is then activated over the desktop
 * bus. After a successful start(), run() drives the event loop.
 */
#include "program/middleware_app.h"

#include "platform/system_services.h"
#include "core/window_messages.h"

namespace kolm::middleware {

namespace {
constexpr int kExitFailure = 1;
}

// context_ copies the platform references from the parameter. Its trace is built from the command
// line's trace switch and writes to err.
MiddlewareApp::MiddlewareApp(MiddlewarePlatform platform, CommandLine commandLine, std::filesystem::path openerFolder,
                             std::ostream& out, std::ostream& err)
    : platform_(platform),
      commandLine_(std::move(commandLine)),
      openerFolder_(std::move(openerFolder)),
      out_(out),
      err_(err),
      context_{platform.loop, platform.bus, platform.system, platform.settings, Trace("middleware", commandLine_.trace, err)} {}

MiddlewareApp::~MiddlewareApp() = default;

// Each one-shot action is handed to the system services without checking a result and yields 0.
// Action::Run yields nothing, so start() goes on.
std::optional<int> MiddlewareApp::runOneShotAction() {
    switch (commandLine_.action) {
    case CommandLine::Action::ShowHelp:
        out_ << UsageText();
        return 0;
    case CommandLine::Action::ShowVersion:
        out_ << "middleware " << KOLM_VERSION << '\n';
        return 0;
    case CommandLine::Action::Reboot:
        context_.trace.line("asking the session manager to restart the computer");
        platform_.system.requestReboot();
        return 0;
    case CommandLine::Action::OpenLink:
        context_.trace.line("opening " + commandLine_.actionText);
        platform_.system.openWithDesktop(commandLine_.actionText, openerFolder_);
        return 0;
    case CommandLine::Action::RunUninstall:
        context_.trace.line("starting " + commandLine_.actionText);
        platform_.system.runProgram(commandLine_.actionText, /*wait=*/false);
        return 0;
    case CommandLine::Action::Run:
        return std::nullopt;
    }
    return std::nullopt;
}

// Looks for the window of the running instance by class name and title. It posts that window
// either the manager request or the second-start code. kExitFailure means no window was found, so
// start() may try again.
int MiddlewareApp::activateRunningInstance() {
    const platform::WindowIdentity identity{std::string(kWindowClassName), std::string(kWindowTitle)};
    const platform::WindowHandle first = platform_.bus.findWindow(identity);
    if (first == 0) return kExitFailure;
    context_.trace.line("already running as window " + std::to_string(first) + ": activating it");
    platform_.bus.post(first, wm::kActivate,
                       commandLine_.openManager ? wm::activate::kManagerMainWindow : wm::activate::kSecondStart, 0);
    return 0;
}

std::optional<int> MiddlewareApp::start() {
    if (auto exitCode = runOneShotAction()) return exitCode;

    StartFlags flags;
    flags.noSkype = commandLine_.noSkype;
    flags.shortcut = commandLine_.shortcut;
    flags.runStart = commandLine_.runStart;
    flags.language = ChooseUiLanguage(platform_.system.userLocale());
    context_.trace.line("installation folder " + platform_.settings.installFolder().string());

    // Publishing the window is the single-instance test: only one program of the session can own the
    // window's identity. Should the owner end between our attempt and our look-up, try once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Window and switchboard are rebuilt on each attempt. prepare() must run before create(),
        // since create() walks the steps it registers.
        window_ = std::make_unique<MainWindow>(context_, flags);
        switchboard_ = std::make_unique<Switchboard>(context_, *window_, platform_.parts);
        switchboard_->prepare();
        if (window_->create()) {
            switchboard_->install();
            if (commandLine_.openManager) {
                // Posted, not handled now, so the activation comes through the loop once run()
                // starts.
                platform_.loop.post(wm::kActivate, wm::activate::kManagerMainWindow, 0);
            } else if (flags.shortcut) {
                platform_.loop.post(wm::kActivate, wm::activate::kShortcut, 0);
            }
            return std::nullopt;
        }
        // The switchboard holds references to the window, so it is released before the window.
        switchboard_.reset();
        window_.reset();
        const int exitCode = activateRunningInstance();
        if (exitCode == 0) return 0;
    }
    // Reached only when both attempts failed both to create the window and to find one to
    // activate.
    err_ << "middleware: cannot publish the main window on the session bus\n";
    return kExitFailure;
}

int MiddlewareApp::run() { return platform_.loop.run(); }

}  // namespace kolm::middleware
