/*
 * Passes Skype's handset requests on to two objects: whether the handset is open and the buzzer go
 * to the HandsetDevice, while display items, text, echoed digits, LEDs, where the audio plays and
 * the controller kind go to the PhoneOutput. It keeps references only, so both must outlive it.
 */
#pragma once

#include "device/handset_device.h"
#include "device/phone_output.h"
#include "skype/skype_model_ports.h"

namespace kolm::middleware {

// The handset as Skype's notification handling drives it: the display, the LEDs and the buzzer
// of the one open handset.
class SkypeHandsetAdapter final : public SkypeHandsetPort {
public:
    SkypeHandsetAdapter(HandsetDevice& device, PhoneOutput& output) : device_(device), output_(output) {}

    bool isOpen() const override { return device_.isOpen(); }
    void sendMcuItem(std::uint8_t item, std::uint8_t value) override { output_.sendMcuItem(item, value); }
    void sendMcuText(std::string_view utf8, std::uint8_t item) override { output_.sendMcuText(utf8, item); }
    // The key goes out as its character's byte, so '5' is sent as 0x35.
    void sendEchoDigit(char key) override { output_.sendMcuByte(static_cast<std::uint8_t>(key)); }
    // An LED action exists only when the output maps it to a nonzero mask; a mask of 0 means the
    // device has no such LED.
    bool hasLed(int ledAction) const override { return output_.maskOf(ledAction) != 0; }
    void setLed(int ledAction, bool on) override { output_.setLed(ledAction, on); }
    void toggleLed(int ledAction) override { output_.toggleLed(ledAction); }
    void setBuzzer(bool on) override {
        if (on) {
            device_.switchBuzzerOn();
        } else {
            device_.switchBuzzerOff();
        }
    }
    void setSkypeAudioElsewhere(bool elsewhere) override { output_.setSkypeAudioElsewhere(elsewhere); }
    // Both controller kinds are read from the MCU descriptor each time, so they follow a
    // descriptor change.
    bool basicController() const override { return output_.mcuDescriptor().type128; }
    // The controller with the telephone-line gateway.
    bool gatewayController() const override { return output_.mcuDescriptor().type129; }

private:
    HandsetDevice& device_;
    PhoneOutput& output_;
};

}  // namespace kolm::middleware
