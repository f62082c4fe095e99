/*
 * Stands in for the Skype automation layer on a desktop with no Skype window. Each query answers
 * with its empty or not-found value: handle 0, an empty list, nullopt or a default ScreenSize.
 * Each action returns false and changes nothing. Code under test can use it to check how it
 * behaves when automation fails at every step.
 */
#pragma once

#include "platform/skype_automation.h"

namespace kolm::platform::fake {

// A desktop without Skype's windows: every window is missing and every action does nothing.
class NoSkypeWindows final : public SkypeAutomation {
public:
    // Refusing to bind means the caller never gets a program to automate.
    bool bindProgram(WindowHandle) override { return false; }
    std::vector<TopLevelWindow> topLevelWindows() override { return {}; }
    AutomationWindow findChild(AutomationWindow, std::string_view) override { return 0; }
    bool isWindow(AutomationWindow) override { return false; }
    bool isVisible(AutomationWindow) override { return false; }
    std::optional<ScreenRect> windowRect(AutomationWindow) override { return std::nullopt; }
    std::optional<ScreenPoint> clientToScreen(AutomationWindow, ScreenPoint) override { return std::nullopt; }
    // 0 is also the value the other methods use for no window.
    AutomationWindow foregroundWindow() override { return 0; }
    AutomationWindow windowAt(ScreenPoint) override { return 0; }
    std::optional<std::string> windowText(AutomationWindow, std::size_t) override { return std::nullopt; }
    bool setWindowText(AutomationWindow, std::string_view) override { return false; }
    bool postMessage(AutomationWindow, MessageId, WParam, LParam) override { return false; }
    bool moveMouse(int, int) override { return false; }
    bool leftButton(bool) override { return false; }
    bool key(std::uint16_t, bool) override { return false; }
    std::optional<ScreenPoint> cursorPosition() override { return std::nullopt; }
    bool setCursorPosition(ScreenPoint) override { return false; }
    // A value-initialised size, because this method returns a plain ScreenSize and has no nullopt.
    ScreenSize screenSize() override { return {}; }
    std::optional<std::vector<Rgb>> readPixels(AutomationWindow, ScreenRect) override { return std::nullopt; }
};

}  // namespace kolm::platform::fake
