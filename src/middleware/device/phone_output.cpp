#include "device/phone_output.h"

#include <algorithm>
#include <array>
#include <utility>

#include "device/device_messages.h"
#include "device/display_items.h"
#include "device/mcu_text_encoding.h"

namespace kolm::middleware {

namespace {

using namespace std::chrono_literals;

// While Skype's audio plays elsewhere, the handset is not told about a ringing call.
constexpr std::uint8_t kRingingItem = 5;
// Text item 6 becomes 7 on handsets configured to take only the end code.
constexpr std::uint8_t kEndTextItem = 6;
constexpr std::uint8_t kOnlyEndTextItem = 7;
// Item 12 takes back the last typed character; these items leave the typed-text echo alone.
constexpr std::uint8_t kEchoBackspaceItem = 12;
constexpr std::array<std::uint8_t, 3> kItemsKeepingEcho = {2, 25, 30};

constexpr platform::Milliseconds kMutingBlink = 200ms;
constexpr platform::Milliseconds kVolMutingBlink = 500ms;

std::uint8_t LowByte(std::uint16_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

// Keys of the display states: a newer output with the same key supersedes a waiting one.
constexpr std::uint32_t kTextStateKeys = 0x100;       // | text item
constexpr std::uint32_t kIndicatorStateKeys = 0x200;  // | indicator pair
constexpr std::uint32_t kGpioStateKey = 0x300;
// Items whose latest value alone matters. Item 15 carries four indicators, one pair of values each
// (1/2 mute, 3/4 missed calls, 5/6 held calls, 7/8 conference, 9/10 ...): each pair is its own state.
constexpr std::array<std::uint8_t, 7> kStateItems = {item::kBrightness,     item::kConnectionState,
                                                     item::kEntrySpeedCode, item::kEntryStatus,
                                                     item::kLineDialMode,   item::kEntrySpeedDial,
                                                     item::kDisableGbPstn};

std::optional<std::uint32_t> ItemStateKey(std::uint8_t item, std::uint8_t value) {
    if (item == item::kIndicator) return kIndicatorStateKeys | static_cast<std::uint32_t>((value + 1) / 2);
    if (std::find(kStateItems.begin(), kStateItems.end(), item) != kStateItems.end()) return item;
    return std::nullopt;
}

// The reports of a text (bytes 3 and 4): its bytes in pairs, a terminator carrying the odd byte out
// (if any), the checksum (the sum of all bytes, mod 256).
std::vector<std::pair<std::uint8_t, std::uint8_t>> TextReports(std::string_view bytes) {
    std::vector<std::pair<std::uint8_t, std::uint8_t>> reports;
    const auto byteAt = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    std::uint8_t checksum = 0;
    for (const char c : bytes) checksum = static_cast<std::uint8_t>(checksum + static_cast<std::uint8_t>(c));
    const std::size_t pairs = bytes.size() / 2;
    reports.reserve(pairs + 2);
    for (std::size_t i = 0; i < pairs; ++i) reports.emplace_back(byteAt(2 * i), byteAt(2 * i + 1));
    reports.emplace_back(bytes.size() % 2 != 0 ? byteAt(bytes.size() - 1) : 0, 0);
    reports.emplace_back(checksum, 0);
    return reports;
}

// The most bytes of a display text: MCUStringLen characters of the display's encoding (one byte each
// in an 8-bit or multi-byte code page, two in UTF-16), never more than the controller accepts.
std::size_t MaxTextBytes(const DeviceConfig& config) {
    const auto unitBytes = static_cast<std::size_t>(config.sendUnicodeToMcu ? 2 : 1);
    const auto units = static_cast<std::size_t>(std::max(config.mcuStringLen, 0));
    return std::min(units, kMaxMcuTextBytes / unitBytes) * unitBytes;
}

}  // namespace

PhoneOutput::PhoneOutput(ReportWriter& writer, platform::EventLoop& window, const DeviceConfig& config,
                         const LedMasks& leds)
    : writer_(writer), window_(window), config_(config), leds_(leds) {}

void PhoneOutput::sendMcuItem(std::uint8_t item, std::uint8_t value) {
    if (!mcuMode()) return;
    if (skypeAudioElsewhere_ && (displayPaused() || item == kRingingItem)) return;
    if (!mcu_.knowsItem(item)) return;
    updateTextEcho(item);
    const auto code = static_cast<std::uint8_t>(item | kMcuItemBit);
    if (pluginActive()) {
        plugin_->forward(code, value, {});
        return;
    }
    Output output(Output::Kind::Command, kMcuCommand, code, value);
    output.stateKey = ItemStateKey(item, value);
    enqueue(std::move(output));
}

void PhoneOutput::updateTextEcho(std::uint8_t item) {
    if (echo_ == nullptr || !echo_->pending()) return;
    if (item == kEchoBackspaceItem) {
        echo_->removeLastChar();
    } else if (std::find(kItemsKeepingEcho.begin(), kItemsKeepingEcho.end(), item) == kItemsKeepingEcho.end()) {
        echo_->end();
    }
}

void PhoneOutput::sendMcuText(std::string_view utf8, std::uint8_t item) {
    if (!mcuMode() || displayPaused()) return;
    if (echo_ != nullptr && echo_->pending()) echo_->end();
    if (utf8.empty() || !writer_.isOpen()) return;
    if (item == kEndTextItem && config_.onlyEndCode) item = kOnlyEndTextItem;
    const auto code = static_cast<std::uint8_t>(item | kMcuItemBit);
    if (!pluginActive()) {
        const std::string_view encoding = config_.sendUnicodeToMcu ? kMcuUnicodeEncoding
                                                                   : std::string_view(config_.mcuCodePage);
        // A text longer than the display takes is cut, not refused whole by the controller.
        const std::string bytes = EncodeMcuText(utf8, encoding, MaxTextBytes(config_));
        if (!bytes.empty()) {
            Output output(Output::Kind::Text, kMcuCommand, code);
            output.text = TextReports(bytes);
            output.stateKey = kTextStateKeys | item;
            enqueue(std::move(output));
        }
    }
    if (plugin_ != nullptr) plugin_->forward(code, 0, utf8);
}

void PhoneOutput::sendMcuByte(std::uint8_t value) {
    if (!mcuMode() || displayPaused()) return;
    if (!pluginActive()) {
        enqueue(Output(Output::Kind::Command, kMcuCommand, kMcuByteCode, value));
    }
    if (plugin_ != nullptr) plugin_->forward(kMcuByteCode, value, {});
}

void PhoneOutput::sendMcuQuery() { enqueue(Output(Output::Kind::Unpaced, kMcuCommand, kMcuQueryCode)); }

void PhoneOutput::writeOutputs(std::uint16_t value, std::uint16_t mask) {
    Output output(Output::Kind::Unpaced, kGpioWriteCommand, LowByte(value), LowByte(mask));
    output.stateKey = kGpioStateKey;
    enqueue(std::move(output));
}

// The queue.

void PhoneOutput::enqueue(Output output) {
    // No handset: nothing to write or to pace for.
    if (!writer_.isOpen()) return;
    // A text already begun stays: its reports must not be cut or interleaved.
    const Output* begun = !queue_.empty() && queue_.front().sent > 0 ? &queue_.front() : nullptr;
    const auto waiting = [begun](const Output& queued) { return &queued != begun; };
    if (output.stateKey) {
        std::erase_if(queue_, [&](const Output& queued) { return waiting(queued) && queued.stateKey == output.stateKey; });
    }
    if (queue_.size() >= kMaxQueued) {
        auto victim = std::find_if(queue_.begin(), queue_.end(),
                                   [&](const Output& queued) { return waiting(queued) && !queued.stateKey; });
        if (victim == queue_.end()) victim = std::find_if(queue_.begin(), queue_.end(), waiting);
        if (victim != queue_.end()) queue_.erase(victim);
    }
    queue_.push_back(std::move(output));
    pump(/*blocking=*/false);
}

void PhoneOutput::onPacingTimer() {
    window_.killTimer(device_timer::kOutputPacing);
    if (wait_ == Wait::BeforeCommand) commandWaitDone_ = true;
    wait_ = Wait::None;
    pump(/*blocking=*/false);
}

void PhoneOutput::startWait(Wait wait, platform::Milliseconds duration, bool blocking) {
    if (duration.count() > 0) {
        if (!blocking) {
            wait_ = wait;
            window_.setTimer(device_timer::kOutputPacing, duration);
            return;
        }
        window_.wait(duration);
    }
    if (wait == Wait::BeforeCommand) commandWaitDone_ = true;
}

void PhoneOutput::pump(bool blocking) {
    while (wait_ == Wait::None && !queue_.empty()) {
        // The handset went away: what waits is for a display that is gone.
        if (!writer_.isOpen()) {
            queue_.clear();
            commandWaitDone_ = false;
            return;
        }
        Output& head = queue_.front();
        if (head.kind == Output::Kind::Unpaced) {
            write(head.command, head.b2, head.b3, head.b4);
            queue_.pop_front();
            continue;
        }
        if (!commandWaitDone_) {
            startWait(Wait::BeforeCommand, platform::Milliseconds(config_.mcuCodeInterval), blocking);
            continue;
        }
        if (head.kind == Output::Kind::Command) {
            write(head.command, head.b2, head.b3, head.b4);
            queue_.pop_front();
            commandWaitDone_ = false;
            continue;
        }
        const auto [first, second] = head.text[head.sent++];
        write(head.command, head.b2, first, second);
        if (head.sent == head.text.size()) {
            queue_.pop_front();
            commandWaitDone_ = false;
        }
        startWait(Wait::AfterReport, platform::Milliseconds(config_.mcuStringInterval), blocking);
    }
}

void PhoneOutput::flush() {
    if (wait_ != Wait::None) {
        // The wait under way ends now; it is taken again in full on the window thread.
        window_.killTimer(device_timer::kOutputPacing);
        const Wait pending = std::exchange(wait_, Wait::None);
        startWait(pending, platform::Milliseconds(pending == Wait::BeforeCommand ? config_.mcuCodeInterval
                                                                                   : config_.mcuStringInterval),
                  /*blocking=*/true);
    }
    pump(/*blocking=*/true);
}

void PhoneOutput::dropQueue() {
    // A text under way is finished, so that the controller does not wait inside a transfer.
    if (!queue_.empty() && queue_.front().sent > 0) {
        Output text = std::move(queue_.front());
        queue_.clear();
        queue_.push_back(std::move(text));
        flush();
    }
    window_.killTimer(device_timer::kOutputPacing);
    queue_.clear();
    wait_ = Wait::None;
    commandWaitDone_ = false;
}

std::uint16_t PhoneOutput::maskOf(int ledAction) const {
    switch (ledAction) {
    case action::kLedCalling: return leds_.calling;
    case action::kLedMuting: return leds_.muting;
    case action::kLedUsbOn: return leds_.usbOn;
    case action::kLedCallState: return leds_.callState;
    case action::kLedVolUpDown: return leds_.volUpDown;
    case action::kLedVolMuting: return leds_.volMuting;
    default: return 0;
    }
}

void PhoneOutput::setLed(int ledAction, bool on) {
    const std::uint16_t mask = maskOf(ledAction);
    outputWord_ = static_cast<std::uint16_t>(on ? outputWord_ | mask : outputWord_ & ~mask);
    writeLeds();
}

void PhoneOutput::toggleLed(int ledAction) {
    outputWord_ = static_cast<std::uint16_t>(outputWord_ ^ maskOf(ledAction));
    writeLeds();
}

void PhoneOutput::setVolumeLeds(bool off) {
    setLed(action::kLedVolUpDown, !off);
    setLed(action::kLedVolMuting, !off);
}

void PhoneOutput::updateMuteBlink(bool shownMute) {
    const std::uint16_t blinking = leds_.muting | leds_.volMuting;
    if (shownMute) {
        // One timer serves both LEDs; the slower LED_VOLMUTING period wins when both exist.
        if (leds_.muting != 0) window_.setTimer(device_timer::kMuteBlink, kMutingBlink);
        if (leds_.volMuting != 0) window_.setTimer(device_timer::kMuteBlink, kVolMutingBlink);
        outputWord_ = static_cast<std::uint16_t>(outputWord_ | blinking);
    } else {
        window_.killTimer(device_timer::kMuteBlink);
        outputWord_ = static_cast<std::uint16_t>(outputWord_ & ~blinking);
    }
    writeLeds();
}

void PhoneOutput::onMuteBlinkTimer() {
    toggleLed(leds_.volMuting != 0 ? action::kLedVolMuting : action::kLedMuting);
}

void PhoneOutput::writeLeds() { writeOutputs(outputWord_, leds_.all()); }

void PhoneOutput::write(std::uint8_t command, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4) {
    if (!writer_.isOpen()) return;
    const auto b1 = static_cast<std::uint8_t>(command | (writer_.buzzerOn() ? kBuzzerBit : 0));
    writer_.writeReport(b1, b2, b3, b4);
}

}  // namespace kolm::middleware
