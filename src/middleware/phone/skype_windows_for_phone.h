/*
 * Adapts the program's Skype window automation to the narrow face the phone's key handling uses,
 * so that the key handling can run on fakes in its tests. Each method forwards straight to the
 * wrapped SkypeWindows. The one exception is the address bar's presence, which is the located bar
 * compared against 0.
 */
#pragma once

#include "phone_ports.h"
#include "skype/skype_windows.h"

namespace kolm::middleware {

// The phone's face of the program's Skype window automation.
class SkypeWindowsForPhone final : public PhoneWindowsPort {
public:
    // The automation is held by reference and never owned, so it must outlive this adapter.
    explicit SkypeWindowsForPhone(SkypeWindows& windows) : windows_(windows) {}

    bool mainWindowExists() override { return windows_.mainWindowExists(); }
    // A located bar of 0 counts as none. The other bar steps leave that check to the automation
    // itself.
    bool addressBarExists() override { return windows_.locateAddressBar() != 0; }
    std::string addressText() override { return windows_.addressText(); }
    void clearAddressBar() override { windows_.clearAddressBar(); }
    void showCallTab() override { windows_.showCallTab(); }
    void postCharacterToAddressBar(char character) override { windows_.postCharacterToAddressBar(character); }
    void typeIntoAddressBar(char character) override { windows_.typeIntoAddressBar(character); }
    void postKeyToAddressBar(std::uint16_t virtualKey) override { windows_.postKeyToAddressBar(virtualKey); }
    void pressKey(std::uint16_t virtualKey) override { windows_.pressKey(virtualKey); }
    void pageTabs(bool leftward) override { windows_.pageTabs(leftward); }
    void pressSkypeButton() override { windows_.pressSkypeButton(); }
    void minimiseMainWindow() override { windows_.minimiseMainWindow(); }
    void closeMainWindow() override { windows_.closeMainWindow(); }
    void toggleMainWindow() override { windows_.toggleMainWindow(); }
    bool contactListUnderItsCentre() override { return windows_.contactListUnderItsCentre(); }

private:
    SkypeWindows& windows_;
};

}  // namespace kolm::middleware
