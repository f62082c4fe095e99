// Stands in for the middleware on the desktop bus: one window whose manager link answers real client
// programs. Reports on stdout: "window HANDLE" once, then "clients N" after every message it handled.
// Ends when its input ends.

#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <filesystem>
#include <iostream>
#include <string>

#include "core/manager_link.h"
#include "fake/recording_system_services.h"
#include "linux/dbus_desktop_bus.h"
#include "linux/qt_event_loop.h"
#include "shared/message_codes.h"

namespace {

using namespace kolm;
using kolm::platform::linux_backend::DBusDesktopBus;
using kolm::platform::linux_backend::QtEventLoop;

// Nothing behind the requests: the test watches the link, not the handset.
class QuietManagerSide final : public middleware::ManagerRequests, public middleware::ManagerHost {
public:
    void reloadSettings() override {}
    void displayBrightnessChanged() override {}
    void voiceEffectChanged() override {}
    void driverPropertyChanged(shared::ChangeCode) override {}
    void skypeRequest(shared::ChangeCode, platform::LParam) override {}
    void phoneRequest(shared::ChangeCode, platform::LParam) override {}
    middleware::ManagerLaunchFacts launchFacts() override { return {}; }
    void bringToFront(platform::WindowHandle) override {}
    void startCallHistoryQuery() override {}
};

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: manager_link_host FOLDER" << std::endl;
        return 2;
    }
    QtEventLoop loop;
    DBusDesktopBus bus;
    if (!bus.connected()) {
        std::cout << "nobus" << std::endl;
        return 2;
    }
    middleware::SettingsFile settings{std::filesystem::path(argv[1])};
    platform::fake::RecordingSystemServices system;
    QuietManagerSide side;
    middleware::ManagerLink link(bus, settings, system, side, side, middleware::Trace());

    middleware::ManagerLink::Endpoint endpoint;
    endpoint.window = bus.publishWindow(loop, {"KolmManagerLinkHost", "host"}, true);
    endpoint.attach = bus.registerMessage(shared::message::kAttach);
    endpoint.changing = bus.registerMessage(shared::message::kChanging);
    endpoint.modelFlag = true;  // settings reloads are echoed: the test's way to get a notice
    const platform::MessageId discover = bus.registerMessage(shared::message::kDiscover);
    if (endpoint.window == 0) return 3;
    link.start(endpoint);

    loop.setWindowProc([&](const platform::Message& message) -> std::int64_t {
        if (message.id == discover) {
            link.onDiscover(message);
        } else if (message.id == endpoint.changing) {
            link.onChanging(message);
        } else {
            return 0;
        }
        std::cout << "clients " << link.clients().size() << std::endl;
        return 0;
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            loop.quit(0);
        }
    });
    std::cout << "window " << endpoint.window << std::endl;
    const int code = loop.run();
    bus.withdrawWindow(endpoint.window);
    return code;
}
