/*
 * Simulates a window-automation interface over an in-memory Skype window tree. Every query and
 * input call is forwarded to tree_ only while bound_ is set; otherwise it answers with 0, false,
 * an empty list, nullopt or an empty screen size. bindProgram must come first. It binds only when
 * given the nonzero handle that equals programWindow_, and a later call with any other handle
 * unbinds again. Text passing through is capped at kMaxTextBytes in both directions.
 */
#include "sim/skype_window_tree_automation.h"

namespace kolm::sim {

using platform::AutomationWindow;

bool SkypeWindowTreeAutomation::bindProgram(platform::WindowHandle apiWindow) {
    // A zero handle never binds, even when programWindow_ is zero. A mismatched call clears an
    // earlier binding rather than keeping it.
    bound_ = apiWindow != 0 && apiWindow == programWindow_;
    return bound_;
}

std::vector<platform::TopLevelWindow> SkypeWindowTreeAutomation::topLevelWindows() {
    if (!bound_) return {};
    return tree_.topLevelWindows();
}

AutomationWindow SkypeWindowTreeAutomation::findChild(AutomationWindow parent, std::string_view className) {
    return bound_ ? tree_.findChild(parent, className) : 0;
}

bool SkypeWindowTreeAutomation::isWindow(AutomationWindow window) { return bound_ && tree_.exists(window); }

bool SkypeWindowTreeAutomation::isVisible(AutomationWindow window) { return bound_ && tree_.isVisible(window); }

std::optional<platform::ScreenRect> SkypeWindowTreeAutomation::windowRect(AutomationWindow window) {
    if (!bound_) return std::nullopt;
    return tree_.windowRect(window);
}

std::optional<platform::ScreenPoint> SkypeWindowTreeAutomation::clientToScreen(AutomationWindow window,
                                                                               platform::ScreenPoint client) {
    if (!bound_) return std::nullopt;
    return tree_.clientToScreen(window, client);
}

AutomationWindow SkypeWindowTreeAutomation::foregroundWindow() { return bound_ ? tree_.foregroundWindow() : 0; }

AutomationWindow SkypeWindowTreeAutomation::windowAt(platform::ScreenPoint point) {
    return bound_ ? tree_.windowAt(point) : 0;
}

std::optional<std::string> SkypeWindowTreeAutomation::windowText(AutomationWindow window, std::size_t maxBytes) {
    if (!bound_) return std::nullopt;
    auto text = tree_.windowText(window);
    if (!text) return std::nullopt;
    // The text is cut to the smaller of the caller's limit and kMaxTextBytes, so a caller cannot
    // raise the cap by asking for more bytes.
    return platform::cutUtf8(std::move(*text), std::min(maxBytes, kMaxTextBytes));
}

bool SkypeWindowTreeAutomation::setWindowText(AutomationWindow window, std::string_view text) {
    // Overlong text is refused rather than shortened, so the tree never receives it; the caller
    // sees false, as for an unbound or failed set.
    return bound_ && text.size() <= kMaxTextBytes && tree_.setWindowText(window, text);
}

bool SkypeWindowTreeAutomation::postMessage(AutomationWindow window, platform::MessageId id, platform::WParam wParam,
                                            platform::LParam lParam) {
    return bound_ && tree_.postMessage(window, id, wParam, lParam);
}

bool SkypeWindowTreeAutomation::moveMouse(int absoluteX, int absoluteY) {
    if (!bound_) return false;
    // The tree call gives no result, so true here and in the other input calls only means the
    // automation was bound.
    tree_.moveMouse(absoluteX, absoluteY);
    return true;
}

bool SkypeWindowTreeAutomation::leftButton(bool down) {
    if (!bound_) return false;
    tree_.leftButton(down);
    return true;
}

bool SkypeWindowTreeAutomation::key(std::uint16_t virtualKey, bool down) {
    if (!bound_) return false;
    tree_.key(virtualKey, down);
    return true;
}

std::optional<platform::ScreenPoint> SkypeWindowTreeAutomation::cursorPosition() {
    if (!bound_) return std::nullopt;
    return tree_.cursor();
}

bool SkypeWindowTreeAutomation::setCursorPosition(platform::ScreenPoint point) {
    if (!bound_) return false;
    tree_.setCursor(point);
    return true;
}

platform::ScreenSize SkypeWindowTreeAutomation::screenSize() {
    // Unbound, the answer is a default-constructed ScreenSize, not the simulated screen's kScreen.
    return bound_ ? SkypeWindowTree::kScreen : platform::ScreenSize{};
}

std::optional<std::vector<platform::Rgb>> SkypeWindowTreeAutomation::readPixels(AutomationWindow window,
                                                                                platform::ScreenRect clientBlock) {
    if (!bound_) return std::nullopt;
    return tree_.readPixels(window, clientBlock);
}

}  // namespace kolm::sim
