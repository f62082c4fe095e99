#pragma once

#include <QMenu>
#include <QSystemTrayIcon>
#include <array>
#include <vector>

#include "core/tray.h"
#include "tray/tray_icons.h"

namespace kolm::middleware {

// Replaces the menu's actions with the items, each reporting its command when picked.
void FillTrayMenu(QMenu& menu, const std::vector<TrayMenuItem>& items,
                  const std::function<void(TrayCommand)>& onCommand);

// The tray icon on the desktop's notification area (a StatusNotifierItem on current desktops, the
// older embedded icon elsewhere). Must live on the GUI thread.
class QtTray : public Tray {
public:
    explicit QtTray(const TrayIconFiles& files = {});
    QtTray(const QtTray&) = delete;
    QtTray& operator=(const QtTray&) = delete;
    ~QtTray() override;

    void setHandlers(TrayHandlers handlers) override;
    void setIconFiles(const TrayIconFiles& files) override;
    void show(TrayIconKind kind, std::string_view tooltip) override;
    void setIcon(TrayIconKind kind) override;
    void setTooltip(std::string_view tooltip) override;
    void remove() override;

    // Opens the menu at the mouse pointer, for a right click that arrives as a window message
    // rather than through the notification host.
    void popupMenuAtCursor();

    // For tests: the Qt objects behind the tray.
    QSystemTrayIcon& systemTrayIcon() { return icon_; }
    QMenu& menu() { return menu_; }

private:
    void rebuildMenu();

    std::array<QIcon, 3> icons_;
    TrayIconKind shownKind_ = TrayIconKind::Disconnected;
    QMenu menu_;
    QSystemTrayIcon icon_;
    TrayHandlers handlers_;
};

}  // namespace kolm::middleware
