#pragma once

#include "platform/skype_automation.h"
#include "sim/skype_window_tree.h"

namespace kolm::sim {

// platform::SkypeAutomation over a window tree in the same process: what a program that automates
// Skype sees when that Skype is the simulator's tree. It answers only while bound to the API
// window the simulated Skype published (`programWindow`); every other binding finds nothing.
class SkypeWindowTreeAutomation final : public platform::SkypeAutomation {
public:
    SkypeWindowTreeAutomation(SkypeWindowTree& tree, platform::WindowHandle programWindow)
        : tree_(tree), programWindow_(programWindow) {}

    bool bindProgram(platform::WindowHandle apiWindow) override;
    std::vector<platform::TopLevelWindow> topLevelWindows() override;
    platform::AutomationWindow findChild(platform::AutomationWindow parent, std::string_view className) override;
    bool isWindow(platform::AutomationWindow window) override;
    bool isVisible(platform::AutomationWindow window) override;
    std::optional<platform::ScreenRect> windowRect(platform::AutomationWindow window) override;
    std::optional<platform::ScreenPoint> clientToScreen(platform::AutomationWindow window,
                                                        platform::ScreenPoint client) override;
    platform::AutomationWindow foregroundWindow() override;
    platform::AutomationWindow windowAt(platform::ScreenPoint point) override;
    std::optional<std::string> windowText(platform::AutomationWindow window, std::size_t maxBytes) override;
    bool setWindowText(platform::AutomationWindow window, std::string_view text) override;
    bool postMessage(platform::AutomationWindow window, platform::MessageId id, platform::WParam wParam,
                     platform::LParam lParam) override;
    bool moveMouse(int absoluteX, int absoluteY) override;
    bool leftButton(bool down) override;
    bool key(std::uint16_t virtualKey, bool down) override;
    std::optional<platform::ScreenPoint> cursorPosition() override;
    bool setCursorPosition(platform::ScreenPoint point) override;
    platform::ScreenSize screenSize() override;
    std::optional<std::vector<platform::Rgb>> readPixels(platform::AutomationWindow window,
                                                         platform::ScreenRect clientBlock) override;

private:
    SkypeWindowTree& tree_;
    platform::WindowHandle programWindow_;
    bool bound_ = false;
};

}  // namespace kolm::sim
