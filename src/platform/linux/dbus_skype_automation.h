#pragma once

#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

#include "platform/event_loop.h"
#include "platform/skype_automation.h"

namespace kolm::platform::linux_backend {

// Where Skype's window automation lives on D-Bus (declared in net.kolm.SkypeAutomation1.xml).
namespace dbus {
inline const QString kSkypeAutomationPath = QStringLiteral("/net/kolm/SkypeAutomation");
inline const QString kSkypeAutomationInterface = QStringLiteral("net.kolm.SkypeAutomation1");
inline const QString kSkypeAutomationNoWindow = QStringLiteral("net.kolm.SkypeAutomation1.Error.NoWindow");
inline const QString kSkypeAutomationInvalid = QStringLiteral("net.kolm.SkypeAutomation1.Error.Invalid");
}  // namespace dbus

// Skype's windows through net.kolm.SkypeAutomation1, served by the program that owns the bound
// Skype API window on the same bus. bindProgram() asks the daemon once for the unique owner of the
// window's name, and every call goes to that connection: a program that takes the name later is
// not believed, and a Skype that exits answers nothing more ("no window").
//
// Calls block the calling thread for at most the time-out. Answers are checked for their types
// and against the limits of SkypeAutomation; anything else counts as "no window".
class DBusSkypeAutomation final : public SkypeAutomation {
public:
    static constexpr Milliseconds kDefaultTimeout{2000};

    // `connection` is normally the desktop bus's own (DBusDesktopBus::connection()).
    explicit DBusSkypeAutomation(QDBusConnection connection, Milliseconds timeout = kDefaultTimeout);

    bool bindProgram(WindowHandle apiWindow) override;
    std::vector<TopLevelWindow> topLevelWindows() override;
    AutomationWindow findChild(AutomationWindow parent, std::string_view className) override;
    bool isWindow(AutomationWindow window) override;
    bool isVisible(AutomationWindow window) override;
    std::optional<ScreenRect> windowRect(AutomationWindow window) override;
    std::optional<ScreenPoint> clientToScreen(AutomationWindow window, ScreenPoint client) override;
    AutomationWindow foregroundWindow() override;
    AutomationWindow windowAt(ScreenPoint point) override;
    std::optional<std::string> windowText(AutomationWindow window, std::size_t maxBytes) override;
    bool setWindowText(AutomationWindow window, std::string_view text) override;
    bool postMessage(AutomationWindow window, MessageId id, WParam wParam, LParam lParam) override;
    bool moveMouse(int absoluteX, int absoluteY) override;
    bool leftButton(bool down) override;
    bool key(std::uint16_t virtualKey, bool down) override;
    std::optional<ScreenPoint> cursorPosition() override;
    bool setCursorPosition(ScreenPoint point) override;
    ScreenSize screenSize() override;
    std::optional<std::vector<Rgb>> readPixels(AutomationWindow window, ScreenRect clientBlock) override;

private:
    // The reply's arguments, nothing on an error, a time-out or when nothing is bound.
    std::optional<QList<QVariant>> call(const char* method, const QList<QVariant>& arguments = {});
    bool callForFlag(const char* method, const QList<QVariant>& arguments);
    AutomationWindow callForWindow(const char* method, const QList<QVariant>& arguments);
    // A reply of `count` integers within the coordinate limit.
    std::optional<QList<int>> callForInts(const char* method, const QList<QVariant>& arguments, int count);

    QDBusConnection connection_;
    int timeoutMs_;
    QString owner_;  // the unique name of the bound program, empty when none
};

}  // namespace kolm::platform::linux_backend
