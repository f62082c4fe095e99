#pragma once

#include <cstdint>
#include <string_view>

#include "device/device_config.h"
#include "device/phone_output.h"

// The one open handset as the rest of the program drives it.
namespace kolm::middleware {

// What the window's dispatch needs of the open handset.
class HandsetPort {
public:
    virtual ~HandsetPort() = default;
    virtual const DeviceConfig& config() const = 0;
    virtual bool isOpen() const = 0;
    // "VID_%04X&PID_%04X" of the handset the last open found; empty when it found none.
    virtual std::string_view usbIdText() const = 0;
    // The short click of an accepted key.
    virtual void signalBuzzer() = 0;
    virtual void closeHandset() = 0;
    // Runs the handset open with the given scan mode (which finds nothing when it is gone).
    virtual void openHandset(ScanMode mode) = 0;
    virtual void setVolumeLeds(bool on) = 0;
    virtual void onMuteBlinkTimer() = 0;
    // The pacing timer of the handset's output queue.
    virtual void onOutputPacingTimer() = 0;
    // Forgets the text last shown on the display, so that the next one is sent in full.
    virtual void clearCachedDisplayText() = 0;
    virtual void sendMcuItem(std::uint8_t item, std::uint8_t value) = 0;
    virtual void sendMcuText(std::string_view text, std::uint8_t item) = 0;
    virtual void setMcuDescriptor(const McuDescriptor& mcu) = 0;
    virtual void markMcuAnswered() = 0;
    virtual void updateMuteBlink(bool shownMute) = 0;
    // The second look for the driver's property interface.
    virtual void retryDriverInterface() = 0;
};

// The handset's display, LEDs and buzzer as Skype's notification handling drives them.
class HandsetDisplayPort {
public:
    virtual ~HandsetDisplayPort() = default;
    virtual bool isOpen() const = 0;
    virtual void sendMcuItem(std::uint8_t item, std::uint8_t value) = 0;
    virtual void sendMcuText(std::string_view utf8, std::uint8_t item) = 0;
    // One key of the on-phone digit echo, shown as the handset shows typed digits.
    virtual void sendEchoDigit(char key) = 0;
    // LEDs by their key-map action (action::kLedCalling ...).
    virtual bool hasLed(int ledAction) const = 0;
    virtual void setLed(int ledAction, bool on) = 0;
    virtual void toggleLed(int ledAction) = 0;
    virtual void setBuzzer(bool on) = 0;
    // Skype's audio output left the handset: the display may pause meanwhile.
    virtual void setSkypeAudioElsewhere(bool elsewhere) = 0;
    // The controller's kind: the basic one (type 128) and the telephone-line gateway.
    virtual bool basicController() const = 0;
    virtual bool gatewayController() const = 0;
};

// No handset attached.
class QuietHandsetDisplay : public HandsetDisplayPort {
public:
    bool isOpen() const override { return false; }
    void sendMcuItem(std::uint8_t, std::uint8_t) override {}
    void sendMcuText(std::string_view, std::uint8_t) override {}
    void sendEchoDigit(char) override {}
    bool hasLed(int) const override { return false; }
    void setLed(int, bool) override {}
    void toggleLed(int) override {}
    void setBuzzer(bool) override {}
    void setSkypeAudioElsewhere(bool) override {}
    bool basicController() const override { return false; }
    bool gatewayController() const override { return false; }
};

}  // namespace kolm::middleware
