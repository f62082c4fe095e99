#pragma once

#include <cstdint>
#include <string>

#include "device/device_config.h"
#include "device/phone_output.h"

// What the phone's key handling reads of the handset and the settings, and the Skype windows it
// drives: narrow faces, so that the key handling runs on fakes in its tests.
namespace kolm::middleware {

// The switch key and the two-key sequences of the extended controller (answering-machine settings
// SWITCHSYMBOL, GBOXHOLDSWITCHER, GBOXCONFERENCE).
struct PhoneKeySettings {
    char switchSymbol = '*';
    std::string holdSwitcher = "*#";
    std::string conference = "**";
};

// Read at each key, so a reloaded configuration applies to the next key.
class PhoneSettingsPort {
public:
    virtual ~PhoneSettingsPort() = default;
    virtual const DeviceConfig& config() const = 0;
    // The handset's controller as it announced itself.
    virtual McuDescriptor controller() const = 0;
    virtual PhoneKeySettings keySettings() const = 0;
    // The program talks to Skype at all (a start with "SKYPELINK-" switches that off).
    virtual bool skypeLinkOn() const = 0;
    // The handset's own dial mode (a number typed on the handset itself) and its end.
    virtual bool handsetDialModeActive() const = 0;
    virtual void leaveHandsetDialMode() = 0;
};

// Skype's own windows as the keys drive them. Every step does nothing when its window is missing.
class PhoneWindowsPort {
public:
    virtual ~PhoneWindowsPort() = default;
    virtual bool mainWindowExists() = 0;
    virtual bool addressBarExists() = 0;
    // At most 260 bytes; empty without an address bar.
    virtual std::string addressText() = 0;
    virtual void clearAddressBar() = 0;
    // Brings the contact list of Skype's call tab into view (before Skype's call button, and for the
    // handset's contacts key).
    virtual void showCallTab() = 0;
    // Key down and, 20 ms later, key up of the character's key, posted to the bar.
    virtual void postCharacterToAddressBar(char character) = 0;
    // Clicks the bar and types the character with emulated input.
    virtual void typeIntoAddressBar(char character) = 0;
    virtual void postKeyToAddressBar(std::uint16_t virtualKey) = 0;
    virtual void pressKey(std::uint16_t virtualKey) = 0;
    virtual void pageTabs(bool leftward) = 0;
    // Skype's own button: brings Skype forward and shows its contact list.
    virtual void pressSkypeButton() = 0;
    // For a shown main window only.
    virtual void minimiseMainWindow() = 0;
    virtual void closeMainWindow() = 0;
    // Minimises a shown main window, or brings a hidden one to the front.
    virtual void toggleMainWindow() = 0;
    virtual bool contactListUnderItsCentre() = 0;
};

}  // namespace kolm::middleware
