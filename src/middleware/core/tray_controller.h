#pragma once

#include <functional>
#include <string>

#include "device/device_config.h"
#include "device/driver_properties.h"
#include "parts/skype_link.h"
#include "parts/tray.h"
#include "main_window.h"
#include "manager_link.h"
#include "tray.h"

namespace kolm::middleware {

// The tray icon's life and its menu: added at the window's creation (unless the settings hide it),
// its icon and tooltip kept current, its commands carried out, removed at the stop.
class TrayController final : public TrayPort {
public:
    struct Parts {
        Tray& tray;
        TrayDialogs& dialogs;
        ManagerLink& manager;
        SkypeLinkPort& skype;
        // The driver's echo-cancellation and microphone-array properties.
        HandsetDriver& driver;
    };

    // The window's start flags, model flag and tooltip are read when they are needed: the tray
    // exists before the window has worked them out.
    TrayController(Parts parts, platform::EventLoop& loop, SettingsFile& settings, const DeviceConfig& config,
                   const MainWindow& window, std::function<void()> activate, Trace trace = {});

    // The window's creation step: shows the disconnected icon with the window's tooltip.
    void addIcon();
    void removeIcon();
    void setIcon(TrayIconKind kind);
    void setTooltip(const std::string& tooltip);
    // The product's name as the settings give it, else the program's own.
    std::string tooltipText() const;

    // The menu as a right click shows it now.
    std::vector<TrayMenuItem> menuItems();
    void runCommand(TrayCommand command);

    // TrayPort: the menu is the desktop's to open; the notice dialog is ours.
    void showNoticeDialog() override;
    void closeNoticeDialog();

private:
    Parts parts_;
    platform::EventLoop& loop_;
    SettingsFile& settings_;
    const DeviceConfig& config_;
    const MainWindow& window_;
    std::function<void()> activate_;
    Trace trace_;
    bool shown_ = false;
    TrayIconKind shownKind_ = TrayIconKind::Disconnected;
};

}  // namespace kolm::middleware
