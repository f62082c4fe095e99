/*
 * Turns D-Bus method calls into calls on one SkypeWindowTree. Serve builds the service and
 * registers it on the desktop bus connection, exporting only the scriptable slots. Each slot
 * checks its arguments against the SkypeAutomation limits, then either delegates to the tree or
 * refuses. refuse sends an error reply only when the slot was reached over D-Bus, so a direct C++
 * caller just gets the empty or false result. The destructor removes the registration only while
 * the path still points at this object.
 */
#include "sim/skype_automation_service.h"

#include "linux/dbus_desktop_bus.h"
#include "linux/dbus_skype_automation.h"

namespace kolm::sim {

namespace {
namespace dbus = platform::linux_backend::dbus;
using platform::SkypeAutomation;

// Virtual key codes are accepted from 1 to this value; Key refuses 0 and anything above.
constexpr uint kLastVirtualKey = 254;
}  // namespace

std::unique_ptr<SkypeAutomationService> SkypeAutomationService::Serve(platform::linux_backend::DBusDesktopBus& bus,
                                                                      SkypeWindowTree& tree) {
    // Without a connection there is nothing to register on, so no service is built.
    if (!bus.connected()) return nullptr;
    std::unique_ptr<SkypeAutomationService> service(new SkypeAutomationService(bus.connection(), tree));
    // A failed registration, for example when the path already has an object, destroys the new
    // service when returning null.
    if (!service->connection_.registerObject(dbus::kSkypeAutomationPath, service.get(),
                                             QDBusConnection::ExportScriptableSlots)) {
        return nullptr;
    }
    return service;
}

SkypeAutomationService::SkypeAutomationService(QDBusConnection connection, SkypeWindowTree& tree)
    : connection_(std::move(connection)), tree_(tree) {}

SkypeAutomationService::~SkypeAutomationService() {
    // Checks the registered object first so that destroying this service never unregisters a
    // different object at the same path.
    if (connection_.objectRegisteredAt(dbus::kSkypeAutomationPath) == this) {
        connection_.unregisterObject(dbus::kSkypeAutomationPath);
    }
}

// Outside a D-Bus call there is no message to reply to, so a direct call is simply answered by the
// caller's default return value.
void SkypeAutomationService::refuse(const QString& error, const QString& why) {
    if (calledFromDBus()) sendErrorReply(error, why);
}

// classNames is a non-const reference, which QtDBus exports as a second output argument; it gets
// one class name per window, in the same order, topmost window first.
QList<qulonglong> SkypeAutomationService::TopLevelWindows(QStringList& classNames) {
    QList<qulonglong> windows;
    for (const platform::TopLevelWindow& window : tree_.topLevelWindows()) {
        windows.append(window.window);
        classNames.append(QString::fromStdString(window.className));
    }
    return windows;
}

qulonglong SkypeAutomationService::FindChild(qulonglong parent, const QString& className) {
    const QByteArray name = className.toUtf8();
    // An over-long class name cannot match any window, so it answers 0 (no window) instead of an
    // error.
    if (static_cast<std::size_t>(name.size()) > SkypeAutomation::kMaxClassNameBytes) return 0;
    return tree_.findChild(parent, name.toStdString());
}

bool SkypeAutomationService::IsWindow(qulonglong window) { return tree_.exists(window); }

bool SkypeAutomationService::IsVisible(qulonglong window) { return tree_.isVisible(window); }

QList<int> SkypeAutomationService::WindowRect(qulonglong window) {
    const auto rect = tree_.windowRect(window);
    if (!rect) {
        refuse(dbus::kSkypeAutomationNoWindow, QStringLiteral("no such window"));
        return {};
    }
    return {rect->left, rect->top, rect->right, rect->bottom};
}

QList<int> SkypeAutomationService::ClientToScreen(qulonglong window, int x, int y) {
    const auto point = tree_.clientToScreen(window, {x, y});
    if (!point) {
        refuse(dbus::kSkypeAutomationNoWindow, QStringLiteral("no such window"));
        return {};
    }
    return {point->x, point->y};
}

qulonglong SkypeAutomationService::ForegroundWindow() { return tree_.foregroundWindow(); }

qulonglong SkypeAutomationService::WindowAt(int x, int y) { return tree_.windowAt({x, y}); }

QString SkypeAutomationService::WindowText(qulonglong window, uint maxBytes) {
    const auto text = tree_.windowText(window);
    if (!text) {
        refuse(dbus::kSkypeAutomationNoWindow, QStringLiteral("no such window"));
        return {};
    }
    // The reply is cut at the smaller of the caller's maxBytes and kMaxTextBytes, through cutUtf8.
    const std::size_t limit = std::min<std::size_t>(maxBytes, SkypeAutomation::kMaxTextBytes);
    return QString::fromStdString(platform::cutUtf8(*text, limit));
}

bool SkypeAutomationService::SetWindowText(qulonglong window, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // The limit is measured in UTF-8 bytes, the form the tree stores, not in QString characters.
    if (static_cast<std::size_t>(bytes.size()) > SkypeAutomation::kMaxTextBytes) {
        refuse(dbus::kSkypeAutomationInvalid, QStringLiteral("text too long"));
        return false;
    }
    return tree_.setWindowText(window, bytes.toStdString());
}

bool SkypeAutomationService::PostMessage(qulonglong window, uint id, qulonglong wParam, qlonglong lParam) {
    return tree_.postMessage(window, id, wParam, lParam);
}

bool SkypeAutomationService::MoveMouse(int x, int y) {
    // Positions use the absolute input scale, 0 through kAbsoluteInputRange on each axis; the tree
    // maps them to pixels.
    if (x < 0 || y < 0 || x > platform::kAbsoluteInputRange || y > platform::kAbsoluteInputRange) {
        refuse(dbus::kSkypeAutomationInvalid, QStringLiteral("position out of range"));
        return false;
    }
    tree_.moveMouse(x, y);
    return true;
}

bool SkypeAutomationService::LeftButton(bool down) {
    tree_.leftButton(down);
    return true;
}

bool SkypeAutomationService::Key(uint virtualKey, bool down) {
    if (virtualKey == 0 || virtualKey > kLastVirtualKey) {
        refuse(dbus::kSkypeAutomationInvalid, QStringLiteral("no such key"));
        return false;
    }
    // The range check above makes this narrowing lossless.
    tree_.key(static_cast<std::uint16_t>(virtualKey), down);
    return true;
}

QList<int> SkypeAutomationService::CursorPosition() {
    const platform::ScreenPoint cursor = tree_.cursor();
    return {cursor.x, cursor.y};
}

bool SkypeAutomationService::SetCursorPosition(int x, int y) {
    // No range check here because the tree clamps the point onto the screen.
    tree_.setCursor({x, y});
    return true;
}

QList<int> SkypeAutomationService::ScreenSize() { return {SkypeWindowTree::kScreen.width, SkypeWindowTree::kScreen.height}; }

QByteArray SkypeAutomationService::ReadPixels(qulonglong window, int left, int top, int right, int bottom) {
    // Checked separately because readPixels returns nothing both for a missing window and for a
    // bad block, and each needs its own error name.
    if (!tree_.exists(window)) {
        refuse(dbus::kSkypeAutomationNoWindow, QStringLiteral("no such window"));
        return {};
    }
    const auto pixels = tree_.readPixels(window, {left, top, right, bottom});
    if (!pixels) {
        refuse(dbus::kSkypeAutomationInvalid, QStringLiteral("block empty, too large or outside the window"));
        return {};
    }
    QByteArray bytes;
    // Three bytes per pixel, red, green, blue, in the tree's row order: rows top to bottom, each
    // left to right.
    bytes.reserve(static_cast<qsizetype>(pixels->size() * 3));
    for (const platform::Rgb& pixel : *pixels) {
        bytes.append(static_cast<char>(pixel.red));
        bytes.append(static_cast<char>(pixel.green));
        bytes.append(static_cast<char>(pixel.blue));
    }
    return bytes;
}

}  // namespace kolm::sim
