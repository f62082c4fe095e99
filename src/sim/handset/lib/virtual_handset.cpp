/*
 * Simulates a handset that talks in fixed-length reports. The host's output reports enter
 * onOutputReport, which checks length and id, tracks the buzzer bit and dispatches to a GPIO write
 * or a controller command. Driver calls such as press, hold, release, statusBits, request, digit
 * and response build input reports. Each answer goes through send, which logs it as Input before
 * returning it; refusals and notes only reach the transcript and return nothing. The model's
 * KeyReporting mode decides whether keys show as controller key codes, direct pin levels or
 * answers to the host's row scans. powerCycle resets held_, the pin registers, the buzzer and the
 * display.
 */
#include "sim/virtual_handset.h"

#include <utility>

namespace kolm::sim {

namespace {
// Bits 6 and 7 of the status byte: what kind of message an input report carries.
constexpr std::uint8_t kGpioClass = 0x00;
constexpr std::uint8_t kMcuClass = 0x40;
constexpr std::uint8_t kResponseClass = 0xC0;
// The low four bits carry the status flags that statusBits accepts.
constexpr std::uint8_t kStatusBitsMask = 0x0F;

// Byte 1 of an output report.
constexpr std::uint8_t kBuzzerBit = 0x20;
// These are compared after the buzzer bit is cleared, so 0x20 is a GPIO write with the buzzer on
// and 0x60 a controller command with it on.
constexpr std::uint8_t kGpioWrite = 0x00;
constexpr std::uint8_t kMcuCommand = 0x40;
constexpr std::uint8_t kMcuQueryItemCode = 0x9F;

// A key code keeps the key index in the low six bits and sets bit 6 for a repeat: key 5 repeated
// gives 0x45.
constexpr std::uint8_t kKeyRepeatBit = 0x40;
constexpr std::uint8_t kKeyIndexMask = 0x3F;

// Joins keys with commas, or returns "none" when there are none.
std::string KeyList(const std::vector<int>& keys) {
    std::string text;
    for (int key : keys) text += (text.empty() ? "" : ",") + std::to_string(key);
    return text.empty() ? "none" : text;
}
}  // namespace

// ConfigProblem's result is stored first, so on success problem is left empty. A code page that
// TextCodec cannot open is the second failure.
std::unique_ptr<VirtualHandset> VirtualHandset::Create(const HandsetConfig& config, std::string& problem) {
    problem = ConfigProblem(config);
    if (!problem.empty()) return nullptr;
    auto codec = TextCodec::Open(config.displayCodePage);
    if (!codec) {
        problem = "iconv knows no code page \"" + config.displayCodePage + "\"";
        return nullptr;
    }
    return std::unique_ptr<VirtualHandset>(new VirtualHandset(config, std::move(*codec)));
}

VirtualHandset::VirtualHandset(const HandsetConfig& config, TextCodec codec)
    : config_(config), pins_(config.model, config.gpioPullHigh), display_(std::move(codec)) {}

std::string VirtualHandset::outputReportProblem(std::span<const std::uint8_t> report) const {
    // The length and id are checked before onOutputReport indexes bytes 1 to 4.
    if (report.size() != config_.effectiveOutputLength()) {
        return "output report of " + std::to_string(report.size()) + " bytes, expected " +
               std::to_string(config_.effectiveOutputLength());
    }
    if (report[0] != config_.reportId()) {
        return "output report id " + std::to_string(report[0]) + ", expected " + std::to_string(config_.reportId());
    }
    return {};
}

std::vector<Report> VirtualHandset::onOutputReport(std::span<const std::uint8_t> report) {
    if (const std::string problem = outputReportProblem(report); !problem.empty()) {
        return refuse(problem);
    }
    std::vector<Sent> answers;
    // The buzzer is tracked on every accepted report, whatever the command.
    const std::string buzzerChange = trackBuzzer((report[1] & kBuzzerBit) != 0);
    const auto command = static_cast<std::uint8_t>(report[1] & ~kBuzzerBit);
    std::string description;
    if (command == kGpioWrite) {
        description = onGpioWrite(report[2], report[3], answers);
    } else if (command == kMcuCommand) {
        description = onMcuCommand(report[2], report[3], report[4], answers);
    } else {
        description = "unknown command " + HexByte(command) + " (ignored)";
    }
    if (transcript_) {
        // The Output entry is logged before send logs the answers, so the transcript shows the
        // host's report first.
        transcript_({TranscriptEntry::Kind::Output, Report(report.begin(), report.end()), description + buzzerChange});
    }
    return send(std::move(answers));
}

// Returns a suffix only on a change. buzzerOnPeriods_ counts off-to-on transitions and is not
// cleared by powerCycle.
std::string VirtualHandset::trackBuzzer(bool on) {
    if (on == buzzerOn_) return {};
    buzzerOn_ = on;
    if (!on) return ", buzzer off";
    ++buzzerOnPeriods_;
    return ", buzzer on";
}

std::string VirtualHandset::onGpioWrite(std::uint8_t value, std::uint8_t mask, std::vector<Sent>& answers) {
    // Only masked bits change: pins 0xF0 with value 0x0F and mask 0x03 become 0xF3. enabledPins_
    // collects every bit ever masked until powerCycle.
    outputPins_ = static_cast<std::uint8_t>((outputPins_ & ~mask) | (value & mask));
    enabledPins_ = static_cast<std::uint8_t>(enabledPins_ | mask);
    std::string description = "GPIO write " + HexByte(value) + " mask " + HexByte(mask);
    // Only host-scanned keypads answer a write. Other modes just store the pins.
    if (KeyReportingOf(config_.model) != KeyReporting::HostScanned) return description;

    // When no row is selected the loop never runs and the key list reads "none". The list feeds
    // only the description; the reported levels come from scanAnswer.
    const int row = pins_.selectedRow(outputPins_);
    std::vector<int> keys;
    for (int column = 0; row >= 0 && column < pins_.columns(); ++column) {
        if (held_.test(static_cast<std::size_t>(pins_.keyAt(row, column)))) keys.push_back(pins_.keyAt(row, column));
    }
    const std::uint8_t levels = pins_.scanAnswer(outputPins_, held_);
    answers.push_back({makeReport(kGpioClass, levels),
                       "scan answer: pins " + HexByte(levels) + ", row " + std::to_string(row) + ", keys " +
                           KeyList(keys)});
    return description + " (scan step)";
}

std::string VirtualHandset::onMcuCommand(std::uint8_t itemCode, std::uint8_t a, std::uint8_t b,
                                         std::vector<Sent>& answers) {
    // The item code 0x9F with both bytes zero is a query only while the display has no transfer
    // running on item 0x9F & 0x7F. Otherwise the same bytes go to the display.
    const bool query = itemCode == kMcuQueryItemCode && a == 0 && b == 0 &&
                       !display_.transferInProgress(kMcuQueryItemCode & 0x7F);
    // Without a controller, neither queries nor display commands have any effect beyond this
    // description.
    if (!HasMcu(config_.model)) {
        return query ? "MCU query (no controller: unanswered)" : "MCU command (no controller: ignored)";
    }
    if (!query) return display_.onCommand(itemCode, a, b);
    const std::uint8_t type = McuType(config_.model);
    // The version goes high byte first: 0x0123 gives 0x01 then 0x23.
    answers.push_back(mcuMessage(type, static_cast<std::uint8_t>(config_.mcuVersion >> 8),
                                 static_cast<std::uint8_t>(config_.mcuVersion & 0xFF),
                                 "MCU information: type " + std::to_string(type) + ", version " +
                                     HexWord(config_.mcuVersion)));
    return "MCU query";
}

Report VirtualHandset::makeReport(std::uint8_t statusByte, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4,
                                  std::uint8_t statusBits) const {
    // Bytes beyond 5 stay zero. The status bits go either into byte 5 or into byte 1's low bits,
    // so GPIO class 0x00 with bit 0x04 gives byte 1 = 0x04.
    Report report(config_.inputReportLength, 0);
    report[0] = config_.reportId();
    report[1] = statusByte;
    report[2] = b2;
    report[3] = b3;
    report[4] = b4;
    if (config_.statusBitsInLastByte) {
        report[5] = statusBits;
    } else {
        report[1] = static_cast<std::uint8_t>(report[1] | statusBits);
    }
    return report;
}

VirtualHandset::Sent VirtualHandset::mcuMessage(std::uint8_t code, std::uint8_t a, std::uint8_t b,
                                                std::string description) const {
    return {makeReport(kMcuClass, code, a, b), std::move(description)};
}

VirtualHandset::Sent VirtualHandset::keyCode(int keyIndex, bool repeat) const {
    // Key indexes above 63 lose their high bits here; the description keeps the full index.
    const auto code = static_cast<std::uint8_t>((keyIndex & kKeyIndexMask) | (repeat ? kKeyRepeatBit : 0));
    return mcuMessage(code, 0, 0, "key " + std::to_string(keyIndex) + (repeat ? " repeat" : ""));
}

// Key-code handsets have no key pins, so they report 0.
std::uint8_t VirtualHandset::currentPins() const {
    switch (KeyReportingOf(config_.model)) {
        case KeyReporting::HostScanned:
            return pins_.scanAnswer(outputPins_, held_);
        case KeyReporting::DirectPins:
            return pins_.directLevels(held_);
        case KeyReporting::McuCodes:
            break;
    }
    return 0;
}

VirtualHandset::Sent VirtualHandset::pinReport(std::uint8_t statusBits) const {
    const std::uint8_t levels = currentPins();
    std::string description = "GPIO pins " + HexByte(levels);
    if (statusBits != 0) description += ", status bits " + HexByte(statusBits);
    return {makeReport(kGpioClass, levels, 0, 0, statusBits), std::move(description)};
}

// The key is marked held before reporting. Key-code handsets send a code on every press, even for
// a key already held; direct-pin handsets send only when the key was up.
std::vector<Report> VirtualHandset::press(int keyIndex) {
    if (!hasKey(keyIndex)) return refuse("key " + std::to_string(keyIndex) + " is not on this handset");
    const bool wasHeld = held_.test(static_cast<std::size_t>(keyIndex));
    held_.set(static_cast<std::size_t>(keyIndex));
    switch (KeyReportingOf(config_.model)) {
        case KeyReporting::McuCodes:
            return send({keyCode(keyIndex, false)});
        case KeyReporting::DirectPins:
            if (wasHeld) return {};
            return send({pinReport()});
        case KeyReporting::HostScanned:
            break;
    }
    note("key " + std::to_string(keyIndex) + " down, for the host's next scan");
    return {};
}

std::vector<Report> VirtualHandset::hold(int keyIndex, int repeats) {
    // The repeat count is checked before the key, so a bad count is reported even for an unknown
    // key.
    if (repeats < 0 || repeats > kMaxRepeats) {
        return refuse("hold with " + std::to_string(repeats) + " repeats (0.." + std::to_string(kMaxRepeats) + ")");
    }
    if (!hasKey(keyIndex)) return refuse("key " + std::to_string(keyIndex) + " is not on this handset");
    std::vector<Report> sent;
    // press runs only for a key not yet held, so holding a held key sends just the repeats. The
    // press's reports come before the repeats.
    if (!held_.test(static_cast<std::size_t>(keyIndex))) sent = press(keyIndex);
    // Only key-code handsets repeat by themselves; the host counts scan steps on keypads.
    if (KeyReportingOf(config_.model) != KeyReporting::McuCodes) return sent;
    std::vector<Sent> repeatsSent;
    for (int i = 0; i < repeats; ++i) repeatsSent.push_back(keyCode(keyIndex, true));
    for (Report& report : send(std::move(repeatsSent))) sent.push_back(std::move(report));
    return sent;
}

std::vector<Report> VirtualHandset::release(int keyIndex) {
    if (!hasKey(keyIndex)) return refuse("key " + std::to_string(keyIndex) + " is not on this handset");
    // Releasing a key that is not held is silent, with no note.
    if (!held_.test(static_cast<std::size_t>(keyIndex))) return {};
    held_.reset(static_cast<std::size_t>(keyIndex));
    if (KeyReportingOf(config_.model) == KeyReporting::DirectPins) return send({pinReport()});
    // Key codes have no release message, and scanned keypads show it at the next scan.
    note("key " + std::to_string(keyIndex) + " up");
    return {};
}

std::vector<Report> VirtualHandset::statusBits(std::uint8_t bits) {
    // A request must set at least one flag and only flags in the low four bits.
    if ((bits & ~kStatusBitsMask) != 0 || bits == 0) {
        return refuse("status bits " + HexByte(bits) + " (1 volume up, 2 volume down, 4 speaker mute, 8 mute)");
    }
    return send({pinReport(bits)});
}

std::vector<Report> VirtualHandset::request(std::uint8_t code, std::uint8_t a, std::uint8_t b) {
    if (!HasMcu(config_.model)) return refuse("request " + HexByte(code) + ": this keypad has no controller");
    // Requests take codes 0xC0..0xCF, and digits 0xA0..0xBF.
    if (code < 0xC0 || code > 0xCF) return refuse("request code " + HexByte(code) + " outside 0xC0..0xCF");
    return send({mcuMessage(code, a, b, "request " + HexByte(code) + " (" + HexByte(a) + ", " + HexByte(b) + ")")});
}

std::vector<Report> VirtualHandset::digit(std::uint8_t code) {
    if (!HasMcu(config_.model)) return refuse("digit " + HexByte(code) + ": this keypad has no controller");
    if (code < 0xA0 || code > 0xBF) return refuse("digit code " + HexByte(code) + " outside 0xA0..0xBF");
    return send({mcuMessage(code, 0, 0, "digit " + HexByte(code))});
}

std::vector<Report> VirtualHandset::response(std::uint8_t requestCode, std::uint16_t value) {
    // Responses need no controller. The value goes low byte first: 0x1234 gives 0x34, then 0x12,
    // then the request code.
    if (requestCode > 0x3F) return refuse("response to request code " + HexByte(requestCode) + " outside 0..0x3F");
    const auto low = static_cast<std::uint8_t>(value & 0xFF);
    const auto high = static_cast<std::uint8_t>(value >> 8);
    return send({{makeReport(kResponseClass, low, high, requestCode),
                  "response to " + HexByte(requestCode) + ": " + std::to_string(value)}});
}

// Resets the handset state without sending any report.
void VirtualHandset::powerCycle() {
    held_.reset();
    outputPins_ = 0;
    enabledPins_ = 0;
    buzzerOn_ = false;
    display_.clear();
    note("power cycle: keys, pins, buzzer and display reset");
}

// Each report is logged as an Input entry in order and then returned in that same order.
std::vector<Report> VirtualHandset::send(std::vector<Sent> sent) {
    std::vector<Report> reports;
    reports.reserve(sent.size());
    for (Sent& one : sent) {
        if (transcript_) transcript_({TranscriptEntry::Kind::Input, one.report, one.description});
        reports.push_back(std::move(one.report));
    }
    return reports;
}

std::vector<Report> VirtualHandset::refuse(const std::string& why) {
    note("refused: " + why);
    return {};
}

void VirtualHandset::note(const std::string& text) {
    if (transcript_) transcript_({TranscriptEntry::Kind::Note, {}, text});
}

}  // namespace kolm::sim
