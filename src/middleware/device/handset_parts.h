#pragma once

#include "platform/usb_devices.h"

namespace kolm::middleware {

// What attaching or detaching the handset asks of the program's other parts: the notification
// plug-in, the handset mixer, the sound player, the handset driver, the phone state, the tray icon,
// the LEDs, the Skype link and the autostart entry. Called on the window thread.
class HandsetParts {
public:
    virtual ~HandsetParts() = default;

    // Taking the old handset down.
    virtual void tellPluginDeviceGone() = 0;
    virtual void closeMixer() = 0;
    virtual void releaseSoundPlayer() = 0;
    virtual void stopDriverPlayer() = 0;
    virtual void releaseDriverInterface() = 0;
    virtual void resetPhoneState() = 0;
    virtual void clearMcuDescriptor() = 0;
    virtual void showDisconnectedIcon() = 0;
    // LEDUSBON.
    virtual void setOnlineLed(bool on) = 0;
    // LED_VOLUPDOWN and LED_VOLMUTING.
    virtual void setVolumeLeds(bool on) = 0;

    // Bringing the new one up. The names are empty when the handset has no sound devices.
    // The mixer takes the handset's sound devices and sets its start-up levels.
    virtual void useAudioDevices(const platform::AudioDeviceNames& names) = 0;
    virtual void createSoundObject(const platform::AudioDeviceNames& names) = 0;
    // Looks for the handset driver's property interface, once more 2000 ms later when absent.
    virtual void findDriverInterface() = 0;
    // Skype is attached and its user is not offline.
    virtual bool skypeOnline() = 0;
    // Shows the phone's status on the handset's display.
    virtual void refreshStatus() = 0;

    // Flash-device mode: the program runs only while its handset is there.
    virtual void writeAutostart() = 0;
    virtual void deleteAutostart() = 0;
    virtual void closeSkype() = 0;
};

// The parts that do not exist yet: every call does nothing, and Skype counts as offline.
class NotBuiltHandsetParts final : public HandsetParts {
public:
    void tellPluginDeviceGone() override {}
    void closeMixer() override {}
    void releaseSoundPlayer() override {}
    void stopDriverPlayer() override {}
    void releaseDriverInterface() override {}
    void resetPhoneState() override {}
    void clearMcuDescriptor() override {}
    void showDisconnectedIcon() override {}
    void setOnlineLed(bool) override {}
    void setVolumeLeds(bool) override {}
    void useAudioDevices(const platform::AudioDeviceNames&) override {}
    void createSoundObject(const platform::AudioDeviceNames&) override {}
    void findDriverInterface() override {}
    bool skypeOnline() override { return false; }
    void refreshStatus() override {}
    void writeAutostart() override {}
    void deleteAutostart() override {}
    void closeSkype() override {}
};

}  // namespace kolm::middleware
