#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
// controller, and the GPIO output word that drives the LEDs. Runs on the window thread.
//
// Every report goes through one output queue, in the order it was asked for, so an LED write or a
// controller query never overtakes a display item asked for before it, and the reports of one text
// are never interleaved with others. The controller's pacing (the command interval before every
// command, the string interval after every text report) runs on a one-shot loop timer
// (device_timer::kOutputPacing, handed to onPacingTimer()), so the window thread goes on handling
// messages while output waits. An unpaced report (GPIO write, controller query) is written at once
// when nothing waits before it.
//
// A queued display state that is asked for again before it was sent is dropped in favour of the
// newer value, which takes its place at the end of the queue: what the handset sees is what was
// asked for, less values that were already out of date. States are the text items, the connection
// state, the indicator pairs, brightness, the entry values, the line-dial and PSTN modes and the GPIO
// output word; every other item and every typed byte is an event and is always sent.
class PhoneOutput {
public:
    // At most this many reports wait (a text counts once); beyond it the oldest waiting event goes
    // (the oldest waiting state when there is no event).
    static constexpr std::size_t kMaxQueued = 128;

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

    // The pacing timer fired (device_timer::kOutputPacing).
    void onPacingTimer();
    // Writes everything queued now, pacing by blocking the window thread: for the program's end,
    // when nothing else must run.
    void flush();
    // Forgets everything queued; a text already begun is finished first (a few string intervals), so
    // that the controller is not left inside a transfer. Called before the handset closes.
    void dropQueue();
    // Reports waiting (a text counts once) and whether output is pending at all.
    std::size_t queuedCount() const { return queue_.size(); }
    bool outputPending() const { return !queue_.empty() || wait_ != Wait::None; }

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
    // One entry of the output queue.
    struct Output {
        enum class Kind : std::uint8_t { Unpaced, Command, Text };
        Output(Kind k, std::uint8_t commandByte, std::uint8_t second, std::uint8_t third = 0)
            : kind(k), command(commandByte), b2(second), b3(third) {}
        Kind kind = Kind::Unpaced;
        std::uint8_t command = 0;  // byte 1 without the buzzer bit
        std::uint8_t b2 = 0;
        std::uint8_t b3 = 0;
        std::uint8_t b4 = 0;
        // Text: the reports' bytes 3 and 4 (pairs, terminator, checksum) and how many went out.
        std::vector<std::pair<std::uint8_t, std::uint8_t>> text;
        std::size_t sent = 0;
        // A display state: a newer output with the same key replaces this one while it waits.
        std::optional<std::uint32_t> stateKey;
    };
    enum class Wait : std::uint8_t { None, BeforeCommand, AfterReport };

    void updateTextEcho(std::uint8_t item);
    void enqueue(Output output);
    // Writes what may be written now and starts the next wait; blocking waits with the loop's wait().
    void pump(bool blocking);
    void startWait(Wait wait, platform::Milliseconds duration, bool blocking);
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
    std::deque<Output> queue_;
    Wait wait_ = Wait::None;
    // The command interval before the queue's first command has passed.
    bool commandWaitDone_ = false;
};

}  // namespace kolm::middleware
