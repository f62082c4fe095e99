// Plays Skype on the desktop bus for the window-automation system test: publishes a Skype API
// window, serves the simulator's window tree under it and reports on stdout. Commands on stdin,
// one a line:
//   record          [record LINE|LINE|...]   what the tree took since the last "record"
//   address TEXT    [address]                sets the address bar's text
//   tab N           [tab N]                  shows tab page N
//   exit            (ends)
// Reports "window HANDLE" once it serves, "call TARGET" when its call button places a call.

#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <iostream>
#include <sstream>
#include <string>

#include "linux/dbus_desktop_bus.h"
#include "linux/qt_event_loop.h"
#include "sim/skype_automation_service.h"
#include "sim/skype_window_tree.h"

namespace {
using kolm::platform::linux_backend::DBusDesktopBus;
using kolm::platform::linux_backend::QtEventLoop;

void say(const std::string& line) { std::cout << line << std::endl; }

std::string joinedRecord(kolm::sim::SkypeWindowTree& tree) {
    std::string joined;
    for (const std::string& line : tree.record()) joined += (joined.empty() ? "" : "|") + line;
    tree.clearRecord();
    return joined;
}
}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QtEventLoop loop;
    DBusDesktopBus bus;
    kolm::sim::SkypeWindowTree tree([](const std::string& target) { say("call " + target); });
    const auto window = bus.publishWindow(loop, {"tSkypeApiHost", "Skype"}, true);
    auto service = kolm::sim::SkypeAutomationService::Serve(bus, tree);
    if (window == 0 || !service) {
        say("failed");
        return 2;
    }
    say("window " + std::to_string(window));

    std::string pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char chunk[1024];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            input.setEnabled(false);
            loop.quit(0);
            return;
        }
        pending.append(chunk, static_cast<std::size_t>(got));
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            std::istringstream line(pending.substr(0, end));
            pending.erase(0, end + 1);
            std::string command;
            line >> command;
            if (command == "record") {
                say("record " + joinedRecord(tree));
            } else if (command == "address") {
                std::string text;
                line >> text;
                tree.setAddressText(text);
                say("address");
            } else if (command == "tab") {
                int index = 0;
                line >> index;
                tree.selectTab(index);
                say("tab " + std::to_string(tree.selectedTab()));
            } else if (command == "exit") {
                loop.quit(0);
            }
        }
    });
    return loop.run();
}
