#pragma once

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
};

class QuietSystemActions : public SystemActionsPort {
public:
    void writeAutostart() override {}
    void deleteAutostart() override {}
    void startSkype() override {}
    void closeSkype() override {}
    void restorePowerScheme() override {}
};

}  // namespace kolm::middleware
