#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/skype_automation.h"

namespace kolm::sim {

// Which of the class chains Skype versions used for the address bar this tree shows.
enum class AddressBarChain {
    RichViewInFilterBar,  // "TRichViewEdit" inside "TFilterBar"
    FilterEditInFilterBar,  // "TFilterbarEdit.UnicodeClass" inside "TFilterBar"
    TntEditInFilterBar,  // "TTntEdit.UnicodeClass" inside "TFilterBar"
    EditInAddressBar,  // "Edit" inside "tSkAddressbar.UnicodeClass"
};

// Skype's own windows on a virtual screen, as a program that automates Skype meets them: the main
// window with its tab control, contact list, history view, address bar, call-button bar and
// own-status control, and a conference window that can be opened. It answers the window-system
// questions of platform::SkypeAutomation and takes clicks, posted messages and emulated input the
// way the desktop would deliver them.
//
// Layout (screen 1280 x 800, client coordinates equal window coordinates):
// - main window at (100, 100), 800 x 600;
// - tab control at main (10, 70), 300 x 520: two tab headers of 100 x 30 at its top (shifted down by
//   tabStripOffset()); tab 0 shows the contact list, tab 1 the history view, both at (0, 30);
// - address bar (outer + edit) at main (320, 10), 300 x 24;
// - own-status control at main (10, 10), 300 x 56: an avatar with a vertical gradient in columns
//   0..39, a flat grey status button in 40..79 (clicking it opens the status menu), white beyond;
// - call-button bar at main (320, 560), 160 x 30: the call button spans centre ± 40, the button
//   that clears a failed call centre + 40 .. centre + 70.
//
// Every click, key and command that arrives is written to record() (see there). Not thread-safe:
// the program's loop thread owns it.
class SkypeWindowTree {
public:
    using Window = platform::AutomationWindow;
    using CallButtonPressed = std::function<void(const std::string& target)>;

    static constexpr platform::ScreenSize kScreen{1280, 800};

    explicit SkypeWindowTree(CallButtonPressed callButtonPressed,
                             AddressBarChain chain = AddressBarChain::FilterEditInFilterBar);

    // The named windows, 0 when gone.
    Window mainWindow() const { return main_; }
    Window tabControl() const { return tabs_; }
    Window contactList() const { return contacts_; }
    Window historyView() const { return history_; }
    Window addressBar() const { return addressEdit_; }
    Window buttonBar() const { return buttonBar_; }
    Window ownStatus() const { return ownStatus_; }
    Window conferenceWindow() const { return conference_; }

    // What the program itself does (its commands, its user).
    void bringToFront();
    void minimise();
    void setForeground(Window window);  // 0: another program is in front
    void selectTab(int index);          // 0 contacts, 1 history
    int selectedTab() const { return selectedTab_; }
    void setTabStripOffset(int pixels);
    void openConferenceWindow();
    void closeConferenceWindow();
    void closeMainWindow();  // the main window is gone altogether (Skype quit its UI)
    void setOwnStatusButtonShown(bool shown);
    bool ownStatusMenuOpen() const { return ownStatusMenuOpen_; }
    void resize(Window window, int width, int height);
    std::string addressText() const { return addressText_; }
    void setAddressText(std::string_view text);

    // Window-system questions.
    std::vector<platform::TopLevelWindow> topLevelWindows() const;
    Window findChild(Window parent, std::string_view className) const;
    bool exists(Window window) const { return find(window) != nullptr; }
    std::optional<std::string> className(Window window) const;
    bool isVisible(Window window) const;
    std::optional<platform::ScreenRect> windowRect(Window window) const;
    std::optional<platform::ScreenPoint> clientToScreen(Window window, platform::ScreenPoint client) const;
    Window foregroundWindow() const { return foreground_; }
    Window windowAt(platform::ScreenPoint point) const;
    std::optional<std::string> windowText(Window window) const;
    bool setWindowText(Window window, std::string_view text);
    std::optional<std::vector<platform::Rgb>> readPixels(Window window, platform::ScreenRect clientBlock) const;

    // Input.
    bool postMessage(Window window, platform::MessageId id, platform::WParam wParam, platform::LParam lParam);
    void moveMouse(int absoluteX, int absoluteY);
    void leftButton(bool down);
    void key(std::uint16_t virtualKey, bool down);
    platform::ScreenPoint cursor() const { return cursor_; }
    void setCursor(platform::ScreenPoint point);

    // One line per event, in order:
    //   "click <class> <x>,<y>"          a completed left click at a client point (posted or emulated)
    //   "post <class> keydown <vk> <lParam hex>", "post <class> keyup <vk> <lParam hex>",
    //   "post <class> char <code>"       posted key messages
    //   "input keydown <vk>", "input keyup <vk>"   emulated keys
    //   "syscommand <class> <code>"      a system command posted to a window
    //   "settext <class> <text>"         a text set from outside
    //   "tab <index>"                    the tab control switched pages
    //   "status menu"                    the own-status menu opened
    //   "call <target>"                  the call button (or Enter) placed a call
    //   "cleared"                        the button for a failed call emptied the address bar
    const std::vector<std::string>& record() const { return record_; }
    void clearRecord() { record_.clear(); }

private:
    struct Node {
        Window id = 0;
        Window parent = 0;  // 0 for a top-level window
        std::string className;
        platform::ScreenRect rect;  // relative to the parent's client area (screen for top level)
        bool shown = true;
        std::string text;
    };

    Window add(Window parent, std::string className, platform::ScreenRect rect);
    void removeTree(Window window);
    const Node* find(Window window) const;
    Node* find(Window window);
    std::vector<Window> childrenOf(Window parent) const;
    Window deepestAt(Window window, platform::ScreenPoint screen) const;
    Window topLevelOf(Window window) const;

    void click(Window window, platform::ScreenPoint client);
    void clickButtonBar(platform::ScreenPoint client);
    void clickTabStrip(platform::ScreenPoint client);
    void typeKey(Window target, std::uint16_t virtualKey, bool shifted);
    void insertText(std::string_view text);
    void placeCall();
    void updateTabPages();
    platform::Rgb ownStatusPixel(int x, int y) const;
    void note(std::string line) { record_.push_back(std::move(line)); }

    CallButtonPressed callButtonPressed_;
    std::vector<Node> nodes_;  // creation order, which is also child order and z-order (last on top)
    Window nextId_ = 0x1001;
    Window main_ = 0, tabs_ = 0, contacts_ = 0, history_ = 0, addressOuter_ = 0, addressEdit_ = 0,
           buttonBar_ = 0, ownStatus_ = 0, conference_ = 0;
    Window foreground_ = 0;
    Window focus_ = 0;
    int selectedTab_ = 0;
    int tabStripOffset_ = 0;
    bool ownStatusButtonShown_ = true;
    bool ownStatusMenuOpen_ = false;
    std::string addressText_;
    std::size_t caret_ = 0;
    platform::ScreenPoint cursor_{640, 400};
    Window pressedOn_ = 0;
    std::optional<std::pair<Window, platform::ScreenPoint>> postedPress_;
    bool shiftDown_ = false;
    bool controlDown_ = false;
    std::vector<std::string> record_;
};

}  // namespace kolm::sim
