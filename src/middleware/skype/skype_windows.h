#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/event_loop.h"
#include "platform/skype_automation.h"
#include "skype_ports.h"

namespace kolm::middleware {

// What the window automation needs to know of the rest of the middleware, read at each use.
struct SkypeWindowsState {
    // The protocol number Skype reported (0 before it did).
    std::function<int()> skypeProtocol;
    // The handset's display browses no list (browse state idle).
    std::function<bool()> browsingIdle;
};

// Skype's own windows, driven where Skype's text API offers no command: found by their class
// names among the windows of the program that owns the attached Skype API window, and worked with
// posted messages and emulated mouse and keyboard input. Pauses go through the loop's wait().
//
// Each handle is looked up again when it no longer names a window; every step does nothing when
// its window is missing. Runs on the window thread.
class SkypeWindows final : public SkypeWindowPort {
public:
    static constexpr std::size_t kMaxAddressText = 260;

    SkypeWindows(platform::EventLoop& loop, platform::SkypeAutomation& automation, SkypeCommands& commands,
                 SkypeWindowsState state);

    // SkypeWindowPort.
    void setSkypeApiWindow(platform::WindowHandle window) override;
    void locateSkypeWindows() override;
    void forgetWindows() override;
    bool mainWindowExists() override;
    bool mainWindowInFront() override;
    // Waits a second, then clicks the call-button bar at its centre + 54 when it is at least 109
    // pixels wide (the button that clears Skype's window after a failed call).
    void clearFailedCall() override;

    // The other handles, 0 when Skype shows no such window.
    platform::AutomationWindow locateAddressBar();
    platform::AutomationWindow locateButtonBar();
    platform::AutomationWindow locateOwnStatus();
    bool conferenceWindowOpen();
    bool mainWindowVisible();

    // Posts key-down and key-up of a virtual key to `window`, then waits 50 ms.
    void postKey(platform::AutomationWindow window, std::uint16_t virtualKey);
    // The address bar's text, at most kMaxAddressText bytes; empty without an address bar.
    std::string addressText();
    // Protocol 7 clears it with Skype's "NO" button; older Skype gets an empty text and 200 ms.
    void clearAddressBar();
    // An emulated left click at a screen point; the cursor goes back where it was.
    void clickAt(platform::ScreenPoint point);
    void keyDown(std::uint16_t virtualKey);
    void keyUp(std::uint16_t virtualKey);

    // Brings the contact list of Skype's call tab into view before dialling with Skype's button.
    void showCallTab();
    // Opens the menu of the user's own status (manager notice 1859).
    void openOwnStatus();
    // Brings Skype's contact list into view and opens its call history (manager notice 1857).
    void showHistory();

    // Typing into the address bar. Emulated: clicks the bar's centre and types the character ('#'
    // with Shift), then returns the bar's text. Posted: key down and, 20 ms later, key up of the
    // character's key to the bar itself ('#' as a character message). Characters other than
    // '0'..'9', '#', '*', '+' are not typed.
    std::string typeIntoAddressBar(char character);
    void postCharacterToAddressBar(char character);
    // Posts a key (arrows, backspace) to the address bar.
    void postKeyToAddressBar(std::uint16_t virtualKey);
    // Emulated press and release of one key (Enter).
    void pressKey(std::uint16_t virtualKey);
    // Brings Skype to the front, then emulates Ctrl+Shift+Tab (leftward) or Ctrl+Tab.
    void pageTabs(bool leftward);
    // Skype's button: after "BTN_PRESSED SKYPE"/"BTN_RELEASED SKYPE" (sent only when Skype is in
    // front) and 200 ms, clicks client point (5, 5) of the contact list when the list is the window
    // there. Brings Skype to the front first; nothing without a main window.
    void pressSkypeButton();
    // The system commands of the handset's window keys, for a shown main window only.
    void minimiseMainWindow();
    void closeMainWindow();
    // Minimises a shown main window, or brings a hidden one to the front.
    void toggleMainWindow();
    // The contact list (or history view) is the window under its own centre.
    bool contactListUnderItsCentre();

private:
    bool exists(platform::AutomationWindow& window);
    bool ensureMainWindows();
    platform::AutomationWindow ensure(platform::AutomationWindow& window,
                                      platform::AutomationWindow (SkypeWindows::*locate)());
    platform::AutomationWindow findChildOf(platform::AutomationWindow parent,
                                           std::initializer_list<const char*> classes);
    bool contactListAtItsTopLeft();
    bool isWindowAtOwnPoint(platform::AutomationWindow window, platform::ScreenPoint point);
    void postClick(platform::AutomationWindow window, platform::ScreenPoint client);
    void postSystemCommand(platform::WParam command);
    void sendSkypeButton();
    // The column of the own-status control where its picture ends, found by scanning; -1 if none.
    int ownStatusColumn(platform::AutomationWindow control, const platform::ScreenRect& rect);

    platform::EventLoop& loop_;
    platform::SkypeAutomation& automation_;
    SkypeCommands& commands_;
    SkypeWindowsState state_;

    platform::AutomationWindow main_ = 0;
    platform::AutomationWindow tabs_ = 0;
    platform::AutomationWindow contactList_ = 0;
    platform::AutomationWindow addressBar_ = 0;
    platform::AutomationWindow buttonBar_ = 0;
    platform::AutomationWindow ownStatus_ = 0;
};

}  // namespace kolm::middleware
