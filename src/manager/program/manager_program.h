#pragma once

#include "audio/shared_wave_player.h"
#include "data/profile_store.h"
#include "frame/app/manager_app.h"
#include "frame/app/manager_backends.h"
#include "frame/window/manager_dlg.h"
#include "linux/dbus_desktop_bus.h"
#include "linux/linux_system_services.h"
#include "linux/qt_event_loop.h"
#include "linux/termination_signals.h"
#include "linux/udev_device_monitor.h"
#include "pages/page_set.h"
#include "program/app_window_host.h"

namespace kolm::manager {

// The manager's main window on the real backends, with everything it runs on: the desktop bus and
// the window it publishes there, the data layer, the shared player, the pages and the device and
// signal watchers. The program builds exactly one after a start-up that said Run; the tools that
// play a user on the real window build it the same way.
class ManagerProgram {
public:
    ManagerProgram(CManagerApp& app, ManagerBackends& backends);
    // Stops watching the devices and takes the window off the bus.
    ~ManagerProgram();
    ManagerProgram(const ManagerProgram&) = delete;
    ManagerProgram& operator=(const ManagerProgram&) = delete;

    // Runs the main window modally (or the settings sheet alone, by the start options).
    int run() { return dialog_.run(); }
    CManagerDlg& window() { return dialog_; }

private:
    platform::linux_backend::QtEventLoop loop_;
    platform::linux_backend::DBusDesktopBus bus_;
    platform::linux_backend::LinuxSystemServices system_;
    // The main window's face on the bus; the single instance is the application's business.
    const platform::WindowHandle window_;
    ProfileStore store_;
    // The one player of the manager, shared by the pages; its sound notices come through the window.
    SharedWavePlayer player_;
    AppWindowHost host_;
    ProfileWindowData data_;
    MainWindowNotifier notifier_;
    PageSet pages_;
    CManagerDlg dialog_;
    platform::linux_backend::UdevDeviceMonitor devices_;
    platform::linux_backend::TerminationSignals termination_;
};

}  // namespace kolm::manager
