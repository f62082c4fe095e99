#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "sim/handset_config.h"
#include "sim/handset_display.h"
#include "sim/keypad_pins.h"
#include "sim/transcript.h"

namespace kolm::sim {

// The handset's side of the report protocol, independent of any transport: it takes the host's
// output reports and the user's actions and returns the input reports the handset sends.
//
// Controller handsets answer the controller query, keep a display and report keys as key codes;
// the matrix keypad reports key codes too but has no controller to query; host-scanned keypads
// answer each scan step with their pin levels; direct-pin keypads report their pins when a key
// changes them. Every handset keeps the output pin word (LEDs) and the buzzer bit.
class VirtualHandset {
public:
    static constexpr int kMaxRepeats = 255;

    // Nothing, with `problem` saying why, when the configuration is unusable or iconv does not know
    // the display's code page.
    static std::unique_ptr<VirtualHandset> Create(const HandsetConfig& config, std::string& problem);

    const HandsetConfig& config() const { return config_; }

    // Receives every report and note from now on.
    void setTranscriptSink(TranscriptSink sink) { transcript_ = std::move(sink); }

    // Why this output report would be refused (length, report id), empty when it is taken.
    std::string outputReportProblem(std::span<const std::uint8_t> report) const;
    // One output report from the host; the answers, if any. A refused report changes nothing.
    std::vector<Report> onOutputReport(std::span<const std::uint8_t> report);

    // The user's side. Each returns the input reports the handset sends for it (none for a
    // refused action, which the transcript notes).
    bool hasKey(int keyIndex) const { return keyRange().contains(keyIndex); }
    KeyRange keyRange() const { return KeyRangeOf(config_.model); }
    std::vector<Report> press(int keyIndex);
    // Presses the key if it is not held yet; a key-code handset then sends `repeats` repeat codes.
    std::vector<Report> hold(int keyIndex, int repeats);
    std::vector<Report> release(int keyIndex);
    // Status bits 0..3: 1 volume up, 2 volume down, 4 speaker mute, 8 mute button; one report.
    std::vector<Report> statusBits(std::uint8_t bits);
    // Controller messages: requests 0xC0..0xCF with two data bytes, dial digits 0xA0..0xBF.
    std::vector<Report> request(std::uint8_t code, std::uint8_t a = 0, std::uint8_t b = 0);
    std::vector<Report> digit(std::uint8_t code);
    // An answer to a host request (request code 0..0x3F) carrying a 16-bit value.
    std::vector<Report> response(std::uint8_t requestCode, std::uint16_t value);

    // The state after the handset was unplugged and plugged in again.
    void powerCycle();

    const HandsetDisplay& display() const { return display_; }
    // The output pins as the host last wrote them (GPIO value under each write's mask).
    std::uint8_t ledWord() const { return outputPins_; }
    // The pins the host has used as outputs, without the scan rows of host-scanned keypads.
    std::uint8_t ledPins() const { return static_cast<std::uint8_t>(enabledPins_ & ~pins_.rowPins()); }
    bool buzzerOn() const { return buzzerOn_; }
    int buzzerOnPeriods() const { return buzzerOnPeriods_; }
    const KeySet& heldKeys() const { return held_; }

private:
    struct Sent {
        Report report;
        std::string description;
    };

    VirtualHandset(const HandsetConfig& config, TextCodec codec);

    std::string trackBuzzer(bool on);
    std::string onGpioWrite(std::uint8_t value, std::uint8_t mask, std::vector<Sent>& answers);
    std::string onMcuCommand(std::uint8_t itemCode, std::uint8_t a, std::uint8_t b, std::vector<Sent>& answers);

    Report makeReport(std::uint8_t statusByte, std::uint8_t b2, std::uint8_t b3 = 0, std::uint8_t b4 = 0,
                      std::uint8_t statusBits = 0) const;
    Sent mcuMessage(std::uint8_t code, std::uint8_t a, std::uint8_t b, std::string description) const;
    Sent keyCode(int keyIndex, bool repeat) const;
    Sent pinReport(std::uint8_t statusBits = 0) const;
    // The pin levels the handset shows now.
    std::uint8_t currentPins() const;

    std::vector<Report> send(std::vector<Sent> sent);
    std::vector<Report> refuse(const std::string& why);
    void note(const std::string& text);

    HandsetConfig config_;
    KeypadPins pins_;
    HandsetDisplay display_;
    TranscriptSink transcript_;
    KeySet held_;
    std::uint8_t outputPins_ = 0;
    std::uint8_t enabledPins_ = 0;
    bool buzzerOn_ = false;
    int buzzerOnPeriods_ = 0;
};

}  // namespace kolm::sim
