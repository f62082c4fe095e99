#pragma once

#include <cstdint>
#include <string_view>

#include "device/device_config.h"
#include "device/key_actions.h"
#include "device/report_format.h"
#include "device/report_writer.h"
#include "platform/event_loop.h"

namespace kolm::middleware {

// What the handset's controller said about itself.
struct McuDescriptor {
    bool type128 = false;
    bool type129 = false;
    bool type130 = false;
    std::uint16_t version = 0;

    // Types 129 and 130 with version bit 15 set.
    bool extended() const { return (type129 || type130) && (version & 0x8000) != 0; }
    // Controllers of types 129 and 130 before version 5 (and not extended) know no item from 48 on.
    bool knowsItem(std::uint8_t item) const {
        const bool early = (type129 || type130) && (version & 0x8000) == 0 && (version & 0x7F) < 5;
        return !(early && item >= 48);
    }
};

// The echo of text typed on the handset, shown on its display until something else is shown.
class TextEchoState {
public:
    virtual ~TextEchoState() = default;
    virtual bool pending() const = 0;
    virtual void removeLastChar() = 0;
    // Ends the echo and forgets the cached display text.
    virtual void end() = 0;
};

// A loaded notification plug-in that mirrors (or, while active, takes over) the display output.
class NotificationPlugin {
public:
    virtual ~NotificationPlugin() = default;
    virtual bool active() const = 0;
    // itemCode is the report's item byte (item | 0x80, or 0x90 for a byte); text is UTF-8, empty
    // for item values.
    virtual void forward(std::uint8_t itemCode, std::uint8_t value, std::string_view text) = 0;
};

// Encodes everything the program shows on the handset: display items and texts for the
// controller, and the GPIO output word that drives the LEDs. Runs on the window thread: the pacing
// the controller needs blocks that thread through the loop's wait.
class PhoneOutput {
public:
    // All four must outlive the object; config and leds are read at each use, so a reloaded
    // configuration takes effect at once.
    PhoneOutput(ReportWriter& writer, platform::EventLoop& window, const DeviceConfig& config,
                const LedMasks& leds);

    // Skype's audio output goes to another device than the handset.
    void setSkypeAudioElsewhere(bool elsewhere) { skypeAudioElsewhere_ = elsewhere; }
    void setMcuDescriptor(const McuDescriptor& mcu) { mcu_ = mcu; }
    const McuDescriptor& mcuDescriptor() const { return mcu_; }
    // nullptr: no echo / no plug-in (the start-up state). The objects must outlive this one.
    void setTextEcho(TextEchoState* echo) { echo_ = echo; }
    void setNotificationPlugin(NotificationPlugin* plugin) { plugin_ = plugin; }

    // A display item with a one-byte value.
    void sendMcuItem(std::uint8_t item, std::uint8_t value);
    // A display text item; the text is UTF-8.
    void sendMcuText(std::string_view utf8, std::uint8_t item);
    // A raw byte for the controller (fixed code 0x90).
    void sendMcuByte(std::uint8_t value);
    // Asks the controller to announce itself; sent in every scan mode, without pacing.
    void sendMcuQuery();
    // A GPIO write of pin values and output-enable mask (the low 8 pins go into the report).
    void writeOutputs(std::uint16_t value, std::uint16_t mask);

    // LEDs, named by their key-map action (action::kLedCalling ...; other actions drive nothing):
    // each change updates the output word and writes it with the mask of all LED pins.
    void setLed(int ledAction, bool on);
    void toggleLed(int ledAction);
    void setOnlineLed(bool on) { setLed(action::kLedUsbOn, on); }
    // Volume LEDs go off for a moment after a volume key (off = true) and on again after.
    void setVolumeLeds(bool off);
    // Starts or stops the mute LED's blinking by the mute the display shows.
    void updateMuteBlink(bool shownMute);
    void onMuteBlinkTimer();

    std::uint16_t outputWord() const { return outputWord_; }
    // The output bits of an LED action; 0 when the configuration gives the LED no pin.
    std::uint16_t maskOf(int ledAction) const;

private:
    bool mcuMode() const { return config_.scanMode == ScanMode::McuMode; }
    // Skype's audio is elsewhere and the settings say to leave the display alone meanwhile.
    bool displayPaused() const {
        return skypeAudioElsewhere_ && config_.stopSendToMcuIfSkypeAudioChangeToOthers;
    }
    bool pluginActive() const { return plugin_ != nullptr && plugin_->active(); }
    void updateTextEcho(std::uint8_t item);
    // An MCU command after the controller's command interval.
    void sendPacedCommand(std::uint8_t code, std::uint8_t value);
    void sendString(std::uint8_t code, std::string_view bytes);
    void writeLeds();
    // Writes one report unless no handset is open, with the buzzer bit added to the command.
    void write(std::uint8_t command, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4);

    ReportWriter& writer_;
    platform::EventLoop& window_;
    const DeviceConfig& config_;
    const LedMasks& leds_;
    bool skypeAudioElsewhere_ = false;
    McuDescriptor mcu_;
    TextEchoState* echo_ = nullptr;
    NotificationPlugin* plugin_ = nullptr;
    std::uint16_t outputWord_ = 0;
};

}  // namespace kolm::middleware
