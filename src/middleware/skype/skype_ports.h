#pragma once

#include <string_view>

#include "platform/types.h"

namespace kolm::middleware {

// The one way to hand a command text to the attached Skype. A command that cannot be sent (no
// Skype attached, the link switched off, Skype gone) is dropped without a word, as Skype's own
// desktop API leaves it; only the link's probe and rediscovery follow a failed send.
class SkypeCommands {
public:
    virtual ~SkypeCommands() = default;
    // `convert` is false only for texts that are UTF-8 already (display names read back from the
    // settings file); the program's own texts are converted from its code page.
    virtual void sendSkypeCommand(std::string_view text, bool convert = true) = 0;
    // Raises Skype's main window before a command that opens one of Skype's windows; false when
    // nothing was done (no main window, or it is in front already).
    virtual bool bringSkypeToFront() = 0;
};

// Skype's own windows as the link and the notification handling drive them. Handles are looked
// up again whenever one is gone; every step does nothing when its window does not exist.
class SkypeWindowPort {
public:
    virtual ~SkypeWindowPort() = default;
    // The attached Skype API window: its program is the one whose windows are searched.
    virtual void setSkypeApiWindow(platform::WindowHandle window) = 0;
    // Finds the main window, the tab control and the contact-list view.
    virtual void locateSkypeWindows() = 0;
    // Forgets every window found so far (a new attach, a log-out).
    virtual void forgetWindows() = 0;
    virtual bool mainWindowExists() = 0;
    virtual bool mainWindowInFront() = 0;
    // After a failed call: waits a second and clicks the call-button bar to clear Skype's window.
    virtual void clearFailedCall() = 0;
};

// Commands that go nowhere and windows that do not exist: for benchmarks and fuzz targets that
// drive the notification handling alone.
class QuietSkypeCommands final : public SkypeCommands {
public:
    void sendSkypeCommand(std::string_view, bool) override {}
    bool bringSkypeToFront() override { return false; }
};

class QuietSkypeWindows final : public SkypeWindowPort {
public:
    void setSkypeApiWindow(platform::WindowHandle) override {}
    void locateSkypeWindows() override {}
    void forgetWindows() override {}
    bool mainWindowExists() override { return false; }
    bool mainWindowInFront() override { return false; }
    void clearFailedCall() override {}
};

}  // namespace kolm::middleware
