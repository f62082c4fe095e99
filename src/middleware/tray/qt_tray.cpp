/*
 * Puts the Tray interface onto a QSystemTrayIcon and its QMenu. setIconFiles loads one icon per
 * kind into icons_, indexed by the kind's value. The menu's items come from handlers_.menuItems,
 * rebuilt when the menu is about to open, on setHandlers and on show. A picked item is passed to
 * handlers_.command.
 */
#include "tray/qt_tray.h"

#include <QAction>
#include <QCursor>

namespace kolm::middleware {

namespace {
// Each kind's value indexes the three-slot icons_, so every kind must convert to 0, 1 or 2.
std::size_t IconIndex(TrayIconKind kind) { return static_cast<std::size_t>(kind); }
}  // namespace

void FillTrayMenu(QMenu& menu, const std::vector<TrayMenuItem>& items,
                  const std::function<void(TrayCommand)>& onCommand) {
    menu.clear();
    for (const TrayMenuItem& item : items) {
        QAction* action = menu.addAction(QString::fromStdString(item.label));
        action->setData(static_cast<int>(item.command));
        // Only the switch items carry a mark; plain commands stay uncheckable.
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        const TrayCommand command = item.command;
        // The lambda keeps its own copies of the callback and the command, so it still works after
        // the items vector and the caller's function are gone. An empty callback makes a pick do
        // nothing.
        QObject::connect(action, &QAction::triggered, action, [onCommand, command] {
            if (onCommand) onCommand(command);
        });
    }
}

QtTray::QtTray(const TrayIconFiles& files) {
    // shownKind_ starts as Disconnected, so the icon shows the disconnected image until show or
    // setIcon.
    setIconFiles(files);
    // The menu is rebuilt whenever it is about to open, so it reflects the state at the click.
    QObject::connect(&menu_, &QMenu::aboutToShow, &menu_, [this] { rebuildMenu(); });
    icon_.setContextMenu(&menu_);
    QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         // Only a double click is forwarded; the context menu is opened by Qt
                         // itself.
                         if (reason == QSystemTrayIcon::DoubleClick && handlers_.doubleClick) {
                             handlers_.doubleClick();
                         }
                     });
}

QtTray::~QtTray() { icon_.hide(); }

void QtTray::setIconFiles(const TrayIconFiles& files) {
    for (TrayIconKind kind : {TrayIconKind::Connected, TrayIconKind::Disconnected, TrayIconKind::Voicemail}) {
        icons_[IconIndex(kind)] = QIcon(LoadTrayIcon(kind, files.forKind(kind)).pixmap);
    }
    // Re-applies the shown kind so that new files show at once.
    icon_.setIcon(icons_[IconIndex(shownKind_)]);
}

void QtTray::setHandlers(TrayHandlers handlers) {
    handlers_ = std::move(handlers);
    rebuildMenu();
}

void QtTray::rebuildMenu() {
    // Without a menuItems callback the menu is left empty.
    FillTrayMenu(menu_, handlers_.menuItems ? handlers_.menuItems() : std::vector<TrayMenuItem>{},
                 handlers_.command);
}

void QtTray::show(TrayIconKind kind, std::string_view tooltip) {
    setIcon(kind);
    setTooltip(tooltip);
    // Some notification hosts never ask before opening an exported menu: give them a current one.
    rebuildMenu();
    icon_.show();
}

void QtTray::setIcon(TrayIconKind kind) {
    shownKind_ = kind;
    icon_.setIcon(icons_[IconIndex(kind)]);
}

void QtTray::setTooltip(std::string_view tooltip) {
    icon_.setToolTip(QString::fromStdString(TrayTooltip(tooltip)));
}

void QtTray::remove() { icon_.hide(); }

void QtTray::popupMenuAtCursor() { menu_.popup(QCursor::pos()); }

}  // namespace kolm::middleware
