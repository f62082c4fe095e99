#pragma once

#include <cstdint>

// What the program does to the computer beyond the handset: the autostart entry that follows a
// flash-device handset, starting and closing Skype, the power scheme.
namespace kolm::middleware {

class SystemActionsPort {
public:
    virtual ~SystemActionsPort() = default;
    virtual void writeAutostart() = 0;
    virtual void deleteAutostart() = 0;
    virtual void startSkype() = 0;
    virtual void closeSkype() = 0;
    // The program ends: the computer may sleep again as it did before.
    virtual void restorePowerScheme() = 0;
    // Keeps the computer awake while the phone is usable (when the power policy asks for it), or
    // lets it sleep again.
    virtual void usePowerScheme(bool on) = 0;
    // The window's timer tick; true when it was one of the system actions' timers.
    virtual bool onTimer(std::uint32_t id) = 0;
};

class QuietSystemActions : public SystemActionsPort {
public:
    void writeAutostart() override {}
    void deleteAutostart() override {}
    void startSkype() override {}
    void closeSkype() override {}
    void restorePowerScheme() override {}
    void usePowerScheme(bool) override {}
    bool onTimer(std::uint32_t) override { return false; }
};

}  // namespace kolm::middleware
