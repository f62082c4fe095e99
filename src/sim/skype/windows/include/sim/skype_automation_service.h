#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "sim/skype_window_tree.h"

namespace kolm::platform::linux_backend {
class DBusDesktopBus;
}

namespace kolm::sim {

// Serves a SkypeWindowTree as net.kolm.SkypeAutomation1 (declared, with every member's meaning,
// in src/platform/linux/net.kolm.SkypeAutomation1.xml). It is exported on the connection of the
// program's desktop bus, so a program that automates Skype reaches it through the owner of the
// Skype API window's bus name.
//
// Calls are answered on the thread that created the service, the thread that owns the tree.
// Arguments out of range are refused with an error reply; nothing a caller sends can crash the
// tree.
class SkypeAutomationService final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.kolm.SkypeAutomation1")

public:
    // The one call a Skype program needs: serves `tree` on `bus` until the result is destroyed;
    // nothing when the bus is not connected or the path is taken.
    static std::unique_ptr<SkypeAutomationService> Serve(platform::linux_backend::DBusDesktopBus& bus,
                                                         SkypeWindowTree& tree);
    ~SkypeAutomationService() override;
    SkypeAutomationService(const SkypeAutomationService&) = delete;
    SkypeAutomationService& operator=(const SkypeAutomationService&) = delete;

public slots:
    Q_SCRIPTABLE QList<qulonglong> TopLevelWindows(QStringList& classNames);
    Q_SCRIPTABLE qulonglong FindChild(qulonglong parent, const QString& className);
    Q_SCRIPTABLE bool IsWindow(qulonglong window);
    Q_SCRIPTABLE bool IsVisible(qulonglong window);
    Q_SCRIPTABLE QList<int> WindowRect(qulonglong window);
    Q_SCRIPTABLE QList<int> ClientToScreen(qulonglong window, int x, int y);
    Q_SCRIPTABLE qulonglong ForegroundWindow();
    Q_SCRIPTABLE qulonglong WindowAt(int x, int y);
    Q_SCRIPTABLE QString WindowText(qulonglong window, uint maxBytes);
    Q_SCRIPTABLE bool SetWindowText(qulonglong window, const QString& text);
    Q_SCRIPTABLE bool PostMessage(qulonglong window, uint id, qulonglong wParam, qlonglong lParam);
    Q_SCRIPTABLE bool MoveMouse(int x, int y);
    Q_SCRIPTABLE bool LeftButton(bool down);
    Q_SCRIPTABLE bool Key(uint virtualKey, bool down);
    Q_SCRIPTABLE QList<int> CursorPosition();
    Q_SCRIPTABLE bool SetCursorPosition(int x, int y);
    Q_SCRIPTABLE QList<int> ScreenSize();
    Q_SCRIPTABLE QByteArray ReadPixels(qulonglong window, int left, int top, int right, int bottom);

private:
    SkypeAutomationService(QDBusConnection connection, SkypeWindowTree& tree);
    void refuse(const QString& error, const QString& why);

    QDBusConnection connection_;
    SkypeWindowTree& tree_;
};

}  // namespace kolm::sim
